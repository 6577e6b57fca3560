// A ring burst on a block: a spray of sparks and a widening ring. Two templates use it, the combo
// ring (its own colour) and the second combo ring (white, or the colour of a broken block). The
// particles replay every time the effect is taken from its pool, since the pool switches it on
// again. Depends on the pools, the particles and the block colours of the game controller.
#pragma once

#include "platform/math.h"
#include "core/recycler.h"

namespace numivo {

class ParticleSystem;

class ComboEffect : public Recycler {
public:
    ParticleSystem* ps = nullptr;    // the sparks
    ParticleSystem* wave = nullptr;  // the widening ring (optional)

    // The burst in the colour of block number num (numbers past the last colour use the last).
    void SetColor(int num);
    void SetColorWhite();

private:
    void SetStartColor(Color c);
};

}  // namespace numivo
