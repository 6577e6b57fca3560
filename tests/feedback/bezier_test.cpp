// Flight paths: the Bézier formulas, where a spline puts a parameter in the world, the editing
// rules that keep joints smooth (as a table), the walker's run in each mode, and a flying item
// that shows, flies and hides.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "feedback/bezier.h"
#include "feedback/item_moving.h"

using namespace numivo;

namespace {

using Mode = BezierControlPointMode;

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what = {}) {
    // Wide enough for float rounding and for expected values written to four decimals, such as
    // 370.7107.
    constexpr float kTol = 1e-3f;
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
    EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

// ---- formulas ---------------------------------------------------------------------------------

TEST(MyBezier, PointsAtTheEndsAndMiddleWithTheParameterClampedWhereItShouldBe) {
    // The quadratic rows use only a, b and c, so c is an inner control point for the cubic and the
    // end point for the quadratic.
    const Vec3 a{0, 0, 0}, b{0, 4, 0}, c{4, 4, 2}, d{4, 0, 2};
    struct Case {
        const char* name;
        Vec3 actual, expected;
    };
    // With these points the slope at t = 2 is -2(0, 4, 0) + 4(4, 0, 2) = (16, -8, 8). The clamped
    // cubic slopes are three times the first or last leg: 3(d - c) = (0, -12, 0) and 3(b - a) =
    // (0, 12, 0).
    const Case cases[] = {
        {"cubic start", MyBezier::GetPoint(a, b, c, d, 0), a},
        {"cubic end", MyBezier::GetPoint(a, b, c, d, 1), d},
        // (a + 3b + 3c + d) / 8
        {"cubic middle", MyBezier::GetPoint(a, b, c, d, 0.5f), {2, 3, 1}},
        {"cubic below 0", MyBezier::GetPoint(a, b, c, d, -2), a},
        {"cubic above 1", MyBezier::GetPoint(a, b, c, d, 3), d},
        // (a + 2b + c) / 4
        {"quadratic middle", MyBezier::GetPoint(a, b, c, 0.5f), {1, 3, 0.5f}},
        {"quadratic below 0", MyBezier::GetPoint(a, b, c, -1), a},
        {"quadratic above 1", MyBezier::GetPoint(a, b, c, 5), c},
        // The quadratic derivative runs on past the ends: 2(1−t)(b − a) + 2t(c − b) at t = 2.
        {"quadratic slope past the end", MyBezier::GetFirstDerivative(a, b, c, 2), {16, -8, 8}},
        // The cubic one does not: at t = 3 it is the slope at the end, 3(d − c).
        {"cubic slope past the end", MyBezier::GetFirstDerivative(a, b, c, d, 3), {0, -12, 0}},
        {"cubic slope before the start", MyBezier::GetFirstDerivative(a, b, c, d, -1), {0, 12, 0}},
    };
    for (const Case& c : cases) ExpectNear(c.actual, c.expected, c.name);
}

TEST(MyBezier, DerivativesAreTheSlopesOfThePoints) {
    const Vec3 a{1, -2, 0}, b{3, 5, 1}, c{-4, 6, 2}, d{7, 1, -3};
    constexpr float h = 1e-3f;
    // The parameters keep t - h and t + h inside 0 to 1. Nearer the ends GetPoint would clamp one
    // of the two, and the difference quotient would come out too small.
    for (float t : {0.1f, 0.35f, 0.5f, 0.8f, 0.95f}) {
        SCOPED_TRACE(t);
        // Central differences: the distance between two points on the curve divided by the
        // parameter step between them, 2h.
        Vec3 cubic =
            (MyBezier::GetPoint(a, b, c, d, t + h) - MyBezier::GetPoint(a, b, c, d, t - h)) / (2 * h);
        Vec3 quad = (MyBezier::GetPoint(a, b, c, t + h) - MyBezier::GetPoint(a, b, c, t - h)) / (2 * h);
        Vec3 dc = MyBezier::GetFirstDerivative(a, b, c, d, t), dq = MyBezier::GetFirstDerivative(a, b, c, t);
        EXPECT_NEAR(dc.x, cubic.x, 0.05f);
        EXPECT_NEAR(dc.y, cubic.y, 0.05f);
        EXPECT_NEAR(dc.z, cubic.z, 0.05f);
        EXPECT_NEAR(dq.x, quad.x, 0.05f);
        EXPECT_NEAR(dq.y, quad.y, 0.05f);
        EXPECT_NEAR(dq.z, quad.z, 0.05f);
    }
}

// ---- spline in the world ----------------------------------------------------------------------

// A spline on an object at (10, 20), turned a quarter to the left and doubled: its own (x, y)
// is the world's (10 − 2y, 20 + 2x).
class SplineInWorld : public ::testing::Test {
protected:
    SplineInWorld() : engine({1080, 1920, 1}) {
        GameObject* go = engine.CreateObject("Path");
        go->transform().SetPosition({10, 20, 5});
        go->transform().SetLocalRotation(90);
        go->transform().SetLocalScale(2);
        spline = go->AddComponent<MyBezierSpline>();
    }
    // Works out the expected place by hand, independently of the engine's transform. The local (3,
    // 4.5) lands at (10 - 9, 20 + 6) = (1, 26). The scale of 2 acts on x and y only; z is just
    // shifted by 5.
    static Vec3 World(Vec3 local) { return {10 - 2 * local.y, 20 + 2 * local.x, 5 + local.z}; }

    Engine engine;
    MyBezierSpline* spline = nullptr;
};

TEST_F(SplineInWorld, OneSegmentFromEndToEnd) {
    // Four points make one segment. Its middle is (a + 3b + 3c + d) / 8, here x = (18 + 6) / 8 = 3
    // and y = (18 + 18) / 8 = 4.5.
    spline->points = {{0, 0, 0}, {0, 6, 0}, {6, 6, 0}, {6, 0, 0}};
    spline->modes = {Mode::Free, Mode::Free};
    ExpectNear(spline->GetPoint(0.5f), World({3, 4.5f, 0}), "the cubic midpoint");
    ExpectNear(spline->GetPoint(1), World({6, 0, 0}), "t = 1");
    ExpectNear(spline->GetPoint(7), World({6, 0, 0}), "t = 7");
    ExpectNear(spline->GetPoint(-3), World({0, 0, 0}), "t = -3");
}

TEST_F(SplineInWorld, TheParameterSpreadsEvenlyOverTheSegments) {
    // Seven points make two segments that share the point at index 3, with one mode for each of
    // the three joints. The parameter is spread by segment count, not by length: 0.75 * 2 = 1.5 is
    // the second segment at its own 0.5.
    spline->points = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, -2, 0}, {5, -2, 0}, {6, 0, 1}};
    spline->modes = {Mode::Free, Mode::Free, Mode::Free};
    ExpectNear(spline->GetPoint(0.5f), World({3, 0, 0}), "half way is the second segment's start");
    ExpectNear(spline->GetPoint(0.25f), World({1.5f, 1.5f, 0}), "the first segment's middle");
    ExpectNear(spline->GetPoint(0.75f), World({4.5f, -1.5f, 0.125f}), "the second segment's middle");
    ExpectNear(spline->GetPoint(1), World({6, 0, 1}), "the end");
}

