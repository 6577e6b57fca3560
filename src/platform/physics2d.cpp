// Colliders, casts, trigger zones and bodies (see physics2d.h). The geometry is exact: a circle
// swept against a shape is a ray against the shape grown by the circle's radius (for a polygon:
// its edges pushed out by the radius and a disc at each corner). Every exact test is preceded by
// one against the shape's bounding box, grown by a margin wide enough that rounding can never
// make the box turn away what the exact test would accept. The trigger contacts and their grid are
// in physics2d_contacts.cpp.
#include "platform/physics2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics2d_detail.h"

namespace numivo {

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The feature of a shape nearest to a point: signed distance (negative inside), the nearest point
// of the outline and the outward normal there.
struct Nearest {
    float distance;
    Vec2 point;
    Vec2 normal;
};

Nearest NearestOnShape(const ColliderShape2D& s, Vec2 p) {
    if (s.kind == ColliderShape2D::Kind::Circle) {
        Vec2 d = p - s.center;
        float len = d.Length();
        Vec2 n = len > 1e-12f ? d / len : Vec2{0, 1};
        return {len - s.radius, s.center + n * s.radius, n};
    }
    float maxSep = -kInfiniteDistance;
    int maxEdge = 0;
    for (int i = 0; i < s.count; ++i) {
        float sep = Dot(s.normals[i], p - s.vertices[i]);
        if (sep > maxSep) {
            maxSep = sep;
            maxEdge = i;
        }
    }
    if (maxSep <= 0) return {maxSep, p - s.normals[maxEdge] * maxSep, s.normals[maxEdge]};
    // Outside: the nearest point lies on one of the edges (or at a corner).
    float best = kInfiniteDistance;
    Vec2 point;
    int edge = 0;
    for (int i = 0; i < s.count; ++i) {
        Vec2 a = s.vertices[i], e = s.vertices[(i + 1) % s.count] - a;
        float t = std::clamp(Dot(p - a, e) / e.SqrLength(), 0.0f, 1.0f);
        Vec2 q = a + e * t;
        float d2 = (p - q).SqrLength();
        if (d2 < best) {
            best = d2;
            point = q;
            edge = i;
        }
    }
    float dist = std::sqrt(best);
    Vec2 n = dist > 1e-12f ? (p - point) / dist : s.normals[edge];
    return {dist, point, n};
}

struct SweepHit {
    float t;
    Vec2 point;
    Vec2 normal;
};

// First root of |o + t d − c| = R for a start outside the disc, or false.
bool RayDisc(Vec2 o, Vec2 d, Vec2 c, float R, float& t) {
    double mx = o.x - c.x, my = o.y - c.y;
    double b = mx * d.x + my * d.y;
    if (b >= 0) return false;  // moving away from the centre
    double cc = mx * mx + my * my - static_cast<double>(R) * R;
    double disc = b * b - cc;
    if (disc < 0) return false;
    t = static_cast<float>(std::max(0.0, -b - std::sqrt(disc)));
    return true;
}

// Sweeps a circle of radius r (0 for a ray) from o along the unit direction d for at most maxT.
bool SweepShape(const ColliderShape2D& s, Vec2 o, Vec2 d, float maxT, float r, float slop, bool startInside,
                SweepHit& out) {
    if (s.kind == ColliderShape2D::Kind::None) return false;
    Nearest near = NearestOnShape(s, o);
    float gap = near.distance - r;
    if (gap < -slop) {
        if (!startInside) return false;
        out = {0, near.distance > 0 ? near.point : o, -d};
        return true;
    }
    if (gap <= 0) {
        // Touching: the distance to a convex shape never shrinks along a direction that does not
        // shrink it at the start, so moving away or along the surface meets nothing.
        if (Dot(d, near.normal) >= 0) return false;
        out = {0, near.point, near.normal};
        return true;
    }
    // Clear of the shape: the first contact.
    if (s.kind == ColliderShape2D::Kind::Circle) {
        float t;
        if (!RayDisc(o, d, s.center, s.radius + r, t) || t > maxT) return false;
        Vec2 n = (o + d * t - s.center).Normalized();
        out = {t, s.center + n * s.radius, n};
        return true;
    }
    bool found = false;
    float best = maxT;
    for (int i = 0; i < s.count; ++i) {
        Vec2 n = s.normals[i];
        float denom = Dot(d, n);
        if (denom >= 0) continue;  // only the faces turned towards the cast are entered
        Vec2 a = s.vertices[i], e = s.vertices[(i + 1) % s.count] - a;
        float t = (Dot(n, o - a) - r) / -denom;
        if (t < 0 || t > best) continue;
        Vec2 q = o + d * t - n * r;  // the contact on the edge itself
        float len2 = e.SqrLength(), along = Dot(q - a, e);
        float tolerance = 1e-6f * len2;
        if (along < -tolerance || along > len2 + tolerance) continue;
        found = true;
        best = t;
        out = {t, q, n};
    }
    if (r > 0) {
        for (int i = 0; i < s.count; ++i) {
            float t;
            if (!RayDisc(o, d, s.vertices[i], r, t) || t > best) continue;
            found = true;
            best = t;
            out = {t, s.vertices[i], (o + d * t - s.vertices[i]) / r};
        }
    }
    return found;
}

// Largest gap between A's edges and B's corners; above zero, an edge of A separates the two.
float MaxSeparation(const ColliderShape2D& a, const ColliderShape2D& b) {
    float maxSep = -kInfiniteDistance;
    for (int i = 0; i < a.count; ++i) {
        float minSep = kInfiniteDistance;
        for (int j = 0; j < b.count; ++j)
            minSep = std::min(minSep, Dot(a.normals[i], b.vertices[j] - a.vertices[i]));
        maxSep = std::max(maxSep, minSep);
    }
    return maxSep;
}

// Whether two shapes share at least one point.
bool ShapesOverlap(const ColliderShape2D& a, const ColliderShape2D& b) {
    using Kind = ColliderShape2D::Kind;
    if (a.kind == Kind::None || b.kind == Kind::None) return false;
    if (a.kind == Kind::Circle && b.kind == Kind::Circle)
        return (a.center - b.center).SqrLength() <= (a.radius + b.radius) * (a.radius + b.radius);
    if (a.kind == Kind::Circle) return NearestOnShape(b, a.center).distance <= a.radius;
    if (b.kind == Kind::Circle) return NearestOnShape(a, b.center).distance <= b.radius;
    return MaxSeparation(a, b) <= 0 && MaxSeparation(b, a) <= 0;
}

// A convex outline, counter-clockwise in local space, mapped to the world. A mirroring map
// reverses the order so that the world outline stays counter-clockwise.
void BuildPolygon(const Vec2* local, int count, Vec2 offset, const Affine2& m, ColliderShape2D& out) {
    bool mirrored = m.Determinant() < 0;
    for (int i = 0; i < count; ++i) {
        Vec2 v = m.Apply(local[mirrored ? count - 1 - i : i] + offset);
        if (!Finite(v)) return;
        out.vertices[i] = v;
    }
    for (int i = 0; i < count; ++i) {
        Vec2 e = out.vertices[(i + 1) % count] - out.vertices[i];
        float len = e.Length();
        if (!(len > 0)) return;  // flattened (zero scale or size): no area, never found
        out.normals[i] = {e.y / len, -e.x / len};
    }
    for (int i = 0; i < count; ++i)  // a shear so strong that the outline folds is no shape either
        if (Cross(out.vertices[(i + 1) % count] - out.vertices[i],
                  out.vertices[(i + 2) % count] - out.vertices[(i + 1) % count]) <= 0)
            return;
    out.count = count;
    out.kind = ColliderShape2D::Kind::Polygon;
}

bool HitBefore(const RaycastHit2D& a, const RaycastHit2D& b, std::uint64_t sa, std::uint64_t sb) {
    return a.distance != b.distance ? a.distance < b.distance : sa < sb;
}

const std::string kNoTag;

// ---- bounds -----------------------------------------------------------------------------------

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Relative margin of a box over its shape: far above float rounding (about 1e-7), far below
// anything a player could see.
constexpr float kBoundsMargin = 1e-5f;

float Magnitude(Vec2 v) {
    return std::max(std::fabs(v.x), std::fabs(v.y));
}

// The box of a shape, grown by the margin. A shape with a corner or centre that is not finite
// gets a box over the whole plane: it is never turned away by its box.
Bounds2D BoundsOf(const ColliderShape2D& s) {
    Bounds2D b{{kInfinity, kInfinity}, {-kInfinity, -kInfinity}};
    auto add = [&](Vec2 p, float grow) {
        b.min = {std::min(b.min.x, p.x - grow), std::min(b.min.y, p.y - grow)};
        b.max = {std::max(b.max.x, p.x + grow), std::max(b.max.y, p.y + grow)};
    };
    if (s.kind == ColliderShape2D::Kind::Circle) {
        add(s.center, s.radius);
    } else {
        for (int i = 0; i < s.count; ++i) add(s.vertices[static_cast<std::size_t>(i)], 0);
    }
    if (!Finite(b.min) || !Finite(b.max)) return {{-kInfinity, -kInfinity}, {kInfinity, kInfinity}};
    float margin = kBoundsMargin * (1 + std::max(Magnitude(b.min), Magnitude(b.max)));
    b.min -= Vec2{margin, margin};
    b.max += Vec2{margin, margin};
    return b;
}

bool BoundsOverlap(const Bounds2D& a, const Bounds2D& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// Whether the point lies within `grow` of the box.
bool NearBounds(Vec2 p, const Bounds2D& b, float grow) {
    return p.x >= b.min.x - grow && p.x <= b.max.x + grow && p.y >= b.min.y - grow && p.y <= b.max.y + grow;
}

// The segment o + t·d, 0 <= t <= maxT (d of unit length, maxT possibly infinite), against boxes
// grown by `grow`, with what can be worked out once per cast worked out once.
class SweepTest {
public:
    SweepTest(Vec2 o, Vec2 d, float grow)
        : flatX_(d.x == 0),
          flatY_(d.y == 0),
          backX_(d.x < 0),
          backY_(d.y < 0),
          inverse_{flatX_ ? 0 : 1 / d.x, flatY_ ? 0 : 1 / d.y},
          low_{o.x + grow, o.y + grow},
          high_{o.x - grow, o.y - grow} {}

    // Whether the segment up to maxT comes within `grow` of the box.
    bool Meets(const Bounds2D& b, float maxT) const {
        float enter = 0, leave = maxT;
        return Axis(flatX_, backX_, inverse_.x, low_.x, high_.x, b.min.x, b.max.x, enter, leave) &&
               Axis(flatY_, backY_, inverse_.y, low_.y, high_.y, b.min.y, b.max.y, enter, leave);
    }

private:
    // Along one axis the grown box spans min − grow .. max + grow: the segment is inside it from
    // (min − low) / d to (max − high) / d, with low = o + grow and high = o − grow; along an axis
    // the cast does not move in, o must lie within it.
    static bool Axis(bool flat, bool back, float inverse, float low, float high, float min, float max,
                     float& enter, float& leave) {
        if (flat) return min <= low && high <= max;
        float t0 = (min - low) * inverse, t1 = (max - high) * inverse;
        if (back) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        return enter <= leave;
    }

    bool flatX_, flatY_, backX_, backY_;
    Vec2 inverse_, low_, high_;
};

// How far beyond a box a cast or overlap test from `origin` with `radius` looks: the radius and a
// margin for the rounding of the exact tests.
float QueryGrowth(Vec2 origin, float radius) {
    return radius + kBoundsMargin * (1 + radius + Magnitude(origin));
}

bool SameBits(const Affine2& a, const Affine2& b) {
    return std::memcmp(&a, &b, sizeof(Affine2)) == 0;
}

bool SameShape(const ColliderShape2D& a, const ColliderShape2D& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case ColliderShape2D::Kind::None:
            return true;
        case ColliderShape2D::Kind::Circle:
            return std::memcmp(&a.center, &b.center, sizeof(Vec2)) == 0 &&
                   std::memcmp(&a.radius, &b.radius, sizeof(float)) == 0;
        case ColliderShape2D::Kind::Polygon:
            // The normals follow from the corners.
            return a.count == b.count && std::memcmp(a.vertices.data(), b.vertices.data(),
                                                     sizeof(Vec2) * static_cast<std::size_t>(a.count)) == 0;
    }
    return false;
}

}  // namespace

