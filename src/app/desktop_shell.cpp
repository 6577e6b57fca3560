// The desktop window: one resizable portrait window around the game's 9:16 view. The view keeps
// its shape whatever the window's, letterboxed, the backdrop carried on into the bars; on a high-DPI
// screen it is drawn at the output's full pixel size. The mouse is the game's one pointer (touch
// screens arrive as SDL's mouse events, so multi-touch stays off); Escape and the Android back
// key are the back key; F11 toggles fullscreen. One gamepad plays (SDL's game controller layer,
// so any pad it knows has the same A, B, Start and left stick): the first plugged in, until it is
// unplugged and another takes its place; its buttons and stick become the engine's pad keys and
// stick, SDL's own values never leave this file. Losing focus or being minimised pauses the game
// (it saves) and it then runs no frames, drawing only to repaint an uncovered window; coming
// back resumes it where it was; closing the window pauses, then quits.
//
// The loop paces itself to 60 frames per second: vsync is not trusted to (a software renderer
// presenting through shared memory ignores it and would spin).
//
// With --log-startup it tells, in one line each, when the first picture (the intro) is on screen,
// when the title first shows and when its entrance has played: milliseconds since the program
// started, and the wall clock, for a script that timed the start from outside. Once the intro has
// gone, the memory the start let go of is given back to the system.
//
// The browser's shell is web_shell.cpp; this one is the desktop's only.
#if !defined(__EMSCRIPTEN__)

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/cli.h"
#include "app/game_app.h"
#include "app/options.h"
#include "app/startup_moments.h"
#include "app/view_fit.h"
#include "platform/frame_pacer.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/input_sdl.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/prefs.h"
#include "platform/render_libraries.h"
#include "platform/render_sdl.h"
#include "platform/render_svg_raster.h"
#include "platform/window_sdl.h"

namespace numivo {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// A frame longer than this (the window was dragged, the machine slept) counts as this long, so
// the board never jumps ahead by seconds at once.
constexpr double kLongestFrame = 0.1;
// How long the loop sleeps at most while the game is in the background.
constexpr int kBackgroundWakeMs = 250;

Key KeyFromPadButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return Key::PadA;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::PadB;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::PadStart;
        default:
            return Key::Unknown;
    }
}

// As early as the program can take it: set while the program's parts are being made, before main.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// One line for each moment of the start (--log-startup): milliseconds since the program started,
// and the wall clock.
void TellStartupMoment(const char* moment) {
    using namespace std::chrono;
    const double ms = duration<double, std::milli>(steady_clock::now() - kProgramStart).count();
    const long long unixMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    char line[160];
    std::snprintf(line, sizeof line, "start-up %s ms=%.1f unix_ms=%lld", moment, ms, unixMs);
    LogInfo(line);
}

// What the start made and let go of (the sounds' working buffers, the pictures' conversions) is
// given back to the system; the allocator would otherwise keep it resident for the whole run.
void GiveBackStartUpMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// An axis of SDL's, -32768 to 32767, as -1 to 1.
float PadAxis(Sint16 value) {
    return std::max(-1.0f, static_cast<float>(value) / 32767.0f);
}

class DesktopShell {
public:
    explicit DesktopShell(const AppOptions& options) : options_(options) {}
    ~DesktopShell() {
        app_.reset();
        if (pad_) SDL_GameControllerClose(pad_);
        if (window_) SDL_DestroyWindow(window_);
        if (sdlStarted_) SDL_Quit();
    }

