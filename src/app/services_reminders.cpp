// The local reminders and their desktop back end (see screens.h). Only the desktop's own session
// keeps the schedule in the player's data folder and hands due reminders to the desktop's
// notification service; the headless runner and the tests keep it in memory and never start a
// program (their stand-in data folder is shared by every run on the machine), and so does the
// browser, which has no notification service of the game's (reminders show in the game only).
#include <memory>
#include <string>

#include "app/screens.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/os.h"
#include "services/desktop_notifications.h"
#include "services/notification_manager.h"
#include "services/plugin_manager.h"

namespace numivo {

void BuildReminders(ScreenContext& ctx) {
    std::string schedule;
    std::unique_ptr<NotificationPresenter> presenter;
    if (ctx.engine.os().IsDesktopSession()) {
        std::string folder = ctx.engine.os().PersistentDataPath();
        if (!folder.empty()) schedule = folder + "/reminders.json";
        presenter = NotifySendPresenter::Create();
    }
    auto* reminders = ctx.managers->AddComponent<NotificationManager>();
    reminders->SetBackend(std::make_unique<DesktopNotifications>(schedule, std::move(presenter)));
    // The push subscription follows whether reminders may be shown.
    if (auto* push = ctx.managers->GetComponent<PluginManager>())
        push->grantedSource = [] {
            return !NotificationManager::Instance || NotificationManager::Instance->granted;
        };
}

}  // namespace numivo
