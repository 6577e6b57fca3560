// A camera shake that controls in the scene can ask for (the game's own merges shake the game
// screen instead). A shake asked for during another ends the first one where it started, so the
// camera always comes back to its place. Depends on the camera and the engine's tweens.
#pragma once

#include "platform/object.h"
#include "platform/tween.h"

namespace numivo {

class Camera;

class CameraEffect : public Component {
public:
    static CameraEffect* Instance;
    void Awake() override;
    void OnDestroy() override;

    Camera* m_cam = nullptr;
    float duration = 0.5f;
    float strength = 8;
    float vibrato = 10;
    float randomness = 0;

    // Shakes m_cam's position, fading out.
    void ShakeCamera();

private:
    Tween shake_;
};

}  // namespace numivo
