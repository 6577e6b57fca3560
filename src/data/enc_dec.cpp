/*
 * Turns text into encrypted Base64 and back, and keeps single integers in the preference store in
 * that form. Encrypting runs the cipher and then Base64; decrypting undoes them in reverse and
 * checks the form after each step, so damaged text yields a reason instead of garbage. The integer
 * functions without a store argument look up the running engine's store and pass it to the
 * overloads that do the work.
 */
#include "data/enc_dec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "data/stored_record.h"
#include "platform/cipher.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

#ifndef NUMIVO_ENC_KEY
#error "NUMIVO_ENC_KEY (the stored-text cipher's key) comes from the build settings"
#endif

namespace numivo {

namespace {

// Runs at compile time through the static_assert below, so a badly formed key stops the build
// instead of making stored values unreadable.
constexpr bool IsKeyText(std::string_view k) {
    if (k.size() != 9) return false;
    for (char c : k)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}
static_assert(IsKeyText(NUMIVO_ENC_KEY), "NUMIVO_ENC_KEY must be nine ASCII letters or digits");

constexpr std::size_t kBlock = 16;

// The key text's bytes in a zeroed 16-byte buffer; also the IV.
CipherBlock KeyBytes() {
    // The braces zero the whole block, so a nine-character key leaves the last seven bytes zero.
    CipherBlock k{};
    std::string_view text = EncDec::ENC_KEY;
    for (std::size_t i = 0; i < text.size() && i < kBlock; ++i) k[i] = static_cast<unsigned char>(text[i]);
    return k;
}

// Gives -1 for anything outside the alphabet, "=" included; the decoder relies on that both to
// refuse bad characters and to spot padding.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decodes canonical Base64 only: whole quads, "=" only as the last one or two characters, and
// zero bits where the padding cuts a character. No blanks, no line breaks, no "=" in the middle.
std::optional<std::string> DecodeBase64(std::string_view text) {
    // Past this line the text has at least four characters, so the look-backs by two and three
    // below stay inside it.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (text.back() == '=') pad = (text[text.size() - 2] == '=') ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - pad; ++i)
        if (Base64Value(text[i]) < 0) return std::nullopt;
    // With two "=" the last character gives only its top two bits to the byte, and the low four
    // must be zero. "QQ==" passes (Q is 16, binary 010000) and decodes to "A"; "QR==" (R is 17)
    // would give the same byte and is refused.
    if (pad == 2 && (Base64Value(text[text.size() - 3]) & 0x0F) != 0) return std::nullopt;
    // With one "=" three characters carry 18 bits for two bytes, so the low two must be zero.
    if (pad == 1 && (Base64Value(text[text.size() - 2]) & 0x03) != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // A padding character counts as zero bits; the bytes it stands for are not kept.
        std::uint32_t quad = 0;
        for (std::size_t k = 0; k < 4; ++k)
            quad = (quad << 6) | static_cast<std::uint32_t>(std::max(0, Base64Value(text[i + k])));
        // Four six-bit values fill 24 bits, so the top byte needs no mask.
        out += static_cast<char>(quad >> 16);
        out += static_cast<char>((quad >> 8) & 0xFF);
        out += static_cast<char>(quad & 0xFF);
    }
    // Each "=" stood for one zero byte appended by the last quad; those are cut off here.
    out.resize(out.size() - pad);
    return out;
}

// Standard Base64 with "=" padding and no line breaks.
void EncodeBase64(const unsigned char* data, std::size_t size, std::string& out) {
    out.clear();
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        // The last group may hold one or two bytes; the missing ones count as zero bits and their
        // digits become "=".
        const std::size_t n = std::min<std::size_t>(3, size - i);
        std::uint32_t triple = static_cast<std::uint32_t>(data[i]) << 16;
        if (n > 1) triple |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (n > 2) triple |= data[i + 2];
        out += kBase64Digits[(triple >> 18) & 0x3F];
        out += kBase64Digits[(triple >> 12) & 0x3F];
        out += n > 1 ? kBase64Digits[(triple >> 6) & 0x3F] : '=';
        out += n > 2 ? kBase64Digits[triple & 0x3F] : '=';
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A decimal 32-bit integer with an optional sign and surrounding blanks.
std::optional<std::int32_t> ParseDecimal(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus, so the plus is removed by hand. Without the
    // second test "+-5" would read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Refuses empty text, values out of range such as 2147483648, and trailing characters as in
    // "12x".
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

PreferenceStore* CurrentStore(std::string_view key) {
    Engine* e = Engine::Current();
    if (!e)
        LogError("no engine is running: the stored number \"" + std::string(key) + "\" cannot be reached");
    return e ? &e->prefs() : nullptr;
}

}  // namespace

const std::string_view EncDec::ENC_KEY = NUMIVO_ENC_KEY;

// Decodes each sequence into its code point and then checks the value. For E2 82 AC the lead byte
// gives 2, the next 0x82, the last 0x20AC, which is above the three-byte minimum 0x800.
bool IsValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp, min;
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (n - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes
        // must reach.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string EncDec::Encrypt(std::string_view textToEncrypt) {
    std::string out;
    EncryptInto(textToEncrypt, out);
    return out;
}

bool EncDec::EncryptInto(std::string_view textToEncrypt, std::string& out) {
    out.clear();
    // Empty text stays empty and skips the cipher, which would otherwise add a full block of
    // padding.
    if (textToEncrypt.empty()) return true;
    const CipherBlock key = KeyBytes();
    // The cipher text is kept for the next record (the game saves from one thread; each thread
    // that encrypts has its own).
    thread_local std::string cipher;
    // The same block is passed as key and as initialisation vector; Decrypt must do likewise.
    // PKCS#7 adds 1 to 16 bytes, so any 32-bit integer's text (at most 11 characters) fills one
    // block, or 24 Base64 characters.
    if (Aes128CbcEncrypt(key, key, reinterpret_cast<const unsigned char*>(textToEncrypt.data()),
                         textToEncrypt.size(), cipher) != CipherResult::Done) {
        LogError("the stored-text cipher failed; nothing is stored");
        return false;
    }
    EncodeBase64(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size(), out);
    return true;
}

std::optional<std::string> EncDec::Decrypt(std::string_view textToDecrypt, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (textToDecrypt.empty()) return std::string();
    std::optional<std::string> cipher = DecodeBase64(textToDecrypt);
    if (!cipher) return fail("not Base64");
    if (cipher->empty() || cipher->size() % kBlock != 0) return fail("not whole cipher blocks");
    const CipherBlock key = KeyBytes();
    std::string plain;
    switch (Aes128CbcDecrypt(key, key, reinterpret_cast<const unsigned char*>(cipher->data()), cipher->size(),
                             plain)) {
        case CipherResult::Done:
            break;
        case CipherResult::Failed:
            return fail("the cipher failed");
        case CipherResult::BadPadding:
            return fail("wrong padding (another key?)");
    }
    // A wrong key can by chance leave valid padding, so the text itself is checked as well.
    if (!IsValidUtf8(plain)) return fail("not UTF-8 text (another key?)");
    return plain;
}

std::int32_t EncDec::GetInt(std::string_view key, std::int32_t defalutValue) {
    PreferenceStore* store = CurrentStore(key);
    return store ? GetInt(*store, key, defalutValue) : defalutValue;
}

void EncDec::SetInt(std::string_view key, std::int32_t iNum) {
    if (PreferenceStore* store = CurrentStore(key)) SetInt(*store, key, iNum);
}

std::int32_t EncDec::GetInt(PreferenceStore& store, std::string_view key, std::int32_t defalutValue) {
    StoredText stored = ReadEncryptedText(store, key);
    switch (stored.status) {
        case StoredText::Status::Missing:
            return defalutValue;
        case StoredText::Status::Unreadable:
            // The unreadable text is handed to SetAside before the default is returned, so a later
            // SetInt does not come first.
            SetAside(store, key, stored.why, "its default " + std::to_string(defalutValue));
            return defalutValue;
        case StoredText::Status::Read:
            break;
    }
    // Text that decrypts but is no integer gives 0, not the caller's default.
    return ParseDecimal(stored.text).value_or(0);
}

void EncDec::SetInt(PreferenceStore& store, std::string_view key, std::int32_t iNum) {
    std::string text = Encrypt(std::to_string(iNum));
    // A number's text is never empty, so an empty result can only mean that the cipher failed; the
    // slot then keeps its old value.
    if (!text.empty()) store.SetString(key, text);
}

}  // namespace numivo
