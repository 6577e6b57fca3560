#include "feedback/camera_effect.h"

#include "platform/camera.h"
#include "platform/log.h"

namespace numivo {

CameraEffect* CameraEffect::Instance = nullptr;

void CameraEffect::Awake() {
    Instance = this;
}

void CameraEffect::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void CameraEffect::ShakeCamera() {
    if (!m_cam) {
        LogWarning("camera shake without a camera");
        return;
    }
    // Completing the running shake puts the camera back where it started first.
    shake_.Complete();
    shake_ =
        Tweens::DoShakePosition(m_cam->gameObject(), duration, strength, vibrato, randomness, false, true);
}

}  // namespace numivo
