#include "services/push_inbox.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/dropped_file.h"
#include "platform/json_text.h"
#include "platform/log.h"

namespace numivo {

namespace fs = std::filesystem;

std::optional<InboxMessage> ParseInboxMessage(std::string_view text, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<InboxMessage> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::string problem;
    nlohmann::json j = ParseOutsideJson<nlohmann::json>(text, &problem);
    if (j.is_discarded()) return fail("it " + problem);
    if (!j.is_object()) return fail(std::string("it is a JSON ") + j.type_name() + ", not an object");
    InboxMessage m;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "body") {
            if (!it->is_string())
                return fail(std::string("its \"body\" is ") + it->type_name() + ", not text");
            m.notification.body = it->get<std::string>();
        } else if (key == "data") {
            // null stands for no data, as the push service hands over a push without any.
            if (it->is_null()) continue;
            if (!it->is_object())
                return fail(std::string("its \"data\" is ") + it->type_name() + ", not an object");
            m.notification.additionalData = *it;
        } else if (key == "opened") {
            if (!it->is_boolean())
                return fail(std::string("its \"opened\" is ") + it->type_name() + ", not true or false");
            m.opened = it->get<bool>();
        } else {
            return fail("it has an unknown field \"" + key.substr(0, 40) +
                        "\" (a message has body, data and opened)");
        }
    }
    return m;
}

std::vector<InboxMessage> PushInbox::Take() {
    std::vector<InboxMessage> taken;
    if (folder_.empty()) return taken;
    // The time is read before the listing, so a file that comes while the folder is listed changes
    // it again. A folder changed only just now is listed at every look until it settles: a file
    // system keeps its times to a tick (two seconds on some), and a file that came within the tick
    // of the listing would leave the time as it was.
    constexpr auto kSettledAfter = std::chrono::seconds(3);
    std::error_code timeEc;
    const fs::file_time_type changed = fs::last_write_time(folderPath_, timeEc);
    if (!timeEc && settled_ && changed == settledAt_) return taken;
    settled_ = false;
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) {
        fs::create_directories(folder_, ec);
        if (ec && !folderReported_) {
            folderReported_ = true;
            LogWarning("the push inbox " + folder_ + " cannot be made (" + ec.message() +
                       "); no messages arrive");
        }
        return taken;
    }
    if (!ReadingFolderReady()) return taken;
    if (!leftoversChecked_) {
        leftoversChecked_ = true;
        SetAsideLeftovers();
    }
    // Names only: what each entry is gets decided once it is out of the inbox.
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() <= 5 || name.front() == '.' || name.compare(name.size() - 5, 5, ".json") != 0)
            continue;
        if (stuck_.count(name)) continue;
        names.push_back(std::move(name));
    }
    if (!ec && !timeEc) {
        settled_ = fs::file_time_type::clock::now() - changed > kSettledAfter;
        settledAt_ = changed;
    }
    std::sort(names.begin(), names.end());
    const fs::path reading = fs::path(folder_) / kReadingFolder;
    for (const std::string& name : names) {
        const fs::path working = reading / name;
        std::error_code moveEc;
        if (fs::exists(fs::symlink_status(working, moveEc))) {
            // A file of that name was left there and could not be moved aside: never replace it.
            stuck_.insert(name);
            LogWarning("push inbox: " + EscapeForMessage(name) +
                       " waits: a file of the same name is still in " + reading.string());
            continue;
        }
        moveEc.clear();
        fs::rename(fs::path(folder_) / name, working, moveEc);
        if (moveEc == std::errc::no_such_file_or_directory) continue;  // gone since the listing
        if (moveEc) {
            // Read in place, a file that brings the game down would do so at every start.
            stuck_.insert(name);
            LogWarning("push inbox: " + EscapeForMessage(name) + " cannot be taken out of the inbox (" +
                       moveEc.message() + "); it is skipped");
            continue;
        }
        DroppedFile file = ReadDroppedFile(reading.string(), name, kMaxFileBytes);
        if (file.status == DroppedFile::Status::Missing) continue;
        if (file.status != DroppedFile::Status::Read) {
            Reject(working.string(), name, "is not a message (" + file.why + ")");
            continue;
        }
        std::string why;
        std::optional<InboxMessage> message = ParseInboxMessage(file.bytes, &why);
        if (!message) {
            Reject(working.string(), name, "is not a message (" + why + ")");
            continue;
        }
        std::error_code rmEc;
        fs::remove(working, rmEc);
        if (rmEc) {
            // Taken once only: the next start finds it in the working folder and sets it aside.
            LogWarning("push inbox: " + EscapeForMessage(name) + " cannot be removed from " +
                       reading.string() + " (" + rmEc.message() + "); it is taken once");
        }
        taken.push_back(std::move(*message));
    }
    return taken;
}

bool PushInbox::ReadingFolderReady() {
    const fs::path reading = fs::path(folder_) / kReadingFolder;
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(reading, ec).type();
    if (type == fs::file_type::directory) return true;
    if (type == fs::file_type::not_found && fs::create_directory(reading, ec) && !ec) return true;
    if (!readingReported_) {
        readingReported_ = true;
        // A link there would lead the inbox's files somewhere else.
        LogWarning("the push inbox's working folder " + reading.string() +
                   (ec ? " cannot be made (" + ec.message() + ")" : " is not a folder of its own") +
                   "; no messages arrive");
    }
    return false;
}

void PushInbox::SetAsideLeftovers() {
    const fs::path reading = fs::path(folder_) / kReadingFolder;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(reading, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        Reject((reading / name).string(), name,
               "was being read when the game last stopped; it is not read again");
}

void PushInbox::Reject(const std::string& path, const std::string& name, const std::string& what) {
    const std::string head = "push inbox: " + EscapeForMessage(name) + " " + what;
    // It stays in the working folder when it cannot be moved, out of the inbox; a file of the
    // same name then waits (see Take).
    auto stays = [&](const std::string& why) {
        LogWarning(head + ", and it cannot be moved aside (" + why + "); it stays in " +
                   EscapeForMessage(path, 400));
    };
    std::error_code ec;
    const fs::path rejected = fs::path(folder_) / kRejectedFolder;
    if (fs::symlink_status(rejected, ec).type() == fs::file_type::not_found)
        fs::create_directory(rejected, ec);
    // A link there would carry the inbox's files somewhere else.
    if (fs::symlink_status(rejected, ec).type() != fs::file_type::directory)
        return stays(rejected.string() + " is not a folder of its own");
    fs::path target = rejected / name;
    for (int i = 2; fs::exists(fs::symlink_status(target, ec)) && i < 1000; ++i)
        target = rejected / (name + "." + std::to_string(i));
    ec.clear();
    fs::rename(path, target, ec);
    if (ec) return stays(ec.message());
    LogWarning(head + "; moved to " + EscapeForMessage(target.string(), 400));
}

}  // namespace numivo
