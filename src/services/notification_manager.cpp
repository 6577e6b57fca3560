/*
 * Builds two repeating reminders and keeps the back end's schedule matched to the push switch.
 * Init registers the channels, clears old reminders, schedules fresh ones if push is on and passes
 * control to AdsManager; OnPushSwitched repeats the cancel-and-build part later.
 * CreateNotification stores the reminders in members that SendNotification reads, so it has to run
 * first. The back end learns the time through Tick, from Update and the background hook.
 */
#include "services/notification_manager.h"

#include "data/game_setting_manager.h"
#include "platform/engine.h"
#include "platform/os.h"
#include "services/ads_manager.h"
#include "services/desktop_notifications.h"

namespace numivo {

NotificationManager* NotificationManager::Instance = nullptr;

NotificationChannel NotificationManager::MakeChannel(const char* id, const char* name) {
    NotificationChannel c;
    c.id = id;
    c.name = name;
    c.description = "For Generic notifications";
    c.importance = NotificationImportance::Default;
    return c;
}

void NotificationManager::SetBackend(std::unique_ptr<LocalNotifications> backend) {
    backend_ = std::move(backend);
}

void NotificationManager::Awake() {
    Instance = this;
    if (!backend_) backend_ = std::make_unique<DesktopNotifications>(std::string(), nullptr);
    // Reminders are the system's business: they fall due while the game is in the background too.
    engine().RunInBackground(this, [this] { backend_->Tick(engine().clock().Now()); });
}

void NotificationManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void NotificationManager::Update() {
    backend_->Tick(engine().clock().Now());
}

void NotificationManager::OnApplicationPause(bool paused) {
    if (!paused) CancelAllDisplayedNotifications();
}

Routine NotificationManager::Co_Init() {
    Init();
    co_await NextFrame{};
}

void NotificationManager::Init() {
    CreateNotificationChannel();
    CancelNotification();
    CancelAllDisplayedNotifications();
    if (PushOn()) {
        CreateNotification();
        SendNotification();
    }
    // Reached with push off too, since the rest of start-up continues from this call.
    if (AdsManager::Instance) AdsManager::Instance->EndNotificaion();
}

void NotificationManager::CreateNotificationChannel() {
    backend_->RegisterChannel(dailyChannel);
    backend_->RegisterChannel(remindChannel);
}

void NotificationManager::CancelNotification() {
    backend_->CancelAll();
}

void NotificationManager::CancelAllDisplayedNotifications() {
    backend_->ClearShown();
}

void NotificationManager::CreateNotification() {
    Random& random = engine().random();
    LocalDateTime now = engine().clock().Now();
    // Tomorrow's date at 00:00, whatever the hour now.
    LocalDateTime midnight = LocalDateTime::FromLocalEpochSeconds((now.LocalDayNumber() + 1) * kDaySeconds);

    LocalNotification daily;
    daily.title = kTitle;
    daily.text = kDailyTexts[random.Range(0, 2)];
    daily.smallIcon = kSmallIcon;
    daily.largeIcon = kLargeIcon;
    // At 15:30 on day 100 the day number plus one is 101, so this fires at 101 * 86400 seconds,
    // the start of day 101; the other reminder falls at 15:30 that day.
    daily.fireTime = midnight;
    daily.repeatSeconds = kDaySeconds;
    dailyNotification = daily;

    // The copy carries over title, icons and the one-day repeat; text and fire time are then
    // replaced.
    LocalNotification remind = daily;
    remind.text = kRemindTexts[random.Range(0, 3)];
    remind.fireTime = LocalDateTime::FromLocalEpochSeconds(now.LocalEpochSeconds() + kDaySeconds);
    remindNotification = remind;
}

void NotificationManager::SendNotification() {
    backend_->Schedule(dailyNotification, kDailyChannelId);
    backend_->Schedule(remindNotification, kRemindChannelId);
}

void NotificationManager::OnPushSwitched(bool push) {
    CancelNotification();
    // Goes by the parameter, not PushOn(), so the stored setting need not be updated before the
    // call.
    if (!push) return;
    CreateNotification();
    SendNotification();
}

bool NotificationManager::PushOn() const {
    // Without the settings the switch is at its default, which is on.
    return GameSettingManager::Instance ? GameSettingManager::Instance->push : true;
}

}  // namespace numivo
