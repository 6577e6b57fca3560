// 2D queries, trigger zones and bodies: the exact answers the launcher and the settling pass rely
// on, casts checked against a brute-force march, and trigger pairing as objects move and go away.
// The world keeps shapes, boxes and a grid of contacts between frames: every kind of change is
// seen at once, and casts, overlap tests and trigger pairs through many colliders moving at random
// agree with independent answers worked out in double precision, whatever the grid's cell size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/routine.h"

using namespace numivo;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class PhysicsTest : public ::testing::Test {
protected:
    Engine e;
    PhysicsWorld2D& world() { return e.physics(); }

    GameObject* At(const std::string& name, Vec2 position, GameObject* parent = nullptr) {
        GameObject* go = e.CreateObject(name, parent);
        go->transform().SetLocalPosition({position, 0});
        return go;
    }
    CircleCollider2D* Circle(const std::string& name, Vec2 position, float radius, int layer = 0) {
        GameObject* go = At(name, position);
        go->SetLayer(layer);
        auto* c = go->AddComponent<CircleCollider2D>();
        c->radius = radius;
        return c;
    }
    BoxCollider2D* Box(const std::string& name, Vec2 position, Vec2 size, float degrees = 0, int layer = 0) {
        GameObject* go = At(name, position);
        go->SetLayer(layer);
        go->transform().SetLocalRotation(degrees);
        auto* c = go->AddComponent<BoxCollider2D>();
        c->size = size;
        return c;
    }
};

