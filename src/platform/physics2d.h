// 2D colliders, casts, trigger zones and small bodies on the game's plane (world units, x and y of
// the world; depth plays no part). Depends on object.h (components, the rect transform) and the
// engine, which owns one PhysicsWorld2D and steps it in the physics phase of each frame.
//
// What it offers:
//   - Colliders (circle, box, convex polygon) on GameObjects. Their world shape follows the object's
//     world transform at every query, so cells sinking with the board need no bookkeeping. Each
//     collider keeps its world shape and bounding box and makes them again only when the object's
//     local-to-world map or the collider's own settings (radius, size, offset, outline) are no
//     longer those it made them from. Only colliders that are enabled on an active object are
//     found.
//   - Ray casts, circle casts and overlap tests filtered by a layer mask (bit n is layer n), with
//     exact analytic geometry behind a bounding-box test. The world keeps every collider's box
//     and layer for its queries, and boxes around groups of them, until a collider's object
//     moves, turns, grows or changes layer (its transform tells the world: object.h) or a setting
//     of a collider's shape changes (ShapeSetting), so the casts of one aim pass share them. The
//     aim line sweeps a block-sized circle up to 20 times a frame, so queries and the step
//     allocate nothing once the world's lists have grown to the scene.
//   - Trigger zones: once per step every trigger is paired with every collider it overlaps, and
//     the components of both objects hear OnTriggerEnter2D / OnTriggerStay2D / OnTriggerExit2D
//     (object.h). A grid of square cells (contactCellSize, about one block) finds the pairs: only
//     colliders that moved, changed or came and went since the last step are tested, against the
//     colliders in their cells, and a pair of which neither changed keeps its overlap. No rigid
//     body is needed for a trigger to fire; two colliders of one object never pair. Enter and stay
//     go to the enabled components, exit to every component of a living object (so what a
//     component began on enter it can end even after it was switched off). A collider that is
//     switched off, or whose object is, ends its overlaps at the next step; one whose object is
//     destroyed gives its partners their exit in the same frame, while it still exists, and a
//     destroyed object is never called again.
//   - Rigidbody2D: velocity, gravity, drag, forces and impulses for flying debris. Bodies do not
//     collide with anything: there is no contact response, only triggers.
//
// Casts that start inside a collider report it at distance 0 with the normal against the cast
// direction. A cast that starts touching a collider (within contactSlop) and moves away from it, or
// along it, does not report it: the launcher restarts each bounce with the circle touching the wall
// it has just left, and the settling pass sweeps from a block that touches its neighbours.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

class Engine;
class Rigidbody2D;

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
inline constexpr int kMaxPolygonVertices = 16;

// ---- shapes -----------------------------------------------------------------------------------

// A collider's shape in the world at one moment: a circle or a convex polygon with its corners
// counter-clockwise. None when it has no area (zero scale, zero size, no points).
struct ColliderShape2D {
    enum class Kind : std::uint8_t { None, Circle, Polygon };
    Kind kind = Kind::None;
    Vec2 center;       // circle
    float radius = 0;  // circle
    int count = 0;     // polygon corners
    std::array<Vec2, kMaxPolygonVertices> vertices{};
    std::array<Vec2, kMaxPolygonVertices> normals{};  // outward unit normal of edge i → i+1
};

// An upright box on the plane, min to max, for the quick tests before the exact ones.
struct Bounds2D {
    Vec2 min, max;
};

// ---- colliders --------------------------------------------------------------------------------

class Collider2D;

// A setting of a collider's shape (its radius, size or offset): it reads as its value (get() for
// its members: offset.get().x), and setting it tells the collider and the world, which keep what
// they worked out from the shape.
template <class T>
class ShapeSetting {
public:
    ShapeSetting(Collider2D& owner, T value) : owner_(owner), value_(value) {}
    ShapeSetting(const ShapeSetting&) = delete;
    ShapeSetting& operator=(const ShapeSetting&) = delete;
    ShapeSetting& operator=(const T& value);
    operator const T&() const { return value_; }
    const T& get() const { return value_; }

private:
    Collider2D& owner_;
    T value_;
};

// The base of the collider components. A collider is known to the world from its Awake to its
// destruction; whether it is found depends on isActiveAndEnabled at the moment of each query.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    // A trigger only reports overlaps (trigger callbacks); queries still find it while the world's
    // queriesHitTriggers is on.
    bool isTrigger = false;
    // Centre of the shape in the object's own space (from its pivot, in its own units).
    ShapeSetting<Vec2> offset{*this, {}};

    // The shape in the world now.
    ColliderShape2D worldShape() const;
    // Whether the world point lies inside the shape or on its edge.
    bool OverlapPoint(Vec2 worldPoint) const;

    void Awake() final;
    void OnDestroy() final;

