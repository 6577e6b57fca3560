/*
 * Segment turns a position on the whole spline into one segment and a local parameter; GetPoint
 * and GetVelocity feed that segment's four points to the MyBezier formulas and bring the result to
 * world space. Edits that move a point pass its index to EnforceMode, which adjusts the opposite
 * handle of the same joint. On a loop the two end points, and their two modes, stand for one joint
 * and are written together. The walker advances its progress each frame, places and scales its
 * object, and only then deals with having passed an end.
 */
#include "feedback/bezier.h"

#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"

namespace numivo {

// ---- formulas ---------------------------------------------------------------------------------

Vec3 MyBezier::GetPoint(Vec3 p0, Vec3 p1, Vec3 p2, float t) {
    t = Clamp01(t);
    float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

Vec3 MyBezier::GetFirstDerivative(Vec3 p0, Vec3 p1, Vec3 p2, float t) {
    return (p1 - p0) * (2 * (1 - t)) + (p2 - p1) * (2 * t);
}

Vec3 MyBezier::GetPoint(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    t = Clamp01(t);
    float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

Vec3 MyBezier::GetFirstDerivative(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    t = Clamp01(t);
    float u = 1 - t;
    return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
}

// ---- signal -----------------------------------------------------------------------------------

void PathSignal::AddListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void PathSignal::RemoveAllListeners() {
    // A running listener must not be destroyed under itself: drop them when the firing ends.
    if (firing_ > 0)
        clearCount_ = listeners_.size();
    else
        listeners_.clear();
}

void PathSignal::Invoke() {
    ++firing_;
    std::size_t n = listeners_.size();
    for (std::size_t i = 0; i < n && clearCount_ == 0; ++i) listeners_[i]();
    // Only the outermost firing erases, since an outer loop may still be inside a listener.
    // Listeners added after the removal sit behind the first clearCount_ entries and survive: if
    // the first of three removes all and then adds one, three are erased and one stays.
    if (--firing_ == 0 && clearCount_ > 0) {
        listeners_.erase(listeners_.begin(), listeners_.begin() + static_cast<std::ptrdiff_t>(clearCount_));
        clearCount_ = 0;
    }
}

// ---- spline -----------------------------------------------------------------------------------

Vec3 MyBezierSpline::ToWorld(Vec3 local) const {
    const RectTransform& t = transform();
    // Only x and y go through the transform's matrix; z is an offset from the object's world z.
    return {t.LocalToWorld().Apply(local.xy()), t.worldZ() + local.z};
}

bool MyBezierSpline::ValidIndex(int index, const char* what) const {
    if (index >= 0 && index < ControlPointCount()) return true;
    LogWarning(std::string("spline \"") + gameObject()->Path() + "\": " + what + " of control point " +
               std::to_string(index) + ", which it does not have (" + std::to_string(ControlPointCount()) +
               " points)");
    return false;
}

bool MyBezierSpline::Segment(float t, int& first, float& local) const {
    if (ControlPointCount() < 4) {
        if (!warnedShort_)
            LogWarning("spline \"" + gameObject()->Path() + "\" has " + std::to_string(ControlPointCount()) +
                       " points, fewer than one segment: it stays on its first point");
        warnedShort_ = true;
        return false;
    }
    // A NaN fails every comparison with a number, and converting it to int further down would be
    // undefined.
    if (std::isnan(t)) t = 0;
    if (t >= 1) {
        local = 1;
        first = ControlPointCount() - 4;
        return true;
    }
    // With 7 points there are 2 segments: t = 0.75 gives s = 1.5, so k = 1, local = 0.5 and the
    // segment starts at point 3.
    float s = Clamp01(t) * static_cast<float>(CurveCount());
    int k = std::min(static_cast<int>(s), CurveCount() - 1);
    local = s - static_cast<float>(k);
    first = 3 * k;
    return true;
}

Vec3 MyBezierSpline::GetPoint(float t) const {
    int i = 0;
    float local = 0;
    if (!Segment(t, i, local)) return points.empty() ? transform().position() : ToWorld(points[0]);
    return ToWorld(MyBezier::GetPoint(points[i], points[i + 1], points[i + 2], points[i + 3], local));
}

Vec3 MyBezierSpline::GetVelocity(float t) const {
    int i = 0;
    float local = 0;
    if (!Segment(t, i, local)) return {};
    Vec3 d = MyBezier::GetFirstDerivative(points[i], points[i + 1], points[i + 2], points[i + 3], local);
    // ToWorld also adds the object's position, which a direction must not contain; subtracting it
    // leaves the effect of the rest of the transform.
    return ToWorld(d) - transform().position();
}

Vec3 MyBezierSpline::GetControlPoint(int index) const {
    if (!ValidIndex(index, "a read")) return {};
    return points[static_cast<std::size_t>(index)];
}

void MyBezierSpline::SetControlPoint(int index, Vec3 point) {
    if (!ValidIndex(index, "a move")) return;
    auto& p = points;
    const int n = ControlPointCount();
    auto at = [&](int i) -> Vec3& { return p[static_cast<std::size_t>(i)]; };
    if (index % 3 == 0) {
        // A joint carries its handles with it, so the curve keeps its shape around it.
        Vec3 delta = point - at(index);
        // On a loop the first and last points are one joint with handles 1 and n - 2. With 7
        // points, moving point 0 or 6 shifts points 1 and 5 by delta and puts both ends on the new
        // place.
        if (loop && n >= 4) {
            if (index == 0) {
                at(1) += delta;
                at(n - 2) += delta;
                at(n - 1) = point;
            } else if (index == n - 1) {
                at(0) = point;
                at(1) += delta;
                at(index - 1) += delta;
            } else {
                at(index - 1) += delta;
                at(index + 1) += delta;
            }
        } else {
            if (index > 0) at(index - 1) += delta;
            if (index + 1 < n) at(index + 1) += delta;
        }
    }
    at(index) = point;
    EnforceMode(index);
}

BezierControlPointMode MyBezierSpline::GetControlPointMode(int index) const {
    // Joint m governs points 3m - 1 to 3m + 1: points 0 and 1 give 0, points 2, 3 and 4 give 1.
    // The separate test for a negative index is needed because -1 gives 0 as well.
    int m = (index + 1) / 3;
    if (index < 0 || m >= static_cast<int>(modes.size())) {
        LogWarning("spline \"" + gameObject()->Path() + "\": no joint governs control point " +
                   std::to_string(index) + "; it counts as free");
        return BezierControlPointMode::Free;
    }
    return modes[static_cast<std::size_t>(m)];
}

void MyBezierSpline::SetControlPointMode(int index, BezierControlPointMode mode) {
    int m = (index + 1) / 3;
    if (index < 0 || m >= static_cast<int>(modes.size())) {
        LogWarning("spline \"" + gameObject()->Path() + "\": no joint governs control point " +
                   std::to_string(index) + "; its mode stays");
        return;
    }
    modes[static_cast<std::size_t>(m)] = mode;
    if (loop) {
        // The two ends of a loop are one joint.
        if (m == 0)
            modes.back() = mode;
        else if (m == static_cast<int>(modes.size()) - 1)
            modes.front() = mode;
    }
    EnforceMode(index);
}

void MyBezierSpline::EnforceMode(int index) {
    const int n = ControlPointCount();
    const int joints = static_cast<int>(modes.size());
    int m = (index + 1) / 3;
    if (index < 0 || m >= joints) return;
    BezierControlPointMode mode = modes[static_cast<std::size_t>(m)];
    // An open spline's ends have one handle each: nothing to keep in line.
    if (mode == BezierControlPointMode::Free || (!loop && (m == 0 || m == joints - 1))) return;
    int middle = 3 * m;
    int fixed = 0, enforced = 0;
    // The handle on the side of index stays and the opposite one is moved; a joint counts with its
    // left side. Past an end the neighbour is 1 or n - 2, since points 0 and n - 1 coincide on a
    // loop: with 7 points, index 1 keeps point 1 and moves point 5.
    if (index <= middle) {
        fixed = middle - 1 < 0 ? n - 2 : middle - 1;
        enforced = middle + 1 >= n ? 1 : middle + 1;
    } else {
        fixed = middle + 1 >= n ? 1 : middle + 1;
        enforced = middle - 1 < 0 ? n - 2 : middle - 1;
    }
    if (middle >= n || fixed < 0 || fixed >= n || enforced < 0 || enforced >= n) {
        LogWarning("spline \"" + gameObject()->Path() + "\": its " + std::to_string(joints) +
                   " modes do not fit its " + std::to_string(n) + " points; joint " + std::to_string(m) +
                   " is left as it is");
        return;
    }
    auto at = [&](int i) -> Vec3& { return points[static_cast<std::size_t>(i)]; };
    // The tangent runs from the fixed handle through the joint. With the joint at (300, 0), the
    // fixed handle at (200, 0) and the other at (300, 50), Mirrored puts the other at (400, 0) and
    // Aligned, keeping its distance of 50, at (350, 0).
    Vec3 tangent = at(middle) - at(fixed);
    if (mode == BezierControlPointMode::Aligned)
        tangent = tangent.Normalized() * Distance(at(middle), at(enforced));
    at(enforced) = at(middle) + tangent;
}

void MyBezierSpline::SetLoop(bool value) {
    loop = value;
    if (!value || points.empty() || modes.empty()) return;
    modes.back() = modes.front();
    // Moving the first point to where it already is shifts no handle, but with loop set above it
    // puts the last point on the first and lets EnforceMode line up the handles.
    SetControlPoint(0, points[0]);
}

void MyBezierSpline::AddCurve() {
    if (points.empty() || modes.empty()) {
        LogWarning("spline \"" + gameObject()->Path() +
                   "\" had no points or modes: it starts from the default");
        Reset();
    }
    Vec3 last = points.back();
    for (int step = 1; step <= 3; ++step)
        points.push_back({last.x + 100.0f * static_cast<float>(step), last.y, last.z});
    modes.push_back(modes.back());
    // The former last point is now an inner joint with two handles, so its mode begins to count:
    // when 4 points become 7, the index is 3.
    EnforceMode(ControlPointCount() - 4);
    if (loop) {
        points.back() = points.front();
        modes.back() = modes.front();
        EnforceMode(0);
    }
}

void MyBezierSpline::Reset() {
    points = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}};
    modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

void MyBezierSpline::SetControlPointOnly(int index, float pos) {
    if (index != 1 || ControlPointCount() < 2) return;
    points[1].x = points[0].x + pos;
    EnforceMode(1);
}

// ---- walker -----------------------------------------------------------------------------------

void MyBezierSplineWalker::InitMove(MyBezierSpline* _spline, float _duration) {
    spline = _spline;
    duration = _duration;
}

void MyBezierSplineWalker::SetStartMove() {
    bMoving = true;
    progress = goingForward ? 0.0f : 1.0f;
    warnedSpline_ = warnedDuration_ = false;
}

void MyBezierSplineWalker::Update() {
    if (bMoving) Excute();
}

void MyBezierSplineWalker::Excute() {
    float step = 1;
    if (duration > 0) {
        step = engine().time().deltaTime / duration;
    } else if (!warnedDuration_) {
        // A run with no length ends at once rather than dividing by nothing.
        LogWarning("path walker \"" + gameObject()->Path() + "\" has a duration of " +
                   std::to_string(duration) + " s: it covers its path in one frame");
        warnedDuration_ = true;
    }
    progress += goingForward ? step : -step;

    if (spline) {
        // GetPoint clamps, so a step past the end still places the object on the end.
        transform().SetPosition(spline->GetPoint(progress));
    } else if (!warnedSpline_) {
        // Without a path the walker still keeps time, so its end event still closes the flight.
        LogWarning("path walker \"" + gameObject()->Path() + "\" has no spline: it stays where it is");
        warnedSpline_ = true;
    }
    transform().SetLocalScale(1 - (1 - scaleEnd) * progress);

    if (goingForward) {
        if (progress > 1) {
            switch (mode) {
                case SplineWalkerMode::Loop:
                    // The overshoot is kept so that no time is lost: 1.02 goes on from 0.02, and
                    // PingPong turns it into 0.98.
                    progress -= 1;
                    break;
                case SplineWalkerMode::PingPong:
                    goingForward = false;
                    progress = 2 - progress;
                    break;
                case SplineWalkerMode::Once:
                default:
                    // The state is final before the listeners run, so one that calls SetStartMove
                    // starts a new run that is not cancelled on return.
                    bMoving = false;
                    progress = 1;
                    onMyPathCompleted.Invoke();
                    break;
            }
        }
    } else if (progress < 0) {
        // Back at the start the walker turns round in every mode, without raising the event: -0.02
        // becomes 0.02.
        goingForward = true;
        progress = -progress;
    }
}

}  // namespace numivo
