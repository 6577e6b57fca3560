// The browser's shell: the game in the page's canvas (#canvas), the same GameApp the desktop shell
// drives. The page sizes the canvas (9:16, as large as the window allows) and SDL its pixels from
// that; the game letterboxes its view into whatever the canvas is, as on the desktop. Each frame is
// one of the browser's animation frames (emscripten_set_main_loop, no ASYNCIFY): the game never
// waits inside a frame. The mouse and the first finger on the canvas are the game's one pointer
// (SDL's own mouse-from-touch copies are ignored, the page's are blocked by SDL), Escape is the
// back key. A hidden page pauses the game at once (it saves) and a shown one resumes it.
//
// Files: the game's pictures, configuration and fonts are under /numivo (preloaded by the page);
// the player's store is /data/prefs.db, in the page's IndexedDB-backed folder, written back by
// the page's Module.numivoPersist() after every write the store commits.
//
// For the page's tests and figures: numivo_dump() (the headless runner's dump), numivo_locate(PATH)
// (where the runner's press would tap, in the canvas's CSS pixels), window.numivoTimes
// (firstPicture, titleShown: performance.now() at the moments the desktop's --log-startup tells),
// window.numivoFps (frames in the last second) and window.numivoStepMs (the mean and longest time
// the game's own frame took in it, drawing included).
#include "app/web_shell.h"

#if defined(__EMSCRIPTEN__)

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "app/game_sounds.h"
#include "app/scene.h"
#include "app/script_runner.h"
#include "app/startup_moments.h"
#include "app/view_fit.h"
#include "core/game_manager.h"
#include "core/map.h"
#include "core/map_point.h"
#include "launcher/shooter.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/input_sdl.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/prefs.h"
#include "platform/render_libraries.h"
#include "platform/render_sdl.h"
#include "platform/render_svg_raster.h"

