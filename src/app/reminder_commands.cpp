/*
 * Turns the notification back end's schedule into a JSON list, read afresh whenever the dump calls
 * the lambda.
 */
#include "app/reminder_commands.h"

#include <nlohmann/json.hpp>

#include "app/dump.h"
#include "services/notification_manager.h"

namespace numivo {

void RegisterReminderDump(DumpRegistry& dump) {
    dump.Set("reminders", [] {
        // Made an array explicitly: a default-constructed value would stay null with nothing
        // pushed, while this gives an empty list, also when the manager or its back end is absent.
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
