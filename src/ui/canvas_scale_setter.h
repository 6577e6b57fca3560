// Fits the user interface to the screen's shape: a canvas on a screen at least as tall as
// 1.775 : 1 (a 16:9 phone and taller) fits the width of its reference layout, a wider one (a
// tablet) fits the height. It decides once, when it wakes, for the canvas scaler on its own
// object. Depends on the engine layer's canvases and screen size.
#pragma once

#include "platform/object.h"

namespace numivo {

class CanvasScaleSetter : public Component {
public:
    // Height over width at and above which the width is fitted.
    static constexpr float kTallAspect = 1.775f;

    void Awake() override;
    void ApplyCanvasScale();

private:
    float screenAspect = kTallAspect;
};

}  // namespace numivo