// What the trigger contacts (physics2d_contacts.cpp) take of the geometry.
namespace physics_detail {
bool Finite(float v) {
    return numivo::Finite(v);
}
bool BoundsOverlap(const Bounds2D& a, const Bounds2D& b) {
    return numivo::BoundsOverlap(a, b);
}
bool ShapesOverlap(const ColliderShape2D& a, const ColliderShape2D& b) {
    return numivo::ShapesOverlap(a, b);
}
}  // namespace physics_detail

// ---- colliders --------------------------------------------------------------------------------

Collider2D::~Collider2D() {
    // OnDestroy has told the world already; what is left is anything still owed to it.
    if (gameObject()) engine().physics().Forget(this);
}

void Collider2D::Awake() {
    engine().physics().Register(this);
}
void Collider2D::OnDestroy() {
    engine().physics().Unregister(this);
}

ColliderShape2D Collider2D::worldShape() const {
    if (!gameObject()) return {};
    return CurrentShape();
}

void Collider2D::SettingChanged() {
    ++settingChanges_;
    if (registered_) engine().physics().NoteEdit();
}

const ColliderShape2D& Collider2D::CurrentShape() const {
    const Affine2& map = transform().LocalToWorld();
    if (shapeMade_ && settingChanges_ == shapeSettingChanges_ && SameBits(map, shapeMap_)) return shape_;
    ColliderShape2D made;
    BuildWorldShape(map, made);
    if (!shapeMade_ || !SameShape(made, shape_)) {
        shape_ = made;
        bounds_ = BoundsOf(shape_);
        ++shapeChanges_;
    }
    shapeMade_ = true;
    shapeMap_ = map;
    shapeSettingChanges_ = settingChanges_;
    return shape_;
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    if (!gameObject()) return false;
    const ColliderShape2D& shape = CurrentShape();
    return shape.kind != ColliderShape2D::Kind::None && NearBounds(worldPoint, bounds_, 0) &&
           NearestOnShape(shape, worldPoint).distance <= 0;
}