TEST_F(SplineInWorld, VelocityAndDirectionTurnWithTheObjectButDoNotMoveWithIt) {
    spline->Reset();  // straight along its own x, 300 units
    Vec3 v = spline->GetVelocity(0.5f);
    // The control points are 100 apart, so the slope is 3 * 100 = 300 along x; the scale makes it
    // 600 and the turn points it along y. Adding the object's position, as for a point, would be
    // wrong for a velocity.
    ExpectNear(v, {0, 2 * 300, 0}, "along the world's y, twice as fast");
    // The direction is the velocity brought to length 1, so the scale has no effect on it.
    ExpectNear(spline->GetDirection(0.5f), {0, 1, 0});
}

TEST_F(SplineInWorld, TooFewPointsStayOnTheFirstWithoutCrashing) {
    // A segment needs four points. With two there is no curve to evaluate, so the first point
    // stands for the whole path and the velocity is zero.
    spline->points = {{1, 1, 0}, {2, 2, 0}};
    ExpectNear(spline->GetPoint(0.5f), World({1, 1, 0}));
    ExpectNear(spline->GetVelocity(0.5f), {0, 0, 0});
    // With no points left the result is the local origin, which the transform puts at the object's
    // position.
    spline->points.clear();
    ExpectNear(spline->GetPoint(0.5f), {10, 20, 5}, "the object's own place");
}

