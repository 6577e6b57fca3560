/*
 * Fits root canvases to the screen, hit-tests graphics and turns pointer events into clicks,
 * trigger callbacks and scrolling. A canvas takes its scale from the scaler on its own object and
 * its place from the main camera, and the scaler has it lay out again when the match changes. A
 * button remembers from press to click whether it accepted the press. A scroll view moves its
 * content during a drag, then from a stored velocity in Update, and both paths go through the same
 * clamp.
 */
#include "platform/ui.h"

#include <cmath>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/sprite.h"

namespace numivo {

// ---- canvases ---------------------------------------------------------------------------------

void Canvas::Awake() { engine().RegisterCanvas(this); }
void Canvas::OnEnable() { RefreshLayout(); }
void Canvas::OnDestroy() { engine().UnregisterCanvas(this); }

bool Canvas::isRootCanvas() const {
    // The walk starts at the parent, so the canvas's own object does not count; a Canvas on an
    // ancestor at any depth makes this one nested.
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::RefreshLayout() {
    // A nested canvas leaves here with its transform untouched and its scaleFactor_ as it was, 1
    // at first.
    if (!isRootCanvas()) return;
    Vec2 screen{static_cast<float>(engine().screenWidth()), static_cast<float>(engine().screenHeight())};
    auto* scaler = gameObject()->GetComponent<CanvasScaler>();
    scaleFactor_ = scaler ? scaler->ScaleFactorFor(screen) : 1.0f;
    Camera* cam = engine().mainCamera();
    RectTransform& t = transform();
    t.SetAnchorsCentered();
    t.SetPivot({0.5f, 0.5f});
    // A 1080 x 2400 screen at a scale of 1.25 gives a canvas of 864 x 1920 layout units. The local
    // scale set below multiplies the factor back in, so the plane spans exactly the screen's
    // pixels in world units.
    t.SetSizeDelta(screen / scaleFactor_);
    if (cam) {
        float worldPerLayout = scaleFactor_ / cam->PixelsPerUnit();
        Vec3 eye = cam->transform().position();
        t.SetLocalScale({worldPerLayout, worldPerLayout, 1});
        t.SetLocalRotation(0);
        t.SetPosition({eye.x, eye.y, eye.z + planeDistance});
    }
}

// With a 1080 x 1920 reference, a 1080 x 2400 screen has ratios 1 and 1.25: match 0 gives 1, match
// 1 gives 1.25 and match 0.5 gives about 1.118. Both sides of the screen must be above zero for
// the logarithms to be finite.
float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    // Blend in log space, so a match of 0.5 between a wide and a tall fit is their geometric mean.
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    return std::exp2(Lerp(w, h, Clamp01(match_)));
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
    match_ = Clamp01(match);
    if (auto* canvas = gameObject()->GetComponent<Canvas>()) canvas->RefreshLayout();
}

// ---- graphics ---------------------------------------------------------------------------------

void Graphic::ScreenCorners(const Affine2& worldToScreen, Vec2 out[4]) const {
    transform().GetWorldCorners(out);
    for (int i = 0; i < 4; ++i) out[i] = worldToScreen.Apply(out[i]);
}

bool Graphic::HitTest(Vec2 screen, const Affine2& worldToScreen) const {
    // Taking the point back into local space, instead of comparing screen corners, keeps the test
    // exact for a rotated or scaled graphic.
    Affine2 screenToLocal = (worldToScreen * transform().LocalToWorld()).Inverse();
    return transform().rect().Contains(screenToLocal.Apply(screen));
}

void Image::SetSprite(std::string_view name) { sprite = SpriteLibrary::Instance().Get(name); }

void Image::SetNativeSize() {
    if (sprite) transform().SetSize(sprite->size);
}

// ---- button -----------------------------------------------------------------------------------

void Button::Awake() {
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Image>();
    // Must come before RefreshLook: this is the sprite a release goes back to once pressedSprite
    // has been shown.
    if (targetGraphic && !normalSprite) normalSprite = targetGraphic->sprite;
    RefreshLook();
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    // Disabling in mid-press drops the pressed sprite at once, without waiting for the release.
    if (!on) pressed_ = false;
    RefreshLook();
}

void Button::RefreshLook() {
    if (!targetGraphic) return;
    // The untinted colour is read once only. Reading it again while disabled would tint the tinted
    // colour, taking 0.6 to 0.36. A colour given to the graphic later is therefore overwritten at
    // the next refresh.
    if (!baseColorKnown_) {
        baseColor_ = targetGraphic->color;
        baseColorKnown_ = true;
    }
    if (pressed_ && pressedSprite)
        targetGraphic->sprite = pressedSprite;
    else if (normalSprite)
        targetGraphic->sprite = normalSprite;
    targetGraphic->color = interactable_ ? baseColor_ : baseColor_ * disabledTint;
}

bool Button::GroupsAllowInteraction() const {
    // Starts at the button's own object, so a group there counts too. A disabled group is passed
    // over, and one blocking group at any level is enough to refuse.
    for (const GameObject* go = gameObject(); go; go = go->parent())
        if (const auto* group = go->GetComponent<CanvasGroup>())
            if (group->isActiveAndEnabled() && !group->interactable) return false;
    return true;
}

void Button::OnPointerDown(PointerEventData&) {
    // A press begun while the button took no input stays ignored to its end.
    pressTaken_ = interactable_ && GroupsAllowInteraction();
    if (!pressTaken_) return;
    pressed_ = true;
    RefreshLook();
}

// Leaves pressTaken_ alone, since a click that follows the release still has to know whether the
// press was accepted.
void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    RefreshLook();
}