void ExpectVec(Vec2 actual, Vec2 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

// ---- exact answers ----------------------------------------------------------------------------

TEST_F(PhysicsTest, RaysAndCirclesMeetShapesAtExactDistancesAndNormals) {
    const float s = std::sqrt(0.5f);
    Circle("Disc", {0, 5}, 1);                    // centre (0, 5), radius 1
    Box("Square", {5, 0}, {2, 2});                // x 4..6, y -1..1
    Box("Diamond", {-5, 0}, {2 * s, 2 * s}, 45);  // corners 1 from the centre on the axes
    struct Case {
        const char* what;
        Vec2 origin, direction;
        float radius;
        const char* name;
        float distance;
        Vec2 point, normal;
    };
    const Case cases[] = {
        {"ray up into the disc", {0, 0}, {0, 1}, 0, "Disc", 4, {0, 4}, {0, -1}},
        {"ray slanted into the disc", {0.6f, 0}, {0, 1}, 0, "Disc", 4.2f, {0.6f, 4.2f}, {0.6f, -0.8f}},
        {"ray into the square's face", {0, 0.5f}, {1, 0}, 0, "Square", 4, {4, 0.5f}, {-1, 0}},
        {"ray into the diamond's edge", {-4.75f, -3}, {0, 3}, 0, "Diamond", 2.25f, {-4.75f, -0.75f}, {s, -s}},
        {"circle up into the disc", {0, 0}, {0, 1}, 0.5f, "Disc", 3.5f, {0, 4}, {0, -1}},
        {"circle onto the square's face", {0, 0}, {2, 0}, 0.5f, "Square", 3.5f, {4, 0}, {-1, 0}},
        // Passing 0.3 beside the corner (4, 1): contact 0.4 short of the corner's height.
        {"circle onto the square's corner", {3.7f, 3}, {0, -1}, 0.5f, "Square", 1.6f, {4, 1}, {-0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit2D hit = c.radius > 0 ? world().CircleCast(c.origin, c.radius, c.direction, 10)
                                        : world().Raycast(c.origin, c.direction, 10);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.gameObject()->name(), c.name);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.fraction, c.distance / 10, 1e-5f);
        ExpectVec(hit.point, c.point);
        ExpectVec(hit.normal, c.normal);
        ExpectVec(hit.centroid, c.origin + c.direction.Normalized() * c.distance);
    }
    // Too short, or beside everything: no hit.
    EXPECT_FALSE(world().Raycast({0, 0}, {0, 1}, 3.9f));
    EXPECT_FALSE(world().CircleCast({3.4f, 3}, 0.5f, {0, -1}, 10));
}

TEST_F(PhysicsTest, HexagonOutlineIsTheConvexHullOfItsPoints) {
    GameObject* cell = At("Cell", {0, 5});
    auto* hex = cell->AddComponent<PolygonCollider2D>();
    EXPECT_FALSE(world().Raycast({0, 0}, {0, 1}));  // no outline yet
    ASSERT_TRUE(hex->SetRegular(6, 1.0f));          // flat top and bottom, 0.866 from the centre
    const float apothem = std::sqrt(3.0f) / 2;
    RaycastHit2D hit = world().Raycast({0, 0}, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 5 - apothem, 1e-5f);
    ExpectVec(hit.normal, {0, -1});
    hit = world().Raycast({3, 5}, {-1, 0});  // onto the right-hand corner
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 2, 1e-5f);
    // An interior point is dropped; a line and too many corners are refused and change nothing.
    EXPECT_TRUE(hex->SetPoints({{-1, -1}, {1, -1}, {0, 0}, {1, 1}, {-1, 1}}));
    EXPECT_EQ(hex->points().size(), 4u);
    EXPECT_FALSE(hex->SetPoints({{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_FALSE(hex->SetRegular(40, 1));
    EXPECT_EQ(hex->points().size(), 4u);
    EXPECT_NEAR(world().Raycast({0, 0}, {0, 1}).distance, 4, 1e-5f);
}

// ---- brute force ------------------------------------------------------------------------------

namespace {

// Distance from p to an upright rectangle of half extents h turned by `degrees` about c,
// negative inside: an independent reference for the world's box geometry.
float BoxDistance(Vec2 p, Vec2 c, Vec2 h, float degrees) {
    float a = -degrees * kDeg2Rad;
    Vec2 d = p - c;
    Vec2 q{std::fabs(d.x * std::cos(a) - d.y * std::sin(a)) - h.x,
           std::fabs(d.x * std::sin(a) + d.y * std::cos(a)) - h.y};
    Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return outside.Length() + std::min(std::max(q.x, q.y), 0.0f);
}

// First distance along the ray at which the circle touches the shape, by marching and bisection;
// -1 for none. `clearance` is the smallest gap met on the way, to skip grazing cases.
template <class Distance>
float MarchFirstContact(Distance distanceTo, Vec2 o, Vec2 d, float radius, float maxT, float& clearance) {
    constexpr float kStep = 1e-2f;
    clearance = 1e9f;
    float previous = 0;
    for (float t = 0; t <= maxT; t += kStep) {
        float gap = distanceTo(o + d * t) - radius;
        clearance = std::min(clearance, gap);
        if (gap <= 0) {
            float lo = previous, hi = t;
            for (int i = 0; i < 40; ++i) {
                float mid = 0.5f * (lo + hi);
                (distanceTo(o + d * mid) - radius <= 0 ? hi : lo) = mid;
            }
            return hi;
        }
        previous = t;
    }
    return -1;
}

}  // namespace

TEST_F(PhysicsTest, CastsAgreeWithBruteForceOverASweepOfAngles) {
    // A turned, stretched box (a cell of the board at an angle) and a disc, cast at from a ring of
    // starting points in every direction, with rays and with circles of two sizes.
    const Vec2 boxCentre{1, 2}, boxHalf{0.8f, 0.3f};
    const float boxTurn = 30;
    BoxCollider2D* box = Box("Box", boxCentre, {0.4f, 0.3f}, boxTurn);
    box->transform().SetLocalScale({4, 2, 1});
    box->offset = {0, 0};
    CircleCollider2D* disc = Circle("Disc", {-2, -1}, 0.5f);
    disc->transform().SetLocalScale(1.5f);  // world radius 0.75
    auto boxDistance = [&](Vec2 p) { return BoxDistance(p, boxCentre, boxHalf, boxTurn); };
    auto discDistance = [&](Vec2 p) { return (p - Vec2{-2, -1}).Length() - 0.75f; };

    int compared = 0;
    for (float radius : {0.0f, 0.2f, 0.6f}) {
        for (int start = 0; start < 8; ++start) {
            float a0 = static_cast<float>(start) * 45 * kDeg2Rad;
            Vec2 origin{-0.5f + 3.5f * std::cos(a0), 0.5f + 3.5f * std::sin(a0)};
            for (int step = 0; step < 360; step += 3) {
                float a = static_cast<float>(step) * kDeg2Rad;
                Vec2 d{std::cos(a), std::sin(a)};
                for (Collider2D* target : {static_cast<Collider2D*>(box), static_cast<Collider2D*>(disc)}) {
                    auto distanceTo = [&](Vec2 p) {
                        return target == box ? boxDistance(p) : discDistance(p);
                    };
                    if (distanceTo(origin) - radius <= 0.01f) continue;  // start cases are tested apart
                    float clearance;
                    float expected = MarchFirstContact(distanceTo, origin, d, radius, 8, clearance);
                    if (expected < 0 && clearance < 0.02f) continue;  // grazing: too close to call
                    // Only this target: the other is switched off for the cast.
                    Collider2D* other = target == box ? static_cast<Collider2D*>(disc) : box;
                    other->SetEnabled(false);
                    RaycastHit2D hit =
                        radius > 0 ? world().CircleCast(origin, radius, d, 8) : world().Raycast(origin, d, 8);
                    other->SetEnabled(true);
                    SCOPED_TRACE(std::string(target == box ? "box" : "disc") +
                                 " r=" + std::to_string(radius) + " start=" + std::to_string(start) +
                                 " angle=" + std::to_string(step));
                    ASSERT_EQ(static_cast<bool>(hit), expected >= 0);
                    ++compared;
                    if (!hit) continue;
                    ASSERT_NEAR(hit.distance, expected, 1e-3f);
                    // The contact lies on the surface, the centroid one radius out along the normal.
                    EXPECT_NEAR(distanceTo(hit.point), 0, 1e-3f);
                    ExpectVec(hit.centroid, hit.point + hit.normal * radius, 1e-3f);
                    EXPECT_NEAR(hit.normal.Length(), 1, 1e-4f);
                    EXPECT_LE(Dot(hit.normal, d), 1e-4f);  // faces the cast
                    // The normal is the way out of the shape at the contact.
                    Vec2 probe = hit.point + hit.normal * 0.01f;
                    EXPECT_NEAR(distanceTo(probe), 0.01f, 2e-3f);
                }
            }
        }
    }
    EXPECT_GT(compared, 3000);
}

namespace {

// Independent answers in double precision for upright boxes and discs: the first contact of a
// circle of radius r swept from o along the unit d, and the distance from a point.
struct Reference {
    double x, y;
    double radius;        // a disc
    double halfW, halfH;  // a box, when radius is 0

    double Distance(double px, double py) const {
        if (radius > 0) return std::hypot(px - x, py - y) - radius;
        double dx = std::fabs(px - x) - halfW, dy = std::fabs(py - y) - halfH;
        return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0);
    }
    // First t >= 0 at which o + t·d enters the disc (cx, cy, R), or -1.
    static double RayDisc(double ox, double oy, double dx, double dy, double cx, double cy, double R) {
        double mx = ox - cx, my = oy - cy, b = mx * dx + my * dy, c = mx * mx + my * my - R * R;
        double disc = b * b - c;
        if (disc < 0 || b > 0) return -1;
        return std::max(0.0, -b - std::sqrt(disc));
    }
    static double RayRect(double ox, double oy, double dx, double dy, double x0, double y0, double x1,
                          double y1) {
        double enter = 0, leave = 1e30;
        const double o[2] = {ox, oy}, d[2] = {dx, dy}, lo[2] = {x0, y0}, hi[2] = {x1, y1};
        for (int a = 0; a < 2; ++a) {
            if (d[a] == 0) {
                if (o[a] < lo[a] || o[a] > hi[a]) return -1;
                continue;
            }
            double t0 = (lo[a] - o[a]) / d[a], t1 = (hi[a] - o[a]) / d[a];
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        return enter <= leave ? enter : -1;
    }
    double Sweep(double ox, double oy, double dx, double dy, double r) const {
        if (radius > 0) return RayDisc(ox, oy, dx, dy, x, y, radius + r);
        double best = -1;
        auto take = [&best](double t) {
            if (t >= 0 && (best < 0 || t < best)) best = t;
        };
        take(RayRect(ox, oy, dx, dy, x - halfW - r, y - halfH, x + halfW + r, y + halfH));
        take(RayRect(ox, oy, dx, dy, x - halfW, y - halfH - r, x + halfW, y + halfH + r));
        if (r > 0)
            for (double sx : {-1.0, 1.0})
                for (double sy : {-1.0, 1.0})
                    take(RayDisc(ox, oy, dx, dy, x + sx * halfW, y + sy * halfH, r));
        return best;
    }
};

}  // namespace

TEST_F(PhysicsTest, CastsAndOverlapsAmongManyMovingCollidersAgreeWithIndependentAnswers) {
    // Forty discs and boxes on three layers, some switched off, moved, grown and put on other
    // layers between the queries, never with a step between: every query must see the world as
    // it is, through the boxes and groups the world keeps.
    std::mt19937 random(20261225);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    struct Piece {
        Collider2D* collider;
        Reference shape;
        int layer;
    };
    std::vector<Piece> pieces;
    auto place = [&](Piece& p) {
        p.collider->transform().SetLocalPosition(
            {static_cast<float>(p.shape.x), static_cast<float>(p.shape.y), 0});
    };
    for (int i = 0; i < 40; ++i) {
        Piece p{nullptr, {uniform(-6, 6), uniform(-6, 6), 0, 0, 0}, static_cast<int>(random() % 3)};
        if (i % 4 == 3) {
            p.shape.halfW = uniform(0.2, 1.5);
            p.shape.halfH = uniform(0.2, 1.5);
            p.collider = Box("Box " + std::to_string(i), {},
                             {static_cast<float>(2 * p.shape.halfW), static_cast<float>(2 * p.shape.halfH)});
        } else {
            p.shape.radius = uniform(0.3, 0.8);
            p.collider = Circle("Disc " + std::to_string(i), {}, static_cast<float>(p.shape.radius));
        }
        p.collider->gameObject()->SetLayer(p.layer);
        place(p);
        pieces.push_back(p);
    }
    int casts = 0, hits = 0, overlaps = 0;
    for (int round = 0; round < 500; ++round) {
        for (Piece& p : pieces) {
            if (chance(0.2)) {  // a small move, or a jump across the field
                double reach = chance(0.2) ? 12 : 0.5;
                p.shape.x = std::clamp(p.shape.x + uniform(-reach, reach), -6.0, 6.0);
                p.shape.y = std::clamp(p.shape.y + uniform(-reach, reach), -6.0, 6.0);
                place(p);
            }
            if (chance(0.05)) p.collider->SetEnabled(!p.collider->enabled());
            if (chance(0.05)) {
                p.layer = static_cast<int>(random() % 3);
                p.collider->gameObject()->SetLayer(p.layer);
            }
            if (chance(0.05)) {
                if (p.shape.radius > 0) {
                    p.shape.radius = uniform(0.3, 0.8);
                    static_cast<CircleCollider2D*>(p.collider)->radius = static_cast<float>(p.shape.radius);
                } else {
                    p.shape.halfW = uniform(0.2, 1.5);
                    static_cast<BoxCollider2D*>(p.collider)->size = {static_cast<float>(2 * p.shape.halfW),
                                                                     static_cast<float>(2 * p.shape.halfH)};
                }
            }
        }
        for (int q = 0; q < 4; ++q) {
            const std::uint32_t mask = 1u + static_cast<std::uint32_t>(random() % 7);  // layers 0..2
            const double r = chance(0.5) ? 0 : uniform(0.05, 0.4);
            const double ox = uniform(-9, 9), oy = uniform(-9, 9), a = uniform(0, 2 * kPi);
            const double dx = std::cos(a), dy = std::sin(a);
            const Vec2 o{static_cast<float>(ox), static_cast<float>(oy)};
            const Vec2 d{static_cast<float>(dx), static_cast<float>(dy)};
            // The first hit and the first overlap (in order of making) that the reference sees;
            // starts too near a collider, near ties and grazes are left out as too close to call.
            bool clear = true;
            int first = -1, overlapping = -1;
            double best = 1e30, second = 1e30;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const Piece& p = pieces[i];
                if (!p.collider->enabled() || !((mask >> p.layer) & 1u)) continue;
                const double gap = p.shape.Distance(ox, oy) - r;
                if (std::fabs(gap) < 1e-3) clear = false;
                if (gap <= 0 && overlapping < 0) overlapping = static_cast<int>(i);
                if (gap < 1e-2) continue;
                const double t = p.shape.Sweep(ox, oy, dx, dy, r);
                if ((p.shape.Sweep(ox, oy, dx, dy, r + 1e-3) >= 0) !=
                    (p.shape.Sweep(ox, oy, dx, dy, r - 1e-3) >= 0))
                    clear = false;  // a graze
                if (t < 0 || t > 20) continue;
                if (t < best) {
                    second = best;
                    best = t;
                    first = static_cast<int>(i);
                } else {
                    second = std::min(second, t);
                }
            }
            Collider2D* over = world().OverlapCircle(o, static_cast<float>(r), mask);
            if (clear) {
                ++overlaps;
                EXPECT_EQ(over,
                          overlapping < 0 ? nullptr : pieces[static_cast<std::size_t>(overlapping)].collider)
                    << "round " << round;
            }
            if (!clear || overlapping >= 0 || (first >= 0 && second - best < 1e-3)) continue;
            RaycastHit2D hit = world().CircleCast(o, static_cast<float>(r), d, 20, mask);
            ++casts;
            SCOPED_TRACE("round " + std::to_string(round) + " query " + std::to_string(q));
            ASSERT_EQ(static_cast<bool>(hit), first >= 0);
            if (!hit) continue;
            ++hits;
            EXPECT_EQ(hit.collider, pieces[static_cast<std::size_t>(first)].collider);
            EXPECT_NEAR(hit.distance, best, 1e-3);
        }
    }
    // The walk met plenty of each.
    EXPECT_GT(casts, 1500);
    EXPECT_GT(hits, 400);
    EXPECT_GT(overlaps, 1600);
}

// ---- start cases ------------------------------------------------------------------------------

TEST_F(PhysicsTest, CastsThatStartInsideOrTouchingACollider) {
    Box("Wall", {3, 0}, {1, 20});  // its face at x = 2.5
    struct Case {
        const char* what;
        Vec2 origin, direction;
        float radius;
        bool hit;
        Vec2 normal;
    };
    const Case cases[] = {
        {"ray from inside reports it at once", {3, 0}, {0, 1}, 0, true, {0, -1}},
        {"circle overlapping reports it at once", {2.3f, 0}, {-1, 1}, 0.5f, true, {1, -1}},
        {"circle touching, moving away", {2.0f, 0}, {-1, 0.2f}, 0.5f, false, {}},
        {"circle touching, moving along", {2.0f, 0}, {0, 1}, 0.5f, false, {}},
        {"circle touching, moving in", {2.0f, 0}, {1, 1}, 0.5f, true, {-1, 0}},
        // A restarted sweep may begin a hair inside: that still counts as touching.
        {"circle a hair inside, moving in", {2.00005f, 0}, {1, -1}, 0.5f, true, {-1, 0}},
        {"circle a hair inside, moving away", {2.00005f, 0}, {-1, -1}, 0.5f, false, {}},
        {"ray on the face, moving away", {2.5f, 0}, {-1, 0}, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit2D hit = world().CircleCast(c.origin, c.radius, c.direction, 5);
        ASSERT_EQ(static_cast<bool>(hit), c.hit);
        if (!hit) continue;
        EXPECT_EQ(hit.distance, 0);
        ExpectVec(hit.centroid, c.origin);
        ExpectVec(hit.normal, c.normal.Normalized());
    }
    world().queriesStartInColliders = false;
    EXPECT_FALSE(world().Raycast({3, 0}, {0, 1}, 5));
}

TEST_F(PhysicsTest, ABouncedSweepLeavesTheWallItTouches) {
    // The launcher's bounce: restart from the centre at contact along the reflected direction.
    Box("Left", {-3, 0}, {1, 40});
    Box("Right", {3, 0}, {1, 40});
    const float r = 0.4f;
    Vec2 origin{0, 0}, d = Vec2{1, 1}.Normalized();
    std::vector<std::string> walls;
    for (int bounce = 0; bounce < 5; ++bounce) {
        RaycastHit2D hit = world().CircleCast(origin, r, d, 10);
        ASSERT_TRUE(hit);
        walls.push_back(hit.gameObject()->name());
        EXPECT_NEAR(std::fabs(hit.centroid.x), 2.5f - r, 1e-4f);
        origin = hit.point + hit.normal * r;
        d = Reflect(d, hit.normal);
    }
    EXPECT_EQ(walls, (std::vector<std::string>{"Right", "Left", "Right", "Left", "Right"}));
}

// ---- filtering, order, moving -----------------------------------------------------------------

TEST_F(PhysicsTest, MasksActiveStateTriggersAndScaleDecideWhatIsFound) {
    ASSERT_TRUE(world().SetLayerName(8, "Ray"));
    ASSERT_TRUE(world().SetLayerName(9, "Ray2"));
    EXPECT_FALSE(world().SetLayerName(10, "Ray"));  // a name names one layer
    EXPECT_FALSE(world().SetLayerName(32, "Far"));
    EXPECT_EQ(LayerMask::NameToLayer("Ray2"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("Ray3"), -1);
    EXPECT_EQ(LayerMask::GetMask({"Ray", "Ray2", "Ray3"}), (1u << 8) | (1u << 9));
    EXPECT_EQ(LayerMask::LayerToName(0), "Default");

    // Along the ray up: a free cell, a switched-off cell, a trigger, a shrunk cell, an occupied one.
    Circle("Free", {0, 1}, 0.4f, 9);
    CircleCollider2D* off = Circle("Off", {0, 2}, 0.4f, 8);
    CircleCollider2D* zone = Circle("Zone", {0, 3}, 0.4f, 8);
    zone->isTrigger = true;
    CircleCollider2D* shrunk = Circle("Shrunk", {0, 4}, 0.4f, 8);
    shrunk->transform().SetLocalScale(0.0f);  // an effect piece that has not grown yet
    Circle("Occupied", {0, 5}, 0.4f, 8);
    off->gameObject()->SetActive(false);
    const std::uint32_t ray = LayerMask::GetMask({"Ray"});

    auto firstName = [&](std::uint32_t mask) {
        RaycastHit2D hit = world().Raycast({0, 0}, {0, 1}, 10, mask);
        return hit ? hit.gameObject()->name() : std::string("none");
    };
    EXPECT_EQ(firstName(kAllLayers), "Free");
    EXPECT_EQ(firstName(ray), "Zone");
    world().queriesHitTriggers = false;
    EXPECT_EQ(firstName(ray), "Occupied");
    EXPECT_EQ(world().OverlapPoint({0, 3}), nullptr);
    world().queriesHitTriggers = true;
    off->gameObject()->SetActive(true);
    EXPECT_EQ(firstName(ray), "Off");
    off->SetEnabled(false);
    EXPECT_EQ(firstName(ray), "Zone");
    EXPECT_EQ(firstName(0), "none");
    EXPECT_EQ(world().OverlapPoint({0, 3}, ray), zone);
    EXPECT_EQ(world().OverlapCircle({0.3f, 0.5f}, 0.15f), nullptr);  // 0.18 from the free cell
    EXPECT_EQ(world().OverlapCircle({0.3f, 0.5f}, 0.2f)->gameObject()->name(), "Free");
    EXPECT_FALSE(world().Raycast({0, 0}, {0, 0}));  // no direction: warned, nothing hit
}

TEST_F(PhysicsTest, AllQueriesAreNearestFirstAndTiesGoToTheColliderMadeFirst) {
    Circle("Second", {0, 3}, 0.5f);
    Circle("First", {0, 6}, 0.5f);
    Circle("Twin", {0, 6}, 0.5f);  // same place, made later
    Box("Floor", {0, 9}, {4, 1});
    std::vector<RaycastHit2D> hits(1);
    ASSERT_EQ(world().CircleCastAll({0, 0}, 0.25f, {0, 1}, 20, kAllLayers, hits), 4);
    std::vector<std::string> names;
    for (const RaycastHit2D& h : hits) names.push_back(h.gameObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Second", "First", "Twin", "Floor"}));
    EXPECT_EQ(world().Raycast({0, 4}, {0, 1}).gameObject()->name(), "First");
    EXPECT_EQ(world().RaycastAll({0, 0}, {0, 1}, 4, kAllLayers, hits), 1);
    std::vector<Collider2D*> overlapping;
    EXPECT_EQ(world().OverlapPointAll({0, 6}, kAllLayers, overlapping), 2);
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsAsTheyMoveAndTurn) {
    // A cell under the board: the board sinks, the cell turns.
    GameObject* board = At("Board", {0, 5});
    GameObject* cell = At("Cell", {2, 0}, board);
    auto* box = cell->AddComponent<BoxCollider2D>();
    box->size = {2, 1};
    RaycastHit2D hit = world().Raycast({2, 0}, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    board->transform().SetLocalPosition({0, 3, 0});
    EXPECT_NEAR(world().Raycast({2, 0}, {0, 1}).distance, 2.5f, 1e-5f);
    cell->transform().SetLocalRotation(90);  // now 1 wide and 2 tall
    hit = world().Raycast({2, 0}, {0, 1});
    EXPECT_NEAR(hit.distance, 2, 1e-5f);
    EXPECT_FALSE(world().Raycast({2.75f, 0}, {0, 1}));
    box->offset = {0, -1.5f};  // in the cell's own (turned) space: 1.5 to its right
    EXPECT_TRUE(world().Raycast({3.75f, 0}, {0, 1}));
}

TEST_F(PhysicsTest, KeptShapesAndBoxesFollowEveryChangeAtOnce) {
    // Each case in a lane of its own: a ray up the lane finds its collider (or not) before the
    // change, which primes what the world keeps, and at once after it, with no step between.
    struct Case {
        const char* what;
        std::function<Collider2D*(Vec2 lane)> make;
        std::function<void(Collider2D*)> change;
        float before, after;  // the distance up the lane to the collider; < 0: not found
        std::uint32_t mask = kAllLayers;
    };
    auto circle = [this](Vec2 at, float radius) { return Circle("Circle", at, radius); };
    auto box = [this](Vec2 at, Vec2 size) { return Box("Box", at, size); };
    const Case cases[] = {
        {"moved",
         [&](Vec2 lane) {
             return circle(lane + Vec2{0, 5}, 0.5f);
         },
         [](Collider2D* c) {
             c->transform().SetLocalPosition({c->transform().position().x, 3, 0});
         },
         4.5f, 2.5f},
        {"its parent moved",
         [&](Vec2 lane) {
             Collider2D* c = circle({0, 0}, 0.5f);
             c->gameObject()->SetParent(At("Parent", lane + Vec2{0, 5}), false);
             return c;
         },
         [](Collider2D* c) {
             RectTransform& parent = c->gameObject()->parent()->transform();
             parent.SetLocalPosition({parent.position().x, 8, 0});
         },
         4.5f, 7.5f},
        {"moved under a new parent",
         [&](Vec2 lane) {
             return circle(lane + Vec2{0, 5}, 0.5f);
         },
         [&](Collider2D* c) {
             c->gameObject()->SetParent(At("Low", {0, -3}), false);
         },
         4.5f, 1.5f},
        {"its parent grew, and the corner it hangs from moved",
         [&](Vec2 lane) {
             GameObject* parent = At("Frame", lane + Vec2{0, 5});
             parent->transform().SetSizeDelta({4, 4});
             Collider2D* c = circle({0, 0}, 0.5f);
             c->gameObject()->SetParent(parent, false);
             c->transform().SetAnchors({0, 0}, {0, 0});  // at the frame's lower left corner
             c->transform().SetAnchoredPosition({2, 0});
             return c;
         },
         [](Collider2D* c) {
             c->gameObject()->parent()->transform().SetSizeDelta({4, 8});
         },
         2.5f, 0.5f},
        {"turned: a wide box stands up beside the lane",
         [&](Vec2 lane) {
             return box(lane + Vec2{0.75f, 5}, {2, 1});
         },
         [](Collider2D* c) { c->transform().SetLocalRotation(90); }, 4.5f, -1},
        {"scaled up into the lane",
         [&](Vec2 lane) {
             return circle(lane + Vec2{0.8f, 5}, 0.5f);
         },
         [](Collider2D* c) { c->transform().SetLocalScale(2); }, -1, 4.4f},
        {"switched off",
         [&](Vec2 lane) {
             return circle(lane + Vec2{0, 5}, 0.5f);
         },
         [](Collider2D* c) { c->SetEnabled(false); }, 4.5f, -1},
        {"its object switched off",
         [&](Vec2 lane) {
             return circle(lane + Vec2{0, 5}, 0.5f);
         },
         [](Collider2D* c) { c->gameObject()->SetActive(false); }, 4.5f, -1},
        {"switched on after it moved while off",
         [&](Vec2 lane) {
             Collider2D* c = circle(lane + Vec2{0, 5}, 0.5f);
             c->SetEnabled(false);
             return c;
         },
         [](Collider2D* c) {
             c->transform().SetLocalPosition({c->transform().position().x, 3, 0});
             c->SetEnabled(true);
         },
         -1, 2.5f},
        {"a larger radius",
         [&](Vec2 lane) {
             return circle(lane + Vec2{0.8f, 5}, 0.5f);
         },
         [](Collider2D* c) { static_cast<CircleCollider2D*>(c)->radius = 1; }, -1, 4.4f},
        {"a wider box",
         [&](Vec2 lane) {
             return box(lane + Vec2{0.8f, 5}, {1, 1});
         },
         [](Collider2D* c) {
             static_cast<BoxCollider2D*>(c)->size = {2, 1};
         },
         -1, 4.5f},
        {"an offset",
         [&](Vec2 lane) {
             return circle(lane + Vec2{0, 5}, 0.5f);
         },
         [](Collider2D* c) {
             c->offset = {0, -2};
         },
         4.5f, 2.5f},
        {"a new outline",
         [&](Vec2 lane) {
             auto* polygon = At("Polygon", lane + Vec2{0, 5})->AddComponent<PolygonCollider2D>();
             polygon->SetPoints({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
             return polygon;
         },
         [](Collider2D* c) {
             static_cast<PolygonCollider2D*>(c)->SetPoints({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}});
         },
         4.5f, 3},
        {"onto the layer looked for",
         [&](Vec2 lane) {
             return circle(lane + Vec2{0, 5}, 0.5f);
         },
         [](Collider2D* c) { c->gameObject()->SetLayer(3); }, -1, 4.5f, 1u << 3},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 lane{x += 20, 0};
        Collider2D* collider = c.make(lane);
        for (int changed = 0; changed < 2; ++changed) {
            const float expected = changed ? c.after : c.before;
            RaycastHit2D hit = world().Raycast(lane, {0, 1}, 20, c.mask);
            Collider2D* found = world().OverlapCircle(lane + Vec2{0, expected + 1e-3f}, 1e-3f, c.mask);
            if (expected < 0) {
                EXPECT_FALSE(hit);
            } else {
                ASSERT_TRUE(hit);
                EXPECT_EQ(hit.collider, collider);
                EXPECT_NEAR(hit.distance, expected, 1e-4f);
                EXPECT_EQ(found, collider);  // the overlap tests see it there too
            }
            if (!changed) c.change(collider);
        }
    }
}

// ---- triggers ---------------------------------------------------------------------------------

namespace {

// Writes every trigger call on its object into a log that outlives the object.
class TriggerLog : public Component {
public:
    std::vector<std::string>* log = nullptr;
    bool destroyOtherOnStay = false;
    bool destroySelfOnEnter = false;
    void OnTriggerEnter2D(Collider2D* other) override {
        Write("enter", other);
        if (destroySelfOnEnter) engine().Destroy(gameObject());
    }
    void OnTriggerStay2D(Collider2D* other) override {
        Write("stay", other);
        if (destroyOtherOnStay) engine().Destroy(other->gameObject());
    }
    void OnTriggerExit2D(Collider2D* other) override { Write("exit", other); }

private:
    void Write(const char* what, Collider2D* other) {
        log->push_back(gameObject()->name() + " " + what + " " + other->gameObject()->name());
    }
};

// Destroys an object after drawing, when the physics phase of the frame is over.
class LateDestroyer : public Component {
public:
    Routine DestroyAtEndOfFrame(GameObject* target) {
        co_await EndOfFrame{};
        engine().Destroy(target);
    }
};

class TriggerTest : public PhysicsTest {
protected:
    std::vector<std::string> log;
    CircleCollider2D* Piece(const std::string& name, Vec2 position) {
        CircleCollider2D* c = Circle(name, position, 0.5f);
        c->gameObject()->AddComponent<TriggerLog>()->log = &log;
        return c;
    }
    BoxCollider2D* Zone(const std::string& name) {
        BoxCollider2D* zone = Box(name, {0, 0}, {10, 1});  // y -0.5..0.5, like the dead line
        zone->isTrigger = true;
        zone->gameObject()->AddComponent<TriggerLog>()->log = &log;
        return zone;
    }
    std::vector<std::string> Frame() {
        log.clear();
        e.Step(kFrame);
        return log;
    }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(TriggerTest, EnterStayExitFollowMovementAndActiveState) {
    Zone("Line");
    GameObject* block = Piece("Block", {0, 3})->gameObject();
    EXPECT_EQ(Frame(), Log{});
    block->transform().SetLocalPosition({0, 0.9f, 0});  // dipping into it from above
    EXPECT_EQ(Frame(), (Log{"Line enter Block", "Block enter Line"}));
    EXPECT_EQ(Frame(), (Log{"Line stay Block", "Block stay Line"}));
    block->transform().SetLocalPosition({0, 1.2f, 0});
    EXPECT_EQ(Frame(), (Log{"Line exit Block", "Block exit Line"}));
    EXPECT_EQ(Frame(), Log{});
    // In again, then switched off: both sides hear the exit, the switched-off one too.
    block->transform().SetLocalPosition({0, 0, 0});
    EXPECT_EQ(Frame(), (Log{"Line enter Block", "Block enter Line"}));
    block->SetActive(false);
    EXPECT_EQ(Frame(), (Log{"Line exit Block", "Block exit Line"}));
    block->SetActive(true);
    EXPECT_EQ(Frame(), (Log{"Line enter Block", "Block enter Line"}));
    // A disabled listener hears no stay; a disabled collider ends the overlap.
    block->GetComponent<TriggerLog>()->SetEnabled(false);
    EXPECT_EQ(Frame(), (Log{"Line stay Block"}));
    block->GetComponent<CircleCollider2D>()->SetEnabled(false);
    EXPECT_EQ(Frame(), (Log{"Line exit Block", "Block exit Line"}));
    // The world stands still at time scale 0 (an advertisement on screen).
    block->GetComponent<CircleCollider2D>()->SetEnabled(true);
    e.time().timeScale = 0;
    EXPECT_EQ(Frame(), Log{});
    e.time().timeScale = 1;
    EXPECT_EQ(Frame(), (Log{"Line enter Block"}));
}

TEST_F(TriggerTest, DestroyedObjectsAreNeverCalledAndTheirPartnersHearTheExit) {
    BoxCollider2D* line = Zone("Line");
    GameObject* a = Piece("A", {-2, 0})->gameObject();
    GameObject* b = Piece("B", {0, 0})->gameObject();
    GameObject* c = Piece("C", {2, 0})->gameObject();
    Piece("D", {4, 0});
    EXPECT_EQ(Frame().size(), 8u);  // four enters each way

    // Destroyed between frames: the next physics phase sends the exit to the survivor only.
    e.Destroy(a);
    EXPECT_EQ(Frame(), (Log{"Line exit A", "Line stay B", "B stay Line", "Line stay C", "C stay Line",
                            "Line stay D", "D stay Line"}));
    // Destroyed by a trigger callback: the exit comes in the same step, and C hears nothing more.
    line->gameObject()->GetComponent<TriggerLog>()->destroyOtherOnStay = true;
    Log frame = Frame();
    line->gameObject()->GetComponent<TriggerLog>()->destroyOtherOnStay = false;
    EXPECT_EQ(frame, (Log{"Line stay B", "Line stay C", "Line stay D", "Line exit B", "Line exit C",
                          "Line exit D"}));
    EXPECT_EQ(world().triggerContactCount(), 0u);

    // Destroyed after the physics phase of a frame: the exit comes before the object is freed.
    b = Piece("B2", {0, 0})->gameObject();
    c = Piece("C2", {2, 0})->gameObject();
    Frame();
    c->AddComponent<LateDestroyer>()->StartRoutine(c->GetComponent<LateDestroyer>()->DestroyAtEndOfFrame(b));
    EXPECT_EQ(Frame(), (Log{"Line stay B2", "B2 stay Line", "Line stay C2", "C2 stay Line", "Line exit B2"}));
    EXPECT_EQ(Frame(), (Log{"Line stay C2", "C2 stay Line"}));

    // The zone itself goes: the piece hears the exit.
    e.Destroy(line->gameObject());
    EXPECT_EQ(Frame(), (Log{"C2 exit Line"}));
    EXPECT_EQ(Frame(), Log{});

    // A piece that pops as it enters: the zone never heard it come, so it hears no exit either.
    Piece("Pop", {0, 0})->gameObject()->GetComponent<TriggerLog>()->destroySelfOnEnter = true;
    Zone("Line2");
    EXPECT_EQ(Frame(), (Log{"C2 enter Line2", "Line2 enter C2", "Pop enter Line2"}));
    EXPECT_EQ(Frame(), (Log{"C2 stay Line2", "Line2 stay C2"}));
}

namespace {

// The trigger walk: sixteen discs, a zone 6 long and one 120 long (the dead line's kind, too long
// for the grid's cells), moving by quarter units, jumping, switching on and off, turning into
// triggers and back, growing and shrinking, over 300 steps. Every step's calls are compared with
// those the overlaps worked out in double precision call for, in the order of the pairs.
// Positions on quarter units and radii like 0.31 keep every pair at least 0.002 from touching.
void WalkTriggers(float cellSize, float laterCellSize, unsigned seed) {
    Engine e;
    std::vector<std::string> log;
    PhysicsWorld2D& world = e.physics();
    world.contactCellSize = cellSize;
    std::mt19937 random(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    auto quarter = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(random) * 4) / 4;
    };
    const double radii[] = {0.31, 0.47, 0.6};
    struct Body {
        Collider2D* collider;
        double x, y, radius, halfW, halfH;  // a disc when radius > 0
    };
    std::vector<Body> bodies;
    auto make = [&](const std::string& name, Body b, bool trigger) {
        GameObject* go = e.CreateObject(name);
        go->AddComponent<TriggerLog>()->log = &log;
        if (b.radius > 0) {
            auto* c = go->AddComponent<CircleCollider2D>();
            c->radius = static_cast<float>(b.radius);
            b.collider = c;
        } else {
            auto* c = go->AddComponent<BoxCollider2D>();
            c->size = {static_cast<float>(2 * b.halfW), static_cast<float>(2 * b.halfH)};
            b.collider = c;
        }
        b.collider->isTrigger = trigger;
        bodies.push_back(b);
    };
    for (int i = 0; i < 16; ++i)
        make("Disc" + std::to_string(i), {nullptr, quarter(-3, 3), quarter(-3, 3), radii[random() % 3], 0, 0},
             chance(0.5));
    make("Zone", {nullptr, 0, quarter(-3, 3), 0, 3.13, 0.57}, false);
    make("Line", {nullptr, 0, -1, 0, 60.13, 0.57}, true);
    auto live = [](const Body& b) { return b.collider->isActiveAndEnabled(); };
    // Whether two bodies overlap, and how far they are from touching.
    auto overlap = [](const Body& a, const Body& b, double& margin) {
        if (a.radius > 0 && b.radius > 0) {
            double d = std::hypot(a.x - b.x, a.y - b.y) - a.radius - b.radius;
            margin = std::fabs(d);
            return d <= 0;
        }
        if (a.radius == 0 && b.radius == 0) {
            double dx = std::fabs(a.x - b.x) - a.halfW - b.halfW,
                   dy = std::fabs(a.y - b.y) - a.halfH - b.halfH;
            margin = std::min(std::fabs(dx), std::fabs(dy));
            return dx <= 0 && dy <= 0;
        }
        const Body& disc = a.radius > 0 ? a : b;
        const Body& box = a.radius > 0 ? b : a;
        double d = Reference{box.x, box.y, 0, box.halfW, box.halfH}.Distance(disc.x, disc.y) - disc.radius;
        margin = std::fabs(d);
        return d <= 0;
    };
    std::set<std::pair<std::size_t, std::size_t>> before;
    int entered = 0, exited = 0;
    for (int frame = 0; frame < 300; ++frame) {
        if (frame == 150) world.contactCellSize = laterCellSize;
        for (Body& b : bodies) {
            RectTransform& t = b.collider->transform();
            if (b.radius > 0 && chance(0.5)) {
                b.x = std::clamp(b.x + quarter(-0.25, 0.25), -3.0, 3.0);
                b.y = std::clamp(b.y + quarter(-0.25, 0.25), -3.0, 3.0);
            }
            if (b.radius > 0 && chance(0.04)) {  // across the field in one step
                b.x = quarter(-3, 3);
                b.y = quarter(-3, 3);
            }
            if (b.radius == 0 && chance(0.2)) b.y = std::clamp(b.y + quarter(-0.5, 0.5), -3.0, 3.0);
            t.SetLocalPosition({static_cast<float>(b.x), static_cast<float>(b.y), 0});
            // Off now and then, for a few steps.
            GameObject* go = b.collider->gameObject();
            if (chance(go->activeSelf() ? 0.01 : 0.25)) go->SetActive(!go->activeSelf());
            if (chance(b.collider->enabled() ? 0.01 : 0.25)) b.collider->SetEnabled(!b.collider->enabled());
            if (chance(0.02)) b.collider->isTrigger = !b.collider->isTrigger;
            if (b.radius > 0 && chance(0.03)) {
                b.radius = radii[random() % 3];
                static_cast<CircleCollider2D*>(b.collider)->radius = static_cast<float>(b.radius);
            }
        }
        std::set<std::pair<std::size_t, std::size_t>> now;
        for (std::size_t i = 0; i < bodies.size(); ++i)
            for (std::size_t j = i + 1; j < bodies.size(); ++j) {
                const Body &a = bodies[i], &b = bodies[j];
                if (!live(a) || !live(b) || (!a.collider->isTrigger && !b.collider->isTrigger)) continue;
                double margin = 0;
                if (overlap(a, b, margin)) now.insert({i, j});
                ASSERT_GT(margin, 1e-3) << "the walk's data come too near touching";
            }
        std::set<std::pair<std::size_t, std::size_t>> all = before;
        all.insert(now.begin(), now.end());
        std::vector<std::string> expected;
        for (auto [i, j] : all) {
            const bool was = before.count({i, j}) > 0, is = now.count({i, j}) > 0;
            const char* what = was && is ? "stay" : is ? "enter" : "exit";
            entered += !was;
            exited += !is;
            const std::string& a = bodies[i].collider->gameObject()->name();
            const std::string& b = bodies[j].collider->gameObject()->name();
            expected.push_back(a + " " + what + " " + b);
            expected.push_back(b + " " + what + " " + a);
        }
        log.clear();
        e.Step(kFrame);
        ASSERT_EQ(log, expected) << "frame " << frame;
        EXPECT_EQ(world.triggerContactCount(), now.size());
        before = std::move(now);
    }
    EXPECT_GT(entered, 400);
    EXPECT_GT(exited, 400);
}

}  // namespace

TEST(TriggerGrid, PairsAmongManyMovingCollidersAgreeWithIndependentAnswersForEveryCellSize) {
    struct Run {
        const char* what;
        float cellSize, laterCellSize;
    };
    const Run runs[] = {
        {"cells of about a disc", 1, 1},
        {"small cells: both zones too long for the grid", 0.3f, 0.3f},
        {"one cell for everything", 1000, 1000},
        {"cells resized halfway", 1, 2.5f},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        for (unsigned seed : {1u, 2u, 3u}) WalkTriggers(run.cellSize, run.laterCellSize, seed);
    }
    // A cell size that is no number is warned about; the walk goes on in cells of 1.
    ::testing::internal::CaptureStderr();
    WalkTriggers(std::nanf(""), 1, 4);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("contactCellSize"), std::string::npos);
}

// ---- bodies -----------------------------------------------------------------------------------

TEST_F(PhysicsTest, BodiesMoveByScaledTime) {
    struct Case {
        const char* what;
        Vec2 velocity;
        float gravityScale, angularVelocity;
        bool kinematic, simulated;
        Vec2 impulse;
        Vec2 expectedVelocity;  // after one scaled second
        float expectedTurn;
    };
    const Case cases[] = {
        {"falls with the world's gravity", {0, 0}, 1, 0, false, true, {}, {0, -9.81f}, 0},
        {"thrown sideways, twice the gravity, spinning", {2, 0}, 2, 90, false, true, {}, {2, -19.62f}, 90},
        {"kinematic keeps its velocity", {1, 1}, 1, -45, true, true, {3, 0}, {1, 1}, -45},
        {"not simulated stays put", {1, 1}, 1, 10, false, false, {}, {1, 1}, 0},
        {"an impulse on a body of mass 2", {0, 0}, 0, 0, false, true, {3, 0}, {1.5f, 0}, 0},
    };
    std::vector<Rigidbody2D*> bodies;
    for (const Case& c : cases) {
        auto* body = At(c.what, {0, 10})->AddComponent<Rigidbody2D>();
        body->velocity = c.velocity;
        body->gravityScale = c.gravityScale;
        body->angularVelocity = c.angularVelocity;
        body->isKinematic = c.kinematic;
        body->simulated = c.simulated;
        body->mass = 2;
        body->AddForce(c.impulse, ForceMode2D::Impulse);
        bodies.push_back(body);
    }
    // Time scale 0 holds everything; at half speed two seconds of frames are one scaled second.
    e.time().timeScale = 0;
    for (int i = 0; i < 30; ++i) e.Step(kFrame);
    e.time().timeScale = 0.5f;
    for (int i = 0; i < 120; ++i) e.Step(kFrame);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        Rigidbody2D* body = bodies[i];
        ExpectVec(body->velocity, c.expectedVelocity, 1e-3f);
        // Displacement over one second: the start velocity plus the mean of the gravity's gain,
        // within one frame's worth of the integration step.
        Vec2 start = c.simulated ? (c.kinematic ? c.velocity : c.velocity + c.impulse / 2) : Vec2{};
        Vec2 gain = c.simulated ? c.expectedVelocity - start : Vec2{};
        Vec2 expected = Vec2{0, 10} + (c.simulated ? start + gain * 0.5f : Vec2{});
        Vec2 actual = body->transform().position().xy();
        EXPECT_NEAR(actual.x, expected.x, 0.1f);
        EXPECT_NEAR(actual.y, expected.y, 0.1f);
        EXPECT_NEAR(body->transform().localRotation(), c.expectedTurn, 1e-2f);
    }
    // Drag slows a thrown piece; a force applies over one step only.
    auto* piece = At("Piece", {0, 0})->AddComponent<Rigidbody2D>();
    piece->gravityScale = 0;
    piece->drag = 1;
    piece->velocity = {4, 0};
    e.time().timeScale = 1;
    e.Step(kFrame);
    EXPECT_NEAR(piece->velocity.x, 4 / (1 + kFrame), 1e-4f);
    piece->drag = 0;
    piece->velocity = {};
    piece->AddForce({60, 0});
    e.Step(kFrame);
    e.Step(kFrame);
    EXPECT_NEAR(piece->velocity.x, 1, 1e-4f);  // 60 N on 1 kg for one frame
}