// ---- editing rules ----------------------------------------------------------------------------

class SplineEditing : public ::testing::Test {
protected:
    SplineEditing() : engine({1080, 1920, 1}) {
        spline = engine.CreateObject("Path")->AddComponent<MyBezierSpline>();
    }
    Engine engine;
    MyBezierSpline* spline = nullptr;
};

// Two segments along x, one control point every 100 units.
const std::vector<Vec3> kStraight{{0, 0, 0},   {100, 0, 0}, {200, 0, 0}, {300, 0, 0},
                                  {400, 0, 0}, {500, 0, 0}, {600, 0, 0}};
// Two segments that bend, open at the end.
const std::vector<Vec3> kBent{{0, 0, 0},     {0, 100, 0},    {100, 200, 0}, {200, 200, 0},
                              {300, 250, 0}, {100, -100, 0}, {50, 0, 0}};
// A closed loop whose first joint has a kink.
const std::vector<Vec3> kRing{{0, 0, 0},     {100, 0, 0},     {200, 100, 0}, {300, 100, 0},
                              {400, 100, 0}, {-100, -100, 0}, {0, 0, 0}};

TEST_F(SplineEditing, EditsKeepTheJointsAsTheirModesAsk) {
    // A row gives the state before an edit, the edit, and the complete state after it. Comparing
    // whole lists also catches points that should not have moved.
    struct Case {
        const char* name;
        // The list has 3n + 1 points for n segments. Indexes 0, 3 and 6 are joints on the curve;
        // those between are handles, and an inner joint has one on either side.
        std::vector<Vec3> points;
        // One mode for each joint, shared with its handles: points 2, 3 and 4 all follow mode 1.
        std::vector<Mode> modes;
        // In a loop the first and last joints act as one place: they keep the same position and
        // mode, and points 1 and 5 become the handles on either side of it.
        bool loop;
        // The edited handle stays and the opposite one is recomputed. With the joint at (300, 0)
        // and the handle moved to (200, 100), Mirrored gives 2 * joint - handle = (400, -100).
        // Aligned keeps the old length of 100 along that same direction, giving (370.7107,
        // -70.7107).
        std::function<void(MyBezierSpline&)> edit;
        // After a mode change the index decides which handle stays. Index 3, the joint itself,
        // keeps point 2 and moves point 4 to (300, 200); index 4 keeps point 4 and moves point 2
        // to (100, 150). Across a loop's seam the same holds for points 5 and 1.
        std::vector<Vec3> points_after;
        // A new curve adds one mode, a copy of the last one. Closing a loop copies the first
        // joint's mode to the last.
        std::vector<Mode> modes_after;
    };
    // clang-format off
    const Case cases[] = {
        {"a mirrored joint copies the moved handle's opposite",
         kStraight, {Mode::Free, Mode::Mirrored, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetControlPoint(2, {200, 100, 0}); },
         {{0, 0, 0}, {100, 0, 0}, {200, 100, 0}, {300, 0, 0}, {400, -100, 0}, {500, 0, 0}, {600, 0, 0}},
         {Mode::Free, Mode::Mirrored, Mode::Free}},
        {"a mirrored joint follows the handle after it as well",
         kStraight, {Mode::Free, Mode::Mirrored, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetControlPoint(4, {350, 50, 0}); },
         {{0, 0, 0}, {100, 0, 0}, {250, -50, 0}, {300, 0, 0}, {350, 50, 0}, {500, 0, 0}, {600, 0, 0}},
         {Mode::Free, Mode::Mirrored, Mode::Free}},
        {"an aligned joint keeps the other handle's length",
         kStraight, {Mode::Free, Mode::Aligned, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetControlPoint(2, {200, 100, 0}); },
         {{0, 0, 0}, {100, 0, 0}, {200, 100, 0}, {300, 0, 0}, {370.7107f, -70.7107f, 0}, {500, 0, 0}, {600, 0, 0}},
         {Mode::Free, Mode::Aligned, Mode::Free}},
        {"a free joint leaves the other handle",
         kStraight, {Mode::Free, Mode::Free, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetControlPoint(2, {200, 100, 0}); },
         {{0, 0, 0}, {100, 0, 0}, {200, 100, 0}, {300, 0, 0}, {400, 0, 0}, {500, 0, 0}, {600, 0, 0}},
         {Mode::Free, Mode::Free, Mode::Free}},
        {"moving a joint carries both its handles",
         kStraight, {Mode::Free, Mode::Free, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetControlPoint(3, {300, 100, 0}); },
         {{0, 0, 0}, {100, 0, 0}, {200, 100, 0}, {300, 100, 0}, {400, 100, 0}, {500, 0, 0}, {600, 0, 0}},
         {Mode::Free, Mode::Free, Mode::Free}},
        {"an open spline's end joints are never enforced",
         kBent, {Mode::Mirrored, Mode::Free, Mode::Mirrored}, false,
         [](MyBezierSpline& s) { s.SetControlPoint(1, {10, 90, 0}); s.SetControlPointMode(6, Mode::Aligned); },
         {{0, 0, 0}, {10, 90, 0}, {100, 200, 0}, {200, 200, 0}, {300, 250, 0}, {100, -100, 0}, {50, 0, 0}},
         {Mode::Mirrored, Mode::Free, Mode::Aligned}},
        {"switching a joint to mirrored straightens it at once",
         kBent, {Mode::Free, Mode::Free, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetControlPointMode(3, Mode::Mirrored); },
         {{0, 0, 0}, {0, 100, 0}, {100, 200, 0}, {200, 200, 0}, {300, 200, 0}, {100, -100, 0}, {50, 0, 0}},
         {Mode::Free, Mode::Mirrored, Mode::Free}},
        {"switching from the later handle's side enforces the earlier one",
         kBent, {Mode::Free, Mode::Free, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetControlPointMode(4, Mode::Mirrored); },
         {{0, 0, 0}, {0, 100, 0}, {100, 150, 0}, {200, 200, 0}, {300, 250, 0}, {100, -100, 0}, {50, 0, 0}},
         {Mode::Free, Mode::Mirrored, Mode::Free}},
        {"closing the loop pulls the end onto the start and mirrors across it",
         kBent, {Mode::Mirrored, Mode::Free, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetLoop(true); },
         {{0, 0, 0}, {-100, 100, 0}, {100, 200, 0}, {200, 200, 0}, {300, 250, 0}, {100, -100, 0}, {0, 0, 0}},
         {Mode::Mirrored, Mode::Free, Mode::Mirrored}},
        {"in a loop the first joint moves the last one and both neighbours",
         kStraight, {Mode::Free, Mode::Free, Mode::Free}, true,
         [](MyBezierSpline& s) { s.SetControlPoint(0, {10, 10, 0}); },
         {{10, 10, 0}, {110, 10, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}, {510, 10, 0}, {10, 10, 0}},
         {Mode::Free, Mode::Free, Mode::Free}},
        {"in a loop the last joint moves the first one and both neighbours",
         kStraight, {Mode::Free, Mode::Free, Mode::Free}, true,
         [](MyBezierSpline& s) { s.SetControlPoint(6, {600, 10, 0}); },
         {{600, 10, 0}, {100, 10, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}, {500, 10, 0}, {600, 10, 0}},
         {Mode::Free, Mode::Free, Mode::Free}},
        {"in a loop a mode set on either end holds for both and aligns across the seam",
         kRing, {Mode::Free, Mode::Free, Mode::Free}, true,
         [](MyBezierSpline& s) { s.SetControlPointMode(6, Mode::Aligned); },
         {{0, 0, 0}, {70.7107f, 70.7107f, 0}, {200, 100, 0}, {300, 100, 0}, {400, 100, 0}, {-100, -100, 0}, {0, 0, 0}},
         {Mode::Aligned, Mode::Free, Mode::Aligned}},
        // The joint where the new curve meets the old one is aligned along the old curve's end.
        {"a new curve runs on straight from the last point in the last mode",
         {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 50, 0}}, {Mode::Free, Mode::Aligned}, false,
         [](MyBezierSpline& s) { s.AddCurve(); },
         {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 50, 0}, {389.4427f, 94.7214f, 0}, {500, 50, 0}, {600, 50, 0}},
         {Mode::Free, Mode::Aligned, Mode::Aligned}},
        {"a new curve on a loop closes back on the start, mirrored at both joints",
         {{0, 0, 0}, {100, 0, 0}, {200, 100, 0}, {0, 0, 0}}, {Mode::Mirrored, Mode::Mirrored}, true,
         [](MyBezierSpline& s) { s.AddCurve(); },
         {{0, 0, 0}, {-200, 0, 0}, {200, 100, 0}, {0, 0, 0}, {-200, -100, 0}, {200, 0, 0}, {0, 0, 0}},
         {Mode::Mirrored, Mode::Mirrored, Mode::Mirrored}},
        {"the first handle is set by its offset from the start",
         kBent, {Mode::Free, Mode::Free, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetControlPointOnly(1, 5); },
         {{0, 0, 0}, {5, 100, 0}, {100, 200, 0}, {200, 200, 0}, {300, 250, 0}, {100, -100, 0}, {50, 0, 0}},
         {Mode::Free, Mode::Free, Mode::Free}},
        {"only the first handle can be set that way",
         kBent, {Mode::Free, Mode::Mirrored, Mode::Free}, false,
         [](MyBezierSpline& s) { s.SetControlPointOnly(2, 5); },
         kBent, {Mode::Free, Mode::Mirrored, Mode::Free}},
        {"reset gives one straight free segment",
         kBent, {Mode::Free, Mode::Mirrored, Mode::Free}, false,
         [](MyBezierSpline& s) { s.Reset(); },
         {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}},
         {Mode::Free, Mode::Free}},
        {"edits of points that are not there change nothing",
         kBent, {Mode::Free, Mode::Mirrored, Mode::Free}, false,
         [](MyBezierSpline& s) {
             // With seven points the valid indexes are 0 to 6, so 7 and -1 lie just outside on
             // either end. The mode setter is tried further out, and it too must leave the lists
             // alone.
             s.SetControlPoint(7, {1, 1, 1});
             s.SetControlPoint(-1, {1, 1, 1});
             s.SetControlPointMode(9, Mode::Aligned);
             s.SetControlPointMode(-4, Mode::Aligned);
         },
         kBent, {Mode::Free, Mode::Mirrored, Mode::Free}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting state is written straight into the fields, without the setters, so nothing
        // is enforced yet. That lets a row start with a joint that breaks its mode and show what
        // the edit alone puts right.
        spline->points = c.points;
        spline->modes = c.modes;
        spline->loop = c.loop;
        c.edit(*spline);
        // Stops the test on a different count, since the loop below indexes both lists. The count
        // does change in some rows: a new curve takes 4 points to 7 and a reset takes 7 to 4.
        ASSERT_EQ(spline->points.size(), c.points_after.size());
        for (std::size_t i = 0; i < c.points_after.size(); ++i)
            ExpectNear(spline->points[i], c.points_after[i], "point " + std::to_string(i));
        EXPECT_EQ(spline->modes, c.modes_after);
    }
}

