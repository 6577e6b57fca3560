// The window's real size (see window_sdl.h). The X11 part is built only where Xlib was found with
// SDL; without it every driver answers with SDL's figure.
#include "platform/window_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace numivo {

namespace {

WindowExtent SdlWindowSize(SDL_Window* window) {
    WindowExtent size;
    SDL_GetWindowSize(window, &size.width, &size.height);
    return size;
}

}  // namespace

WindowExtent ActualWindowSize(SDL_Window* window) {
    if (!window) return {};
#if defined(NUMIVO_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display && info.info.x11.window) {
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border,
                         &depth) != 0 &&
            width > 0 && height > 0)
            return {static_cast<int>(width), static_cast<int>(height)};
    }
    SDL_ClearError();  // not X11 after all: SDL's figure is the one to trust
#endif
    return SdlWindowSize(window);
}

}  // namespace numivo
