// A coin flying from the block that carried it to the coin counter: one hop through a registered
// sequence, then the counter shows the player's coins, "Get Gold" sounds and the coin goes back
// to its pool. The coins themselves were granted before the flight; the counter catches up when
// each coin lands. Depends on the pools, the sequence registry, the sound, the head-up display
// and the player's data.
#pragma once

#include "platform/tween.h"
#include "core/recycler.h"

namespace numivo {

class Image;

class CoinEffect : public Recycler {
public:
    // Hops to target's current position (0.3 world units high, 0.5 s), then lands.
    void Move(GameObject* target);

    // The coin's face, turned edge-on and back while it flies (a child, so the request's scale of
    // the effect stays).
    Image* face = nullptr;

    void OnEnable() override;
    void Update() override;

    static constexpr float kJumpPower = 0.3f;
    static constexpr float kFlightSeconds = 0.5f;

private:
    void Land(Sequence seq);
    float age_ = 0;
};

}  // namespace numivo
