// The reference the whole-process figures are held against (scripts/measure.sh): a bare SDL2
// window of the game's size that clears and presents at 60 frames a second with the renderer the
// game would choose on this machine, and nothing else. It says on standard output when its first
// picture was presented, in the game's own --log-startup form (`start-up first_picture ms=...
// unix_ms=...`), and stops after the seconds it was given.
//   numivo_bare_window [--seconds N] [--renderer software|accelerated]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

long long UnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    const auto programStart = std::chrono::steady_clock::now();
    double seconds = 10;
    bool accelerated = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--renderer" && i + 1 < argc) {
            accelerated = std::strcmp(argv[++i], "accelerated") == 0;
        } else {
            std::fprintf(stderr,
                         "usage: numivo_bare_window [--seconds N] [--renderer software|accelerated]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                          960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (!accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "cannot make a renderer: %s\n", SDL_GetError());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto frame = std::chrono::duration<double>(1.0 / 60.0);
    bool first = true;
    for (long n = 0;; ++n) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) seconds = 0;
        SDL_SetRenderDrawColor(renderer, 30, 40, 60, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (first) {
            std::printf(
                "start-up first_picture ms=%.1f unix_ms=%lld\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - programStart)
                    .count(),
                UnixMs());
            std::fflush(stdout);
            first = false;
        }
        auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame * (n + 1));
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) break;
        std::this_thread::sleep_until(due);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
