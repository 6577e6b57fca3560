// The desktop's stand-in for the device's local-notification service. It keeps the schedule in a
// small JSON file in the player's data folder, so a schedule outlives the run that made it, and
// fires the reminders itself while the game runs: a reminder that falls due goes to the tray and,
// where the desktop has a notification service, to a presenter that shows it there. A repeating
// reminder that fell due several times while nobody looked is shown once and moves on to its next
// time in the future. A missing file is an empty schedule; a damaged one is reported and replaced.
//
// Also the notify-send presenter, which hands a reminder to the desktop's notification service
// by running that program directly (never through a shell) when it is on PATH.
//
// Depends on local_notifications.h, the engine's log and nlohmann-json.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/local_notifications.h"

namespace numivo {

// Shows one reminder outside the game.
class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    // False when the reminder could not be handed over.
    virtual bool Show(const std::string& title, const std::string& text) = 0;
};

class DesktopNotifications final : public LocalNotifications {
public:
    // schedulePath empty: the schedule lives in memory only. presenter null: reminders that fall
    // due go to the tray and nowhere else (the headless runner and the tests).
    DesktopNotifications(std::string schedulePath, std::unique_ptr<NotificationPresenter> presenter);

    void RegisterChannel(const NotificationChannel& channel) override;
    int Schedule(const LocalNotification& notification, const std::string& channelId) override;
    void CancelAll() override;
    void ClearShown() override;
    void Tick(const LocalDateTime& now) override;
    std::vector<ScheduledNotification> Scheduled() const override { return scheduled_; }

    const std::vector<NotificationChannel>& channels() const { return channels_; }
    // The reminders shown since the tray was last cleared, oldest first.
    const std::vector<ScheduledNotification>& shown() const { return shown_; }
    bool presents() const { return presenter_ != nullptr; }
    const std::string& schedulePath() const { return path_; }

    // The schedule file's text for a schedule, and back; nullopt with `error` set when the text
    // is not a schedule.
    static std::string ToJson(const std::vector<ScheduledNotification>& schedule);
    static std::optional<std::vector<ScheduledNotification>> FromJson(std::string_view text,
                                                                      std::string& error);

private:
    void Load();
    void Save() const;
    void UpdateNextDue();

    std::string path_;
    std::unique_ptr<NotificationPresenter> presenter_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> scheduled_;
    std::vector<ScheduledNotification> shown_;
    int lastId_ = 0;
    // The earliest fire time in the schedule (local epoch seconds), so a frame with nothing due
    // costs one comparison.
    std::optional<std::int64_t> nextDue_;
};

// Runs `notify-send -a Numivo TITLE TEXT` for each reminder. Make it only where a desktop session
// is wanted: Create answers null when the program is not on PATH.
class NotifySendPresenter final : public NotificationPresenter {
public:
    static std::unique_ptr<NotifySendPresenter> Create();
    ~NotifySendPresenter() override;
    bool Show(const std::string& title, const std::string& text) override;

    // The full path of an executable program found on a PATH-style list of folders.
    static std::optional<std::string> FindOnPath(std::string_view program, std::string_view pathList);

private:
    explicit NotifySendPresenter(std::string program) : program_(std::move(program)) {}
    void Reap();
    std::string program_;
    std::vector<int> children_;
};

}  // namespace numivo
