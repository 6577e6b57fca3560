#include "platform/camera.h"

#include "platform/engine.h"

namespace numivo {

void Camera::Awake() {
    if (!engine().mainCamera()) engine().SetMainCamera(this);
}

void Camera::OnDestroy() {
    if (engine().mainCamera() == this) engine().SetMainCamera(nullptr);
}

Camera* Camera::main() { return Engine::Current() ? Engine::Current()->mainCamera() : nullptr; }

float Camera::aspect() const {
    return static_cast<float>(engine().screenWidth()) / static_cast<float>(engine().screenHeight());
}

float Camera::PixelsPerUnit() const {
    return static_cast<float>(engine().screenHeight()) / (2.0f * orthographicSize);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec3 eye = transform().position();
    float ppu = PixelsPerUnit();
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    return {eye.x + (screen.x - w * 0.5f) / ppu, eye.y + (screen.y - h * 0.5f) / ppu, eye.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 eye = transform().position();
    float ppu = PixelsPerUnit();
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    return {(world.x - eye.x) * ppu + w * 0.5f, (world.y - eye.y) * ppu + h * 0.5f, world.z - eye.z};
}

Affine2 Camera::WorldToScreen() const {
    Vec3 eye = transform().position();
    float ppu = PixelsPerUnit();
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    return {ppu, 0, 0, ppu, w * 0.5f - eye.x * ppu, h * 0.5f - eye.y * ppu};
}

}  // namespace numivo
