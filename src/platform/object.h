// The scene's objects: GameObject (a named node with a rect transform, ordered children and
// components) and Component (the base of every behaviour, with its life-cycle calls, delayed calls
// by method name and routines). Objects are made and owned by the Engine (engine.h).
//
// Life cycle of a component:
//   Awake      once, when it is created (or, while a scene or template is being built, when the
//              build ends, so that the builder can set its references first);
//   OnEnable   when it becomes enabled and its object active in the hierarchy;
//   Start      once, at the start of the first frame in which it is enabled and active;
//   Update     every frame while enabled and active, in creation order;
//   OnDisable  when it stops being enabled or active;
//   OnDestroy  when it or its object is destroyed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace numivo {

class Engine;
class GameObject;
class Component;
struct PointerEventData;
class Collider2D;

// ---- rect transform ---------------------------------------------------------------------------

// Position, size and orientation of an object relative to its parent's rectangle. Units are the
// parent's: layout units under a canvas, world units elsewhere. The pivot's place in the parent is
// the anchor reference point plus anchoredPosition; the size is the parent's size times the anchor
// span plus sizeDelta.
class RectTransform {
public:
    explicit RectTransform(GameObject* owner) : owner_(owner) {}

    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vec2 p);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 s);
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchors(Vec2 min, Vec2 max);
    // Anchors at the parent's centre: the usual for a freely placed element.
    void SetAnchorsCentered() { SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f}); }
    // Anchors at the parent's corners with zero sizeDelta: fills the parent.
    void SetStretch();
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 p);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    void SetLocalScale(float s) { SetLocalScale({s, s, s}); }
    // Rotation about the view axis, degrees, counter-clockwise.
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);
    // Depth relative to the parent (world units along the view axis).
    float localZ() const { return localZ_; }
    void SetLocalZ(float z);

    // The size of the rectangle, from the parent's size, the anchors and sizeDelta.
    Vec2 size() const;
    // Sets sizeDelta so that size() becomes s.
    void SetSize(Vec2 s);
    // The rectangle in this element's own space (the pivot is the origin).
    Rect rect() const;

    // Position of the pivot in the parent's space (x, y) with localZ as z.
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    // World position of the pivot.
    Vec3 position() const;
    void SetPosition(Vec3 world);
    // World rotation about the view axis, degrees.
    float rotation() const { return LocalToWorld().RotationDegrees(); }
    Vec3 lossyScale() const;
    // The element's up and right directions in the world, unit length.
    Vec2 up() const { return LocalToWorld().ApplyVector({0, 1}).Normalized(); }
    Vec2 right() const { return LocalToWorld().ApplyVector({1, 0}).Normalized(); }

    // Maps the element's own space (pivot at the origin) to the world plane.
    const Affine2& LocalToWorld() const;
    Affine2 WorldToLocal() const { return LocalToWorld().Inverse(); }
    float worldZ() const;

    // The four corners of rect() in the world: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec2 out[4]) const;

    GameObject* gameObject() const { return owner_; }

private:
    friend class GameObject;
    friend class PhysicsWorld2D;
    Vec2 AnchorReference() const;  // in the parent's space
    void MarkDirty();

    GameObject* owner_;
    Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{};
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
    float localZ_ = 0;
    mutable Affine2 world_{};
    mutable float worldZ_ = 0;
    mutable bool dirty_ = true;
    // Colliders on the object: the physics world is told when the map is to change (a change of
    // any parent's marks this one), and keeps the colliders' boxes until then.
    int colliders_ = 0;
};

// ---- delayed calls by method name -------------------------------------------------------------

// One callable method of a component class: its name and how to call it.
struct CallEntry {
    std::string_view name;
    void (*call)(Component*) = nullptr;
};

// The methods of one class that delayed calls may name, chained to its base class's table.
class CallTable {
public:
    CallTable(const CallTable* base, std::initializer_list<CallEntry> entries)
        : base_(base), entries_(entries) {}
    const CallEntry* Find(std::string_view name) const;

private:
    const CallTable* base_;
    std::vector<CallEntry> entries_;
};