protected:
    // A setting of the shape changed (a ShapeSetting, a polygon's outline): it is made again.
    void SettingChanged();
    // Fills the shape from the object's current local-to-world map.
    virtual void BuildWorldShape(const Affine2& localToWorld, ColliderShape2D& out) const = 0;
    // One warning per collider for a shape that cannot be used (negative size, not finite).
    void WarnOnce(std::string_view what) const;

private:
    friend class PhysicsWorld2D;
    template <class T>
    friend class ShapeSetting;
    // The shape in the world now, kept from the last time it was made while the object's map is
    // the same bit for bit and no setting changed; the bounds with it.
    const ColliderShape2D& CurrentShape() const;
    const Bounds2D& CurrentBounds() const { return bounds_; }  // of the last CurrentShape()

    std::uint64_t serial_ = 0;  // order of registration: breaks ties between equal distances
    bool registered_ = false;
    mutable bool warned_ = false;
    // The kept shape and what it was made from.
    mutable bool shapeMade_ = false;
    mutable ColliderShape2D shape_;
    mutable Bounds2D bounds_;
    mutable Affine2 shapeMap_;
    std::uint64_t settingChanges_ = 0;
    mutable std::uint64_t shapeSettingChanges_ = 0;  // settingChanges_ when the shape was made
    mutable std::uint64_t shapeChanges_ = 0;         // grows whenever the shape made comes out different
    // The grid cells x0..x1 by y0..y1 of the world's trigger contacts, or too large for the grid
    // (paired with everything).
    struct Cells {
        bool large = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const Cells&) const = default;
    };
    // The world's trigger contacts: the collider as the last step saw it and where it is filed.
    struct ContactState {
        bool filed = false;    // in its cells (or among the large ones): enabled, active, a shape
        bool trigger = false;  // isTrigger as the last step saw it
        bool changed = false;  // this step: moved, changed or came and went
        std::uint64_t shapeChanges = 0;
        std::uint64_t visit = 0;  // the last pairing visit that met it
        Cells cells;
    } contact_;
};

template <class T>
ShapeSetting<T>& ShapeSetting<T>::operator=(const T& value) {
    value_ = value;
    owner_.SettingChanged();
    return *this;
}

// A circle; its radius grows with the larger of the object's two world scales.
class CircleCollider2D : public Collider2D {
public:
    ShapeSetting<float> radius{*this, 0.5f};

protected:
    void BuildWorldShape(const Affine2& localToWorld, ColliderShape2D& out) const override;
};

// A rectangle centred on offset; it turns, scales (and shears) with the object.
class BoxCollider2D : public Collider2D {
public:
    ShapeSetting<Vec2> size{*this, {1, 1}};

protected:
    void BuildWorldShape(const Affine2& localToWorld, ColliderShape2D& out) const override;
};

// A convex polygon in the object's own space, moved by offset. Without points it is never found.
class PolygonCollider2D : public Collider2D {
public:
    // The collider becomes the convex hull of the points. Returns false, with a warning, and keeps
    // the old outline for fewer than three points off one line, a hull of more than
    // kMaxPolygonVertices corners, or points that are not finite.
    bool SetPoints(std::span<const Vec2> points);
    bool SetPoints(std::initializer_list<Vec2> points) {
        return SetPoints(std::span(points.begin(), points.size()));
    }
    // A regular polygon of `sides` corners on a circle of `radius` about the pivot, the first
    // corner at `startDegrees` (a cell's hexagon: 6 sides, start 0 for a flat top and bottom).
    bool SetRegular(int sides, float radius, float startDegrees = 0);
    // The outline in use: the hull, counter-clockwise.
    std::span<const Vec2> points() const { return {points_.data(), static_cast<std::size_t>(count_)}; }

protected:
    void BuildWorldShape(const Affine2& localToWorld, ColliderShape2D& out) const override;

private:
    std::array<Vec2, kMaxPolygonVertices> points_{};
    int count_ = 0;
};

// ---- bodies -----------------------------------------------------------------------------------

enum class ForceMode2D : std::uint8_t {
    Force,    // applied over the next step: changes velocity by force / mass × delta time
    Impulse,  // changes velocity at once by impulse / mass
};