// The page's scripts below (EM_ASM) name their arguments $0, $1; they are JavaScript, not C++,
// so clang-format is kept off them (it would write "!==" as "!= =").
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace numivo {

namespace {

constexpr const char* kStoreFile = "/data/prefs.db";
constexpr const char* kPictureCache = "/data/cache/pictures";
// A frame longer than this (the tab was in the background, the machine slept) counts as this
// long, so the board never jumps ahead by seconds at once.
constexpr double kLongestFrame = 0.1;
constexpr double kFrameSeconds = 1.0 / 60.0;

// After every write the store commits: the page writes /data back to IndexedDB (coalescing the
// calls that come while it writes). Nothing when the page has no such function.
void PersistData() {
    // clang-format off
    EM_ASM({
        if (typeof Module != "undefined" && typeof Module.numivoPersist == "function")
            Module.numivoPersist();
    });
    // clang-format on
}

// window.numivoTimes.firstPicture / .titleShown, at the desktop's first_picture and title_shown.
void TellStartupMoment(const char* moment) {
    const std::string name(moment);
    const char* field = name == "first_picture" ? "firstPicture"
                        : name == "title_shown" ? "titleShown"
                                                : nullptr;
    if (!field) return;
    // clang-format off
    EM_ASM(
        {
            var times = window.numivoTimes || (window.numivoTimes = {});
            times[UTF8ToString($0)] = performance.now();
        },
        field);
    // clang-format on
    LogInfo(std::string("start-up ") + moment);
}

class WebShell {
public:
    bool Start() {
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
        // Fingers are read as fingers (below): SDL's mouse copies of them would be a second press.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            LogError(std::string("cannot start SDL: ") + SDL_GetError());
            return false;
        }
        SetPictureCacheFolder(kPictureCache);
        SqlitePreferenceStore::SetCommittedHook(PersistData);
        std::unique_ptr<PreferenceStore> store = SqlitePreferenceStore::Open(kStoreFile);
        if (!store) {
            LogError(std::string("playing without saving: the player's data cannot be kept at ") +
                     kStoreFile);
            store = std::make_unique<MemoryPreferenceStore>();
        }
        GameAppConfig config;
        config.audio = AudioMode::System;
        app_ = std::make_unique<GameApp>(config, std::move(store),
                                         [] { return std::make_unique<WebOsServices>(); });
        // The canvas's CSS size, which the page sets; SDL makes its pixels that times the ratio.
        double cssWidth = 540, cssHeight = 960;
        emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
        window_ = SDL_CreateWindow("Numivo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   std::max(1, static_cast<int>(cssWidth)),
                                   std::max(1, static_cast<int>(cssHeight)),
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            LogError(std::string("cannot make the game's canvas window: ") + SDL_GetError());
            return false;
        }
        app_->SetRendererFactory([this]() -> std::unique_ptr<Renderer> {
            auto renderer = SdlRenderer::CreateForWindow(window_, SdlRenderer::Options{});
            if (renderer) renderer->SetSurroundSprite(kSurroundSprite);
            renderer_ = renderer.get();
            return renderer;
        });
        app_->Boot();
        if (!renderer_) {
            LogError("the game cannot draw into the page's canvas");
            return false;
        }
        // The page's visibility is told here as it changes, not with the next frame: a hidden page
        // gets no animation frames, and the game is to save before the player leaves it.
        emscripten_set_visibilitychange_callback(this, 0, &WebShell::VisibilityChanged);
        // The keys go to the canvas (the page keeps its own elsewhere): it takes them from the start.
        // clang-format off
        EM_ASM({
            var canvas = document.getElementById("canvas");
            if (canvas && canvas.focus) canvas.focus();
        });
        // clang-format on
        last_ = emscripten_get_now();
        fpsSince_ = last_;
        return true;
    }

    void Frame() {
        const double now = emscripten_get_now();
        double dt = std::min(kLongestFrame, (now - last_) / 1000.0);
        last_ = now;
        PollEvents();
        if (paused_) return;
        UpdateView();
        const double stepStart = emscripten_get_now();
        app_->Step(static_cast<float>(dt > 0 ? dt : kFrameSeconds));
        const double stepMs = emscripten_get_now() - stepStart;
        stepSum_ += stepMs;
        stepMax_ = std::max(stepMax_, stepMs);
        startup_.FramePresented();
        // Without a thread the sound clips are made where the first sound wants them, which is the
        // title's entrance: a stall of a good tenth of a second just as it plays. Made in the
        // frame after the first picture instead, they cost the intro's first moment, not the title.
        if (++framesShown_ == 2) TheGameSounds();
        if (app_->engine().quitRequested() && !quitSaid_) {
            // A page is closed by the player, not by the game: it stays on its last picture.
            quitSaid_ = true;
            LogInfo("the game asked to quit: a page cannot close itself, so it plays on");
        }
        ++frames_;
        if (now - fpsSince_ >= 1000.0) {
            const double fps = frames_ * 1000.0 / (now - fpsSince_);
            // The frames' own cost beside their rate: a rate below 60 with short steps is the
            // browser's (compositing, the GPU), not the game's.
            // clang-format off
            EM_ASM({
                window.numivoFps = $0;
                window.numivoStepMs = ({mean: $1, max: $2});  // brackets: the macro splits at bare commas
            }, fps, stepSum_ / frames_, stepMax_);
            // clang-format on
            stepSum_ = stepMax_ = 0;
            frames_ = 0;
            fpsSince_ = now;
        }
    }

    // The runner's dump; a text the game holds that is not UTF-8 (a hand-edited store) is written
    // with replacement characters rather than stopping the page (a throw is not caught here).
    std::string Dump() const {
        return app_->Dump().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }

    // Where the headless runner would tap for PATH (press PATH; "@launcher": shoot; "@cell:N":
    // tap-cell N), as JSON in the canvas's CSS pixels, or "null".
    std::string Locate(const std::string& path) const {
        Engine& engine = app_->engine();
        Camera* cam = engine.mainCamera();
        if (!cam) return "null";
        Vec2 screen;
        bool shown = true;
        if (path == "@launcher") {
            Shooter* shooter = Shooter::Instance;
            if (!shooter) return "null";
            const Vec3 w = shooter->transform().position();
            screen = cam->WorldToScreen().Apply({w.x, w.y});
            shown = shooter->gameObject()->activeInHierarchy();
        } else if (path.rfind("@cell:", 0) == 0) {
            long long index = 0;
            GameManager* gm = GameManager::Instance;
            if (!ScriptRunner::ParseWhole(path.substr(6), index) || index < 0 ||
                index > Map::kLastBlockCell || !gm || !gm->m_Map)
                return "null";
            MapPoint* cell = gm->m_Map->GetMapPoint(static_cast<int>(index));
            if (!cell) return "null";
            const Vec3 w = cell->transform().position();
            screen = cam->WorldToScreen().Apply({w.x, w.y});
            shown = cell->gameObject()->activeInHierarchy();
        } else {
            GameObject* go = FindByPath(engine, path);
            if (!go) return "null";
            const Rect r = go->transform().rect();
            const Vec2 world = go->transform().LocalToWorld().Apply(r.Center());
            screen = cam->WorldToScreen().Apply(world);
            shown = go->activeInHierarchy();
        }
        // View pixels (origin bottom-left) -> the canvas's pixels -> its CSS pixels.
        const float outputX = static_cast<float>(fit_.view.x) + screen.x;
        const float outputY = static_cast<float>(fit_.view.y) + static_cast<float>(fit_.view.h) - screen.y;
        const float perPoint = fit_.pixelsPerPoint > 0 ? fit_.pixelsPerPoint : 1.0f;
        char text[96];
        std::snprintf(text, sizeof text, "{\"x\":%.2f,\"y\":%.2f,\"shown\":%s}", outputX / perPoint,
                      outputY / perPoint, shown ? "true" : "false");
        return text;
    }

private:
    static EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
        static_cast<WebShell*>(self)->SetPaused(event->hidden != 0);
        return EM_FALSE;
    }

    void SetPaused(bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        if (paused) pointer_ = Pointer::None;
        app_->engine().SetApplicationPause(paused);
        // The time away is not a frame.
        last_ = emscripten_get_now();
    }

    // The view letterboxed into the canvas's pixels, and the engine's screen with it.
    void UpdateView() {
        WindowSizes sizes;
        SDL_GetWindowSize(window_, &sizes.sdlWidth, &sizes.sdlHeight);
        SDL_Renderer* output = SDL_GetRenderer(window_);
        if (!output || SDL_GetRendererOutputSize(output, &sizes.outputWidth, &sizes.outputHeight) != 0)
            sizes.outputWidth = sizes.outputHeight = 0;
        fit_ = FitWindowView(sizes);
        if (renderer_) renderer_->SetViewport(fit_.view.x, fit_.view.y, fit_.view.w, fit_.view.h);
        Engine& e = app_->engine();
        if (e.screenWidth() != fit_.view.w || e.screenHeight() != fit_.view.h)
            e.SetScreenSize(fit_.view.w, fit_.view.h);
    }

    Vec2 ToView(float x, float y) const { return fit_.PointToView(x, y); }
    // A finger's place (0 to 1 across the canvas) in the window's points.
    Vec2 FingerToView(float x, float y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return ToView(x * static_cast<float>(w), y * static_cast<float>(h));
    }

    void PollEvents() {
        InputState& in = app_->engine().input();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        ev.window.event == SDL_WINDOWEVENT_RESIZED ||
                        ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        if (renderer_) renderer_->RedrawWhole();
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    if (ev.button.button == SDL_BUTTON_LEFT && pointer_ == Pointer::None) {
                        pointer_ = Pointer::Mouse;
                        in.QueuePointerDown(
                            ToView(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which == SDL_TOUCH_MOUSEID || pointer_ == Pointer::Finger) break;
                    in.QueuePointerMove(
                        ToView(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    if (ev.button.button == SDL_BUTTON_LEFT && pointer_ == Pointer::Mouse) {
                        pointer_ = Pointer::None;
                        in.QueuePointerUp(
                            ToView(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                    }
                    break;
                // The first finger down is the pointer until it lifts; others are not followed.
                case SDL_FINGERDOWN:
                    if (pointer_ != Pointer::None) break;
                    pointer_ = Pointer::Finger;
                    finger_ = ev.tfinger.fingerId;
                    in.QueuePointerDown(FingerToView(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_FINGERMOTION:
                    if (pointer_ != Pointer::Finger || ev.tfinger.fingerId != finger_) break;
                    in.QueuePointerMove(FingerToView(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_FINGERUP:
                    if (pointer_ != Pointer::Finger || ev.tfinger.fingerId != finger_) break;
                    pointer_ = Pointer::None;
                    in.QueuePointerUp(FingerToView(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    QueueSdlKey(in, ev.key);
                    break;
                default:
                    break;
            }
        }
    }

    enum class Pointer { None, Mouse, Finger };

    SDL_Window* window_ = nullptr;
    std::unique_ptr<GameApp> app_;
    SdlRenderer* renderer_ = nullptr;  // owned by the engine
    WindowView fit_;
    StartupMoments startup_{TellStartupMoment};
    Pointer pointer_ = Pointer::None;
    SDL_FingerID finger_ = 0;
    bool paused_ = false;
    bool quitSaid_ = false;
    double last_ = 0;
    double fpsSince_ = 0;
    int frames_ = 0;
    double stepSum_ = 0, stepMax_ = 0;  // the game's own time in this second's frames, ms
    int framesShown_ = 0;
};

// The page's one game, for the whole life of the page: the main loop never returns to main, so it
// is never destroyed (the page's end is the program's).
WebShell* g_shell = nullptr;

void StepFrame() {
    g_shell->Frame();
}

}  // namespace

int RunWeb() {
    StartLookingForFonts();
    g_shell = new WebShell();
    if (!g_shell->Start()) return 1;
    emscripten_set_main_loop(StepFrame, 0, 1);
    return 0;
}

}  // namespace numivo

extern "C" {

// The headless runner's dump of the running game, as JSON text (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* numivo_dump() {
    static std::string text;
    text = numivo::g_shell ? numivo::g_shell->Dump() : std::string("null");
    return text.c_str();
}

// Where the runner's press PATH taps ("@launcher", "@cell:N" too), in the canvas's CSS pixels:
// {"x":X,"y":Y,"shown":BOOL}, or null (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* numivo_locate(const char* path) {
    static std::string text;
    text = numivo::g_shell && path ? numivo::g_shell->Locate(path) : std::string("null");
    return text.c_str();
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
