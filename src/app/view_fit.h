// Where the game's 9:16 view sits in a window's output, and how window points map into it; the
// choice from what SDL and the window system report about the window's size (FitWindowView).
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

// What each party says about the window's size. SDL's two figures move together (the output is
// made at SDL's window size) and can both be behind the window system's: on X11 without a window
// manager SDL takes a fullscreen request as done and reports the screen's size for a window that
// never changed, and it keeps that size after the window leaves fullscreen.
struct WindowSizes {
    int sdlWidth = 0, sdlHeight = 0;        // SDL's window size, in points
    int outputWidth = 0, outputHeight = 0;  // the renderer's output, in pixels
    int actualWidth = 0, actualHeight = 0;  // the window system's own size, in points; 0 when unknown
    // Where a larger output meets the window: OpenGL's at its bottom-left corner, the software
    // renderer's surface at its top-left one.
    bool outputMeetsWindowAtBottom = false;
};

// Where the game draws, decided from the window's real size alone.
struct WindowView {
    ViewRect shown;  // the part of the output the window really shows, in output pixels
    ViewRect view;   // the game's 9:16 view, centred in the shown part, in output pixels
    float pixelsPerPoint = 1;
    // SDL's size is not the window's: SDL is to be told the real one where it listens (a windowed
    // window), and the window system asked again until the two agree.
    bool sdlBehind = false;

    // A point of the window (points, origin top-left, as the window system reports the mouse) in
    // the view's pixels with the origin bottom-left.
    Vec2 PointToView(float x, float y) const {
        return WindowPointToView(x, y, pixelsPerPoint, {view.x - shown.x, view.y - shown.y, view.w, view.h});
    }
};

// The game's view for the window as it really is: the largest 9:16 rectangle in the part of the
// output the window shows, so the picture is never cropped or shifted whatever SDL believes.
inline WindowView FitWindowView(const WindowSizes& s) {
    WindowView v;
    if (s.sdlWidth > 0 && s.outputWidth > 0)
        v.pixelsPerPoint = static_cast<float>(s.outputWidth) / static_cast<float>(s.sdlWidth);
    const int outW = std::max(1, s.outputWidth > 0 ? s.outputWidth : s.sdlWidth);
    const int outH = std::max(1, s.outputHeight > 0 ? s.outputHeight : s.sdlHeight);
    v.shown = {0, 0, outW, outH};
    if (s.actualWidth > 0 && s.actualHeight > 0) {
        v.sdlBehind = s.actualWidth != s.sdlWidth || s.actualHeight != s.sdlHeight;
        const int w =
            std::max(1, static_cast<int>(static_cast<float>(s.actualWidth) * v.pixelsPerPoint + 0.5f));
        const int h =
            std::max(1, static_cast<int>(static_cast<float>(s.actualHeight) * v.pixelsPerPoint + 0.5f));
        // A window larger than the output shows the output and whatever lies beyond it: the view
        // keeps to the output's part.
        const int top = s.outputMeetsWindowAtBottom ? outH - h : 0;
        const int y0 = std::max(0, top), y1 = std::min(outH, top + h);
        v.shown = {0, y0, std::min(outW, w), std::max(1, y1 - y0)};
    }
    v.view = FitPortraitView(v.shown.w, v.shown.h);
    v.view.x += v.shown.x;
    v.view.y += v.shown.y;
    return v;
}

}  // namespace numivo
