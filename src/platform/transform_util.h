// Small helpers between a rect transform and the screen.
#pragma once

#include "platform/object.h"

namespace numivo {

// Screen pixels per unit of the element's own space, measured along its y axis.
inline float ScreenPixelsPerLayoutUnit(const RectTransform& t, const Affine2& worldToScreen) {
    return (worldToScreen * t.LocalToWorld()).ApplyVector({0, 1}).Length();
}

}  // namespace numivo