void Collider2D::WarnOnce(std::string_view what) const {
    if (warned_) return;
    warned_ = true;
    LogWarning((gameObject() ? gameObject()->Path() : std::string("collider")) + ": " + std::string(what));
}

void CircleCollider2D::BuildWorldShape(const Affine2& m, ColliderShape2D& out) const {
    if (!Finite(radius) || !Finite(offset)) {
        WarnOnce("circle collider radius or offset is not a number; it is never hit");
        return;
    }
    float r = radius;
    if (r < 0) {
        WarnOnce("circle collider radius is negative; its size is used");
        r = -r;
    }
    Vec2 scale = m.AxisScale();
    float worldRadius = r * std::max(std::fabs(scale.x), std::fabs(scale.y));
    if (!(worldRadius > 0) || !Finite(worldRadius)) return;
    out.kind = ColliderShape2D::Kind::Circle;
    out.center = m.Apply(offset);
    out.radius = worldRadius;
}

void BoxCollider2D::BuildWorldShape(const Affine2& m, ColliderShape2D& out) const {
    if (!Finite(size) || !Finite(offset)) {
        WarnOnce("box collider size or offset is not a number; it is never hit");
        return;
    }
    const Vec2 s = size;
    Vec2 half{std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f};
    if (s.x < 0 || s.y < 0) WarnOnce("box collider size is negative; its size is used");
    const Vec2 corners[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    BuildPolygon(corners, 4, offset, m, out);
}

bool PolygonCollider2D::SetPoints(std::span<const Vec2> points) {
    auto refuse = [&](std::string_view why) {
        LogWarning((gameObject() ? gameObject()->Path() : std::string("polygon collider")) +
                   ": polygon outline refused (" + std::string(why) + "); the old outline stays");
        return false;
    };
    for (Vec2 p : points)
        if (!Finite(p)) return refuse("a point is not a number");
    if (points.size() < 3) return refuse("fewer than three points");
    // Convex hull, counter-clockwise (monotone chain); points on an edge are dropped.
    std::vector<Vec2> sorted(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end(),
              [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<Vec2> hull;
    auto turnsLeft = [&](Vec2 p) {
        std::size_t n = hull.size();
        return Cross(hull[n - 1] - hull[n - 2], p - hull[n - 1]) > 0;
    };
    for (Vec2 p : sorted) {
        while (hull.size() >= 2 && !turnsLeft(p)) hull.pop_back();
        hull.push_back(p);
    }
    std::size_t lower = hull.size() + 1;
    for (std::size_t i = sorted.size() - 1; i-- > 0;) {
        while (hull.size() >= lower && !turnsLeft(sorted[i])) hull.pop_back();
        hull.push_back(sorted[i]);
    }
    hull.pop_back();  // the first point again
    if (hull.size() < 3) return refuse("the points lie on one line");
    if (hull.size() > static_cast<std::size_t>(kMaxPolygonVertices)) return refuse("more than 16 corners");
    std::copy(hull.begin(), hull.end(), points_.begin());
    count_ = static_cast<int>(hull.size());
    SettingChanged();
    return true;
}

bool PolygonCollider2D::SetRegular(int sides, float radius, float startDegrees) {
    if (sides < 3 || sides > kMaxPolygonVertices || !(radius > 0) || !Finite(radius) ||
        !Finite(startDegrees)) {
        LogWarning("regular polygon collider needs 3.." + std::to_string(kMaxPolygonVertices) +
                   " sides and a positive radius; the old outline stays");
        return false;
    }
    std::array<Vec2, kMaxPolygonVertices> corners{};
    for (int i = 0; i < sides; ++i) {
        float a = (startDegrees + 360.0f * static_cast<float>(i) / static_cast<float>(sides)) * kDeg2Rad;
        corners[static_cast<std::size_t>(i)] = {radius * std::cos(a), radius * std::sin(a)};
    }
    return SetPoints(std::span<const Vec2>(corners.data(), static_cast<std::size_t>(sides)));
}

void PolygonCollider2D::BuildWorldShape(const Affine2& m, ColliderShape2D& out) const {
    if (count_ < 3) return;
    if (!Finite(offset)) {
        WarnOnce("polygon collider offset is not a number; it is never hit");
        return;
    }
    BuildPolygon(points_.data(), count_, offset, m, out);
}

// ---- bodies -----------------------------------------------------------------------------------

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!Finite(force)) {
        LogWarning("Rigidbody2D: a force that is not a number is ignored");
        return;
    }
    if (isKinematic) return;
    if (mode == ForceMode2D::Impulse)
        velocity += force / (mass > 0 ? mass : 1.0f);
    else
        force_ += force;
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!Finite(torque)) {
        LogWarning("Rigidbody2D: a torque that is not a number is ignored");
        return;
    }
    if (isKinematic) return;
    if (mode == ForceMode2D::Impulse)
        angularVelocity += torque / (inertia > 0 ? inertia : 1.0f);
    else
        torque_ += torque;
}

