/*
 * Keeps the scene tree and the values derived from it consistent: world maps, active flags and the
 * child lists. Setters on a transform store the local value and mark the subtree stale, and
 * LocalToWorld rebuilds a map from the root downwards when somebody asks for it. Sizes are not
 * cached but worked out through the parents on each call. Components pass delayed calls and
 * routines on to the engine, which is also told of changes in enabled or active state. An object
 * is listed either in its parent's children or in the engine's roots, and reparenting moves it
 * between those lists before anything is recomputed.
 */
#include "platform/object.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics2d.h"

namespace numivo {

// ---- rect transform ---------------------------------------------------------------------------

void RectTransform::MarkDirty() {
    if (dirty_) return;  // a dirty node's descendants are dirty already
    dirty_ = true;
    // Reached only on the step from clean to dirty, so several edits with no read of the map
    // between them are noted once for this object.
    if (colliders_ > 0) owner_->engine_->physics().NoteEdit();
    for (GameObject* child : owner_->children_) child->transform_.MarkDirty();
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    anchoredPosition_ = p;
    MarkDirty();
}
// This object's own map does not use sizeDelta, but its children's anchor points lie on its
// rectangle, so their maps go stale with it.
void RectTransform::SetSizeDelta(Vec2 s) {
    sizeDelta_ = s;
    MarkDirty();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    MarkDirty();
}
void RectTransform::SetStretch() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {};
    anchoredPosition_ = {};
    MarkDirty();
}
void RectTransform::SetPivot(Vec2 p) {
    pivot_ = p;
    MarkDirty();
}
void RectTransform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}
void RectTransform::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    MarkDirty();
}
void RectTransform::SetLocalZ(float z) {
    localZ_ = z;
    MarkDirty();
}

// A parent 400 wide, anchors 0 to 1 and a sizeDelta of -20 give 380. With both anchors at one
// point the span is zero and the size is sizeDelta itself, as it is for a root, whose parent size
// counts as zero.
Vec2 RectTransform::size() const {
    Vec2 parentSize = owner_->parent_ ? owner_->parent_->transform_.size() : Vec2{};
    return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

void RectTransform::SetSize(Vec2 s) {
    Vec2 parentSize = owner_->parent_ ? owner_->parent_->transform_.size() : Vec2{};
    SetSizeDelta(s - parentSize * (anchorMax_ - anchorMin_));
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// The element's own pivot picks the point between its two anchors. Under a parent 400 wide with a
// centred pivot, the parent's rectangle starts at -200; anchors 0 to 1 and a pivot of 0.25 then
// give -200 + 0.25 * 400 = -100.
Vec2 RectTransform::AnchorReference() const {
    if (!owner_->parent_) return {};
    const RectTransform& p = owner_->parent_->transform_;
    Rect pr = p.rect();
    Vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return pr.Min() + Vec2{pr.w, pr.h} * anchor;
}

Vec3 RectTransform::localPosition() const { return {AnchorReference() + anchoredPosition_, localZ_}; }

// The anchored position is solved for the present anchors, pivot and parent size. Changing one of
// those afterwards can move the object again, so set them first.
void RectTransform::SetLocalPosition(Vec3 p) {
    anchoredPosition_ = p.xy() - AnchorReference();
    localZ_ = p.z;
    MarkDirty();
}

const Affine2& RectTransform::LocalToWorld() const {
    if (dirty_) {
        Affine2 local = Affine2::TRS(AnchorReference() + anchoredPosition_, localRotation_,
                                     {localScale_.x, localScale_.y});
        if (owner_->parent_) {
            const RectTransform& p = owner_->parent_->transform_;
            world_ = p.LocalToWorld() * local;
            // Depth is simply added up: a parent's scale and rotation do not affect it.
            worldZ_ = p.worldZ() + localZ_;
        } else {
            world_ = local;
            worldZ_ = localZ_;
        }
        // The parent was brought up to date above, so a clean node has only clean ancestors.
        // MarkDirty relies on this when it stops at a node that is already dirty.
        dirty_ = false;
    }
    return world_;
}

float RectTransform::worldZ() const {
    // Called for its effect: it refreshes worldZ_ together with the map.
    LocalToWorld();
    return worldZ_;
}

Vec3 RectTransform::position() const {
    const Affine2& m = LocalToWorld();
    return {m.tx, m.ty, worldZ_};
}

void RectTransform::SetPosition(Vec3 world) {
    if (owner_->parent_) {
        const RectTransform& p = owner_->parent_->transform_;
        // A parent scaled to zero has no inverse; Inverse then returns the identity, and the world
        // x and y are taken as local ones.
        Vec2 local = p.LocalToWorld().Inverse().Apply(world.xy());
        SetLocalPosition({local, world.z - p.worldZ()});
    } else {
        SetLocalPosition(world);
    }
}

Vec3 RectTransform::lossyScale() const {
    Vec2 s = LocalToWorld().AxisScale();
    float z = localScale_.z;
    // The 2D map holds no z scale, so that factor is multiplied up the chain of parents.
    for (GameObject* p = owner_->parent_; p; p = p->parent_) z *= p->transform_.localScale_.z;
    return {s.x, s.y, z};
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
    Rect r = rect();
    const Affine2& m = LocalToWorld();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.y + r.h});
    out[2] = m.Apply({r.x + r.w, r.y + r.h});
    out[3] = m.Apply({r.x + r.w, r.y});
}

