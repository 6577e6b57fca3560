#include "services/push_inbox.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    std::vector<std::pair<std::string, std::string>> files;  // name, path
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        std::string name = it->path().filename().string();
        if (name.size() <= 5 || name.front() == '.' || name.compare(name.size() - 5, 5, ".json") != 0)
            continue;
        if (stuck_.count(name)) continue;
        files.emplace_back(name, it->path().string());
    }
    std::sort(files.begin(), files.end());
    for (const auto& [name, path] : files) {
        std::error_code sizeEc;
        auto size = fs::file_size(path, sizeEc);
        if (sizeEc) continue;  // gone since the listing
        if (size > kMaxFileBytes) {
            Reject(path, name, "it is larger than " + std::to_string(kMaxFileBytes) + " bytes");
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Reject(path, name, "it cannot be read");
            continue;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::string why;
        std::optional<InboxMessage> message = ParseInboxMessage(text, &why);
        if (!message) {
            Reject(path, name, why);
            continue;
        }
        std::error_code rmEc;
        fs::remove(path, rmEc);
        if (rmEc) {
            // Taken once only: a message that stayed in the folder would arrive again every poll.
            stuck_.insert(name);
            LogWarning("push inbox: " + name + " cannot be removed (" + rmEc.message() +
                       "); it is taken once");
        }
        taken.push_back(std::move(*message));
    }
    return taken;
}

void PushInbox::Reject(const std::string& path, const std::string& name, const std::string& why) {
    std::error_code ec;
    fs::path rejected = fs::path(folder_) / kRejectedFolder;
    fs::create_directories(rejected, ec);
    fs::path target = rejected / name;
    for (int i = 2; fs::exists(target, ec) && i < 1000; ++i)
        target = rejected / (name + "." + std::to_string(i));
    ec.clear();
    fs::rename(path, target, ec);
    if (!ec) {
        LogWarning("push inbox: " + name + " is not a message (" + why + "); moved to " + target.string());
        return;
    }
    stuck_.insert(name);
    LogWarning("push inbox: " + name + " is not a message (" + why + ") and cannot be moved aside (" +
               ec.message() + "); it is skipped");
}

}  // namespace numivo
