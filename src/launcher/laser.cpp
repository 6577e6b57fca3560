/*
 * Start takes the material's speed once and Update writes the raised copy back, doing nothing if
 * the line or the property is absent.
 */
#include "launcher/laser.h"

#include "platform/line_renderer.h"
#include "platform/log.h"

namespace numivo {

void Laser::Start() {
    laser = gameObject()->GetComponent<LineRenderer>();
    if (!laser) {
        LogWarning(gameObject()->Path() + ": a laser without a line to draw");
        return;
    }
    if (laser->material.HasProperty(kSpeedProperty)) {
        laserStartSpeed = laser->material.GetVector(kSpeedProperty);
        laserSpeed = laserStartSpeed;
        // Only x and z are raised: (2, 1, 4, 1) becomes (3, 1, 6, 1).
        laserSpeed.x *= 1.5f;
        laserSpeed.z *= 1.5f;
    }
}

void Laser::Update() {
    if (laser && laser->material.HasProperty(kSpeedProperty))
        laser->material.SetVector(kSpeedProperty, laserSpeed);
}

}  // namespace numivo
