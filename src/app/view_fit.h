// Where the game's 9:16 view sits in a window's output, and how window points map into it.
#pragma once

#include <algorithm>

#include "platform/math.h"

namespace numivo {

// A rectangle of output pixels, origin top-left.
struct ViewRect {
    int x = 0, y = 0, w = 1, h = 1;
    bool operator==(const ViewRect&) const = default;
};

// The largest 9:16 rectangle centred in the output: bars left and right on a wide window, above
// and below on a tall one.
inline ViewRect FitPortraitView(int outputWidth, int outputHeight) {
    outputWidth = std::max(1, outputWidth);
    outputHeight = std::max(1, outputHeight);
    ViewRect r{0, 0, outputWidth, outputHeight};
    if (outputWidth * 16 > outputHeight * 9) {
        r.w = std::max(1, outputHeight * 9 / 16);
        r.x = (outputWidth - r.w) / 2;
    } else {
        r.h = std::max(1, outputWidth * 16 / 9);
        r.y = (outputHeight - r.h) / 2;
    }
    return r;
}

// A point of the window (in the window system's points, origin top-left) in the view's pixels
// with the origin bottom-left, as the engine counts them. pixelsPerPoint is above 1 on a
// high-DPI screen.
inline Vec2 WindowPointToView(float x, float y, float pixelsPerPoint, const ViewRect& view) {
    float px = x * pixelsPerPoint - static_cast<float>(view.x);
    float py = y * pixelsPerPoint - static_cast<float>(view.y);
    return {px, static_cast<float>(view.h) - py};
}

}  // namespace numivo
