// The application around the scene: makes the engine with its services, builds the scene, steps
// it, reports its state (dump), captures it, and restarts it on the same player data. The window
// shell, the headless runner and the tests all drive the game through this one class. What the first
// picture does not need starts from its constructor on threads of its own: the sound clips, and the
// system's sound device, which the first boot then takes.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/dump.h"
#include "app/scene.h"
#include "platform/engine.h"
#include "platform/os.h"

namespace numivo {

class AudioEngine;
class PreferenceStore;
class OsServices;
class Renderer;

// None: no audio engine; Silent: one that opens no device (--mute) and only counts playback time.
enum class AudioMode { None, Silent, Loopback, System };

struct GameAppConfig {
    int screenWidth = 1080;  // pixels of the game's view
    int screenHeight = 1920;
    // The headless captures' picture, the view centred in it; 0: the view alone.
    int outputWidth = 0;
    int outputHeight = 0;
    std::uint64_t seed = 0;  // 0: from the system's entropy
    std::optional<LocalDateTime> clockStart;  // none: the system's local clock
    AudioMode audio = AudioMode::Loopback;
    bool quiet = false;  // no information lines on standard error
};

class GameApp {
public:
    using OsFactory = std::function<std::unique_ptr<OsServices>()>;
    GameApp(GameAppConfig config, std::unique_ptr<PreferenceStore> prefs, OsFactory makeOs);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Makes a fresh engine on the player's store and builds the scene into it.
    void Boot();
    // Ends the scene as quitting the game does: the application pauses (the game saves), the
    // store is checkpointed, the scene is torn down. The store stays for a later Boot.
    void Shutdown();
    // Shutdown then Boot on the same store: the next launch of the game.
    void Restart();
    bool booted() const { return engine_ != nullptr; }

    Engine& engine() { return *engine_; }
    const SceneRefs& scene() const { return scene_; }
    DumpRegistry& dump() { return dump_; }
    nlohmann::ordered_json Dump() const { return dump_.Build(); }
    // The player's store (alive across restarts).
    PreferenceStore& prefs();

    // One frame of the given length (the headless runner passes exactly 1/60 s).
    void Step(float seconds) {
        engine_->Step(seconds);
        if (frameObserver_) frameObserver_();
    }
    // Called after every frame, across restarts (the random player's checks); empty to stop.
    void SetFrameObserver(std::function<void()> observer) { frameObserver_ = std::move(observer); }
    // Converts reference-screen pixels (1080 x 1920, origin top-left) to the view's pixels
    // (origin bottom-left).
    Vec2 ReferenceToScreen(Vec2 reference) const;

    // A window's renderer, made at every Boot; each frame is then drawn. Without one the game
    // draws only when captured.
    void SetRendererFactory(std::function<std::unique_ptr<Renderer>()> make) { makeRenderer_ = std::move(make); }

    // Draws the current state and writes it as PNG; false with a message on failure. Without a
    // window a software renderer is made on first use.
    bool CaptureToPng(const std::string& path, std::string& error);

private:
    void RegisterDumpFields();
    GameAppConfig config_;
    std::unique_ptr<PreferenceStore> prefs_;
    OsFactory makeOs_;
    std::unique_ptr<Engine> engine_;
    SceneRefs scene_;
    DumpRegistry dump_;
    std::function<std::unique_ptr<Renderer>()> makeRenderer_;
    std::future<std::unique_ptr<AudioEngine>> openingAudio_;  // the system's device, for the first boot
    std::function<void()> frameObserver_;
};

}  // namespace numivo
