// The desktop's stand-in for push messages arriving from a server: a folder (the "inbox" in the
// user's data folder) where each message is one JSON file, for example
//
//   {"body": "Your gift is here!", "data": {"type": "reward", "version": "0", "coin": "50"}}
//
//   body    the message text (optional, default empty); shown as plain text, never as markup
//   data    the additional data (optional; without it the push carries no data): an object whose
//           values the push service hands over as texts; "type", "version" and "coin" are read
//   opened  optional, default false: true when the player opened the push from the system's
//           list, false when it arrived while the game was in front
//
// Only files named *.json are taken (write another name and rename it, so a file is never taken
// half written), in order of their names. Each is first moved out of the inbox into its working
// folder (".reading") and only then read, and removed once read: a file that brought the game
// down while it was read is found there at the next start and moved aside unread, so it cannot
// bring down every start after it. Only regular files are read, never through a symbolic link
// (dropped_file.h); a link, a folder, a named pipe or a device named *.json is moved aside
// unread. A file that is not a message of this form, or not a regular file, is moved to the
// folder's "rejected" subfolder with one warning line.
//
// The inbox is looked at every second of play, but a folder is listed only when it has changed:
// once its modification time lies a few seconds in the past when it is listed, the next looks
// compare that time only (one status call, no allocation) until a file comes, goes or is renamed.
//
// Depends on nlohmann/json, std::filesystem and the platform's outside JSON, dropped files and log.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "services/plugin_services.h"

namespace numivo {

struct InboxMessage {
    PushNotification notification;
    bool opened = false;
};

// One inbox file's text as a message; nullopt with the reason in `why` when it is not one.
std::optional<InboxMessage> ParseInboxMessage(std::string_view text, std::string* why = nullptr);

class PushInbox {
public:
    // Files larger than this are not messages (a push body is a line or two).
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr const char* kRejectedFolder = "rejected";
    // Where a file waits while it is read; what is found there at start was being read when the
    // game stopped.
    static constexpr const char* kReadingFolder = ".reading";

    // The folder is made on first use when it is missing.
    explicit PushInbox(std::string folder) : folder_(std::move(folder)), folderPath_(folder_) {}
    const std::string& folder() const { return folder_; }

    // Takes every message waiting now, in order of the files' names.
    std::vector<InboxMessage> Take();

private:
    bool ReadingFolderReady();
    void SetAsideLeftovers();
    // Moves the file at path (in the working folder) to the rejected folder; `what` is the
    // sentence that says why, after the file's name.
    void Reject(const std::string& path, const std::string& name, const std::string& what);
    std::string folder_;
    std::filesystem::path folderPath_;
    // The folder's time when it was last listed, and whether it was old enough to trust then.
    bool settled_ = false;
    std::filesystem::file_time_type settledAt_{};
    bool folderReported_ = false;
    bool readingReported_ = false;
    bool leftoversChecked_ = false;
    // Files that could be neither removed nor moved aside: skipped, so they are reported once.
    std::set<std::string> stuck_;
};

}  // namespace numivo
