// The libraries the renderer starts and stops (see render_libraries.h).
#include "platform/render_libraries.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <future>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/log.h"
#include "platform/render_font_lookup.h"
#include "platform/tasks.h"

namespace numivo::render_detail {

namespace {

int g_libraryUsers = 0;
bool g_ownsSdl = false;
bool g_fontsReady = false;

}  // namespace

void AcquireLibraries() {
    if (g_libraryUsers++ > 0) return;
    g_ownsSdl = SDL_WasInit(SDL_INIT_EVERYTHING) == 0;
    if (SDL_Init(0) != 0) LogError(std::string("cannot start SDL: ") + SDL_GetError());
    g_fontsReady = TTF_Init() == 0;
    if (!g_fontsReady)
        LogError(std::string("cannot start the font library, text is not drawn: ") + TTF_GetError());
    // Without libpng SDL_image writes PNG files with its own encoder: a failure here is not one.
    IMG_Init(IMG_INIT_PNG);
}

void ReleaseLibraries() {
    if (--g_libraryUsers > 0) return;
    IMG_Quit();
    if (g_fontsReady) TTF_Quit();
    g_fontsReady = false;
    // Only when nobody else started a part of SDL meanwhile (the shell's window, the sound).
    if (g_ownsSdl && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    g_ownsSdl = false;
}

bool FontLibraryReady() {
    return g_fontsReady;
}

}  // namespace numivo::render_detail

namespace numivo {

void StartLookingForFonts() {
    // Held until the program ends, which then waits for the look-up to be through.
    static std::once_flag started;
    static std::future<void> looking;
    std::call_once(started, [] {
        try {
            looking = StartTask([] { render_detail::FindFontFiles(); });
        } catch (const std::system_error&) {
            // No thread: the first text looks for them itself.
        }
    });
}

}  // namespace numivo