// ---- call tables ------------------------------------------------------------------------------

const CallEntry* CallTable::Find(std::string_view name) const {
    // The search runs from the derived class to its bases, so a derived entry hides a base entry
    // of the same name.
    for (const CallTable* t = this; t; t = t->base_)
        for (const CallEntry& e : t->entries_)
            if (e.name == name) return &e;
    return nullptr;
}

// ---- component --------------------------------------------------------------------------------

Component::~Component() = default;

// Needs an attached component: gameObject_ is null until AttachComponent sets it, so a component's
// constructor must not call this, engine() or the calls built on them.
RectTransform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before the component is attached and awoken, only the flag is stored.
    if (gameObject_ && awoken_) engine().NotifyEnableState(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

const CallTable& Component::Callables() const {
    static const CallTable table(nullptr, {});
    return table;
}

void Component::Invoke(std::string_view methodName, float delaySeconds) {
    // Callables is virtual, so code in a base class can name a method that only the derived class
    // lists.
    const CallEntry* entry = Callables().Find(methodName);
    if (!entry) {
        ReportProgrammingError(std::string("Invoke of unknown method \"") + std::string(methodName) +
                               "\" on " + (gameObject_ ? gameObject_->Path() : std::string("?")));
        return;
    }
    engine().ScheduleInvoke(this, entry, delaySeconds);
}

void Component::CancelInvoke(std::string_view methodName) { engine().CancelInvoke(this, methodName); }

bool Component::IsInvoking(std::string_view methodName) const { return engine().IsInvoking(this, methodName); }

RoutineHandle Component::StartRoutine(Routine routine) { return engine().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { engine().StopRoutine(handle); }
void Component::StopAllRoutines() { engine().StopRoutinesOf(this); }

// ---- game object ------------------------------------------------------------------------------

GameObject::GameObject(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        ReportProgrammingError("layer " + std::to_string(layer) + " outside 0..31 on " + Path());
        return;
    }
    layer_ = layer;
    if (transform_.colliders_ > 0) engine_->physics().NoteEdit();
}

void GameObject::SetActive(bool active) {
    // Under an inactive parent this still changes activeSelf_, but the state in the hierarchy
    // stays false and nobody is notified.
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    bool now = activeSelf_ && !destroyed_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    // Stored before the recursion because each child reads its parent's flag. A child that is
    // itself switched off sees no change, which ends the walk down that branch.
    activeInHierarchy_ = now;
    engine_->NotifyEnableStateTree(this);
    for (GameObject* child : children_) child->RefreshActiveInHierarchy();
}

// Leaves the object in no list at all, so the caller must add it to a new parent or to the roots.
void GameObject::DetachFromParent() {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else {
        engine_->RemoveRoot(this);
    }
    parent_ = nullptr;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == this || (newParent && newParent->IsDescendantOf(this))) {
        ReportProgrammingError("SetParent would make a cycle: " + Path());
        return;
    }
    Vec3 worldPos{};
    float worldRot = 0;
    Vec3 lossy{};
    // Read while the old parent is still linked, since all three values are computed through it.
    if (worldPositionStays) {
        worldPos = transform_.position();
        worldRot = transform_.rotation();
        lossy = transform_.lossyScale();
    }
    DetachFromParent();
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(this);
    else
        engine_->AddRoot(this);
    transform_.MarkDirty();
    if (worldPositionStays) {
        float parentRot = newParent ? newParent->transform_.rotation() : 0;
        Vec3 parentScale = newParent ? newParent->transform_.lossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        // A world rotation of 90 under a parent at 30 becomes 60 locally, and a world scale of 2
        // under a parent scale of 4 becomes 0.5. A parent scale near zero cannot be divided by, so
        // the world scale is used as it is.
        transform_.localRotation_ = worldRot - parentRot;
        transform_.localScale_ = {safeDiv(lossy.x, parentScale.x), safeDiv(lossy.y, parentScale.y),
                                  safeDiv(lossy.z, parentScale.z)};
        transform_.MarkDirty();
        // Needs the new parent in place, because the anchored position is measured from an anchor
        // point on that parent. The size is not preserved: with stretched anchors it follows the
        // new parent.
        transform_.SetPosition(worldPos);
    }
    RefreshActiveInHierarchy();
}

int GameObject::GetSiblingIndex() const {
    const auto& sib = parent_ ? parent_->children_ : engine_->roots();
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts the siblings without this object: moving A to 2 in A, B, C, D gives B, C, A, D.
// Values outside the list are clamped to its ends, which SetAsLastSibling uses by passing a huge
// index.
void GameObject::SetSiblingIndex(int index) {
    auto& sib = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find(sib.begin(), sib.end(), this);
    sib.erase(it);
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

// An object is not its own descendant, which is why SetParent tests for that case separately.
bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

// Empty parts are skipped, so "Board//Cell" equals "Board/Cell" and an empty path returns this
// object. Each step takes the first child of that name that is not destroyed and never goes back:
// if two children share a name, only the first one's branch is searched.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (GameObject* child : at->children_)
            if (!child->destroyed_ && child->name_ == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    // Comes last, so that when the engine hears of the component it already knows its object and
    // GetComponent can find it.
    engine_->OnComponentAttached(c);
}

}  // namespace numivo