TEST_F(SplineEditing, EachJointGovernsItsTwoHandles) {
    spline->points = kStraight;
    spline->modes = {Mode::Free, Mode::Aligned, Mode::Mirrored};
    // The first and last joints have only one handle in an open spline, so modes 0 and 2 cover two
    // points and mode 1 covers three.
    const Mode expected[] = {Mode::Free,    Mode::Free,     Mode::Aligned, Mode::Aligned,
                             Mode::Aligned, Mode::Mirrored, Mode::Mirrored};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(spline->GetControlPointMode(i), expected[i]) << "point " << i;
    // Reading a point that does not exist gives a neutral answer, Free here and the origin below,
    // instead of indexing past the lists.
    EXPECT_EQ(spline->GetControlPointMode(12), Mode::Free) << "no such point";
    ExpectNear(spline->GetControlPoint(42), {0, 0, 0}, "no such point");
}

// ---- walker -----------------------------------------------------------------------------------

// A walker on its own object, following a straight spline from (0, 0) to (3, 0) on another.
class Walker : public ::testing::Test {
protected:
    Walker() : engine({1080, 1920, 1}) {
        engine.time().maximumDeltaTime = 1;  // frames as long as the test asks for
        spline = engine.CreateObject("Path")->AddComponent<MyBezierSpline>();
        // Evenly spaced points on a line make the position linear in the parameter, so the
        // expected x is simply 3 * progress.
        spline->points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
        walker = engine.CreateObject("Coin")->AddComponent<MyBezierSplineWalker>();
        // With a duration of one second, progress equals the game time spent moving.
        walker->InitMove(spline, 1);
        // Registered once for the whole fixture, so the count adds up over several runs within one
        // test.
        walker->onMyPathCompleted.AddListener([this] { ++completed; });
        engine.Step(0);  // starts it; a frame of no time moves nothing
    }
    Vec3 Position() const { return walker->transform().position(); }
    // Reads x alone; the scale is set here with a single number for the object.
    float Scale() const { return walker->transform().localScale().x; }

