// The orthographic camera: 10 world units tall by default, looking along +z from depth -10, so
// the canvases' plane at depth 90 lies 100 units in front of it. Converts between screen pixels
// (origin bottom-left, y up) and the world.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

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

    static Camera* main();
};

}  // namespace numivo
