/*
 * Holds a schedule of reminders, fires the due ones from Tick and hands each to an optional
 * presenter. The constructor loads the saved schedule; Schedule, CancelAll and a Tick that fired
 * something change scheduled_, then recompute nextDue_ and save, which keeps the quick test in
 * Tick and the file in step with the list. Channels and the tray are not saved, so channels must
 * be registered again in each run before Schedule accepts reminders for them. The presenter at the
 * end starts one notify-send process per reminder and collects finished ones on later calls.
 */
#include "services/desktop_notifications.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/os.h"

// Handed to the child process, since notify-send finds the desktop session's message bus through
// the environment.
extern char** environ;

namespace numivo {

namespace {

using json = nlohmann::ordered_json;
constexpr int kFileVersion = 1;

// A string member of an entry; absent reads as empty when it may be, else an error.
bool ReadString(const json& entry, const char* key, bool required, std::string& out, std::string& error) {
    auto it = entry.find(key);
    if (it == entry.end()) {
        // A missing optional member returns true and leaves out untouched, so the caller's empty
        // default stands.
        if (required) error = std::string("an entry has no ") + key;
        return !required;
    }
    if (!it->is_string()) {
        error = std::string("an entry's ") + key + " is not text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

DesktopNotifications::DesktopNotifications(std::string schedulePath,
                                           std::unique_ptr<NotificationPresenter> presenter)
    : path_(std::move(schedulePath)), presenter_(std::move(presenter)) {
    // Loading shows nothing: reminders that fell due while the game was closed wait for the first
    // Tick.
    Load();
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    for (NotificationChannel& c : channels_)
        if (c.id == channel.id) {
            // Replaced in place, so registering the same channel again never leaves two entries
            // with one id.
            c = channel;
            return;
        }
    channels_.push_back(channel);
}

int DesktopNotifications::Schedule(const LocalNotification& notification, const std::string& channelId) {
    bool known = false;
    for (const NotificationChannel& c : channels_) known = known || c.id == channelId;
    // Refused before ++lastId_, so no id is used up. The first id given on an empty schedule is 1,
    // which leaves 0 free to mean refusal.
    if (!known) {
        LogWarning("reminder \"" + notification.title + "\" is for channel \"" + channelId +
                   "\", which is not registered: not scheduled");
        return 0;
    }
    ScheduledNotification entry{++lastId_, channelId, notification};
    // The zero matters beyond this run: FromJson rejects a whole file over one negative repeat, so
    // saving it would lose every reminder at the next start.
    if (entry.notification.repeatSeconds < 0) {
        LogWarning("reminder \"" + notification.title + "\" has a negative repeat: it fires once");
        entry.notification.repeatSeconds = 0;
    }
    scheduled_.push_back(std::move(entry));
    // A fire time already in the past is accepted; it becomes nextDue_ and the next Tick fires it.
    UpdateNextDue();
    Save();
    return lastId_;
}

void DesktopNotifications::CancelAll() {
    // lastId_ is left alone, so ids given out earlier in this run are not used again.
    scheduled_.clear();
    shown_.clear();
    UpdateNextDue();
    Save();
}

void DesktopNotifications::ClearShown() {
    // Bubbles the desktop has already shown go away on their own; the tray is ours to empty.
    shown_.clear();
}

void DesktopNotifications::Tick(const LocalDateTime& now) {
    std::int64_t nowSeconds = now.LocalEpochSeconds();
    // An empty schedule has no nextDue_ and ends here too. A reminder is due in the very second of
    // its fire time, not one later.
    if (!nextDue_ || nowSeconds < *nextDue_) return;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        LocalNotification& n = it->notification;
        std::int64_t at = n.fireTime.LocalEpochSeconds();
        if (at > nowSeconds) {
            ++it;
            continue;
        }
        // Copied before the entry moves on: the tray's copy gets the time of showing, while the
        // schedule's entry still needs its own time for the repeat below.
        ScheduledNotification shown = *it;
        shown.notification.fireTime = now;
        shown_.push_back(std::move(shown));
        // A failed hand-over is only logged. The reminder is in the tray already and still moves
        // on or is erased, so it is not tried again each frame.
        if (presenter_ && !presenter_->Show(n.title, n.text))
            LogWarning("reminder \"" + n.title + "\" could not be shown on the desktop");
        if (n.repeatSeconds > 0) {
            // Shown once however many times it fell due; then its next time still to come.
            std::int64_t periods = (nowSeconds - at) / n.repeatSeconds + 1;
            // Counting from the planned time, not from now, keeps the rhythm. Due at 1000 with a
            // repeat of 100 and now 1250: 250 / 100 + 1 = 3 periods, so next is 1300. Exactly on
            // time gives 1 period, so the result is always later than now.
            n.fireTime = LocalDateTime::FromLocalEpochSeconds(at + periods * n.repeatSeconds);
            ++it;
        } else {
            // erase returns the following entry, so this branch must not advance the iterator as
            // well.
            it = scheduled_.erase(it);
        }
    }
    // Done once after the loop, so several reminders due together cost one file write.
    UpdateNextDue();
    Save();
}

void DesktopNotifications::UpdateNextDue() {
    nextDue_.reset();
    for (const ScheduledNotification& s : scheduled_) {
        std::int64_t at = s.notification.fireTime.LocalEpochSeconds();
        if (!nextDue_ || at < *nextDue_) nextDue_ = at;
    }
}

std::string DesktopNotifications::ToJson(const std::vector<ScheduledNotification>& schedule) {
    json list = json::array();
    for (const ScheduledNotification& s : schedule) {
        const LocalNotification& n = s.notification;
        // FromJson looks these names up, so a renamed key must change in both places. The id and
        // next time are the entry's current ones, not those it was first scheduled with.
        list.push_back({{"id", s.id},
                        {"channel", s.channel},
                        {"title", n.title},
                        {"text", n.text},
                        {"smallIcon", n.smallIcon},
                        {"largeIcon", n.largeIcon},
                        {"next", n.fireTime.ToString()},
                        {"repeat", n.repeatSeconds}});
    }
    return json{{"version", kFileVersion}, {"scheduled", std::move(list)}}.dump(2) + "\n";
}

std::optional<std::vector<ScheduledNotification>> DesktopNotifications::FromJson(std::string_view text,
                                                                                 std::string& error) {
    std::string problem;
    json doc = ParseOutsideJson<json>(text, &problem);
    if (doc.is_discarded()) {
        error = "it " + problem;
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("scheduled") || !doc["scheduled"].is_array()) {
        error = "no list of scheduled reminders";
        return std::nullopt;
    }
    // All or nothing: one bad entry drops the whole list, so the caller never gets part of a
    // schedule.
    std::vector<ScheduledNotification> out;
    for (const json& entry : doc["scheduled"]) {
        if (!entry.is_object()) {
            error = "an entry is not an object";
            return std::nullopt;
        }
        ScheduledNotification s;
        LocalNotification& n = s.notification;
        auto id = entry.find("id");
        // The upper limit leaves lastId_ room to count on from a loaded id without overflowing
        // int. A value such as 2.0 is refused, as it is not stored as an integer.
        if (id == entry.end() || !id->is_number_integer() || id->get<long long>() <= 0 ||
            id->get<long long>() > 1'000'000'000) {
            error = "an entry has no valid id";
            return std::nullopt;
        }
        s.id = static_cast<int>(id->get<long long>());
        std::string next;
        // The chain stops at the first failure, so error describes that member.
        if (!ReadString(entry, "channel", true, s.channel, error) ||
            !ReadString(entry, "title", true, n.title, error) ||
            !ReadString(entry, "text", true, n.text, error) ||
            !ReadString(entry, "smallIcon", false, n.smallIcon, error) ||
            !ReadString(entry, "largeIcon", false, n.largeIcon, error) ||
            !ReadString(entry, "next", true, next, error))
            return std::nullopt;
        std::optional<LocalDateTime> at = LocalDateTime::Parse(next);
        if (!at) {
            error = "an entry's next time \"" + next + "\" is not a date and time";
            return std::nullopt;
        }
        n.fireTime = *at;
        // An entry without a repeat keeps the default 0 and fires once.
        if (auto repeat = entry.find("repeat"); repeat != entry.end()) {
            if (!repeat->is_number_integer() || repeat->get<long long>() < 0) {
                error = "an entry's repeat is not a whole number of seconds";
                return std::nullopt;
            }
            n.repeatSeconds = repeat->get<std::int64_t>();
        }
        out.push_back(std::move(s));
    }
    return out;
}

void DesktopNotifications::Load() {
    if (path_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;  // no schedule yet
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    // Both failures below leave scheduled_ empty and the file untouched; the next Save replaces
    // it.
    if (!in || in.bad()) {
        LogWarning("the reminder schedule " + path_ + " cannot be read: starting with an empty schedule");
        return;
    }
    std::string error;
    std::optional<std::vector<ScheduledNotification>> schedule = FromJson(text.str(), error);
    if (!schedule) {
        LogWarning("the reminder schedule " + path_ + " is damaged (" + error +
                   "): starting with an empty schedule");
        return;
    }
    scheduled_ = std::move(*schedule);
    // New ids continue above the highest loaded one: with 3, 7 and 5 in the file, the next is 8.
    for (const ScheduledNotification& s : scheduled_)
        if (s.id > lastId_) lastId_ = s.id;
    UpdateNextDue();
}

void DesktopNotifications::Save() const {
    if (path_.empty()) return;
    // Written aside and moved into place, so a crash mid-write leaves the old schedule whole.
    std::string temporary = path_ + ".tmp";
    {
        // The inner block closes the stream before the rename. The flush brings out write errors
        // in time for the test, so a short file is removed instead of replacing the good one.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << ToJson(scheduled_);
        out.flush();
        if (!out) {
            LogWarning("the reminder schedule " + path_ + " cannot be written");
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    std::error_code ec;
    // The temporary file sits in the same folder, so this is a move within one file system, which
    // replaces the old file in a single step.
    std::filesystem::rename(temporary, path_, ec);
    if (ec) LogWarning("the reminder schedule " + path_ + " cannot be replaced: " + ec.message());
}

// ---- notify-send ---------------------------------------------------------------------------------

std::unique_ptr<NotifySendPresenter> NotifySendPresenter::Create() {
    const char* path = std::getenv("PATH");
    if (!path) return nullptr;
    std::optional<std::string> program = FindOnPath("notify-send", path);
    if (!program) return nullptr;
    // The constructor is private, so std::make_unique cannot be used here.
    return std::unique_ptr<NotifySendPresenter>(new NotifySendPresenter(*program));
}

std::optional<std::string> NotifySendPresenter::FindOnPath(std::string_view program,
                                                           std::string_view pathList) {
    return FindProgramOnPath(program, pathList);
}

NotifySendPresenter::~NotifySendPresenter() {
    Reap();
}

void NotifySendPresenter::Reap() {
    // WNOHANG keeps this from blocking the frame. A finished child is collected and dropped, as is
    // one waitpid reports an error for; without this, finished children would stay as zombies.
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        if (::waitpid(*it, &status, WNOHANG) == 0)
            ++it;  // still running
        else
            it = children_.erase(it);
    }
}

bool NotifySendPresenter::Show(const std::string& title, const std::string& text) {
    Reap();
    // The words go to the program as they are: no shell ever reads a reminder's text.
    std::string name = "notify-send", appFlag = "-a", app = "Numivo", end = "--";
    // argv needs writable characters, hence the local copies, which must live until posix_spawn
    // returns. The "--" ends the options, so a title that begins with a dash is still read as a
    // title.
    std::string titleArg = title, textArg = text;
    std::vector<char*> argv{name.data(),     appFlag.data(), app.data(), end.data(),
                            titleArg.data(), textArg.data(), nullptr};
    pid_t pid = 0;
    // Success means the process was started, not that the desktop showed anything; the exit status
    // is never looked at.
    if (::posix_spawn(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    children_.push_back(static_cast<int>(pid));
    return true;
}

}  // namespace numivo
