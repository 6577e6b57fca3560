/*
 * Flattens the object tree into a sorted list of graphics and turns touch 0 into pointer events.
 * CollectFrom walks depth first, carrying what ancestors impose; CollectDrawItems sorts the
 * result, and Raycast reads it backwards so that what is drawn last is hit first. PointerDown
 * picks the targets of a press and keeps them as ids, which PointerMove and PointerUp resolve
 * again before each round of handlers, because a handler may destroy objects. Moves and releases
 * do nothing unless a press came first.
 */
#include "platform/event_system.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/transition.h"

namespace numivo {

namespace {

// Starts at go itself and stops at the nearest match, so a hit on a label inside a button finds
// the button. A null go gives null.
template <class Handler>
GameObject* FindHandlerUpwards(GameObject* go) {
    for (; go; go = go->parent())
        for (auto& c : go->components())
            if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return go;
    return nullptr;
}

// A null go is a no-op, so callers pass targets that may have gone. The size is read again each
// round: a component added by a handler gets the event too, if it is active and fits.
template <class Handler, class Fn>
void SendTo(GameObject* go, Fn fn) {
    if (!go) return;
    // Handlers may add components: walk by index.
    for (std::size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<Handler*>(c)) fn(*h);
    }
}

// The upright box around the four transformed corners; for a rotated rectangle it is larger than
// the rectangle itself.
Rect ScreenBounds(const RectTransform& t, const Affine2& worldToScreen) {
    Vec2 corners[4];
    t.GetWorldCorners(corners);
    Vec2 lo = worldToScreen.Apply(corners[0]), hi = lo;
    for (int i = 1; i < 4; ++i) {
        Vec2 p = worldToScreen.Apply(corners[i]);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Rectangles that don't meet give zero size, never a negative one: x ranges 0..10 and 20..30 give
// x0 = 20, x1 = 10 and width 0.
Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {}

// The inherited state comes by value: changes made here reach this object's graphics and its
// children, but not its siblings.
void EventSystem::CollectFrom(GameObject* go, Inherited in, std::vector<SortedDraw>& out) const {
    if (in.afterimage) {
        // Everything under a hidden object is inactive in the hierarchy, so only the object's own
        // flag can tell what was hidden separately.
        if (!go->activeSelf()) return;
    } else if (!go->activeInHierarchy()) {
        // A hidden object on its way out is still drawn, taking no input, while its parent shows.
        if (go->activeSelf() || !go->parent() || !go->parent()->activeInHierarchy()) return;
        const Presentation* p = nullptr;
        for (auto& c : go->components())
            if (c->drawRole() == Component::DrawRole::Presentation) {
                p = static_cast<const Presentation*>(c.get());
                break;
            }
        if (!p || !p->afterimage || !p->enabled()) return;
        in.afterimage = true;
        in.blocks = false;
    }
    // Inside an afterimage nothing is active: what would be drawn is what is enabled.
    auto drawn = [&](const Component& c) {
        return in.afterimage ? c.enabled() && !c.destroyed() : c.isActiveAndEnabled();
    };
    // Graphics wait for a second pass, so a group, mask or canvas applies to its own object's
    // graphics wherever it stands among the components.
    bool hasGraphic = false;
    for (auto& c : go->components()) {
        if (!drawn(*c)) continue;
        switch (c->drawRole()) {
            case Component::DrawRole::Canvas: {
                auto* canvas = static_cast<Canvas*>(c.get());
                // A nested canvas that does not override sorting stays in the bucket of the canvas
                // around it.
                if (canvas->overrideSorting || canvas->isRootCanvas()) in.sortKey = canvas->sortingOrder;
                break;
            }
            case Component::DrawRole::CanvasGroup: {
                auto* group = static_cast<CanvasGroup*>(c.get());
                in.alpha *= group->alpha;
                // Once an ancestor lets the pointer through, no group further in can block it
                // again.
                in.blocks = in.blocks && group->blocksRaycasts;
                break;
            }
            case Component::DrawRole::RectMask:
                if (Camera* cam = engine_.mainCamera()) {
                    Rect r = ScreenBounds(go->transform(), in.present * cam->WorldToScreen());
                    // The first mask is taken whole, since clip holds nothing until clipped is
                    // set; later ones can only narrow it.
                    in.clip = in.clipped ? Intersect(in.clip, r) : r;
                    in.clipped = true;
                }
                break;
            case Component::DrawRole::Presentation: {
                auto* shown = static_cast<Presentation*>(c.get());
                in.alpha *= shown->alpha;
                Camera* cam = engine_.mainCamera();
                if (shown->scale != 1 && cam) {
                    // The pivot goes through the ancestors' movement first, so the scaling is
                    // centred where the pivot now appears on screen.
                    const Vec2 at = in.present.Apply(cam->WorldToScreen().Apply(shown->pivot));
                    // Applied right to left: the ancestors' movement, pivot to the origin, scale,
                    // and back. With the pivot at x = 100 and scale 0.5, a point at 120 goes to
                    // 20, 10, then 110.
                    in.present = Affine2::Translate(at) * Affine2::Scale({shown->scale, shown->scale}) *
                                 Affine2::Translate({-at.x, -at.y}) * in.present;
                }
                break;
            }
            case Component::DrawRole::Graphic:
                hasGraphic = true;
                break;
            case Component::DrawRole::None:
                break;
        }
    }
    if (hasGraphic)
        for (auto& c : go->components()) {
            if (c->drawRole() != Component::DrawRole::Graphic || !drawn(*c)) continue;
            // The list's size before the push serves as the running number that breaks ties in the
            // sort.
            out.push_back(
                {in.sortKey,
                 static_cast<std::uint32_t>(out.size()),
                 {static_cast<Graphic*>(c.get()), in.alpha, in.blocks, in.clipped, in.clip, in.present}});
        }
    // Children come after their parent's graphics, and so are drawn over them within the same
    // bucket.
    for (GameObject* child : go->children()) CollectFrom(child, in, out);
}

void EventSystem::CollectDrawItems(std::vector<DrawItem>& out) const {
    sortScratch_.clear();
    for (GameObject* root : engine_.roots()) CollectFrom(root, {}, sortScratch_);
    // Keys 0, 5, 0 found in that order come out as first, third, second.
    std::sort(sortScratch_.begin(), sortScratch_.end(), [](const SortedDraw& a, const SortedDraw& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    out.clear();
    for (const SortedDraw& d : sortScratch_) out.push_back(d.item);
}

GameObject* EventSystem::Raycast(Vec2 screen) const {
    Camera* cam = engine_.mainCamera();
    if (!cam) return nullptr;
    Affine2 w2s = cam->WorldToScreen();
    // The list is built anew on each call, so the answer follows the tree as it is now, not as
    // last drawn.
    CollectDrawItems(scratch_);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        const DrawItem& item = *it;
        // A skipped graphic does not stop the search: the pointer falls through to what lies
        // beneath.
        if (!item.graphic->raycastTarget || !item.blocksRaycasts) continue;
        if (item.clipped && !item.clipRect.Contains(screen)) continue;
        if (item.graphic->HitTest(screen, w2s)) return item.graphic->gameObject();
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUI() const { return Raycast(engine_.input().mousePosition()) != nullptr; }

void EventSystem::Process() {
    if (!enabled) return;
    const InputState& in = engine_.input();
    if (in.touchCount() == 0) return;
    Touch t = in.GetTouch(0);
    switch (t.phase) {
        case TouchPhase::Began: PointerDown(t.position); break;
        case TouchPhase::Moved: PointerMove(t.position); break;
        case TouchPhase::Stationary: break;
        case TouchPhase::Ended: PointerUp(t.position, false); break;
        // A cancelled touch still sends the up event and ends a drag, but never clicks.
        case TouchPhase::Canceled: PointerUp(t.position, true); break;
    }
}

void EventSystem::PointerDown(Vec2 p) {
    data_ = {};
    data_.position = data_.pressPosition = p;
    // On a miss this is null and so are all the targets; the press is still tracked, but sends
    // nothing.
    data_.pointerCurrentRaycast = Raycast(p);
    data_.eligibleForClick = true;
    pressed_ = true;
    GameObject* hit = data_.pointerCurrentRaycast;
    GameObject* down = FindHandlerUpwards<IPointerDownHandler>(hit);
    // The press belongs to the object that takes the down event, or else to the one that clicks.
    GameObject* press = down ? down : FindHandlerUpwards<IPointerClickHandler>(hit);
    GameObject* drag = FindHandlerUpwards<IDragHandler>(hit);
    downId_ = down ? down->id() : ObjectId{};
    pressId_ = press ? press->id() : ObjectId{};
    dragId_ = drag ? drag->id() : ObjectId{};
    data_.pointerPress = press;
    data_.pointerDrag = drag;
    SendTo<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void EventSystem::RefreshTargets() {
    // Objects may have been destroyed since the press: only live ones take events.
    data_.pointerPress = engine_.ResolveObject(pressId_);
    data_.pointerDrag = engine_.ResolveObject(dragId_);
}

void EventSystem::PointerMove(Vec2 p) {
    if (!pressed_) return;
    // Must come before position is overwritten, or the delta would be zero.
    data_.delta = p - data_.position;
    data_.position = p;
    RefreshTargets();
    // With no drag target the threshold is not applied: the press can still click however far the
    // pointer strays, if it is released over its object.
    if (!data_.pointerDrag) return;
    if (!data_.dragging) {
        // Measured straight from the press point, not along the path. With a threshold of 10, an
        // offset of (6, 6) is about 8.5 and waits; (8, 6) is exactly 10 and starts the drag.
        if ((p - data_.pressPosition).Length() < dragThreshold) return;
        data_.dragging = true;
        SendTo<IDragHandler>(data_.pointerDrag, [&](IDragHandler& h) { h.OnBeginDrag(data_); });
        // A drag taken by another object (a list around a button) ends the button's press.
        RefreshTargets();
        if (data_.pointerPress && data_.pointerPress != data_.pointerDrag) {
            SendTo<IPointerUpHandler>(data_.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
            // Forgetting the id keeps PointerUp from sending this object a second up event.
            pressId_ = downId_ = {};
            data_.pointerPress = nullptr;
        }
        // Also when one object takes both press and drag: it keeps its press until the release,
        // but gets no click.
        data_.eligibleForClick = false;
    }
    RefreshTargets();
    // The move that starts a drag sends OnBeginDrag and then OnDrag.
    SendTo<IDragHandler>(data_.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data_); });
}

// The order is up, click, end of drag.
void EventSystem::PointerUp(Vec2 p, bool cancelled) {
    if (!pressed_) return;
    pressed_ = false;
    data_.delta = p - data_.position;
    data_.position = p;
    RefreshTargets();
    GameObject* press = data_.pointerPress;
    SendTo<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    RefreshTargets();
    press = data_.pointerPress;
    if (!cancelled && data_.eligibleForClick && press) {
        // Cast after the up handlers have run, so it sees any change they made to the tree.
        GameObject* now = Raycast(p);
        data_.pointerCurrentRaycast = now;
        // Releasing on a child of the pressed object counts as a click; releasing elsewhere does
        // not.
        if (now && (now == press || now->IsDescendantOf(press)))
            SendTo<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
    RefreshTargets();
    if (data_.dragging && data_.pointerDrag)
        SendTo<IDragHandler>(data_.pointerDrag, [&](IDragHandler& h) { h.OnEndDrag(data_); });
    data_.dragging = false;
    data_.pointerPress = data_.pointerDrag = nullptr;
    pressId_ = dragId_ = downId_ = {};
}

}  // namespace numivo
