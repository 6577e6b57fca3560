// Flight paths for rewards that fly to their counter: the Bézier formulas (MyBezier), a spline of
// cubic segments laid out in the scene (MyBezierSpline) with the editing rules that keep its
// joints smooth, and a walker that carries its object along a spline over a fixed time while
// shrinking it (MyBezierSplineWalker). The spline's points are in the spline object's own space;
// the walker places its object in the world. Depends on the engine layer's objects and time.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

// How a joint keeps its two handles: not at all, on one line, or on one line at equal distances.
enum class BezierControlPointMode { Free = 0, Aligned = 1, Mirrored = 2 };

// What a walker does at the end of the path: stop, start over, or turn back.
enum class SplineWalkerMode { Once = 0, Loop = 1, PingPong = 2 };

// Point and derivative of quadratic and cubic Bézier curves at parameter t.
class MyBezier {
public:
    // t is clamped to [0, 1].
    static Vec3 GetPoint(Vec3 p0, Vec3 p1, Vec3 p2, float t);
    // t is not clamped.
    static Vec3 GetFirstDerivative(Vec3 p0, Vec3 p1, Vec3 p2, float t);
    // t is clamped to [0, 1].
    static Vec3 GetPoint(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);
    // t is clamped to [0, 1].
    static Vec3 GetFirstDerivative(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);
};

// Listeners with no arguments. Listeners added while it fires first hear the next firing; all may
// be removed while it fires (the rest of that firing is skipped).
class PathSignal {
public:
    void AddListener(std::function<void()> listener);
    void RemoveAllListeners();
    void Invoke();
    std::size_t listenerCount() const { return listeners_.size() - clearCount_; }

private:
    std::deque<std::function<void()>> listeners_;  // stays in place while others are added
    int firing_ = 0;
    std::size_t clearCount_ = 0;
};

// A chain of cubic segments: points 3k, 3k + 1, 3k + 2, 3k + 3 make segment k, so joint j (point
// 3j) ends one segment and starts the next, and its two neighbours are the handles it governs.
class MyBezierSpline : public Component {
public:
    // Control points in this object's own space; 3n + 1 of them for n segments.
    std::vector<Vec3> points{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}};
    // One mode per joint (n + 1).
    std::vector<BezierControlPointMode> modes{BezierControlPointMode::Free, BezierControlPointMode::Free};
    // The last joint sits on the first.
    bool loop = false;

    int ControlPointCount() const { return static_cast<int>(points.size()); }
    int CurveCount() const { return (ControlPointCount() - 1) / 3; }

    // World point at t over the whole spline (0 the first point, 1 the last; clamped).
    Vec3 GetPoint(float t) const;
    // World-space derivative at t.
    Vec3 GetVelocity(float t) const;
    Vec3 GetDirection(float t) const { return GetVelocity(t).Normalized(); }

    Vec3 GetControlPoint(int index) const;
    // Moves a control point; moving a joint carries its handles along. The modes are kept.
    void SetControlPoint(int index, Vec3 point);
    // The mode of the joint that governs index.
    BezierControlPointMode GetControlPointMode(int index) const;
    void SetControlPointMode(int index, BezierControlPointMode mode);

    bool Loop() const { return loop; }
    // Turning the loop on pulls the last joint onto the first.
    void SetLoop(bool value);

    // Appends a straight segment of three 100-unit steps along x from the last point.
    void AddCurve();
    // One straight segment from (0, 0, 0) to (300, 0, 0), both joints free.
    void Reset();
    // Only for index 1: puts the first handle pos units right of the first point.
    void SetControlPointOnly(int index, float pos);

private:
    void EnforceMode(int index);
    bool ValidIndex(int index, const char* what) const;
    // The segment's first point index and the parameter within it, or false for too few points.
    bool Segment(float t, int& first, float& local) const;
    Vec3 ToWorld(Vec3 local) const;
    mutable bool warnedShort_ = false;  // a spline too short to walk is reported once
};

// Moves its own object along a spline: duration seconds per end-to-end run, the uniform scale
// falling from 1 at the start to scaleEnd at the end.
class MyBezierSplineWalker : public Component {
public:
    MyBezierSpline* spline = nullptr;
    float duration = 1;
    float scaleEnd = 0.55f;
    SplineWalkerMode mode = SplineWalkerMode::Once;
    float progress = 0;  // 0 at the start of the path, 1 at its end
    bool goingForward = true;
    bool bMoving = true;
    // Raised once when a Once run reaches the end.
    PathSignal onMyPathCompleted;

    void InitMove(MyBezierSpline* _spline, float _duration);
    // Starts a run from the end it faces.
    void SetStartMove();
    // One step of this frame's scaled time.
    void Excute();
    void Update() override;

private:
    // A walker without a path or without a duration is reported once per run.
    bool warnedSpline_ = false;
    bool warnedDuration_ = false;
};

}  // namespace numivo
