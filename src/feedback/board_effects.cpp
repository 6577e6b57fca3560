#include "feedback/board_effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/game_manager.h"
#include "core/pool_manager.h"
#include "feedback/break_hexagon.h"
#include "feedback/coin_effect.h"
#include "feedback/combo_effect.h"
#include "feedback/combo_txt_effect.h"
#include "feedback/glow_effect.h"
#include "feedback/merge_effect.h"
#include "feedback/score_effect.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/os.h"
#include "platform/physics2d.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace numivo {

BoardEffects* BoardEffects::Instance = nullptr;

namespace {

template <class T>
T* Take(T* objToPool, GameObject* parent) {
    if (!PoolManager::Instance || !objToPool || !parent) return nullptr;
    return PoolManager::Instance->GetObject<T>(objToPool, parent);
}

// The world box of an object's rectangle.
Rect WorldBox(const GameObject* go) {
    Vec2 c[4];
    go->transform().GetWorldCorners(c);
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}

// How far a box must move, along each axis, to lie inside bounds; one too big for them is centred.
Vec2 ShiftInside(Rect box, Rect bounds) {
    auto axis = [](float lo, float size, float min, float room) {
        if (size > room) return min + (room - size) * 0.5f - lo;
        if (lo < min) return min - lo;
        if (lo + size > min + room) return min + room - (lo + size);
        return 0.0f;
    };
    return {axis(box.x, box.w, bounds.x, bounds.w), axis(box.y, box.h, bounds.y, bounds.h)};
}

// A floating text's path, from and to, with the box it has at `from`: each end moves as little as
// it must for the text to be inside bounds there, the end box grown `growth` times about the
// pivot. Its position and scale tween together on one curve, so every edge of its box moves
// straight from the start box to the end box: both ends inside keeps the whole path inside.
// A path squeezed under the top bar never sinks: it starts no higher than it ends.
struct FloatPath {
    Vec3 from, to;
};

FloatPath FloatInside(Rect box, Vec3 from, Vec3 to, float growth, Rect bounds) {
    const Vec2 pivot{from.x, from.y};
    const Vec2 lo = pivot + (box.Min() - pivot) * growth + Vec2{to.x - from.x, to.y - from.y};
    const Rect end{lo.x, lo.y, box.w * growth, box.h * growth};
    const Vec2 endShift = ShiftInside(end, bounds);
    to = {to.x + endShift.x, to.y + endShift.y, to.z};
    if (to.y < from.y) {
        box.y -= from.y - to.y;
        from.y = to.y;
    }
    const Vec2 startShift = ShiftInside(box, bounds);
    from = {from.x + startShift.x, from.y + startShift.y, from.z};
    return {from, to};
}

}  // namespace

Rect BoardEffects::FloatingTextBounds() const {
    Camera* cam = engine().mainCamera();
    if (!cam) return {-1e6f, -1e6f, 2e6f, 2e6f};  // nothing to measure the screen by: no limit
    const Vec3 a = cam->ScreenToWorldPoint({0, 0, 0});
    const Vec3 b = cam->ScreenToWorldPoint(
        {static_cast<float>(engine().screenWidth()), static_cast<float>(engine().screenHeight()), 0});
    const float unit = (b.y - a.y) / 1920.0f;  // the view is always the 1080 x 1920 layout, scaled
    const float margin = kTextMargin * unit;
    float top = b.y - margin;
    for (const GameObject* g : topBar)
        if (g && g->activeInHierarchy()) top = std::min(top, WorldBox(g).y - kTopBarGap * unit);
    const float bottom = a.y + margin;
    return {a.x + margin, bottom, (b.x - a.x) - 2 * margin, std::max(0.0f, top - bottom)};
}

void BoardEffects::CreateMergeEffect(GameObject* hexaTran, MergeCheck mergeCheck, int num) {
    MergeEffect* e = Take(mergeEffectTemplate, hexaTran);
    if (!e) return;
    static constexpr float angles[] = {-120, 180, 120, -60, 0, 60};  // by direction, as MergeCheck counts
    float angle = angles[static_cast<int>(mergeCheck)];
    e->transform().SetLocalScale(1);
    e->transform().SetAnchoredPosition({0, 0});
    e->transform().SetLocalRotation(angle);
    if (e->m_Img) e->m_Img->color = game->EffectColorFor(num);
    float rad = angle * 3.14159265f / 180.0f;
    Vec2 up{-std::sin(rad), std::cos(rad)};
    e->Move(up * 95.0f);
}

void BoardEffects::CreateComboEffect(GameObject* hexaTran) {
    ComboEffect* e = Take(comboEffectTemplate, mapParent);
    if (!e || !hexaTran) return;
    e->transform().SetPosition(hexaTran->transform().position());
    e->transform().SetLocalScale({134, 134, 1});
    e->RecycleDelay(1);
}

