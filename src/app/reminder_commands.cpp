// The runner's view of the local reminders: `dump` lists the schedule as the back end holds it.
#include "app/reminder_commands.h"

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "services/notification_manager.h"

namespace numivo {

void AddReminderCommands(ScriptRunner&, GameApp& app) {
    app.dump().Set("reminders", [] {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        NotificationManager* reminders = NotificationManager::Instance;
        if (!reminders || !reminders->backend()) return list;
        for (const ScheduledNotification& s : reminders->backend()->Scheduled())
            list.push_back({{"channel", s.channel},
                            {"title", s.notification.title},
                            {"text", s.notification.text},
                            {"next", s.notification.fireTime.ToString()},
                            {"repeat", s.notification.repeatSeconds}});
        return list;
    });
}

}  // namespace numivo
