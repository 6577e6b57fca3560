/*
 * Reading goes in layers: StoredValue finds out whether a key exists and holds a number or text,
 * ReadEncryptedText decrypts the text, and ReadEncryptedJson parses the result. A failure comes
 * back as a status with a reason, and reading changes nothing in the store. Writing runs the other
 * way, from JSON to text to cipher text, and touches the store only when the steps before it
 * succeeded. SetAside is a separate step that the caller takes after an unreadable result.
 */
#include "data/stored_record.h"

#include <optional>
#include <variant>

#include "data/enc_dec.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace numivo {

namespace {

// Backups are only made by hand-damaged or foreign data; this bounds the search, not the game.
constexpr int kMaxBackups = 100;

// The value under key with its type; nullopt when the key is missing.
std::optional<PrefValue> StoredValue(const PreferenceStore& store, std::string_view key) {
    if (!store.HasKey(key)) return std::nullopt;
    // A key holds one type; a read with the other type gives its default, so two different
    // defaults tell the types apart.
    std::int32_t a = store.GetInt(key, 0), b = store.GetInt(key, 1);
    // Text gives back the defaults 0 and 1, which differ; a stored 7 gives 7 twice and is returned
    // as a number.
    if (a == b) return PrefValue(a);
    return PrefValue(store.GetString(key));
}

}  // namespace

std::string BackupKey(std::string_view key) {
    return std::string(key) + ".unreadable";
}

StoredText ReadEncryptedText(const PreferenceStore& store, std::string_view key) {
    StoredText r;
    std::optional<PrefValue> value = StoredValue(store, key);
    if (!value) return r;
    if (std::holds_alternative<std::int32_t>(*value)) {
        r.status = StoredText::Status::Unreadable;
        r.why = "it holds a number, not text";
        return r;
    }
    const std::string& text = std::get<std::string>(*value);
    if (text.empty()) return r;
    std::optional<std::string> plain = EncDec::Decrypt(text, &r.why);
    if (!plain) {
        r.status = StoredText::Status::Unreadable;
        return r;
    }
    r.status = StoredText::Status::Read;
    r.text = std::move(*plain);
    return r;
}

StoredJson ReadEncryptedJson(const PreferenceStore& store, std::string_view key) {
    StoredText text = ReadEncryptedText(store, key);
    StoredJson r;
    r.status = text.status;
    r.why = std::move(text.why);
    // Missing and Unreadable go back as they are, with the reason found so far, and value stays
    // null.
    if (text.status != StoredText::Status::Read) return r;
    std::string problem;
    r.value = ParseOutsideJson<nlohmann::ordered_json>(text.text, &problem);
    if (r.value.is_discarded()) {
        r.status = StoredText::Status::Unreadable;
        r.why = "its text " + problem;
        r.value = nullptr;
    }
    return r;
}

bool WriteEncryptedJson(PreferenceStore& store, std::string_view key, const nlohmann::ordered_json& value) {
    std::string text;
    // dump throws on a string that is not valid UTF-8; it runs before any store call, so the
    // earlier record stays.
    try {
        text = value.dump();
    } catch (const nlohmann::ordered_json::exception& e) {
        LogError("\"" + std::string(key) + "\" is not stored: " + e.what());
        return false;
    }
    std::string sealed;
    return WriteEncryptedText(store, key, text, sealed);
}

bool WriteEncryptedText(PreferenceStore& store, std::string_view key, std::string_view text,
                        std::string& sealed) {
    if (!EncDec::EncryptInto(text, sealed) || sealed.empty()) return false;  // the cipher has said why
    store.SetString(key, sealed);
    return true;
}

std::string SetAside(PreferenceStore& store, std::string_view key, std::string_view why,
                     std::string_view goesOnWith) {
    // Only a copy is made: the value stays under its own key until someone overwrites it, so a
    // later start can meet it again.
    std::optional<PrefValue> value = StoredValue(store, key);
    if (!value) return {};
    std::string chosen;
    // A name that is free or already holds the same value ends the search. With "data.unreadable"
    // and "data.unreadable.2" both holding other values, i = 3 tries "data.unreadable.3"; the last
    // name tried ends in ".100".
    for (int i = 1; i <= kMaxBackups && chosen.empty(); ++i) {
        std::string candidate = BackupKey(key) + (i == 1 ? "" : "." + std::to_string(i));
        std::optional<PrefValue> held = StoredValue(store, candidate);
        if (!held) {
            if (const auto* text = std::get_if<std::string>(&*value))
                store.SetString(candidate, *text);
            else
                store.SetInt(candidate, std::get<std::int32_t>(*value));
            chosen = candidate;
        } else if (*held == *value) {
            chosen = candidate;  // kept already, by an earlier start
        }
    }
    std::string head = "the stored \"" + std::string(key) + "\" cannot be read (" + std::string(why) + ")";
    if (chosen.empty())
        LogError(head + " and no backup key is free; the game goes on with " + std::string(goesOnWith));
    else
        LogWarning(head + "; it is kept under \"" + chosen + "\" and the game goes on with " +
                   std::string(goesOnWith));
    return chosen;
}

}  // namespace numivo