// A small body for effects: the world moves its object each step by scaled time (semi-implicit
// Euler: velocity first, then position). No collision response.
class Rigidbody2D : public Component {
public:
    Vec2 velocity;              // world units per second
    float angularVelocity = 0;  // degrees per second, counter-clockwise
    float gravityScale = 1;     // times the world's gravity
    float drag = 0;             // linear damping per second: v ← v / (1 + drag × dt)
    float angularDrag = 0;      // the same for the turn
    float mass = 1;             // for forces and impulses; 0 or less is treated as 1
    float inertia = 1;          // for torques; 0 or less is treated as 1
    // A kinematic body keeps its velocities: no gravity, drag, force or torque acts on it.
    bool isKinematic = false;
    // A body that is not simulated stays where it is (its velocities are kept).
    bool simulated = true;

    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    // In degrees: an impulse changes angularVelocity by impulse / inertia.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    ~Rigidbody2D() override;
    void Awake() final;
    void OnDestroy() final;

private:
    friend class PhysicsWorld2D;
    Vec2 force_;
    float torque_ = 0;
    bool registered_ = false;
};

// ---- queries ----------------------------------------------------------------------------------

struct Ray2D {
    Vec2 origin;
    Vec2 direction;  // unit length
    Vec2 GetPoint(float distance) const { return origin + direction * distance; }
};

// The result of a cast. Empty (false) when nothing was hit. The pointers are good for this frame:
// keep the collider's id() to refer to it later.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;          // the contact on the collider's surface
    Vec2 normal;         // unit surface normal at the contact, pointing away from the collider
    Vec2 centroid;       // where the cast's centre is at the contact (the point itself for a ray)
    float distance = 0;  // along the cast direction, from the origin to the centroid
    float fraction = 0;  // distance / the cast's distance (0 for an unlimited cast)

    explicit operator bool() const { return collider != nullptr; }
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
    RectTransform* transform() const { return collider ? &collider->transform() : nullptr; }
    // The hit object's tag, or an empty string for no hit.
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const { return collider && collider->gameObject()->tag() == t; }
};

// Names of the physics layers of the current engine (Engine::Current). The game names the layers
// it uses ("Ray", "Ray2") once at start with PhysicsWorld2D::SetLayerName; layer 0 is "Default".
class LayerMask {
public:
    // The layer of that name, or -1 with a warning when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of a layer, empty when unnamed or outside 0..31.
    static std::string_view LayerToName(int layer);
    // The mask of the named layers; unknown names are warned about and left out.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
};

class PhysicsWorld2D {
public:
    explicit PhysicsWorld2D(Engine& engine);
    ~PhysicsWorld2D();
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    // ---- settings
    Vec2 gravity{0, -9.81f};  // world units per second squared
    // Whether casts and overlap queries find trigger colliders (on by default; the dead line is a
    // trigger, so the launcher's masks must leave its layer out).
    bool queriesHitTriggers = true;
    // Whether a cast that starts inside a collider reports it (at distance 0).
    bool queriesStartInColliders = true;
    // How near a cast's start must be to a collider's surface to count as touching it.
    float contactSlop = 1e-4f;
    // The side of the grid's square cells that pairs colliders for trigger contacts (world
    // units). Only the speed of the step depends on it: about one block is right for the board.
    // Zero, less or not a number is warned about and 1 is used.
    float contactCellSize = 1;

    // ---- layer names
    // Names layer 0..31; false, with an error, for a bad layer, an empty name or a name already
    // given to another layer.
    bool SetLayerName(int layer, std::string_view name);
    int NameToLayer(std::string_view name) const;  // -1, silently, when unknown
    std::string_view LayerToName(int layer) const;

    // ---- queries (world units; direction need not be unit length; distance may be infinite)
    // A zero or non-finite direction, a negative or NaN distance or radius is warned about and
    // hits nothing. Of equal distances, the collider made first wins.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfiniteDistance,
                         std::uint32_t layerMask = kAllLayers) const;
    // Every collider along the ray, nearest first, into `results` (cleared first); returns the count.
    int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask,
                   std::vector<RaycastHit2D>& results) const;
    // Sweeps a circle of `radius` from origin; the first collider it touches.
    RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance = kInfiniteDistance,
                            std::uint32_t layerMask = kAllLayers) const;
    int CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, std::uint32_t layerMask,
                      std::vector<RaycastHit2D>& results) const;
    // The first collider (in order of making) that contains the point or touches the circle.
    Collider2D* OverlapPoint(Vec2 point, std::uint32_t layerMask = kAllLayers) const;
    Collider2D* OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask = kAllLayers) const;
    int OverlapPointAll(Vec2 point, std::uint32_t layerMask, std::vector<Collider2D*>& results) const;
    int OverlapCircleAll(Vec2 center, float radius, std::uint32_t layerMask,
                         std::vector<Collider2D*>& results) const;

    // ---- engine hooks
    // Moves the bodies by deltaTime (scaled seconds), then runs the trigger callbacks. At time
    // scale 0 the world stands still: nothing moves and no trigger is evaluated.
    void Step(float deltaTime);
    // Exit callbacks owed to the partners of colliders destroyed since the last step, sent while
    // the destroyed colliders still exist; the engine calls it before it frees destroyed objects.
    void SendExitsOfDestroyed();

    // ---- used by the components and the scene
    // Something the queries' boxes depend on changed: a collider's object moved, turned, grew or
    // changed layer, or a collider's setting changed.
    void NoteEdit() { ++edits_; }
    void Register(Collider2D* collider);
    void Unregister(Collider2D* collider);
    // The collider's memory is being freed: nothing may refer to it any more.
    void Forget(Collider2D* collider);
    void Register(Rigidbody2D* body);
    void Unregister(Rigidbody2D* body);
    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t triggerContactCount() const { return contacts_.size(); }

