// The cipher for stored text that a player could otherwise edit by hand (the player record, the
// play record, the saved game, the push-message state): AES-128-CBC with PKCS#7 padding, then
// standard Base64 with "=" padding and no line breaks. The key is the build's nine-character key
// text (NUMIVO_ENC_KEY) zero-padded to 16 bytes, and the same 16 bytes serve as the
// initialisation vector. A fixed IV equal to the key is weak (equal texts give equal cipher
// texts), but every value already stored depends on it, so it stays.
//
// On top of it, an encrypted integer slot in the preference store (GetInt/SetInt). Reads the store
// of Engine::Current(), or a store passed in. Depends on the platform's block cipher (platform/cipher.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numivo {

class PreferenceStore;

class EncDec {
public:
    // The build's key text: nine ASCII letters or digits.
    static const std::string_view ENC_KEY;

    // Base64 of the cipher text of the input's bytes; "" for "". Returns "" for a non-empty input
    // only if the cipher library itself fails (logged), so callers never store that.
    static std::string Encrypt(std::string_view textToEncrypt);
    // The same text as Encrypt, written into out (replacing what it held, keeping its room), for a
    // record saved again and again; false (out empty) only if the cipher library fails (logged).
    // out must be another string than the text.
    static bool EncryptInto(std::string_view textToEncrypt, std::string& out);
    // The inverse of Encrypt; "" for "". nullopt when the text is not canonical Base64, is not
    // whole cipher blocks, has wrong padding after decryption or is not UTF-8 (a wrong key gets
    // past the padding check about once in 256 tries, so the UTF-8 check matters). `why`, when
    // given, receives a short reason.
    static std::optional<std::string> Decrypt(std::string_view textToDecrypt, std::string* why = nullptr);

    // An encrypted integer under key: defalutValue when the key holds no text or the empty text;
    // 0 when the decrypted text is not a decimal 32-bit integer. Text that cannot be decrypted at
    // all reads as defalutValue and is first kept under a backup key (see stored_record.h).
    static std::int32_t GetInt(std::string_view key, std::int32_t defalutValue);
    static void SetInt(std::string_view key, std::int32_t iNum);
    static std::int32_t GetInt(PreferenceStore& store, std::string_view key, std::int32_t defalutValue);
    static void SetInt(PreferenceStore& store, std::string_view key, std::int32_t iNum);
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace numivo
