// What the window system itself says about an SDL window, where SDL's own bookkeeping can be
// behind it. On X11 without a window manager, SDL takes a fullscreen request as done the moment it
// is made and reports the screen's size for a window that never changed; only the X server knows
// the size the window really has. Depends on SDL (and Xlib where the game is built with it).
#pragma once

struct SDL_Window;

namespace numivo {

// A window's size in the window system's points.
struct WindowExtent {
    int width = 0, height = 0;
    bool operator==(const WindowExtent&) const = default;
};

// The size the window system gives the window: asked of the X server on X11 (one round trip, so
// not for every frame), SDL's own figure on the other video drivers, which keep it current.
WindowExtent ActualWindowSize(SDL_Window* window);

}  // namespace numivo
