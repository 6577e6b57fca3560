/*
 * Tints the sparks and the ring together through one shared setter.
 */
#include "feedback/combo_effect.h"

#include "core/game_manager.h"
#include "platform/log.h"
#include "platform/particles.h"

namespace numivo {

void ComboEffect::SetColor(int num) {
    // White is still written here, so a reused ring does not keep its previous colour.
    if (!GameManager::Instance) {
        LogWarning("combo ring coloured without a game controller: white");
        SetStartColor(Color::White());
        return;
    }
    SetStartColor(GameManager::Instance->EffectColorFor(num));
}

void ComboEffect::SetColorWhite() {
    SetStartColor(Color::White());
}

void ComboEffect::SetStartColor(Color c) {
    if (ps) ps->startColor = c;
    if (wave) wave->startColor = c;
}

}  // namespace numivo
