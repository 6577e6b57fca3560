// A coin flying from the block that carried it to the coin counter: one hop through a registered
// sequence, then it tells whoever sent it that it has landed (the counter catches up then: the
// coins themselves were granted before the flight), "Get Gold" sounds and the coin goes back to
// its pool. Depends on the pools, the sequence registry and the sound.
#pragma once

#include <functional>

#include "core/recycler.h"
#include "platform/tween.h"

namespace numivo {

class Image;

class CoinEffect : public Recycler {
public:
    // Hops to target's current position (0.3 world units high, 0.5 s), then lands.
    void Move(GameObject* target);
    // Runs when it lands; set by whoever sends it.
    std::function<void()> landed;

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
