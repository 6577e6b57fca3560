/*
 * Keeps a cell's use flag and physics layer in step and manages a block's stay: SetHexagon settles
 * the block and starts its merge chain, RecycleHexagon ends the stay. The cell's image also serves
 * as a preview, put on by SetImage and taken off by ResetImage, and its fill amount shows whether
 * the cell is in the visible extent.
 */
#include "core/map_point.h"
#include "core/map.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/hexagon.h"
#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/ui.h"

namespace numivo {

namespace {
constexpr int kPreviewOrder = -1;
constexpr int kCellOrder = -2;
}  // namespace

void MapPoint::SetUse(bool use) {
    m_use = use;
    gameObject()->SetLayer(use ? kLayerRay : kLayerRay2);
}

void MapPoint::SetPoint(int px, int py, int pindex) {
    x = px;
    y = py;
    index = pindex;
}

void MapPoint::SetHexagon() {
    if (!m_Hexagon) return;
    SetUse(true);
    // Position and coordinates are set before Merge, which looks up neighbours by x and y.
    m_Hexagon->transform().SetPosition(transform().position());
    m_Hexagon->x = x;
    m_Hexagon->y = y;
    m_Hexagon->Merge();
}

void MapPoint::RecycleHexagon() {
    SetUse(false);
    Hexagon* h = m_Hexagon;
    // Cell and block let go of each other and the block's tweens are killed before it returns to
    // the pool, where it can be taken for another cell.
    m_Hexagon = nullptr;
    if (!h) return;
    h->m_mapPoint = nullptr;
    if (h->m_Img) h->m_Img->raycastTarget = false;
    if (h->eventTrigger) h->eventTrigger->triggers.clear();
    engine().tweens().Kill(h->gameObject()->id());
    h->Recycle();
}

void MapPoint::Clear() {
    fillTween.Kill();
    if (m_Hexagon) RecycleHexagon();
    // Row 6 keeps its fill, matching the extent that Map::Clear resets to.
    if (y < Map::kTopRow && m_Img) m_Img->fillAmount = 0;
}

void MapPoint::SetImage(const std::string& sprite, int showNum, const BlockInk& ink) {
    if (m_TxtTmp) m_TxtTmp->text = std::to_string(showNum);
    ApplyInk(m_TxtTmp, ink);
    if (m_Img) m_Img->SetSprite(sprite);
    if (m_Sorting) m_Sorting->sortingOrder = kPreviewOrder;
    if (m_Ghost) m_Ghost->alpha = GhostAlpha(engine().time().time);
    previewing_ = true;
}

float MapPoint::GhostAlpha(double seconds) {
    constexpr double kTwoPi = 6.283185307179586;
    // At 0 seconds the cosine is 1 and the alpha is kGhostHigh; half a breath later it is -1,
    // which gives kGhostLow.
    const double breath = 0.5 * (1 + std::cos(kTwoPi * seconds / kGhostBreathSeconds));  // 1 at the top
    return kGhostLow + (kGhostHigh - kGhostLow) * static_cast<float>(breath);
}

void MapPoint::ResetImage() {
    if (m_TxtTmp) m_TxtTmp->text.clear();
    if (m_Img && GameManager::Instance) {
        m_Img->SetSprite(GameManager::Instance->mapSprite);
        m_Img->color = Color::White();
    }
    if (m_Sorting) m_Sorting->sortingOrder = kCellOrder;
    previewing_ = false;
    if (m_Ghost) m_Ghost->alpha = 1;
}

void MapPoint::FillTo(float amount, float duration) {
    // An earlier fill is stopped first, or both would drive the same image.
    fillTween.Kill();
    if (!m_Img) return;
    fillTween = Tweens::DoFillAmount(m_Img, amount, duration);
}

}  // namespace numivo
