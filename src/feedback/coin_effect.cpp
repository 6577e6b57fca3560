/*
 * Runs one coin flight: OnEnable resets the spin, Move starts the hop, and its completion calls
 * Land, which notifies the sender, plays the sound, drops the sequence from the registry and
 * recycles the coin.
 */
#include "feedback/coin_effect.h"

#include <cmath>

#include "core/sequence_manager.h"
#include "feedback/sound_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace numivo {

void CoinEffect::OnEnable() {
    age_ = 0;
    if (face) face->transform().SetLocalScale(1);
}

void CoinEffect::Move(GameObject* target) {
    if (!target) {
        LogWarning("a flying coin has nowhere to go: it goes straight back");
        Recycle();
        return;
    }
    SequenceManager* registry = SequenceManager::s_SequenceManager;
    Sequence seq = registry ? registry->CreateSequence() : engine().tweens().CreateSequence();
    seq.SetTarget(gameObject()->id());
    Vec3 end = target->transform().position();
    end.z = transform().position().z;  // stays on its own canvas plane
    seq.Append(Tweens::DoJump(gameObject(), end, kJumpPower, 1, kFlightSeconds));
    // The handle is captured by value so that Land can name this very sequence to the registry.
    seq.OnComplete([this, seq] { Land(seq); });
}

void CoinEffect::Land(Sequence seq) {
    if (landed) landed();
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Get Gold");
    if (SequenceManager::s_SequenceManager) SequenceManager::s_SequenceManager->DeleteSequence(seq);
    Recycle();
}

void CoinEffect::Update() {
    if (!face) return;
    // A quick spin about its upright axis, never quite edge-on so it always reads as a coin.
    age_ += engine().time().deltaTime;
    // Width runs from 1 to 0.25: full at age 0, narrowest near 0.11 s, full again near 0.22 s.
    float turn = std::fabs(std::cos(age_ * 14.0f));
    face->transform().SetLocalScale({0.25f + 0.75f * turn, 1, 1});
}

}  // namespace numivo