void Button::OnPointerClick(PointerEventData&) {
    // The button or a group may have been turned off since the press, so the conditions are tested
    // again here.
    if (pressTaken_ && interactable_ && isActiveAndEnabled() && GroupsAllowInteraction()) Click();
    pressTaken_ = false;
}

// Makes no checks itself: a direct call runs the listeners even while the button is not
// interactable.
void Button::Click() {
    // A listener may add or remove listeners: run the ones present at the click.
    auto listeners = onClick_;
    for (auto& l : listeners) l();
}

// ---- event trigger ----------------------------------------------------------------------------

void EventTrigger::Fire(Type type, PointerEventData& e) {
    // A callback may replace the list (a block's listener is swapped while it is being tapped).
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        // An index, with the size read again on each pass, stays valid when a callback grows or
        // replaces the list, where an iterator would not.
        if (triggers[i].type != type || !triggers[i].callback) continue;
        // The copy keeps the running function alive if it replaces the entry that holds it.
        auto callback = triggers[i].callback;
        callback(e);
    }
}

// ---- scroll view ------------------------------------------------------------------------------

Vec2 ScrollRect::ScreenToLocalDelta(Vec2 screenDelta) const {
    Camera* cam = engine().mainCamera();
    if (!cam) return screenDelta;
    // The delta is a movement, not a place, so it is mapped as a vector; the offset of the map
    // must not be added to it.
    Affine2 screenToLocal = (cam->WorldToScreen() * transform().LocalToWorld()).Inverse();
    return screenToLocal.ApplyVector(screenDelta);
}

Vec2 ScrollRect::ClampContent(Vec2 anchored) const {
    if (!content) return anchored;
    // The content's anchored position runs from where its start shows at the viewport's start to
    // where its end shows at the viewport's end.
    Vec2 view = transform().size();
    Vec2 size = content->size();
    Vec2 base = anchored;
    if (vertical) {
        // Content 3000 high in a view of 1800 leaves room for 1200, so y stays within 0 to 1200.
        // Content shorter than the view has no room and is held at its start.
        float room = std::max(0.0f, size.y - view.y);
        // Content anchored at the top with its pivot at the top: y = 0 shows the start.
        base.y = std::clamp(anchored.y, 0.0f, room);
    }
    if (horizontal) {
        float room = std::max(0.0f, size.x - view.x);
        // The sign is the reverse of the vertical case: showing the end means moving the content
        // left, so x runs from 0 down to -room.
        base.x = std::clamp(anchored.x, -room, 0.0f);
    }
    return base;
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
    dragging_ = true;
    // Taking hold of coasting content stops it.
    velocity_ = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!content || !dragging_) return;
    Vec2 d = ScreenToLocalDelta(e.delta);
    if (!vertical) d.y = 0;
    if (!horizontal) d.x = 0;
    content->SetAnchoredPosition(ClampContent(content->anchoredPosition() + d));
    // The floor keeps a frame of zero length from dividing by zero.
    float dt = std::max(Time::unscaledDeltaTime(), 1e-4f);
    // Moving 10 units in a sixtieth of a second gives 600 units per second. The delta is taken
    // before clamping, so a drag against an end still leaves a velocity, which Update clears when
    // it next coasts.
    velocity_ = d / dt;
    lastDragDelta_ = d;
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::Update() {
    if (!content || dragging_ || !inertia) return;
    float dt = Time::unscaledDeltaTime();
    // Squared length avoids a root; under 1 unit per second the coasting ends.
    if (velocity_.SqrLength() < 1.0f) {
        velocity_ = {};
        return;
    }
    // Raising the rate to the elapsed time makes the decay independent of frame rate: at 0.135, a
    // speed of 600 falls to 81 after one second, however many frames that took.
    velocity_ *= std::pow(decelerationRate, dt);
    Vec2 before = content->anchoredPosition();
    Vec2 after = ClampContent(before + velocity_ * dt);
    // The clamp hands back an in-range value unchanged, so an exact comparison shows whether it
    // cut the move. Each axis stops on its own.
    if (after.x != before.x + velocity_.x * dt) velocity_.x = 0;  // stopped at an end
    if (after.y != before.y + velocity_.y * dt) velocity_.y = 0;
    content->SetAnchoredPosition(after);
}

float ScrollRect::normalizedPosition() const {
    if (!content) return 0;
    Vec2 view = transform().size();
    Vec2 size = content->size();
    // The vertical axis decides when both are on. At y = 300 with room for 1200 the answer is
    // 0.25; content that fits the view answers 0.
    if (vertical) {
        float room = size.y - view.y;
        return room > 0 ? content->anchoredPosition().y / room : 0;
    }
    float room = size.x - view.x;
    return room > 0 ? -content->anchoredPosition().x / room : 0;
}

void ScrollRect::SetNormalizedPosition(float p) {
    if (!content) return;
    Vec2 view = transform().size();
    Vec2 size = content->size();
    Vec2 a = content->anchoredPosition();
    if (vertical) a.y = std::max(0.0f, size.y - view.y) * Clamp01(p);
    if (horizontal) a.x = -std::max(0.0f, size.x - view.x) * Clamp01(p);
    content->SetAnchoredPosition(a);
    // Without this, leftover inertia would carry the content away from the position just set.
    velocity_ = {};
}

}  // namespace numivo
