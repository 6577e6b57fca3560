// The push messages, analytics and the other outside services without advertisements (see
// screens.h), with their local back ends: pushes from the inbox folder in the game's data folder
// (<data>/inbox, see push_inbox.h), analytics events as JSON lines next to it (analytics.jsonl),
// the social network and the attribution as logged stand-ins. The title screen hands its waiting push over
// here, and the settings' push switch goes to the push service.
#include <memory>

#include "app/scene_helpers.h"
#include "app/screens.h"
#include "data/game_setting_manager.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/os.h"
#include "services/local_push.h"
#include "services/plugin_manager.h"
#include "services/push_payload.h"
#include "services/service_config.h"
#include "ui/notice_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

void BuildPushServices(ScreenContext& ctx) {
    Engine& engine = ctx.engine;
    const ServiceConfig& config = ServiceConfig::Get();
    // The recording services stand in for the operating system in the tests and the headless
    // runner, which all share one temporary folder: there the services keep everything in
    // memory, and pushes come from the runner's push command.
    std::string dataFolder =
        dynamic_cast<RecordingOsServices*>(&engine.os()) ? std::string() : engine.os().PersistentDataPath();
    Engine* e = &engine;

    PluginServices services;
    services.push = std::make_unique<LocalPushService>(dataFolder);
    services.analytics =
        std::make_unique<JsonLinesAnalytics>(dataFolder, [e] { return e->clock().Now().ToString(); });
    bool logCalls = !dataFolder.empty();
    services.sessionAnalytics = std::make_unique<LocalSessionAnalytics>(logCalls);
    services.social = std::make_unique<LoggedSocialService>(logCalls);
    services.attribution = std::make_unique<LoggedAttributionService>(logCalls);

    auto* plugin = ctx.managers->AddComponent<PluginManager>();
    plugin->SetServices(std::move(services));
    plugin->pushApplicationId = config.pushApplicationId;
    plugin->analyticsKey = config.analyticsKey;

    // The components wake at the end of the scene's build, so they are reached through objects.
    if (auto* settings = ctx.managers->GetComponent<GameSettingManager>()) settings->pushSwitch = plugin;
    if (auto* title = ctx.ui->titleUI ? ctx.ui->titleUI->GetComponent<TitleUI>() : nullptr) {
        title->deliverPendingPush = [] {
            PluginManager* p = PluginManager::Instance;
            if (p && p->HasPendingPush())
                p->PushNotificationCoin(p->PushVersion(), p->PushMessage(), p->PushCoin());
        };
        title->pushID = [] {
            return PluginManager::Instance ? PluginManager::Instance->PushID() : std::string();
        };
        plugin->titleInFront = [title] { return title->TitleUIActivate(); };
    }
    // A push to show opens the notice over the title; the notice tells the service it is shown.
    if (auto* notice = scene::ComponentOf<NoticeUI>(ctx.ui->noticeUI)) {
        plugin->noticeDue.Connect(
            [notice](const std::string& message, int coin) { notice->ShowOverTitle(message, coin); });
        notice->pushShown = [plugin] {
            if (plugin->PushType() == PushRecord::kComeback) plugin->SendLogEventComback();
            plugin->ClearPush();
        };
    }
}

}  // namespace numivo