Rigidbody2D::~Rigidbody2D() {
    if (gameObject()) engine().physics().Unregister(this);
}
void Rigidbody2D::Awake() {
    engine().physics().Register(this);
}
void Rigidbody2D::OnDestroy() {
    engine().physics().Unregister(this);
}

// ---- hits and layer names ---------------------------------------------------------------------

const std::string& RaycastHit2D::tag() const {
    return collider ? collider->gameObject()->tag() : kNoTag;
}

int LayerMask::NameToLayer(std::string_view name) {
    Engine* engine = Engine::Current();
    int layer = engine ? engine->physics().NameToLayer(name) : -1;
    if (layer < 0) LogWarning("LayerMask: no layer is named \"" + std::string(name) + "\"");
    return layer;
}

std::string_view LayerMask::LayerToName(int layer) {
    Engine* engine = Engine::Current();
    return engine ? engine->physics().LayerToName(layer) : std::string_view{};
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

// ---- the world --------------------------------------------------------------------------------

PhysicsWorld2D::PhysicsWorld2D(Engine& engine) : engine_(engine) {
    layerNames_[0] = "Default";
}
PhysicsWorld2D::~PhysicsWorld2D() = default;

bool PhysicsWorld2D::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer > 31) {
        LogError("Physics2D: layer " + std::to_string(layer) + " is outside 0..31; \"" + std::string(name) +
                 "\" is not named");
        return false;
    }
    if (name.empty()) {
        LogError("Physics2D: an empty name for layer " + std::to_string(layer) + " is refused");
        return false;
    }
    int existing = NameToLayer(name);
    if (existing >= 0 && existing != layer) {
        LogError("Physics2D: \"" + std::string(name) + "\" already names layer " + std::to_string(existing));
        return false;
    }
    layerNames_[static_cast<std::size_t>(layer)] = std::string(name);
    return true;
}

