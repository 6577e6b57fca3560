// The streak that shoots out of a block as it absorbs a neighbour: it starts at the block's
// centre, already turned and coloured by the request, slides out along its own up direction and
// goes back to its pool when the slide ends, fading as it goes. Depends on the pools
// (core/recycler.h) and the engine's tweens.
#pragma once

#include "platform/math.h"
#include "core/recycler.h"

namespace numivo {

class Image;

class MergeEffect : public Recycler {
public:
    Image* m_Img = nullptr;

    // Slides the streak's anchored position to arrivePoint in 0.35 s, then gives it back.
    void Move(Vec2 arrivePoint);

    void OnEnable() override;
    void Update() override;

    static constexpr float kSlideSeconds = 0.35f;

private:
    float age_ = 0;
};

}  // namespace numivo
