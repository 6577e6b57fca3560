// Colliders, casts, trigger zones and bodies (see physics2d.h). The geometry is exact: a circle
// swept against a shape is a ray against the shape grown by the circle's radius (for a polygon:
// its edges pushed out by the radius and a disc at each corner).
#include "platform/physics2d.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"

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

}  // namespace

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
    ColliderShape2D shape;
    if (gameObject()) BuildWorldShape(transform().LocalToWorld(), shape);
    return shape;
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    ColliderShape2D shape = worldShape();
    return shape.kind != ColliderShape2D::Kind::None && NearestOnShape(shape, worldPoint).distance <= 0;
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
    Vec2 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    if (size.x < 0 || size.y < 0) WarnOnce("box collider size is negative; its size is used");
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
    collider->serial_ = nextSerial_++;
    colliders_.push_back(collider);
}

void PhysicsWorld2D::Unregister(Collider2D* collider) {
    if (!collider->registered_) return;
    collider->registered_ = false;
    colliders_.erase(std::find(colliders_.begin(), colliders_.end(), collider));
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
    for (Collider2D* c : colliders_) {
        if (!Eligible(c, layerMask)) continue;
        SweepHit h;
        if (!SweepShape(c->worldShape(), origin, d, distance, radius, contactSlop, queriesStartInColliders,
                        h))
            continue;
        if (best.collider && !(h.t < bestT)) continue;  // ties: the collider made first stays
        bestT = h.t;
        best.collider = c;
        best.point = h.point;
        best.normal = h.normal;
        best.centroid = origin + d * h.t;
        best.distance = h.t;
    }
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
    for (Collider2D* c : colliders_) {
        if (!Eligible(c, layerMask)) continue;
        SweepHit h;
        if (!SweepShape(c->worldShape(), origin, d, distance, radius, contactSlop, queriesStartInColliders,
                        h))
            continue;
        RaycastHit2D hit;
        hit.collider = c;
        hit.point = h.point;
        hit.normal = h.normal;
        hit.centroid = origin + d * h.t;
        hit.distance = h.t;
        if (std::isfinite(distance) && distance > 0) hit.fraction = h.t / distance;
        results.push_back(hit);
    }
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
    for (Collider2D* c : colliders_) {
        if (!Eligible(c, layerMask)) continue;
        ColliderShape2D shape = c->worldShape();
        if (shape.kind == ColliderShape2D::Kind::None || NearestOnShape(shape, center).distance > radius)
            continue;
        ++count;
        if (results) results->push_back(c);
        if (first) {
            *first = c;
            return count;
        }
    }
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

void PhysicsWorld2D::UpdateContacts() {
    overlaps_.clear();
    bool anyTrigger = false;
    for (const Collider2D* c : colliders_)
        if (c->isTrigger && c->isActiveAndEnabled()) {
            anyTrigger = true;
            break;
        }
    if (anyTrigger) {
        std::size_t n = colliders_.size();
        if (shapes_.size() < n) shapes_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            shapes_[i] =
                colliders_[i]->isActiveAndEnabled() ? colliders_[i]->worldShape() : ColliderShape2D{};
        // Pairs in serial order, so the list comes out sorted like contacts_.
        for (std::size_t i = 0; i < n; ++i) {
            Collider2D* a = colliders_[i];
            if (shapes_[i].kind == ColliderShape2D::Kind::None) continue;
            for (std::size_t j = i + 1; j < n; ++j) {
                Collider2D* b = colliders_[j];
                if (!a->isTrigger && !b->isTrigger) continue;
                if (a->gameObject() == b->gameObject()) continue;  // an object does not trigger itself
                if (!ShapesOverlap(shapes_[i], shapes_[j])) continue;
                overlaps_.push_back({a, b, a->id(), b->id(), a->serial_, b->serial_, false, false});
            }
        }
    }
    // Old contacts against new overlaps: both → stay, new only → enter, old only → exit.
    events_.clear();
    std::size_t i = 0, j = 0;
    while (i < contacts_.size() || j < overlaps_.size()) {
        bool oldFirst = j == overlaps_.size() ||
                        (i < contacts_.size() &&
                         (contacts_[i].sa != overlaps_[j].sa ? contacts_[i].sa < overlaps_[j].sa
                                                             : contacts_[i].sb < overlaps_[j].sb));
        bool same = i < contacts_.size() && j < overlaps_.size() && contacts_[i].sa == overlaps_[j].sa &&
                    contacts_[i].sb == overlaps_[j].sb;
        if (same) {
            overlaps_[j].enteredA = contacts_[i].enteredA;
            overlaps_[j].enteredB = contacts_[i].enteredB;
            events_.push_back({Phase::Stay, overlaps_[j]});
            ++i;
            ++j;
        } else if (oldFirst) {
            events_.push_back({Phase::Exit, contacts_[i++]});
        } else {
            events_.push_back({Phase::Enter, overlaps_[j++]});
        }
    }
    contacts_.swap(overlaps_);
}

PhysicsWorld2D::Contact* PhysicsWorld2D::FindContact(std::uint64_t sa, std::uint64_t sb) {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), std::pair{sa, sb},
                               [](const Contact& c, const std::pair<std::uint64_t, std::uint64_t>& key) {
                                   return c.sa != key.first ? c.sa < key.first : c.sb < key.second;
                               });
    return it != contacts_.end() && it->sa == sa && it->sb == sb ? &*it : nullptr;
}

void PhysicsWorld2D::DeliverEvents() {
    // Callbacks may move, deactivate or destroy anything: each side is checked again just before
    // it is called, and a contact that was dropped meanwhile (a collider destroyed) is skipped.
    for (std::size_t k = 0; k < events_.size(); ++k) {
        const Phase phase = events_[k].phase;
        const Contact c = events_[k].contact;
        if (phase == Phase::Exit) {
            if (c.enteredA && Alive(c.a, c.ida)) Notify(c.a, c.b, phase);
            if (c.enteredB && Alive(c.b, c.idb)) Notify(c.b, c.a, phase);
            continue;
        }
        Contact* live = FindContact(c.sa, c.sb);
        if (!live) continue;
        if (phase == Phase::Enter) live->enteredA = true;
        Notify(c.a, c.b, phase);
        live = FindContact(c.sa, c.sb);
        if (!live) continue;
        if (phase == Phase::Enter) live->enteredB = true;
        Notify(c.b, c.a, phase);
    }
    events_.clear();
}

void PhysicsWorld2D::SendExitsOfDestroyed() {
    for (std::size_t i = 0; i < departures_.size(); ++i) {
        Departure d = departures_[i];
        if (Alive(d.survivor, d.survivorId)) Notify(d.survivor, d.departed, Phase::Exit);
    }
    departures_.clear();
}

void PhysicsWorld2D::Notify(Collider2D* self, Collider2D* other, Phase phase) {
    // Enter and stay go to the enabled components; exit to all of them, so that whatever a
    // component began on enter it can end, even after it or its object was switched off.
    GameObject* go = self->gameObject();
    for (std::size_t i = 0; i < go->components().size(); ++i) {
        if (go->destroyed()) return;
        Component* c = go->components()[i].get();
        switch (phase) {
            case Phase::Enter:
                if (c->isActiveAndEnabled()) c->OnTriggerEnter2D(other);
                break;
            case Phase::Stay:
                if (c->isActiveAndEnabled()) c->OnTriggerStay2D(other);
                break;
            case Phase::Exit:
                c->OnTriggerExit2D(other);
                break;
        }
    }
}

}  // namespace numivo
