// A decoration that makes the whole view sway: each frame the main camera's projection is the
// one it had when this first ran, sheared a little back and forth along both axes at two slightly
// different rates. Switching it off puts the camera's projection back. Depends on the camera's
// projection (platform/camera.h).
#pragma once

#include "platform/camera.h"
#include "platform/object.h"

namespace numivo {

class WoobleCam : public Component {
public:
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // How far the view shears (clip units per view unit) and how fast (radians per second).
    float amount = 0.1f;
    float rateX = 1.2f;
    float rateY = 1.5f;

private:
    Camera* MainCamera() const;
    ObjectId cameraId_;
    Matrix4x4 m_Projection;
    bool stored_ = false;
    bool wasCustom_ = false;
};

}  // namespace numivo