void BoardEffects::CreateComboEffect2(GameObject* hexaTran) {
    ComboEffect* e = Take(comboEffect2Template, gameUITran);
    if (!e || !hexaTran) return;
    e->transform().SetPosition(hexaTran->transform().position());
    e->transform().SetLocalScale({134, 134, 1});
    e->SetColorWhite();
    e->RecycleDelay(1);
}

void BoardEffects::CreateBoomEffect(GameObject* hexaTran, int num) {
    ComboEffect* e = Take(comboEffect2Template, gameUITran);
    if (!e || !hexaTran) return;
    e->transform().SetPosition(hexaTran->transform().position());
    e->transform().SetLocalScale({134, 134, 1});
    e->SetColor(num);
    e->RecycleDelay(1);
}

void BoardEffects::CreateComboTxtEffect(GameObject* hexaTran, int comboCount) {
    ComboTxtEffect* e = Take(comboTxtEffectTemplate, mapParent);
    if (!e || !hexaTran) return;
    Vec3 at = hexaTran->transform().position();
    Vec3 from{at.x, at.y - 0.3f * game->normal, at.z};
    e->transform().SetPosition(from);
    e->ComboSet(comboCount);
    e->transform().SetLocalScale(0.5f);
    FloatPath path = FloatInside(WorldBox(e->Shown()), from, {at.x, at.y + 0.5f * game->normal, at.z},
                                 0.7f / 0.5f, FloatingTextBounds());
    e->transform().SetPosition(path.from);
    Tweens::DoScale(e->gameObject(), 0.7f, 0.5f);
    Tweens::DoMove(e->gameObject(), path.to, 0.5f);
    e->RecycleDelay(0.5f);
}

void BoardEffects::CreateScoreEffet(GameObject* hexaTran, int points) {
    ScoreEffect* e = Take(scoreEffectTemplate, mapParent);
    if (!e || !hexaTran) return;
    // Small, and rising off the merged block as it fades, so it hides its neighbours only briefly.
    Vec3 at = hexaTran->transform().position();
    Vec3 from{at.x, at.y + kScoreRiseFrom * game->normal, at.z};
    e->transform().SetPosition(from);
    e->transform().SetLocalScale(1);
    e->SetPoints(points);
    GameObject* box = e->m_Txt ? e->m_Txt->gameObject() : e->gameObject();
    FloatPath path = FloatInside(WorldBox(box), from, {at.x, at.y + kScoreRiseTo * game->normal, at.z},
                                 kScoreGrowth, FloatingTextBounds());
    e->transform().SetPosition(path.from);
    Tweens::DoScale(e->gameObject(), kScoreGrowth, ScoreEffect::kLifeSeconds);
    Tweens::DoMove(e->gameObject(), path.to, ScoreEffect::kLifeSeconds);
    e->RecycleDelay(ScoreEffect::kLifeSeconds);
}

void BoardEffects::CreateCoinEffect(Vec3 startPos) {
    CoinEffect* e = Take(coinEffectTemplate, gameUITran);
    if (!e) return;
    e->transform().SetPosition(startPos);
    e->transform().SetLocalScale(1);
    e->landed = [this] { coinLanded.Emit(); };
    e->Move(coinTran);
}

void BoardEffects::CreateGlowEffect(GameObject* hexaTran) {
    GlowEffect* e = Take(glowEffectTemplate, gameUITran);
    if (!e || !hexaTran) return;
    e->transform().SetPosition(hexaTran->transform().position());
    e->transform().SetLocalScale({100, 100, 1});
    e->RecycleDelay(0.4f);
}

void BoardEffects::CreateBreakHexagon(GameObject* hexaTran, int num, int showNum) {
    // On the board container, above the blocks it flies past.
    BreakHexagon* e = Take(breakHexagonTemplate, mapParent);
    if (!e || !hexaTran) return;
    e->transform().SetPosition(hexaTran->transform().position());
    e->transform().SetLocalRotation(0);
    e->transform().SetLocalScale(1);
    if (e->m_Img) e->m_Img->SetSprite(game->BlockSpriteFor(num));
    if (e->m_Txt) e->m_Txt->text = std::to_string(showNum);
    e->SetInk(game->BlockInkFor(num));
    if (e->m_rb) {
        e->m_rb->velocity = {};
        e->m_rb->angularVelocity = 0;
        float r = engine().random().Range(-1.0f, 1.0f);
        Vec2 v = Vec2{r, 1}.Normalized();
        e->m_rb->AddForce(v * 7.0f, ForceMode2D::Impulse);
        e->m_rb->AddTorque(10.0f * v.Length(), ForceMode2D::Impulse);
    }
    e->RecycleDelay(2);
}

}  // namespace numivo