    Engine engine;
    MyBezierSpline* spline = nullptr;
    MyBezierSplineWalker* walker = nullptr;
    int completed = 0;
};

TEST_F(Walker, AOnceRunEndsOnTheStepPastTheEndAndRaisesItsEventOnce) {
    walker->mode = SplineWalkerMode::Once;
    walker->SetStartMove();
    engine.Step(0.4f);
    // After 0.4 s of a one-second run progress is 0.4, so x = 3 * 0.4 = 1.2.
    ExpectNear(Position(), {1.2f, 0, 0});
    EXPECT_NEAR(Scale(), 1 - 0.45f * 0.4f, 1e-4f) << "shrinks on the way";
    engine.Step(0.4f);
    // Two steps bring progress to 0.8, still short of the end, so the walker must go on moving.
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(walker->bMoving);
    engine.Step(0.4f);
    EXPECT_EQ(completed, 1) << "the third step passes the end";
    EXPECT_FALSE(walker->bMoving);
    // Progress is cut back to exactly 1 on the finishing step, but the scale comes from the value
    // before the cut: 1 - 0.45 * 1.2 = 0.46, not 0.55.
    EXPECT_EQ(walker->progress, 1);
    ExpectNear(Position(), {3, 0, 0});
    EXPECT_NEAR(Scale(), 1 - 0.45f * 1.2f, 1e-4f) << "the last frame shows the overshoot's scale";
    for (int i = 0; i < 5; ++i) engine.Step(0.4f);
    EXPECT_EQ(completed, 1) << "an idle walker raises nothing";
    ExpectNear(Position(), {3, 0, 0});

    // SetStartMove takes progress back to the start. Were it left at 1, the run would be over
    // after one step and not three.
    walker->SetStartMove();  // another run
    for (int i = 0; i < 3; ++i) engine.Step(0.4f);
    EXPECT_EQ(completed, 2);
}

