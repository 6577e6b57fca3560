#include "app/scene.h"

#include "app/scene_board.h"

#include <filesystem>

#include "core/game_manager.h"
#include "core/game_progress_manager.h"
#include "core/pool_manager.h"
#include "data/game_data_manager.h"
#include "data/game_setting_manager.h"
#include "feedback/board_effects.h"
#include "feedback/hammer_animation.h"
#include "feedback/sound_manager.h"
#include "launcher/shooter.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "services/ads_manager.h"
#include "services/notification_manager.h"
#include "services/plugin_manager.h"
#include "ui/canvas_scale_setter.h"
#include "ui/game_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"
#include "ui/ui_screen.h"

namespace numivo {

const char* AssetFolder() {
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            for (fs::path candidate : {exe.parent_path() / "assets", exe.parent_path() / "../share/numivo/assets"})
                if (fs::exists(candidate / "background.svg", ec)) return candidate.lexically_normal().string();
        }
        return std::string(NUMIVO_ASSET_DIR);
    }();
    return folder.c_str();
}

void BuildSceneObjects(Engine& engine, SceneRefs& refs);

namespace {

GameObject* MakeFullScreen(Engine& engine, const char* name, GameObject* parent) {
    GameObject* go = engine.CreateObject(name, parent);
    go->transform().SetStretch();
    return go;
}

}  // namespace

// Every manager and screen the game reaches through its one instance is there once the scene has
// woken, and every screen can be opened as one: a missing one is a wiring mistake of this
// assembly, reported here as a programming error rather than found as a silent no-op in play.
void CheckWiring(const SceneRefs& refs) {
    const std::pair<const void*, const char*> singletons[] = {
        {GameDataManager::Instance, "GameDataManager"},
        {GameSettingManager::Instance, "GameSettingManager"},
        {GameProgressManager::Instance, "GameProgressManager"},
        {GameManager::Instance, "GameManager"},
        {UIManager::Instance, "UIManager"},
        {SoundManager::Instance, "SoundManager"},
        {PoolManager::Instance, "PoolManager"},
        {BoardEffects::Instance, "BoardEffects"},
        {HammerAnimation::Instance, "HammerAnimation"},
        {Shooter::Instance, "Shooter"},
        {GameUI::Instance, "GameUI"},
        {TitleUI::Instance, "TitleUI"},
        {AdsManager::Instance, "AdsManager"},
        {PluginManager::Instance, "PluginManager"},
        {NotificationManager::Instance, "NotificationManager"}};
    for (const auto& [instance, name] : singletons)
        if (!instance) ReportProgrammingError(std::string("the scene has no ") + name);
    for (const GameObject* screen : refs.screens)
        if (!screen->GetComponent<UIScreen>())
            ReportProgrammingError("the screen '" + screen->name() + "' has no UIScreen component");
}

void BuildScene(Engine& engine, SceneRefs& refs) {
    {
        Engine::BuildScope build(engine);
        BuildSceneObjects(engine, refs);
    }
    CheckWiring(refs);
}

void BuildSceneObjects(Engine& engine, SceneRefs& refs) {
    // The player's data and settings come first: components wake in creation order, and every
    // other one may read them when it wakes.
    GameObject* managers = engine.CreateObject("Managers");
    managers->AddComponent<GameDataManager>();
    managers->AddComponent<GameSettingManager>();
    managers->AddComponent<GameProgressManager>();

    GameObject* cameraObject = engine.CreateObject("Main Camera");
    refs.camera = cameraObject->AddComponent<Camera>();
    refs.camera->orthographicSize = 5;
    refs.camera->backgroundColor = Color::Hex(0x17193f);
    cameraObject->transform().SetPosition({0, 0, -10});
    engine.SetMainCamera(refs.camera);

    refs.canvasObject = engine.CreateObject("Canvas");
    auto* scaler = refs.canvasObject->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    refs.canvas = refs.canvasObject->AddComponent<Canvas>();
    refs.canvas->planeDistance = 100;
    refs.canvasObject->AddComponent<CanvasScaleSetter>();  // fits the width or the height for the screen

    refs.background = MakeFullScreen(engine, "Background", refs.canvasObject);
    // A little past the screen's edges: the picture's outermost pixels, only partly covered,
    // stay outside, and the backdrop meets the window's surround without a dark line.
    refs.background->transform().SetSizeDelta({8, 8});
    auto* backdrop = refs.background->AddComponent<Image>();
    backdrop->SetSprite("background");
    backdrop->raycastTarget = false;
    // The backdrop is drawn below everything, the board's cells included.
    auto* backdropLayer = refs.background->AddComponent<Canvas>();
    backdropLayer->overrideSorting = true;
    backdropLayer->sortingOrder = -10;

    BuildGameScene(engine, refs);
}

}  // namespace numivo
