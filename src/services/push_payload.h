// The pending push as the game keeps it between runs, and the rules by which a received push
// becomes pending. Both live apart from the push component so that they can be exercised (and
// fuzzed) on a bare preference store.
//
// The pending push sits in the preference store under five keys, texts encrypted and numbers as
// encrypted integers (enc_dec.h), read and written on every access; a missing entry reads as the
// empty text or 0, and an entry that cannot be decrypted is kept under its backup key
// (stored_record.h) and then reads as missing.
//
// Depends on the data layer (EncDec, stored records), the platform's store and log, nlohmann/json.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace numivo {

class PreferenceStore;

class PushRecord {
public:
    static constexpr std::string_view kPushID = "pushid";
    static constexpr std::string_view kPushVersion = "pushversion";
    static constexpr std::string_view kPushType = "pushtype";
    static constexpr std::string_view kPushMessage = "pushmessage";
    static constexpr std::string_view kPushCoin = "pushcoin";

    static constexpr std::string_view kReward = "reward";
    static constexpr std::string_view kComeback = "comeback";

    explicit PushRecord(PreferenceStore& store) : store_(store) {}

    // The push service's id of this installation.
    std::string PushID() const { return Text(kPushID); }
    void SetPushID(std::string_view id) { SetText(kPushID, id); }
    // The version of the last come-back push taken.
    std::int32_t PushVersion() const { return Int(kPushVersion); }
    void SetPushVersion(std::int32_t version) { SetInt(kPushVersion, version); }
    // "reward", "comeback" or empty.
    std::string PushType() const { return Text(kPushType); }
    void SetPushType(std::string_view type) { SetText(kPushType, type); }
    // The text of the pending push; empty when none is pending.
    std::string PushMessage() const { return Text(kPushMessage); }
    void SetPushMessage(std::string_view message) { SetText(kPushMessage, message); }
    std::int32_t PushCoin() const { return Int(kPushCoin); }
    void SetPushCoin(std::int32_t coin) { SetInt(kPushCoin, coin); }

    // No push pending: type, message and coin cleared; the version and the id stay, so a
    // come-back campaign is taken once per installation.
    void Clear();
    // Something waits to be shown on the title screen.
    bool HasPending() const { return PushCoin() > 0 || !PushMessage().empty(); }

private:
    std::string Text(std::string_view key) const;
    void SetText(std::string_view key, std::string_view value);
    std::int32_t Int(std::string_view key) const;
    void SetInt(std::string_view key, std::int32_t value);

    PreferenceStore& store_;
};

// A push's additional data as the game reads it.
struct PushData {
    std::string type;  // empty when missing
    std::int32_t version = 0;
    std::int32_t coin = 0;
};

// A decimal 32-bit integer (blanks around it and a leading sign allowed), or 0 when the text is
// not one.
std::int32_t ParsePushNumber(std::string_view text);

// Reads "type", "version" and "coin" from the additional data; no data at all leaves every
// default. nullopt (with the reason in `why`) when the data is not an object or one of the three
// values is not text: the sender made a mistake, and the push is dropped.
std::optional<PushData> ReadPushData(const nlohmann::json* additionalData, std::string* why = nullptr);

// What became of a received push.
struct PushTaken {
    enum class Outcome {
        Dropped,  // nothing changed
        Cleared,  // a type the game does not know: the pending push was cleared
        Show,     // to be stored and shown: PushNotificationCoin(version, message, coin)
    };
    Outcome outcome = Outcome::Dropped;
    std::int32_t version = 0;
    std::int32_t coin = 0;
    std::string why;        // for Dropped and Cleared
    bool badInput = false;  // dropped because the sender made a mistake (worth a warning)
};

// Applies the rules for a push that has just arrived:
//   - while a pending push has a message, a new push is dropped;
//   - data that cannot be read (see ReadPushData), or a message that is not UTF-8, drops it;
//   - "reward": the type is stored and the push is shown with the stored version unchanged, so
//     rewards are taken whatever their version;
//   - "comeback": a version not above the stored one was taken already and is dropped; a newer
//     one has its type stored and is shown with its version;
//   - any other type, or none: the pending push is cleared.
// A negative coin gift reads as 0: a push never takes coins away.
PushTaken TakePush(PushRecord& record, std::string_view message, const nlohmann::json* additionalData);

}  // namespace numivo
