// The pointer-event system: sends down, up, click and drag events from the one pointer to the
// topmost raycast target under it, and answers whether the pointer is over the user interface.
// It also owns the scene's drawing order, which the renderer and the raycast share.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace numivo {

class Engine;

// One graphic in drawing order, with what its ancestors impose on it.
struct DrawItem {
    const Graphic* graphic = nullptr;
    float alpha = 1;            // product of the enclosing canvas groups' alphas
    bool blocksRaycasts = true; // false inside a canvas group that lets the pointer through
    bool clipped = false;       // inside a RectMask2D
    Rect clipRect;              // screen pixels
    // How an entrance or exit moves the picture (screen pixels to screen pixels; the identity
    // at rest). Hit tests ignore it: a press lands where the object is laid out.
    Affine2 present;
};

class EventSystem {
public:
    explicit EventSystem(Engine& engine);

    // Engine hook: turns this frame's pointer changes into events.
    void Process();

    // Whether the pointer is over a raycast target now (the launcher ignores such touches).
    bool IsPointerOverUI() const;
    // The topmost raycast target under the screen point, or nullptr.
    GameObject* Raycast(Vec2 screen) const;

    // Every active graphic of the scene, in drawing order (first drawn first).
    void CollectDrawItems(std::vector<DrawItem>& out) const;

    // How far the pointer moves (screen pixels) before a press becomes a drag; the engine sets it
    // to 10 reference pixels for the screen size.
    float dragThreshold = 10;
    bool enabled = true;
    const PointerEventData& pointer() const { return data_; }

private:
    void PointerDown(Vec2 p);
    void PointerMove(Vec2 p);
    void PointerUp(Vec2 p, bool cancelled);
    // A graphic with its drawing bucket and the place it was found in, so an unstable sort
    // (which, unlike a stable one, needs no buffer of its own) keeps tree order within a bucket.
    struct SortedDraw {
        int key;
        std::uint32_t order;
        DrawItem item;
    };
    // What a subtree's ancestors impose on its drawing.
    struct Inherited {
        int sortKey = 0;
        float alpha = 1;
        bool blocks = true;
        bool clipped = false;
        Rect clip;
        Affine2 present;
        bool afterimage = false;  // inside a hidden object that is still leaving
    };
    void CollectFrom(GameObject* go, Inherited in, std::vector<SortedDraw>& out) const;

    Engine& engine_;
    PointerEventData data_;
    void RefreshTargets();
    bool pressed_ = false;
    ObjectId downId_, pressId_, dragId_;
    mutable std::vector<DrawItem> scratch_;
    mutable std::vector<SortedDraw> sortScratch_;
};

}  // namespace numivo