TEST_F(Walker, AtTheEndsLoopStartsOverAndPingPongTurnsBack) {
    struct Case {
        const char* name;
        SplineWalkerMode mode;
        float progress;
        bool forward;
        float progressAfter;
        bool forwardAfter;
    };
    // An overshoot is carried over and not lost. Ping-pong reflects it: 1.0 + 0.1 = 1.1 becomes 2
    // - 1.1 = 0.9. Loop takes off a whole run: 0.95 + 0.1 = 1.05 becomes 0.05. Below zero both
    // modes reflect, so 0.05 - 0.1 = -0.05 becomes 0.05 going forward.
    const Case cases[] = {
        {"ping-pong turns back at the end", SplineWalkerMode::PingPong, 1.0f, true, 0.9f, false},
        {"ping-pong turns forward at the start", SplineWalkerMode::PingPong, 0.05f, false, 0.05f, true},
        {"loop starts over", SplineWalkerMode::Loop, 0.95f, true, 0.05f, true},
        {"loop going back turns forward at the start", SplineWalkerMode::Loop, 0.05f, false, 0.05f, true},
        {"ping-pong within the path just moves", SplineWalkerMode::PingPong, 0.5f, false, 0.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walker->mode = c.mode;
        walker->goingForward = c.forward;
        // Sets the moving flag directly and skips SetStartMove, so that the run starts from the
        // row's own progress and direction.
        walker->bMoving = true;
        walker->progress = c.progress;
        engine.Step(0.1f);
        EXPECT_NEAR(walker->progress, c.progressAfter, 1e-4f);
        EXPECT_EQ(walker->goingForward, c.forwardAfter);
        EXPECT_TRUE(walker->bMoving);
    }
    // The walker is shared by the rows, so this one check covers them together.
    EXPECT_EQ(completed, 0) << "only a Once run ends";
}

TEST_F(Walker, FrozenTimeHoldsItWhereItIs) {
    walker->SetStartMove();
    engine.Step(0.25f);
    engine.time().timeScale = 0;  // a full-screen advertisement
    // At normal speed these ten frames would be 2.5 s, more than two whole runs.
    for (int i = 0; i < 10; ++i) engine.Step(0.25f);
    EXPECT_NEAR(walker->progress, 0.25f, 1e-5f);
    engine.time().timeScale = 1;
    engine.Step(0.25f);
    // The walker resumes where it stopped and adds only the new frame: 0.25 + 0.25 = 0.5. The
    // frozen time is not caught up.
    EXPECT_NEAR(walker->progress, 0.5f, 1e-5f);
}

TEST_F(Walker, WithoutAPathOrADurationTheRunStillEnds) {
    // Takes away the path and gives a zero duration, so progress cannot come from an ordinary
    // division by the duration.
    walker->InitMove(nullptr, 0);
    walker->SetStartMove();
    Vec3 before = Position();
    // Leaves open which frame ends the run, up to the third. Whoever waits for the event, such as
    // an item that hides on it, must not be left waiting.
    for (int i = 0; i < 3 && completed == 0; ++i) engine.Step(0.1f);
    EXPECT_EQ(completed, 1);
    ExpectNear(Position(), before, "nowhere to go");
}

// ---- flying item ------------------------------------------------------------------------------

// The notice screen's arrangement: the item and its walker on one hidden object, the path
// elsewhere, the end event closing the flight.
class FlyingItem : public Walker {
protected:
    // The Walker constructor has already run, so the path, the walker and its counting listener
    // exist and one frame has passed.
    FlyingItem() {
        // Sits on the walker's own object, so hiding the item takes the walker with it, while the
        // path on its separate object stays active.
        item = walker->gameObject()->AddComponent<ItemMoving>();
        item->myBezierSpline = spline;
        item->myBezierSplineWalker = walker;
        walker->InitMove(nullptr, 0.5f);  // Moving hands it the path
        // A second listener next to the counter. It closes the flight by hiding the object and
        // switching the walker off.
        walker->onMyPathCompleted.AddListener([this] { item->OnMyPathCompleted(); });
        item->OnMyPathCompleted();  // at rest: hidden
        engine.Step(0);
    }
    ItemMoving* item = nullptr;
};

TEST_F(FlyingItem, ShowsAtTheStartFliesTheWholePathAndHides) {
    walker->transform().SetLocalScale(0.3f);  // as the last flight left it
    // The second flight starts from what the first one left: a hidden object, a disabled walker, a
    // used-up progress and a reduced scale. Moving has to put all of these back.
    for (int flight = 1; flight <= 2; ++flight) {
        SCOPED_TRACE(flight);
        item->Moving({-5, 7, 0});
        EXPECT_TRUE(item->gameObject()->activeSelf());
        // No frame has run since Moving, so this is the place it was given. It lies off the path,
        // and the first step then takes the item onto the curve.
        ExpectNear(Position(), {-5, 7, 0}, "starts where it was asked to");
        EXPECT_EQ(Scale(), 1);
        engine.Step(0.25f);
        // The duration is 0.5 s, so 0.25 s is half the path: (1.5, 0, 0).
        ExpectNear(Position(), spline->GetPoint(0.5f), "then follows the path");
        engine.Step(0.25f);
        // Progress is now exactly 1, which does not end the run. The end comes only when a step
        // goes past 1, so the item is seen at its goal for one frame and hides on the next.
        EXPECT_TRUE(item->gameObject()->activeSelf());
        engine.Step(0.25f);
        // Counted by the listener from the base fixture, so the total equals the number of flights
        // so far.
        EXPECT_EQ(completed, flight);
        EXPECT_FALSE(item->gameObject()->activeSelf()) << "hidden once the path ends";
        EXPECT_FALSE(walker->enabled());
    }
}

}  // namespace
