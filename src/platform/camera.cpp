/*
 * Maps points between screen pixels and the world, and registers a camera with the engine as the
 * main one. Without a custom matrix the mapping is one uniform scale, PixelsPerUnit, with the eye
 * at the screen's centre; with one, both point conversions go through the affine map that
 * WorldToScreen builds from it. Screen size, eye and orthographicSize are read afresh on each
 * call, so no cached value needs refreshing when they change.
 */
#include "platform/camera.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"

namespace numivo {

void Camera::Awake() {
    // The first camera to wake takes the slot; a later one does not displace it.
    if (!engine().mainCamera()) engine().SetMainCamera(this);
}

void Camera::OnDestroy() {
    // Another camera may hold the slot, so only its holder empties it.
    if (engine().mainCamera() == this) engine().SetMainCamera(nullptr);
}

Camera* Camera::main() { return Engine::Current() ? Engine::Current()->mainCamera() : nullptr; }

float Camera::aspect() const {
    return static_cast<float>(engine().screenWidth()) / static_cast<float>(engine().screenHeight());
}

float Camera::PixelsPerUnit() const {
    // At 1080 pixels high and orthographicSize 5 this is 1080 / 10 = 108; a wider screen shows
    // more world at the same scale.
    return static_cast<float>(engine().screenHeight()) / (2.0f * orthographicSize);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec3 eye = transform().position();
    if (customProjection_) {
        // A custom matrix may shear the view, which no single pixels-per-unit can undo, hence the
        // full inverse.
        Vec2 p = WorldToScreen().Inverse().Apply({screen.x, screen.y});
        return {p.x, p.y, eye.z + screen.z};
    }
    float ppu = PixelsPerUnit();
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    return {eye.x + (screen.x - w * 0.5f) / ppu, eye.y + (screen.y - h * 0.5f) / ppu, eye.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 eye = transform().position();
    if (customProjection_) {
        Vec2 p = WorldToScreen().Apply({world.x, world.y});
        return {p.x, p.y, world.z - eye.z};
    }
    float ppu = PixelsPerUnit();
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    return {(world.x - eye.x) * ppu + w * 0.5f, (world.y - eye.y) * ppu + h * 0.5f, world.z - eye.z};
}

Affine2 Camera::WorldToScreen() const {
    Vec3 eye = transform().position();
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    if (customProjection_) {
        // Clip x and y of the view-space point (vx, vy, 0, 1), then clip -1..1 to the screen.
        const Matrix4x4& p = projection_;
        float hw = w * 0.5f, hh = h * 0.5f;
        float a = hw * p(0, 0), c = hw * p(0, 1), b = hh * p(1, 0), d = hh * p(1, 1);
        // Screen x is hw * (1 + clip x), and view x is world x - eye.x; multiplied out, the eye's
        // share lands in the constant term.
        float tx = hw * (1 + p(0, 3)) - a * eye.x - c * eye.y;
        float ty = hh * (1 + p(1, 3)) - b * eye.x - d * eye.y;
        return {a, b, c, d, tx, ty};
    }
    float ppu = PixelsPerUnit();
    return {ppu, 0, 0, ppu, w * 0.5f - eye.x * ppu, h * 0.5f - eye.y * ppu};
}

Matrix4x4 Camera::projectionMatrix() const {
    if (customProjection_) return projection_;
    // Orthographic: orthographicSize up and down, as wide as the screen's shape; depth from 0.3
    // to 1000 ahead maps to -1..1.
    constexpr float kNear = 0.3f, kFar = 1000.0f;
    Matrix4x4 p = Matrix4x4::Identity();
    p(0, 0) = 1.0f / (orthographicSize * aspect());
    p(1, 1) = 1.0f / orthographicSize;
    p(2, 2) = 2.0f / (kFar - kNear);
    p(2, 3) = -(kFar + kNear) / (kFar - kNear);
    return p;
}

void Camera::SetProjectionMatrix(const Matrix4x4& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) {
                LogError(gameObject()->name() + ": projection matrix is not finite; kept the old one");
                return;
            }
    // This determinant is how much the matrix scales areas; near zero, WorldToScreen would have no
    // usable inverse for ScreenToWorldPoint.
    if (std::fabs(m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) < 1e-12f) {
        LogError(gameObject()->name() + ": projection matrix flattens the view; kept the old one");
        return;
    }
    projection_ = m;
    customProjection_ = true;
}

}  // namespace numivo
