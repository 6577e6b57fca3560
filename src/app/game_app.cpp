/*
 * Runs the game as a series of launches: Boot makes an engine, gives it its services, builds the
 * scene and registers the report's fields; Shutdown undoes this, and Restart does both. The
 * preference store passes back and forth, held by prefs_ while nothing runs and by the engine
 * while booted. Services go in before BuildScene. The report's fields hold plain pointers to the
 * engine and the scene, so Shutdown clears them along with the engine.
 */
#include "app/game_app.h"

#include <system_error>

#include "app/board_commands.h"
#include "app/data_commands.h"
#include "app/game_sounds.h"
#include "app/push_commands.h"
#include "app/reminder_commands.h"
#include "ui/ui_manager.h"

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render_sdl.h"
#include "platform/sprite.h"
#include "platform/tasks.h"
#include "platform/ui.h"

namespace numivo {

GameApp::GameApp(GameAppConfig config, std::unique_ptr<PreferenceStore> prefs, OsFactory makeOs)
    : config_(config), prefs_(std::move(prefs)), makeOs_(std::move(makeOs)) {
    // Without a store the game gets one in memory, so Boot and prefs() can count on a store being
    // there.
    if (!prefs_) prefs_ = std::make_unique<MemoryPreferenceStore>();
    StartBuildingGameSounds();  // beside the first frames: the title is the first to need them
    if (config_.audio == AudioMode::System) {
        QuietSoundLibraries();  // here, before any thread: it may set the environment
        try {
            openingAudio_ = StartTask([] { return AudioEngine::Create(AudioOutput::System); });
        } catch (const std::system_error&) {
            // No thread to be had: Boot opens it.
        }
    }
    // The sprite library is shared by the whole process, so a second GameApp finds the pictures
    // loaded and skips the folder.
    if (!SpriteLibrary::Instance().Has("background")) SpriteLibrary::Instance().LoadFolder(AssetFolder());
}

GameApp::~GameApp() {
    Shutdown();
}

PreferenceStore& GameApp::prefs() {
    return engine_ ? engine_->prefs() : *prefs_;
}

void GameApp::Boot() {
    // Already running: going on would build a second engine from an empty prefs_.
    if (engine_) return;
    EngineConfig ec;
    ec.screenWidth = config_.screenWidth;
    ec.screenHeight = config_.screenHeight;
    ec.seed = config_.seed;
    engine_ = std::make_unique<Engine>(ec);
    if (config_.clockStart) engine_->clock().SetFixedStart(*config_.clockStart);
    engine_->SetPreferenceStore(std::move(prefs_));
    if (makeOs_) engine_->SetOsServices(makeOs_());
    switch (config_.audio) {
        case AudioMode::None:
            break;
        case AudioMode::Silent:
            engine_->SetAudio(AudioEngine::Create(AudioOutput::Silent));
            break;
        case AudioMode::Loopback:
            engine_->SetAudio(AudioEngine::Create(AudioOutput::Loopback));
            break;
        case AudioMode::System:
            // get() waits for the opening thread and leaves the future invalid, so later boots,
            // and a first boot that got no thread, open the device here.
            engine_->SetAudio(openingAudio_.valid() ? openingAudio_.get()
                                                    : AudioEngine::Create(AudioOutput::System));
            break;
    }
    if (makeRenderer_) {
        // The factory may return null; the game then runs without a renderer, and CaptureToPng
        // makes one when asked.
        if (auto renderer = makeRenderer_()) {
            engine_->SetRenderer(std::move(renderer));
            engine_->SetRenderEachFrame(true);
        }
    }
    scene_ = {};
    dump_.Clear();
    BuildScene(*engine_, scene_);
    RegisterDumpFields();
}

void GameApp::Shutdown() {
    if (!engine_) return;
    // Quitting pauses first, so everything the game keeps is saved.
    if (!engine_->applicationPaused()) engine_->SetApplicationPause(true);
    // The store must be taken out before the engine is destroyed, or the next Boot would have
    // none.
    prefs_ = engine_->ReleasePreferenceStore();
    if (prefs_) prefs_->Checkpoint();
    engine_.reset();
    scene_ = {};
    dump_.Clear();
}

void GameApp::Restart() {
    Shutdown();
    Boot();
}

Vec2 GameApp::ReferenceToScreen(Vec2 reference) const {
    float w = static_cast<float>(engine_->screenWidth()), h = static_cast<float>(engine_->screenHeight());
    // Scales each axis on its own and flips y: in a 540 x 960 view, (270, 480) becomes (135, 720).
    return {reference.x * w / 1080.0f, h - reference.y * h / 1920.0f};
}

void GameApp::RegisterDumpFields() {
    Engine* e = engine_.get();
    dump_.Set("time", [e] { return nlohmann::ordered_json(e->time().time); });
    dump_.Set("timeScale", [e] { return nlohmann::ordered_json(e->time().timeScale); });
    // The open screens in the order they were opened.
    dump_.Set("screens", [] {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        if (UIManager::Instance)
            for (const std::string& name : UIManager::Instance->openScreens()) list.push_back(name);
        return list;
    });
    SceneRefs* refs = &scene_;
    dump_.Set("active", [refs] {
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        // Unlike "screens", this asks the scene's own objects, so a screen under a switched-off
        // parent is left out.
        for (GameObject* s : refs->screens)
            if (s->activeInHierarchy()) names.push_back(s->name());
        return names;
    });
    RegisterBoardDump(dump_);
    RegisterDataDump(dump_, *e);
    RegisterReminderDump(dump_);
    RegisterPushDump(dump_);
}

bool GameApp::CaptureToPng(const std::string& path, std::string& error) {
    if (!engine_) {
        error = "the game is not running";
        return false;
    }
    if (!engine_->renderer()) {
        // Headless: a software renderer on its own surface, the size of the game's view. It only
        // draws when asked to capture, so headless frames stay cheap.
        SdlRenderer::Options options;
        // Both sizes must be positive; with either at 0 the picture is the view alone.
        options.captureWholeOutput = config_.outputWidth > 0 && config_.outputHeight > 0;
        auto renderer = options.captureWholeOutput
                            ? SdlRenderer::CreateHeadless(config_.outputWidth, config_.outputHeight, options)
                            : SdlRenderer::CreateHeadless(0, 0, options);
        if (!renderer) {
            error = "no renderer could be made";
            return false;
        }
        renderer->SetSurroundSprite(kSurroundSprite);
        // The engine keeps this renderer, so later captures reuse it until Shutdown.
        engine_->SetRenderer(std::move(renderer));
    }
    if (!engine_->renderer()->CaptureToPng(*engine_, path)) {
        error = "the frame could not be drawn or written (see the message above)";
        return false;
    }
    return true;
}

}  // namespace numivo
