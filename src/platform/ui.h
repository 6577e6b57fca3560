// User-interface components: canvases and their scaling, graphics (image, text label), button,
// scroll view, pointer-event listeners and the pointer-event interfaces.
//
// Canvases lay out in layout units (1080 x 1920 at the reference resolution). A root canvas sits
// on the camera's view plane (planeDistance in front of the camera) and is scaled so that its
// layout units fill the screen, fitting the width or the height of the reference resolution
// (CanvasScaler). Drawing order is sibling order within a canvas; a nested canvas with
// overrideSorting draws its subtree in the bucket of its sortingOrder (lower first).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

struct Sprite;
class Camera;

// ---- pointer events ---------------------------------------------------------------------------

struct PointerEventData {
    Vec2 position;        // screen pixels
    Vec2 delta;           // since the previous event
    Vec2 pressPosition;   // where the press began
    GameObject* pointerCurrentRaycast = nullptr;  // the topmost target under the pointer
    GameObject* pointerPress = nullptr;           // the object that took the press
    GameObject* pointerDrag = nullptr;            // the object that takes the drag
    bool dragging = false;
    bool eligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
    virtual void OnDrag(PointerEventData& e) = 0;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// ---- canvases ---------------------------------------------------------------------------------

class Canvas : public Component {
public:
    DrawRole drawRole() const override { return DrawRole::Canvas; }
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Root canvases only: distance of the canvas plane in front of the camera.
    float planeDistance = 100;
    // Drawing bucket of a root canvas, or of a nested canvas with overrideSorting.
    int sortingOrder = 0;
    bool overrideSorting = false;

    bool isRootCanvas() const;
    // Screen pixels per layout unit.
    float scaleFactor() const { return scaleFactor_; }
    // Places and scales a root canvas for the current screen and camera; the engine calls it
    // when the screen size changes, and the scaler when its match changes.
    void RefreshLayout();

private:
    float scaleFactor_ = 1;
};

// How a root canvas on the same object scales: layout units are pixels of the reference
// resolution; match 0 fits the width, 1 the height (values between blend the two).
class CanvasScaler : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match);
    // Screen pixels per layout unit for a screen of that size.
    float ScaleFactorFor(Vec2 screen) const;

private:
    float match_ = 0;
};

// Fades a subtree and turns its input off: buttons under a group that is not interactable take
// no press (the group still blocks the pointer while blocksRaycasts is on).
class CanvasGroup : public Component {
public:
    DrawRole drawRole() const override { return DrawRole::CanvasGroup; }
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Clips the drawing and the pointer targets of its subtree to its own rectangle.
class RectMask2D : public Component {
public:
    DrawRole drawRole() const override { return DrawRole::RectMask; }
};

// ---- graphics ---------------------------------------------------------------------------------

// What a graphic needs to draw itself.
struct DrawContext {
    Affine2 worldToScreen;  // the view plane's world-to-screen map
    float alpha = 1;        // product of the enclosing canvas groups' alphas
};

class Graphic : public Component {
public:
    DrawRole drawRole() const final { return DrawRole::Graphic; }
    Color color = Color::White();
    // Whether the pointer can hit this graphic (and so the objects above it in the hierarchy).
    bool raycastTarget = true;

    // Adds this graphic's drawing to the list.
    virtual void Populate(DrawList& list, const DrawContext& context) const = 0;
    // Whether the screen point lies on the graphic (its rectangle, by default).
    virtual bool HitTest(Vec2 screen, const Affine2& worldToScreen) const;

protected:
    // The four corners of the rect transform on screen: bottom-left, top-left, top-right,
    // bottom-right.
    void ScreenCorners(const Affine2& worldToScreen, Vec2 out[4]) const;
};

enum class ImageType : std::uint8_t { Simple, Sliced, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    const Sprite* sprite = nullptr;  // none: a plain rectangle in the colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top,
    // 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;        // 0..1, for Filled
    bool preserveAspect = false;  // Simple: fit the sprite's shape inside the rectangle

    // Sets the sprite by name from the library (nullptr when there is none of that name).
    void SetSprite(std::string_view name);
    void SetNativeSize();

    void Populate(DrawList& list, const DrawContext& context) const override;
};

// A plain text label: the text is drawn as it is, nothing in it is interpreted as markup.
class TextLabel : public Graphic {
public:
    TextLabel() { raycastTarget = false; }
    std::string text;
    float fontSize = 48;  // layout units
    TextAlign alignment = TextAlign::MiddleCenter;
    FontStyle style = FontStyle::Bold;
    bool wrap = false;
    Color outlineColor = Color::Clear();
    float outlineWidth = 0;  // layout units

    void Populate(DrawList& list, const DrawContext& context) const override;
};

// ---- controls ---------------------------------------------------------------------------------

// A button: a click (press and release on it) calls its listeners while it is interactable and
// every canvas group above it is too, from the press to the release.
// While pressed it shows pressedSprite (when set) on its target image.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    Image* targetGraphic = nullptr;
    const Sprite* normalSprite = nullptr;
    const Sprite* pressedSprite = nullptr;
    // Multiplies the target's colour while not interactable.
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.7f};

    void AddListener(std::function<void()> listener) { onClick_.push_back(std::move(listener)); }
    void RemoveAllListeners() { onClick_.clear(); }
    // Runs the listeners as a click would.
    void Click();
    bool pressed() const { return pressed_; }

    void Awake() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

private:
    void RefreshLook();
    bool GroupsAllowInteraction() const;
    std::vector<std::function<void()>> onClick_;
    bool interactable_ = true;
    bool pressed_ = false;
    bool pressTaken_ = false;
    Color baseColor_ = Color::White();
    bool baseColorKnown_ = false;
};

// Pointer-event listeners set up by code (a block that can be tapped while an item is armed).
class EventTrigger : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    enum class Type : std::uint8_t { PointerDown, PointerUp, PointerClick };
    struct Entry {
        Type type;
        std::function<void(PointerEventData&)> callback;
    };
    std::vector<Entry> triggers;

    void Add(Type type, std::function<void(PointerEventData&)> callback) {
        triggers.push_back({type, std::move(callback)});
    }
    void OnPointerDown(PointerEventData& e) override { Fire(Type::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(Type::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(Type::PointerClick, e); }

private:
    void Fire(Type type, PointerEventData& e);
};

// A scrolling list: dragging moves `content` inside the object's own rectangle (the viewport),
// with inertia after release, and never past the content's ends.
class ScrollRect : public Component, public IDragHandler {
public:
    RectTransform* content = nullptr;
    bool vertical = true;
    bool horizontal = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void Update() override;

    // 0 at the top (or left) of the content, 1 at its end.
    float normalizedPosition() const;
    void SetNormalizedPosition(float p);
    Vec2 velocity() const { return velocity_; }

private:
    Vec2 ClampContent(Vec2 anchored) const;
    Vec2 ScreenToLocalDelta(Vec2 screenDelta) const;
    bool dragging_ = false;
    Vec2 velocity_{};
    Vec2 lastDragDelta_{};
};

}  // namespace numivo
