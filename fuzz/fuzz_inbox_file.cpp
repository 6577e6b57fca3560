// Fuzzes the push inbox with arbitrary file contents: the input is written as one message file
// into a private inbox folder and taken. Nothing crashes; the file always leaves the inbox and its
// working folder, either taken as exactly the message ParseInboxMessage reads (its body UTF-8, its data an
// object) or, when that reads none or the file is too large, moved unchanged into the rejected
// folder. An accepted message written back in
// the inbox format reads the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/enc_dec.h"
#include "fuzz_check.h"
#include "services/push_inbox.h"

using namespace numivo;
namespace fs = std::filesystem;

namespace {

// A folder of this process's own, removed when the run ends.
struct PrivateFolder {
    fs::path path = fs::temp_directory_path() / ("numivo_fuzz_inbox_" + std::to_string(::getpid()));
    ~PrivateFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& Folder() {
    static const PrivateFolder folder;
    return folder.path;
}

bool SameMessage(const InboxMessage& a, const InboxMessage& b) {
    return a.notification.body == b.notification.body &&
           a.notification.additionalData == b.notification.additionalData && a.opened == b.opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    fs::create_directories(Folder(), ec);
    const fs::path file = Folder() / "message.json";
    std::ofstream(file, std::ios::binary) << text;

    std::string why;
    std::optional<InboxMessage> parsed = ParseInboxMessage(text, &why);
    if (size > PushInbox::kMaxFileBytes) parsed.reset(), why = "too large";
    PushInbox inbox(Folder().string());
    std::vector<InboxMessage> taken = inbox.Take();
    FUZZ_CHECK(!fs::exists(file));
    FUZZ_CHECK(fs::is_empty(Folder() / PushInbox::kReadingFolder));

    if (parsed) {
        FUZZ_CHECK(why.empty());
        FUZZ_CHECK(taken.size() == 1 && SameMessage(taken[0], *parsed));
        FUZZ_CHECK(IsValidUtf8(parsed->notification.body));
        if (parsed->notification.additionalData) FUZZ_CHECK(parsed->notification.additionalData->is_object());
        nlohmann::json again{{"body", parsed->notification.body}, {"opened", parsed->opened}};
        if (parsed->notification.additionalData) again["data"] = *parsed->notification.additionalData;
        std::optional<InboxMessage> reread = ParseInboxMessage(again.dump());
        FUZZ_CHECK(reread && SameMessage(*reread, *parsed));
    } else {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(taken.empty());
        std::ifstream in(Folder() / PushInbox::kRejectedFolder / "message.json", std::ios::binary);
        FUZZ_CHECK(in.good());
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FUZZ_CHECK(kept == text);
    }
    return 0;
}