namespace detail {
template <class M>
struct MethodClass;
template <class T>
struct MethodClass<void (T::*)()> {
    using type = T;
};
}  // namespace detail

// Binds a no-argument member function under a name: Bind<&GameManager::GoRevive>("GoRevive").
template <auto Method>
CallEntry Bind(std::string_view name) {
    using T = typename detail::MethodClass<decltype(Method)>::type;
    return {name, [](Component* c) { (static_cast<T*>(c)->*Method)(); }};
}

// Declares a class's table of callable names in its header; define it in the .cpp with
//   const CallTable& GameManager::Callables() const {
//       static const CallTable table(&Component::Callables(), {NUMIVO_BIND(GameManager, GoRevive)});
//       return table; }
#define NUMIVO_CALLABLES() const ::numivo::CallTable& Callables() const override
#define NUMIVO_BIND(Class, Method) ::numivo::Bind<&Class::Method>(#Method)

// ---- routines ---------------------------------------------------------------------------------

class Routine;

// Names a started routine; stale or empty handles are ignored by StopRoutine.
struct RoutineHandle {
    ObjectId id;
    explicit operator bool() const { return static_cast<bool>(id); }
    bool operator==(const RoutineHandle&) const = default;
};

// ---- component --------------------------------------------------------------------------------

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject* gameObject() const { return gameObject_; }
    RectTransform& transform() const;
    Engine& engine() const;
    ObjectId id() const { return id_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Destroyed this frame: it leaves its object at the end of the frame.
    bool destroyed() const { return destroyed_; }

    // Life cycle (see the top of this file).
    // What the component is to the drawing walk, told without a cast (it runs every frame).
    enum class DrawRole : std::uint8_t { None, Canvas, CanvasGroup, RectMask, Presentation, Graphic };
    virtual DrawRole drawRole() const { return DrawRole::None; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Trigger zones: called each frame for every pair of overlapping colliders of which one is a
    // trigger, on the components of both objects (enter and exit when the overlap starts and ends).
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}

    // Delayed calls on scaled time. The name must be in the class's Callables() table; an unknown
    // name is a programming error. A delay of 0 or less calls in the next delayed-call phase.
    void Invoke(std::string_view methodName, float delaySeconds);
    // Cancels the pending calls of that name on this component (all names when empty).
    void CancelInvoke(std::string_view methodName = {});
    // Whether a call of that name (any name when empty) is pending on this component.
    bool IsInvoking(std::string_view methodName = {}) const;
    // The callable names of this class; derived classes chain their table to their base's.
    virtual const CallTable& Callables() const;

    // Routines: the routine runs at once up to its first wait, then from the engine's routine
    // phase. It ends when it returns, when stopped, or when this component is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    ObjectId id_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable was called and OnDisable not yet
    bool destroyed_ = false;
};

// ---- game object ------------------------------------------------------------------------------

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    // Physics layer, 0..31; out-of-range values are a programming error and are ignored.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    // Children in sibling order, which is drawing order (later siblings are drawn above).
    const std::vector<GameObject*>& children() const { return children_; }
    // Moves this object under newParent (nullptr: a root) as its last child. With
    // worldPositionStays the world position, rotation and scale are kept.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsDescendantOf(const GameObject* ancestor) const;
    // A descendant by a path of names relative to this object ("Board/Cell 3"), or nullptr.
    GameObject* Find(std::string_view path) const;
    // The path of names from the root, joined by '/'.
    std::string Path() const;

    RectTransform& transform() { return transform_; }
    const RectTransform& transform() const { return transform_; }
    Engine& engine() const { return *engine_; }
    ObjectId id() const { return id_; }
    bool destroyed() const { return destroyed_; }

    // Creates a component; see the life cycle at the top of this file.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    // The object's component of that type, added when it has none.
    template <class T>
    T* GetOrAddComponent() {
        if (T* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (GameObject* child : children_) child->GetComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class RectTransform;
    GameObject(Engine* engine, std::string name);
    void AttachComponent(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();
    void DetachFromParent();

    Engine* engine_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform transform_{this};
};

}  // namespace numivo
