// The two local reminders, scheduled only while the player's push switch is on: a daily one at
// each local midnight and a come-back one a day after the game last started (or after push was
// last switched on), both repeating daily with the words drawn when they were built. Setting them
// up is a link of the start-up chain: the advertising component starts Co_Init once its service
// is up, and Init hands start-up back to it (AdsManager::EndNotificaion) when done. Coming back
// from the background empties the tray of the game's reminders and leaves the schedule alone.
//
// Depends on the engine (clock, random source, routines), the player's settings
// (GameSettingManager::push), the advertising component and the LocalNotifications back end.
#pragma once

#include <memory>

#include "platform/object.h"
#include "platform/routine.h"
#include "services/local_notifications.h"

namespace numivo {

class NotificationManager : public Component {
public:
    static NotificationManager* Instance;

    static constexpr const char* kDailyChannelId = "Daily_Numivo";
    static constexpr const char* kRemindChannelId = "Remind_Numivo";
    static constexpr const char* kTitle = "Numivo";
    static constexpr const char* kSmallIcon = "icon_1";
    static constexpr const char* kLargeIcon = "icon_0";
    static constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
    static constexpr const char* kDailyTexts[2] = {"Come get your free reward! Play now!",
                                                   "Item bonus! Get an item gift right now!"};
    static constexpr const char* kRemindTexts[3] = {"Make a number higher than 2048",
                                                    "I miss you so much. Come back",
                                                    "Try to challenge the new record again!"};

    // True at creation; the push subscription follows it.
    bool granted = true;
    NotificationChannel dailyChannel = MakeChannel(kDailyChannelId, "Daily Channel");
    NotificationChannel remindChannel = MakeChannel(kRemindChannelId, "Remind Channel");
    // The two reminders as last built.
    LocalNotification dailyNotification;
    LocalNotification remindNotification;

    // The back end; set by the scene before the first frame (an in-memory one otherwise).
    void SetBackend(std::unique_ptr<LocalNotifications> backend);
    LocalNotifications* backend() const { return backend_.get(); }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // Init at once, then one frame's wait.
    Routine Co_Init();
    // Channels, a clean slate, both reminders if push is on, then the rest of start-up.
    void Init();
    void CreateNotificationChannel();
    // Every reminder of the game, scheduled and shown.
    void CancelNotification();
    // The game's reminders on display only.
    void CancelAllDisplayedNotifications();
    // Builds both reminders, drawing their words and fire times now.
    void CreateNotification();
    // Schedules both reminders as last built, each on its channel.
    void SendNotification();
    // What the settings screen does when the push switch flips: cancel everything, then, with
    // push now on, build and schedule both reminders afresh.
    void OnPushSwitched(bool push);

private:
    static NotificationChannel MakeChannel(const char* id, const char* name);
    bool PushOn() const;
    std::unique_ptr<LocalNotifications> backend_;
};

}  // namespace numivo
