// A beam whose texture flows along it: on its first frame it reads the scroll speed that the
// line's material was made with, and from then on drives the main texture half as fast again
// (the noise with it) by writing the speed back every frame. Depends on the line renderer
// (platform/line_renderer.h) on the same object.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

class LineRenderer;

class Laser : public Component {
public:
    void Start() override;
    void Update() override;

    // The material's scroll speeds: main texture in x and y, noise in z and w.
    static constexpr const char* kSpeedProperty = "_SpeedMainTexUVNoiseZW";

    Vec4 laserSpeed{};
    Vec4 laserStartSpeed{};
    float MainTextureLength = 1;
    float NoiseTextureLength = 1;
    Vec3 EndPos{};

private:
    LineRenderer* laser = nullptr;
};

}  // namespace numivo
