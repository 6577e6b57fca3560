// One cell of the board: its column, row and index, the block in it, whether it is occupied, and
// whether its block hangs from the ceiling (the settling pass's mark). Occupancy also picks the
// cell's collision layer: "Ray" when occupied (or a ceiling cell), "Ray2" when free, so the
// launcher's casts meet the board and its probe finds free cells. While the launcher aims at it,
// the cell shows the landing preview: the shot's picture and number as a faint, breathing ghost
// that cannot be taken for a block.
#pragma once

#include <string>

#include "core/block_ink.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace numivo {

class Hexagon;
class Image;
class TextLabel;
class Canvas;
class CanvasGroup;

class MapPoint : public Component {
public:
    int x = 0, y = 0, index = 0;
    TextLabel* m_TxtTmp = nullptr;  // the number of a landing preview
    Image* m_Img = nullptr;         // the cell's picture; its fill shows or hides the cell
    Canvas* m_Sorting = nullptr;    // draws a previewing cell above its neighbours
    CanvasGroup* m_Ghost = nullptr;  // fades the picture and number of a preview together
    Hexagon* m_Hexagon = nullptr;
    bool top = false;
    Tween fillTween;

    bool Use() const { return m_use; }
    void SetUse(bool use);
    void SetPoint(int x, int y, int index);
    // The cell's block lands: the cell is occupied, the block snaps to it and starts merging.
    void SetHexagon();
    // Gives the cell's block back to its pool; the cell is free.
    void RecycleHexagon();
    void Clear();
    // The landing preview: the shot's picture and number, in its ink, in the cell, drawn above its
    // neighbours as a ghost whose opacity breathes between kGhostHigh and kGhostLow and back again
    // every kGhostBreathSeconds of game time. The launcher asks for it every frame of aiming, and
    // each frame's call sets the breath's opacity of that moment (no tween: aiming allocates
    // nothing).
    void SetImage(const std::string& sprite, int showNum, const BlockInk& ink);
    void ResetImage();
    bool Previewing() const { return previewing_; }
    // The ghost's opacity at a moment of game time.
    static float GhostAlpha(double seconds);

    static constexpr float kGhostHigh = 0.5f;
    static constexpr float kGhostLow = 0.3f;
    static constexpr float kGhostBreathSeconds = 0.9f;
    // Tweens the cell's fill (0 hidden, 1 shown), replacing a running fill tween.
    void FillTo(float amount, float duration);

private:
    bool m_use = false;
    bool previewing_ = false;
};

}  // namespace numivo