int PhysicsWorld2D::NameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (layerNames_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string_view PhysicsWorld2D::LayerToName(int layer) const {
    if (layer < 0 || layer > 31) return {};
    return layerNames_[static_cast<std::size_t>(layer)];
}

void PhysicsWorld2D::Register(Collider2D* collider) {
    if (collider->registered_) return;
    collider->registered_ = true;
    ++collider->transform().colliders_;
    NoteEdit();
    collider->serial_ = nextSerial_++;
    colliders_.push_back(collider);
}

void PhysicsWorld2D::Unregister(Collider2D* collider) {
    if (!collider->registered_) return;
    collider->registered_ = false;
    --collider->transform().colliders_;
    NoteEdit();
    colliders_.erase(std::find(colliders_.begin(), colliders_.end(), collider));
    Unfile(collider);
    // Its partners that heard Enter are owed an Exit, sent while it still exists.
    std::size_t kept = 0;
    for (const Contact& c : contacts_) {
        if (c.a != collider && c.b != collider) {
            contacts_[kept++] = c;
            continue;
        }
        if (c.a == collider && c.enteredB) departures_.push_back({c.b, c.idb, collider});
        if (c.b == collider && c.enteredA) departures_.push_back({c.a, c.ida, collider});
    }
    contacts_.resize(kept);
}

void PhysicsWorld2D::Forget(Collider2D* collider) {
    Unregister(collider);
    // Freed before its partners heard their Exit (the engine is going away): drop what is owed.
    departures_.erase(
        std::remove_if(departures_.begin(), departures_.end(),
                       [&](const Departure& d) { return d.departed == collider || d.survivor == collider; }),
        departures_.end());
}

void PhysicsWorld2D::Register(Rigidbody2D* body) {
    if (body->registered_) return;
    body->registered_ = true;
    bodies_.push_back(body);
}

void PhysicsWorld2D::Unregister(Rigidbody2D* body) {
    if (!body->registered_) return;
    body->registered_ = false;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), body));
}

