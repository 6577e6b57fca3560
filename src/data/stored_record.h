// Reading and writing the records that live in the preference store as encrypted JSON text, and
// what happens when one cannot be read. A stored value that is not valid Base64, fails the
// cipher's padding check, is not UTF-8, is not JSON (or nests deeper than kMaxJsonDepth), or is
// JSON of the wrong shape must never stop the game: the loader goes on with the value it would
// have without the key, but first the stored text is copied unchanged to a backup key ("data" ->
// "data.unreadable"), so whatever the player had can still be recovered, and one line on standard
// error names the key.
//
// Depends on EncDec (enc_dec.h), the platform's PreferenceStore, outside JSON (json_text.h) and log,
// and nlohmann/json.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace numivo {

class PreferenceStore;

// Encrypted text under a key, decrypted.
struct StoredText {
    enum class Status {
        Missing,     // no key, or the empty text: use the default
        Read,        // text holds the decrypted value
        Unreadable,  // why says what is wrong; the caller sets the key aside
    };
    Status status = Status::Missing;
    std::string text;
    std::string why;
};
StoredText ReadEncryptedText(const PreferenceStore& store, std::string_view key);

// Encrypted JSON under a key, parsed. Read means value holds the parsed JSON (of any shape; the
// caller checks the shape and calls SetAside when it is wrong).
struct StoredJson {
    StoredText::Status status = StoredText::Status::Missing;
    nlohmann::ordered_json value;
    std::string why;
};
StoredJson ReadEncryptedJson(const PreferenceStore& store, std::string_view key);

// Stores the compact JSON text of value, encrypted, under key. false (logged, nothing stored) when
// the value cannot be written as JSON text or the cipher fails.
bool WriteEncryptedJson(PreferenceStore& store, std::string_view key, const nlohmann::ordered_json& value);
// Stores text (already JSON) encrypted under key, through sealed: the caller's buffer for the
// cipher text, kept with its room from one save to the next. false (nothing stored) when the text
// is empty or the cipher fails (logged).
bool WriteEncryptedText(PreferenceStore& store, std::string_view key, std::string_view text,
                        std::string& sealed);

// Copies the value under key (text or number, unchanged) to its backup key and logs one line:
// the key, why it cannot be read and what the game goes on with. The backup key is
// "KEY.unreadable"; if that already holds a different value, "KEY.unreadable.2", ".3", ... so an
// earlier backup is never overwritten. A value already kept under one of them is not copied again.
// Returns the backup key used ("" when the key is empty or gone, or no backup key is free).
std::string SetAside(PreferenceStore& store, std::string_view key, std::string_view why,
                     std::string_view goesOnWith);

// The first backup key name for a key.
std::string BackupKey(std::string_view key);

}  // namespace numivo
