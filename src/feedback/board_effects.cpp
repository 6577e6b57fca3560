#include "feedback/board_effects.h"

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

}  // namespace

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
    e->transform().SetPosition({at.x, at.y - 0.3f * game->normal, at.z});
    e->ComboSet(comboCount);
    e->transform().SetLocalScale(0.5f);
    Tweens::DoScale(e->gameObject(), 0.7f, 0.5f);
    Tweens::DoMove(e->gameObject(), {at.x, at.y + 0.5f * game->normal, at.z}, 0.5f);
    e->RecycleDelay(0.5f);
}

void BoardEffects::CreateScoreEffet(GameObject* hexaTran, int points) {
    ScoreEffect* e = Take(scoreEffectTemplate, mapParent);
    if (!e || !hexaTran) return;
    e->transform().SetPosition(hexaTran->transform().position());
    if (e->m_Txt) e->m_Txt->text = "+ " + std::to_string(points);
    e->transform().SetLocalScale(1);
    Tweens::DoScale(e->gameObject(), 2, 0.5f);
    e->RecycleDelay(0.5f);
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
