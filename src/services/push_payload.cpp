/*
 * Validates what a push carries and keeps the pending push as encrypted entries in the preference
 * store. TakePush refuses a push while a message waits, lets ReadPushData extract type, version
 * and coin, and then decides between dropping, showing and clearing. For a push to be shown it
 * writes only the type; the caller stores the rest from the returned PushTaken. Stored values that
 * cannot be decrypted are set aside and read as empty text or 0.
 */
#include "services/push_payload.h"

#include <charconv>

#include "data/enc_dec.h"
#include "data/stored_record.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace numivo {

namespace {

// A fixed ASCII set: std::isspace depends on the locale and is undefined for negative char values.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string PushRecord::Text(std::string_view key) const {
    StoredText stored = ReadEncryptedText(store_, key);
    switch (stored.status) {
        case StoredText::Status::Missing:
            return {};
        case StoredText::Status::Read:
            return stored.text;
        case StoredText::Status::Unreadable:
            break;
    }
    // Kept under its backup key, then gone, so that the many reads of a pending push log it once.
    if (!SetAside(store_, key, stored.why, "the empty text").empty()) store_.DeleteKey(key);
    return {};
}

void PushRecord::SetText(std::string_view key, std::string_view value) {
    store_.SetString(key, EncDec::Encrypt(value));
}

std::int32_t PushRecord::Int(std::string_view key) const {
    if (ReadEncryptedText(store_, key).status == StoredText::Status::Unreadable) {
        // As in Text, the entry is deleted only if SetAside returns a non-empty result; otherwise
        // it stays and the next read tries again.
        if (!SetAside(store_, key, "it cannot be decrypted", "0").empty()) store_.DeleteKey(key);
        return 0;
    }
    return EncDec::GetInt(store_, key, 0);
}

void PushRecord::SetInt(std::string_view key, std::int32_t value) {
    EncDec::SetInt(store_, key, value);
}

// The version stays because TakePush compares later come-back pushes with it.
void PushRecord::Clear() {
    SetPushType("");
    SetPushMessage("");
    SetPushCoin(0);
}

// The whole text must be one number that fits 32 bits: " +50 " gives 50 and "-3" gives -3, while
// "12x", an empty text and "99999999999" give 0.
std::int32_t ParsePushNumber(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // std::from_chars accepts a minus but no plus, so the plus is removed by hand; without
        // this test "+-5" would read as -5.
        if (!s.empty() && s.front() == '-') return 0;
    }
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return 0;
    return v;
}

std::optional<PushData> ReadPushData(const nlohmann::json* data, std::string* why) {
    PushData out;
    // No data is not an error: the defaults are returned.
    if (!data) return out;
    auto fail = [why](std::string reason) -> std::optional<PushData> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (!data->is_object())
        return fail(std::string("its additional data is ") + data->type_name() + ", not a map");
    for (std::string_view key : {"type", "version", "coin"}) {
        auto it = data->find(key);
        if (it == data->end()) continue;
        // A bare JSON number is refused: the coin has to be "50", not 50. One wrong field refuses
        // the whole push.
        if (!it->is_string())
            return fail("its \"" + std::string(key) + "\" is " + it->type_name() + ", not text");
        const std::string& text = it->get_ref<const std::string&>();
        if (key == "type")
            out.type = text;
        else if (key == "version")
            out.version = ParsePushNumber(text);
        else
            out.coin = ParsePushNumber(text);
    }
    return out;
}

PushTaken TakePush(PushRecord& record, std::string_view message, const nlohmann::json* additionalData) {
    PushTaken taken;
    // The waiting push wins: nothing has been written yet, so it stays as it was.
    if (!record.PushMessage().empty()) {
        taken.why = "a push is already waiting to be shown";
        return taken;
    }
    std::optional<PushData> data = ReadPushData(additionalData, &taken.why);
    if (!data || !IsValidUtf8(message)) {
        if (data) taken.why = "its message is not UTF-8 text";
        taken.badInput = true;
        return taken;
    }
    // A gift of -20 becomes 0, so a push cannot take coins away.
    std::int32_t coin = data->coin < 0 ? 0 : data->coin;
    if (data->type == PushRecord::kReward) {
        record.SetPushType(PushRecord::kReward);
        taken.outcome = PushTaken::Outcome::Show;
        // A reward hands back the stored version, so the caller's write leaves the come-back count
        // unchanged.
        taken.version = record.PushVersion();
        taken.coin = coin;
    } else if (data->type == PushRecord::kComeback) {
        std::int32_t lastVersion = record.PushVersion();
        // Versions must rise: after 3, another 3 or a 2 is dropped and a 4 is taken.
        if (data->version <= lastVersion) {
            taken.why = "come-back version " + std::to_string(data->version) + " was taken already (last " +
                        std::to_string(lastVersion) + ")";
            return taken;
        }
        record.SetPushType(PushRecord::kComeback);
        taken.outcome = PushTaken::Outcome::Show;
        taken.version = data->version;
        taken.coin = coin;
    } else {
        record.Clear();
        taken.outcome = PushTaken::Outcome::Cleared;
        // The sender's text goes into the push log: escaped, so it cannot command a terminal.
        taken.why = data->type.empty()
                        ? "it has no type"
                        : "its type \"" + EscapeForMessage(data->type, 60) + "\" is not one the game shows";
    }
    return taken;
}

}  // namespace numivo
