// The device's local-notification service as the game sees it: channels registered by id,
// reminders scheduled on a channel for a local date-time with an optional repeat, cancelled all
// at once, and the tray of reminders already on display. The game never keeps the identifiers
// a back end hands out; it only ever cancels everything.
//
// Depends on the local date-time of platform/os.h only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os.h"

namespace numivo {

enum class NotificationImportance { None, Low, Default, High };

// One channel; every option a channel can carry besides its words is off unless set.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<long> vibrationPattern;
    int lockScreenVisibility = 0;
};

// One reminder as it is built: what it says, its icons, when it first fires and how often after.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    LocalDateTime fireTime;
    std::int64_t repeatSeconds = 0;  // 0: fires once
};

// A reminder in a back end's schedule or tray. In the schedule, notification.fireTime is the
// next time it fires; in the tray, the time it was shown.
struct ScheduledNotification {
    int id = 0;
    std::string channel;
    LocalNotification notification;
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    // Registers a channel, or replaces the one of the same id.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules a reminder on a registered channel; its identifier, or 0 when it was refused.
    virtual int Schedule(const LocalNotification& notification, const std::string& channelId) = 0;
    // Cancels every scheduled reminder and takes every shown one off display.
    virtual void CancelAll() = 0;
    // Takes the shown reminders off display; the schedule stays.
    virtual void ClearShown() = 0;
    // Called each frame with the local clock: a back end that fires reminders itself shows what
    // fell due. A device's own service needs nothing from it.
    virtual void Tick(const LocalDateTime& /*now*/) {}
    // The schedule, in the order the reminders were scheduled.
    virtual std::vector<ScheduledNotification> Scheduled() const = 0;
};

}  // namespace numivo
