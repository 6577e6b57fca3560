// A soft glow on a block that the number changer has just changed. The request places it and
// takes it back after 0.4 s; meanwhile the glow swells a little and fades. Depends on the pools.
#pragma once

#include "core/recycler.h"

namespace numivo {

class Image;

class GlowEffect : public Recycler {
public:
    void OnEnable() override;
    void Update() override;

    // The picture that swells and fades (a child, so the request's scale of the effect stays).
    Image* glow = nullptr;

    static constexpr float kLifeSeconds = 0.4f;

private:
    void Pose();
    float age_ = 0;
};

}  // namespace numivo
