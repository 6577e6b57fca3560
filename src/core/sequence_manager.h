// The registry of the game's multi-step tween sequences (a block's size pulse, a coin's flight,
// the screens' little shows). Each sequence the game builds is made here and unregisters itself
// when it completes, so leaving a game can stop every pending one at once without running their
// completions. Depends on the engine's tweens (platform/tween.h).
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/tween.h"

namespace numivo {

class SequenceManager : public Component {
public:
    static SequenceManager* s_SequenceManager;
    void Awake() override;
    void OnDestroy() override;

    // The sequences made here and not yet unregistered.
    std::vector<Sequence> m_Liset_Sequence;

    // A new, empty sequence, registered.
    Sequence CreateSequence();
    // Unregisters a sequence (it keeps playing).
    void DeleteSequence(Sequence seq);
    // Stops every registered sequence where it is, without completing it (no completion runs),
    // and empties the registry.
    void KillAllSequence();
};

}  // namespace numivo