void PhysicsWorld2D::RefreshQueryEntries() const {
    if (queryEdits_ == edits_) return;
    // Every collider, whether it is found now or not: switching one on or off moves nothing, so
    // the boxes hold until something moves, turns, grows or changes layer.
    const std::size_t n = colliders_.size();
    queryEntries_.resize(n);
    queryGroups_.resize((n + kQueryGroup - 1) / kQueryGroup);
    for (std::size_t i = 0; i < n; ++i) {
        const Collider2D* c = colliders_[i];
        const ColliderShape2D& shape = c->CurrentShape();
        QueryEntry& entry = queryEntries_[i];
        entry = {c->CurrentBounds(),
                 shape.kind == ColliderShape2D::Kind::None ? 0u : 1u << c->gameObject()->layer()};
        QueryEntry& group = queryGroups_[i / kQueryGroup];
        if (i % kQueryGroup == 0) group = {{{kInfinity, kInfinity}, {-kInfinity, -kInfinity}}, 0};
        if (!entry.layerBits) continue;
        group.layerBits |= entry.layerBits;
        group.bounds.min = {std::min(group.bounds.min.x, entry.bounds.min.x),
                            std::min(group.bounds.min.y, entry.bounds.min.y)};
        group.bounds.max = {std::max(group.bounds.max.x, entry.bounds.max.x),
                            std::max(group.bounds.max.y, entry.bounds.max.y)};
    }
    queryEdits_ = edits_;
}

template <class Near, class Visit>
void PhysicsWorld2D::ForEachNear(std::uint32_t layerMask, const Near& near, const Visit& visit) const {
    RefreshQueryEntries();
    const std::size_t n = colliders_.size();
    for (std::size_t g = 0; g < queryGroups_.size(); ++g) {
        const QueryEntry& group = queryGroups_[g];
        if (!(group.layerBits & layerMask) || !near(group.bounds)) continue;
        for (std::size_t i = g * kQueryGroup, end = std::min(n, i + kQueryGroup); i < end; ++i) {
            const QueryEntry& entry = queryEntries_[i];
            if ((entry.layerBits & layerMask) && near(entry.bounds) && !visit(colliders_[i])) return;
        }
    }
}

