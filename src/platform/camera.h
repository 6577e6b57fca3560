// The orthographic camera: 10 world units tall by default, looking along +z from depth -10, so
// the canvases' plane at depth 90 lies 100 units in front of it. Converts between screen pixels
// (origin bottom-left, y up) and the world.
//
// Its projection can be replaced by a 4x4 matrix of its own (a decoration that wobbles the view
// by shearing it); drawing, pointer hits and the screen conversions then all go through it.
#pragma once

#include <array>

#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

// A 4x4 matrix, m[row][column], applied to column vectors.
struct Matrix4x4 {
    std::array<std::array<float, 4>, 4> m{};
    static constexpr Matrix4x4 Identity() {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i) r.m[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
        return r;
    }
    float& operator()(int row, int column) {
        return m[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    float operator()(int row, int column) const {
        return m[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    constexpr bool operator==(const Matrix4x4&) const = default;
};

class Camera : public Component {
public:
    void Awake() override;
    void OnDestroy() override;

    // Half the view's height in world units.
    float orthographicSize = 5;
    Color backgroundColor = Color::Hex(0x1b1f3a);

    float aspect() const;  // screen width / height
    // x, y: screen pixels; z: distance in front of the camera. Gives the world point.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // World point to screen pixels; z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Screen pixels per world unit.
    float PixelsPerUnit() const;
    // The world-to-screen map of the view plane.
    Affine2 WorldToScreen() const;

    // The projection from view space (world units from the eye: x right, y up, z ahead) to clip
    // space (-1..1 across the screen each way). Unless set, the orthographic one of
    // orthographicSize and the screen's aspect, following both as they change.
    Matrix4x4 projectionMatrix() const;
    // Uses m instead, until ResetProjectionMatrix. Everything is drawn on one view plane, so only
    // rows 0 and 1 matter, and of them all but the depth column; a matrix that flattens the view,
    // or one that is not finite, is refused with a message and the projection stays as it was.
    void SetProjectionMatrix(const Matrix4x4& m);
    void ResetProjectionMatrix() { customProjection_ = false; }
    bool hasCustomProjection() const { return customProjection_; }

    static Camera* main();

private:
    Matrix4x4 projection_ = Matrix4x4::Identity();
    bool customProjection_ = false;
};

}  // namespace numivo
