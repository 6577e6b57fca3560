// Fuzzes the rules that turn a received push into a pending one. The first byte sets the stored
// state before the push (bit 0: a message is already waiting; bit 1: the push has no data at all;
// bits 2-7: the last come-back version taken); the rest is the message, a zero byte, then the
// additional data as JSON text (text that is not JSON arrives as one JSON string, so the "not a
// map" path is reached too). Whatever arrives: nothing crashes, a waiting message blocks every
// push, the come-back version only grows, a push to be shown carries a known type, UTF-8 text
// and no negative gift, and what is stored reads back the same through the cipher.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/enc_dec.h"
#include "fuzz_check.h"
#include "platform/json_text.h"
#include "services/push_payload.h"

using namespace numivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    PreferenceStore& store = fuzz::FreshStore();
    PushRecord record(store);
    const bool waiting = data[0] & 1;
    const bool noData = data[0] & 2;
    const std::int32_t lastVersion = data[0] >> 2;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t cut = rest.find('\0');
    std::string message = rest.substr(0, cut);
    std::string dataText = cut == std::string::npos ? std::string() : rest.substr(cut + 1);

    nlohmann::json additional = ParseOutsideJson<nlohmann::json>(dataText);
    if (additional.is_discarded())
        additional = IsValidUtf8(dataText) ? nlohmann::json(dataText) : nlohmann::json();

    record.SetPushVersion(lastVersion);
    record.SetPushType("reward");
    record.SetPushCoin(7);
    if (waiting) record.SetPushMessage("waiting");

    PushTaken taken = TakePush(record, message, noData ? nullptr : &additional);
    FUZZ_CHECK(record.PushVersion() == lastVersion);  // only showing stores a version
    switch (taken.outcome) {
        case PushTaken::Outcome::Dropped:
            FUZZ_CHECK(!taken.why.empty());
            FUZZ_CHECK(record.PushType() == "reward");
            FUZZ_CHECK(record.PushCoin() == 7);
            FUZZ_CHECK(record.PushMessage() == (waiting ? "waiting" : ""));
            break;
        case PushTaken::Outcome::Cleared:
            FUZZ_CHECK(!waiting);
            FUZZ_CHECK(record.PushType().empty() && record.PushMessage().empty() && record.PushCoin() == 0);
            break;
        case PushTaken::Outcome::Show: {
            FUZZ_CHECK(!waiting);
            FUZZ_CHECK(IsValidUtf8(message));
            FUZZ_CHECK(taken.coin >= 0);
            std::string type = record.PushType();
            FUZZ_CHECK(type == "reward" || type == "comeback");
            if (type == "reward") FUZZ_CHECK(taken.version == lastVersion);
            if (type == "comeback") FUZZ_CHECK(taken.version > lastVersion);
            // What PushNotificationCoin stores, read back through the cipher.
            record.SetPushVersion(taken.version);
            record.SetPushMessage(message);
            record.SetPushCoin(taken.coin);
            FUZZ_CHECK(record.PushVersion() == taken.version);
            FUZZ_CHECK(record.PushMessage() == message);
            FUZZ_CHECK(record.PushCoin() == taken.coin);
            FUZZ_CHECK(record.HasPending() == (taken.coin > 0 || !message.empty()));
            break;
        }
    }

    // The numbers read as decimal text both ways.
    std::int32_t n = ParsePushNumber(message);
    FUZZ_CHECK(ParsePushNumber(std::to_string(n)) == n);
    return 0;
}