    int Run() {
        // Made before the window opens: the sounds, the sound device and the fonts are then looked
        // after on threads of their own while it does.
        StartLookingForFonts();
        app_ = MakeGameApp(options_);
        if (!OpenWindow()) return 1;
        app_->SetRendererFactory([this]() -> std::unique_ptr<Renderer> {
            SdlRenderer::Options drawing;
            drawing.allowAccelerated = options_.renderer != AppOptions::Renderer::Software;
            drawing.allowProcessorGl = options_.renderer == AppOptions::Renderer::Accelerated;
            auto renderer = SdlRenderer::CreateForWindow(window_, drawing);
            if (renderer) renderer->SetSurroundSprite(kSurroundSprite);
            renderer_ = renderer.get();
            return renderer;
        });
        app_->Boot();
        if (!renderer_) {
            LogError("the game cannot draw into its window");
            return 1;
        }
        Loop();
        app_->Shutdown();
        return 0;
    }

private:
    bool OpenWindow() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            LogError(std::string("cannot start SDL: ") + SDL_GetError());
            return false;
        }
        sdlStarted_ = true;
        // Without gamepads the game is played with the mouse and keys as before.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            LogWarning(std::string("no gamepads: ") + SDL_GetError());
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Numivo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.windowWidth,
                                   options_.windowHeight, flags);
        if (!window_) {
            LogError(std::string("cannot open the window: ") + SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(window_, 180, 320);
        LogInfo(std::string("window through SDL's ") + SDL_GetCurrentVideoDriver() + " video driver");
        return true;
    }

    void Loop() {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        const auto epoch = std::chrono::steady_clock::now();
        FramePacer pacer(kFrameSeconds);
        std::ofstream statsFile;
        if (!options_.frameStats.empty()) {
            statsFile.open(options_.frameStats, std::ios::trunc);
            if (!statsFile)
                LogWarning("cannot write the frame statistics to " + EscapeForMessage(options_.frameStats) +
                           ": the game plays without them");
        }
        FrameStats stats;
        if (renderer_) stats.SetRenderer(renderer_->backendName());
        std::string statsLine;
        StartupMoments startup(options_.logStartup ? TellStartupMoment : nullptr);
        while (!quit_) {
            if (paused_) {
                // In the background the game runs no frames: sleep until the window system has
                // something to say, waking now and then for the clock and the system's reminders.
                if (SDL_WaitEventTimeout(nullptr, kBackgroundWakeMs)) PollEvents();
                if (quit_) break;
                Uint64 now = SDL_GetPerformanceCounter();
                app_->Step(static_cast<float>(static_cast<double>(now - last) / frequency));
                last = now;
                continue;
            }
            Uint64 frameStart = SDL_GetPerformanceCounter();
            if (statsFile &&
                stats.Frame(std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count(),
                            static_cast<double>(std::clock()) / CLOCKS_PER_SEC, statsLine))
                statsFile << statsLine << std::endl;
            double dt = std::min(kLongestFrame, static_cast<double>(frameStart - last) / frequency);
            last = frameStart;
            PollEvents();
            if (quit_) break;
            if (paused_) continue;
            UpdateView();
            app_->Step(static_cast<float>(dt > 0 ? dt : kFrameSeconds));
            if (startup.FramePresented()) GiveBackStartUpMemory();
            if (app_->engine().quitRequested()) break;
            // The next frame at its place in a steady schedule, slept to with the clock's own
            // precision (a whole-millisecond wait ran the game at 61 frames a second).
            const auto now = std::chrono::steady_clock::now();
            const double due = pacer.NextDeadline(std::chrono::duration<double>(now - epoch).count());
            std::this_thread::sleep_until(epoch +
                                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(due)));
        }
    }

    // A window uncovered while the game is in the background shows the frame it was left on.
    void RedrawStill() {
        UpdateView();
        if (Renderer* r = app_->engine().renderer()) r->RenderFrame(app_->engine());
    }

    // Keeps the engine's screen and the renderer's viewport on the letterboxed view of the window
    // as the window system has it. SDL's size can be behind the real one (see FitWindowView), so
    // the real one is asked for after every fullscreen toggle and size event, and on every frame
    // while the two disagree: a window manager answers a toggle some frames later, and SDL, which
    // already took the toggle as done, tells nothing more when it does.
    void UpdateView() {
        WindowSizes sizes = ReportedSizes();
        if (sizeUnsure_) actual_ = ActualWindowSize(window_);
        sizes.actualWidth = actual_.width;
        sizes.actualHeight = actual_.height;
        WindowView fit = FitWindowView(sizes);
        // A windowed window is SDL's to resize: told the real size, SDL makes its output at that
        // size again (the software renderer's surface included). Once per size, so a window system
        // that keeps its own mind cannot make the shell ask every frame.
        if (fit.sdlBehind && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) &&
            !(actual_ == resyncedTo_)) {
            resyncedTo_ = actual_;
            SDL_SetWindowSize(window_, actual_.width, actual_.height);
            sizes = ReportedSizes();
            actual_ = ActualWindowSize(window_);
            sizes.actualWidth = actual_.width;
            sizes.actualHeight = actual_.height;
            fit = FitWindowView(sizes);
        }
        sizeUnsure_ = fit.sdlBehind;
        if (fit.sdlBehind && !fit_.sdlBehind)
            LogInfo("SDL takes the window for " + std::to_string(sizes.sdlWidth) + " x " +
                    std::to_string(sizes.sdlHeight) + "; it is " + std::to_string(actual_.width) + " x " +
                    std::to_string(actual_.height) + ", and the game fits that");
        fit_ = fit;
        if (renderer_) renderer_->SetViewport(fit_.view.x, fit_.view.y, fit_.view.w, fit_.view.h);
        Engine& e = app_->engine();
        if (e.screenWidth() != fit_.view.w || e.screenHeight() != fit_.view.h)
            e.SetScreenSize(fit_.view.w, fit_.view.h);
    }

    WindowSizes ReportedSizes() const {
        WindowSizes sizes;
        SDL_GetWindowSize(window_, &sizes.sdlWidth, &sizes.sdlHeight);
        SDL_Renderer* output = SDL_GetRenderer(window_);
        if (!output || SDL_GetRendererOutputSize(output, &sizes.outputWidth, &sizes.outputHeight) != 0)
            sizes.outputWidth = sizes.outputHeight = 0;
        sizes.outputMeetsWindowAtBottom = renderer_ && renderer_->outputMeetsWindowAtBottom();
        return sizes;
    }

    // Window points to the view's pixels, origin bottom-left as the engine counts them.
    Vec2 ToView(int x, int y) const { return fit_.PointToView(static_cast<float>(x), static_cast<float>(y)); }

    void SetPaused(bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        app_->engine().SetApplicationPause(paused);
    }

    void PollEvents() {
        InputState& in = app_->engine().input();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    quit_ = true;
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    SetPaused(true);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    SetPaused(false);
                    break;
                case SDL_WINDOWEVENT:
                    switch (ev.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                        case SDL_WINDOWEVENT_MINIMIZED:
                            SetPaused(true);
                            break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                        case SDL_WINDOWEVENT_RESIZED:
                            sizeUnsure_ = true;
                            if (renderer_) renderer_->RedrawWhole();
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                        case SDL_WINDOWEVENT_RESTORED:
                            if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) SetPaused(false);
                            break;
                        case SDL_WINDOWEVENT_EXPOSED:
                            if (renderer_) renderer_->RedrawWhole();
                            if (paused_) RedrawStill();
                            break;
                        default: break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button == SDL_BUTTON_LEFT && !pointerDown_) {
                        pointerDown_ = true;
                        in.QueuePointerDown(ToView(ev.button.x, ev.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    in.QueuePointerMove(ToView(ev.motion.x, ev.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT && pointerDown_) {
                        pointerDown_ = false;
                        in.QueuePointerUp(ToView(ev.button.x, ev.button.y));
                    }
                    break;
                case SDL_KEYDOWN:
                    if (ev.key.keysym.sym == SDLK_F11) {
                        if (!ev.key.repeat) ToggleFullscreen();
                        break;
                    }
                    QueueSdlKey(in, ev.key);
                    break;
                case SDL_KEYUP:
                    QueueSdlKey(in, ev.key);
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                    if (!pad_) OpenPad(ev.cdevice.which);
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    if (pad_ && ev.cdevice.which == padId_) ClosePad(in);
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                    if (!pad_ || ev.cbutton.which != padId_) break;
                    if (Key k = KeyFromPadButton(ev.cbutton.button); k != Key::Unknown) {
                        if (ev.type == SDL_CONTROLLERBUTTONDOWN)
                            in.QueueKeyDown(k);
                        else
                            in.QueueKeyUp(k);
                    }
                    break;
                case SDL_CONTROLLERAXISMOTION:
                    if (!pad_ || ev.caxis.which != padId_) break;
                    // SDL's y grows downwards; the game's grows up.
                    if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                        stick_.x = PadAxis(ev.caxis.value);
                    else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                        stick_.y = -PadAxis(ev.caxis.value);
                    else
                        break;
                    in.QueuePadStick(stick_);
                    break;
                default: break;
            }
        }
        // A focus loss drops the pointer in the engine; the shell forgets it too.
        if (paused_) pointerDown_ = false;
    }

    // The pad that plays: the first plugged in; when it goes, the next one still plugged in.
    void OpenPad(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) {
            LogWarning(std::string("cannot open the gamepad: ") + SDL_GetError());
            return;
        }
        pad_ = pad;
        padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        const char* name = SDL_GameControllerName(pad);
        LogInfo(std::string("playing with the gamepad ") + (name ? name : "(no name)"));
    }

    // The pad went: whatever it held is let go, and another plugged-in pad takes over.
    void ClosePad(InputState& in) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        padId_ = -1;
        for (Key k : {Key::PadA, Key::PadB, Key::PadStart}) in.QueueKeyUp(k);
        stick_ = {};
        in.QueuePadStick(stick_);
        LogInfo("the gamepad was unplugged");
        for (int i = 0, n = SDL_NumJoysticks(); i < n && !pad_; ++i) OpenPad(i);
    }

    // Whether the window really goes fullscreen is the window manager's to say, and without one
    // nothing happens at all: the view follows the window's real size (UpdateView), whatever
    // SDL reports.
    void ToggleFullscreen() {
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            LogWarning(std::string("cannot switch fullscreen ") + (full ? "off: " : "on: ") + SDL_GetError());
        sizeUnsure_ = true;
        resyncedTo_ = {};
    }

    AppOptions options_;
    SDL_Window* window_ = nullptr;
    bool sdlStarted_ = false;
    std::unique_ptr<GameApp> app_;
    SdlRenderer* renderer_ = nullptr;  // owned by the engine; remade at every boot
    WindowView fit_;
    WindowExtent actual_;      // the window system's size of the window, when last asked
    WindowExtent resyncedTo_;  // the real size SDL was last told
    bool sizeUnsure_ = true;   // the window system is to be asked again
    bool paused_ = false;
    bool pointerDown_ = false;
    bool quit_ = false;
    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID padId_ = -1;
    Vec2 stick_;  // the pad's left stick as last reported, y up
};

}  // namespace

int RunDesktop(const AppOptions& options) {
    // The backdrop takes longer to rasterise than the rest of the first picture: made once, it is
    // kept in the data folder for the next start.
    SetPictureCacheFolder(DesktopOsServices(options.data).PersistentDataPath() + "/cache/pictures");
    DesktopShell shell(options);
    return shell.Run();
}

}  // namespace numivo

#endif  // !__EMSCRIPTEN__