bool PhysicsWorld2D::Eligible(const Collider2D* c, std::uint32_t layerMask) const {
    return ((layerMask >> c->gameObject()->layer()) & 1u) && (queriesHitTriggers || !c->isTrigger) &&
           c->isActiveAndEnabled();
}

bool PhysicsWorld2D::Alive(const Collider2D* c, ObjectId id) const {
    return engine_.ResolveComponent(id) == c;
}

bool PhysicsWorld2D::ValidCast(Vec2 direction, float distance, float radius, Vec2& unitDirection) const {
    unitDirection = Finite(direction) ? direction.Normalized() : Vec2{};
    if (unitDirection == Vec2{}) {
        LogWarning("Physics2D: a cast needs a non-zero direction; nothing is hit");
        return false;
    }
    if (std::isnan(distance) || distance < 0) {
        LogWarning("Physics2D: a cast distance must be zero or more; nothing is hit");
        return false;
    }
    if (!Finite(radius) || radius < 0) {
        LogWarning("Physics2D: a circle cast radius must be zero or more; nothing is hit");
        return false;
    }
    return true;
}

RaycastHit2D PhysicsWorld2D::Cast(Vec2 origin, float radius, Vec2 direction, float distance,
                                  std::uint32_t layerMask) const {
    RaycastHit2D best;
    Vec2 d;
    if (!ValidCast(direction, distance, radius, d)) return best;
    if (!Finite(origin)) {
        LogWarning("Physics2D: a cast origin must be a finite point; nothing is hit");
        return best;
    }
    float bestT = kInfiniteDistance;
    // Beyond the nearest hit so far nothing can win.
    float limit = distance;
    const SweepTest sweep(origin, d, QueryGrowth(origin, radius));
    auto near = [&](const Bounds2D& b) { return sweep.Meets(b, limit); };
    ForEachNear(layerMask, near, [&](Collider2D* c) {
        if (!Eligible(c, layerMask)) return true;
        SweepHit h;
        if (!SweepShape(c->CurrentShape(), origin, d, distance, radius, contactSlop, queriesStartInColliders,
                        h))
            return true;
        if (best.collider && !(h.t < bestT)) return true;  // ties: the collider made first stays
        bestT = h.t;
        limit = std::min(distance, bestT);
        best.collider = c;
        best.point = h.point;
        best.normal = h.normal;
        best.centroid = origin + d * h.t;
        best.distance = h.t;
        return true;
    });
    if (best.collider && std::isfinite(distance) && distance > 0) best.fraction = best.distance / distance;
    return best;
}

int PhysicsWorld2D::CastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                            std::uint32_t layerMask, std::vector<RaycastHit2D>& results) const {
    results.clear();
    Vec2 d;
    if (!ValidCast(direction, distance, radius, d)) return 0;
    if (!Finite(origin)) {
        LogWarning("Physics2D: a cast origin must be a finite point; nothing is hit");
        return 0;
    }
    const SweepTest sweep(origin, d, QueryGrowth(origin, radius));
    auto near = [&](const Bounds2D& b) { return sweep.Meets(b, distance); };
    ForEachNear(layerMask, near, [&](Collider2D* c) {
        if (!Eligible(c, layerMask)) return true;
        SweepHit h;
        if (!SweepShape(c->CurrentShape(), origin, d, distance, radius, contactSlop, queriesStartInColliders,
                        h))
            return true;
        RaycastHit2D hit;
        hit.collider = c;
        hit.point = h.point;
        hit.normal = h.normal;
        hit.centroid = origin + d * h.t;
        hit.distance = h.t;
        if (std::isfinite(distance) && distance > 0) hit.fraction = h.t / distance;
        results.push_back(hit);
        return true;
    });
    std::sort(results.begin(), results.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return HitBefore(a, b, a.collider->serial_, b.collider->serial_);
    });
    return static_cast<int>(results.size());
}

RaycastHit2D PhysicsWorld2D::Raycast(Vec2 origin, Vec2 direction, float distance,
                                     std::uint32_t layerMask) const {
    return Cast(origin, 0, direction, distance, layerMask);
}

