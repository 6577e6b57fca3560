/*
 * Turns the screen's height over width into the canvas scaler's match value. Awake measures first,
 * because ApplyCanvasScale works from the stored aspect.
 */
#include "ui/canvas_scale_setter.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace numivo {

void CanvasScaleSetter::Awake() {
    int width = engine().screenWidth(), height = engine().screenHeight();
    // Keeps the division from a zero width. Otherwise screenAspect stays at kTallAspect and fits
    // the width; 1536 x 2048 gives 1.333 and fits the height.
    if (width > 0 && height > 0) {
        screenAspect = static_cast<float>(height) / static_cast<float>(width);
    } else {
        LogWarning("canvas \"" + gameObject()->Path() + "\": the screen is " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels; it is laid out as a tall phone");
    }
    ApplyCanvasScale();
}

void CanvasScaleSetter::ApplyCanvasScale() {
    auto* scaler = gameObject()->GetComponent<CanvasScaler>();
    if (!scaler) {
        LogWarning("canvas \"" + gameObject()->Path() + "\" has no canvas scaler to set");
        return;
    }
    // 0 fits the width, 1 the height.
    scaler->SetMatchWidthOrHeight(screenAspect < kTallAspect ? 1.0f : 0.0f);
}

}  // namespace numivo