private:
    enum class Phase : std::uint8_t { Enter, Stay, Exit };
    // Two overlapping colliders, one of them a trigger; a has the lower serial.
    struct Contact {
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        ObjectId ida, idb;
        std::uint64_t sa = 0, sb = 0;
        bool enteredA = false, enteredB = false;  // that side has heard Enter
    };
    struct TriggerEvent {
        Phase phase;
        Contact contact;
    };
    // A partner owed an Exit because the other collider was destroyed.
    struct Departure {
        Collider2D* survivor;
        ObjectId survivorId;
        Collider2D* departed;
    };

    // The queries' view of one collider (its box and its layer's bit), and of a group of
    // kQueryGroup colliders in a row (the box around theirs and their layers' bits), as of
    // edits_ == queryEdits_.
    struct QueryEntry {
        Bounds2D bounds;
        std::uint32_t layerBits = 0;
    };
    static constexpr std::size_t kQueryGroup = 8;
    void RefreshQueryEntries() const;
    // Calls visit(collider), in serial order, for each collider on the mask whose box near(box)
    // accepts, until visit returns false.
    template <class Near, class Visit>
    void ForEachNear(std::uint32_t layerMask, const Near& near, const Visit& visit) const;
    bool Eligible(const Collider2D* c, std::uint32_t layerMask) const;
    bool Alive(const Collider2D* c, ObjectId id) const;
    bool ValidCast(Vec2 direction, float distance, float radius, Vec2& unitDirection) const;
    RaycastHit2D Cast(Vec2 origin, float radius, Vec2 direction, float distance,
                      std::uint32_t layerMask) const;
    int CastAll(Vec2 origin, float radius, Vec2 direction, float distance, std::uint32_t layerMask,
                std::vector<RaycastHit2D>& results) const;
    int OverlapAll(Vec2 center, float radius, std::uint32_t layerMask, std::vector<Collider2D*>* results,
                   Collider2D** first) const;
    void StepBodies(float dt);
    void UpdateContacts();
    // The grid of the trigger contacts.
    struct GridCell {
        int x = 0, y = 0;
        std::vector<Collider2D*> members;
    };
    float GridCellSize();
    using Cells = Collider2D::Cells;
    Cells CellsOf(const Bounds2D& b) const;
    void File(Collider2D* c, const Cells& cells);
    void Unfile(Collider2D* c);
    void UnfileAll();
    GridCell* FindCell(int x, int y);
    GridCell& CellAt(int x, int y);
    void RehashCells(std::size_t slots);
    // Pairs a changed collider with the filed colliders near it, into fresh_.
    void PairChanged(Collider2D* c);
    void Consider(Collider2D* c, Collider2D* other);
    void DeliverEvents();
    Contact* FindContact(std::uint64_t sa, std::uint64_t sb);
    void Notify(Collider2D* self, Collider2D* other, Phase phase);

    Engine& engine_;
    std::array<std::string, 32> layerNames_;
    std::uint64_t nextSerial_ = 1;
    std::vector<Collider2D*> colliders_;  // in serial order
    std::uint64_t edits_ = 1;
    mutable std::uint64_t queryEdits_ = 0;
    mutable std::vector<QueryEntry> queryEntries_;  // beside colliders_
    mutable std::vector<QueryEntry> queryGroups_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Contact> contacts_;  // sorted by (sa, sb)
    // The grid: cells found through an open-addressed table of indices (-1: free).
    std::vector<GridCell> cells_;
    std::vector<int> cellSlots_;
    std::vector<Collider2D*> large_;  // filed, but too large for the grid
    float filedCellSize_ = 0;         // the cell size the colliders are filed with
    bool anyFiled_ = false;
    std::uint64_t visits_ = 0;
    // Scratch of the step, kept so that steps allocate nothing once grown.
    std::vector<Collider2D*> changed_;
    std::vector<Contact> fresh_;
    std::vector<Contact> merged_;
    std::vector<Contact> overlaps_;
    std::vector<TriggerEvent> events_;
    std::vector<Departure> departures_;
};

}  // namespace numivo