int PhysicsWorld2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask,
                               std::vector<RaycastHit2D>& results) const {
    return CastAll(origin, 0, direction, distance, layerMask, results);
}

RaycastHit2D PhysicsWorld2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                        std::uint32_t layerMask) const {
    return Cast(origin, radius, direction, distance, layerMask);
}

int PhysicsWorld2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                  std::uint32_t layerMask, std::vector<RaycastHit2D>& results) const {
    return CastAll(origin, radius, direction, distance, layerMask, results);
}

int PhysicsWorld2D::OverlapAll(Vec2 center, float radius, std::uint32_t layerMask,
                               std::vector<Collider2D*>* results, Collider2D** first) const {
    if (results) results->clear();
    if (!Finite(center) || !Finite(radius) || radius < 0) {
        LogWarning("Physics2D: an overlap test needs a finite point and a radius of zero or more");
        return 0;
    }
    int count = 0;
    const float grow = QueryGrowth(center, radius);
    auto near = [&](const Bounds2D& b) { return NearBounds(center, b, grow); };
    ForEachNear(layerMask, near, [&](Collider2D* c) {
        if (!Eligible(c, layerMask)) return true;
        const ColliderShape2D& shape = c->CurrentShape();
        if (shape.kind == ColliderShape2D::Kind::None || NearestOnShape(shape, center).distance > radius)
            return true;
        ++count;
        if (results) results->push_back(c);
        if (first) *first = c;
        return !first;
    });
    return count;
}

Collider2D* PhysicsWorld2D::OverlapPoint(Vec2 point, std::uint32_t layerMask) const {
    Collider2D* found = nullptr;
    OverlapAll(point, 0, layerMask, nullptr, &found);
    return found;
}

Collider2D* PhysicsWorld2D::OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask) const {
    Collider2D* found = nullptr;
    OverlapAll(center, radius, layerMask, nullptr, &found);
    return found;
}

int PhysicsWorld2D::OverlapPointAll(Vec2 point, std::uint32_t layerMask,
                                    std::vector<Collider2D*>& results) const {
    return OverlapAll(point, 0, layerMask, &results, nullptr);
}

int PhysicsWorld2D::OverlapCircleAll(Vec2 center, float radius, std::uint32_t layerMask,
                                     std::vector<Collider2D*>& results) const {
    return OverlapAll(center, radius, layerMask, &results, nullptr);
}

// ---- the step ---------------------------------------------------------------------------------

void PhysicsWorld2D::Step(float deltaTime) {
    SendExitsOfDestroyed();
    if (!(deltaTime > 0)) return;
    StepBodies(deltaTime);
    UpdateContacts();
    DeliverEvents();
    SendExitsOfDestroyed();
}

void PhysicsWorld2D::StepBodies(float dt) {
    for (Rigidbody2D* b : bodies_) {
        if (!b->isActiveAndEnabled() || !b->simulated) {
            b->force_ = {};
            b->torque_ = 0;
            continue;
        }
        if (!Finite(b->velocity) || !Finite(b->angularVelocity)) {
            LogWarning(b->gameObject()->Path() + ": body velocity is not a number; it is stopped");
            b->velocity = {};
            b->angularVelocity = 0;
        }
        if (!b->isKinematic) {
            float mass = b->mass > 0 ? b->mass : 1.0f;
            float inertia = b->inertia > 0 ? b->inertia : 1.0f;
            b->velocity += (gravity * b->gravityScale + b->force_ / mass) * dt;
            b->angularVelocity += b->torque_ / inertia * dt;
            if (b->drag > 0) b->velocity *= 1.0f / (1.0f + b->drag * dt);
            if (b->angularDrag > 0) b->angularVelocity *= 1.0f / (1.0f + b->angularDrag * dt);
        }
        b->force_ = {};
        b->torque_ = 0;
        RectTransform& t = b->transform();
        if (b->velocity != Vec2{}) {
            Vec3 p = t.position();
            t.SetPosition({p.xy() + b->velocity * dt, p.z});
        }
        if (b->angularVelocity != 0) t.SetLocalRotation(t.localRotation() + b->angularVelocity * dt);
    }
}

}  // namespace numivo
