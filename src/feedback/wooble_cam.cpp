#include "feedback/wooble_cam.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"

namespace numivo {

void WoobleCam::Start() {
    Camera* cam = engine().mainCamera();
    if (!cam) {
        LogWarning("the wobbling view has no main camera to sway: switched off");
        SetEnabled(false);
        return;
    }
    cameraId_ = cam->id();
    m_Projection = cam->projectionMatrix();
    wasCustom_ = cam->hasCustomProjection();
    stored_ = true;
}

// The camera it started on, while that is still the main camera.
Camera* WoobleCam::MainCamera() const {
    if (!stored_) return nullptr;
    Camera* cam = engine().Resolve<Camera>(cameraId_);
    return cam && engine().mainCamera() == cam ? cam : nullptr;
}

void WoobleCam::Update() {
    Camera* cam = MainCamera();
    if (!cam) return;
    auto t = static_cast<float>(engine().time().realtimeSinceStartup);
    Matrix4x4 p = m_Projection;
    p(0, 1) += amount * std::sin(rateX * t);
    p(1, 0) += amount * std::sin(rateY * t);
    cam->SetProjectionMatrix(p);
}

void WoobleCam::OnDisable() {
    Camera* cam = MainCamera();
    if (!cam) return;
    // A camera that followed the screen before goes back to following it.
    if (wasCustom_)
        cam->SetProjectionMatrix(m_Projection);
    else
        cam->ResetProjectionMatrix();
}

}  // namespace numivo
