#include "data/enc_dec.h"

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <limits>
#include <memory>

#include "data/stored_record.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

#ifndef NUMIVO_ENC_KEY
#error "NUMIVO_ENC_KEY (the stored-text cipher's key) comes from the build settings"
#endif

namespace numivo {

namespace {

constexpr bool IsKeyText(std::string_view k) {
    if (k.size() != 9) return false;
    for (char c : k)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}
static_assert(IsKeyText(NUMIVO_ENC_KEY), "NUMIVO_ENC_KEY must be nine ASCII letters or digits");

constexpr std::size_t kBlock = 16;

// The key text's bytes in a zeroed 16-byte buffer; also the IV.
std::array<unsigned char, kBlock> KeyBytes() {
    std::array<unsigned char, kBlock> k{};
    std::string_view text = EncDec::ENC_KEY;
    for (std::size_t i = 0; i < text.size() && i < kBlock; ++i) k[i] = static_cast<unsigned char>(text[i]);
    return k;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes canonical Base64 only: whole quads, "=" only as the last one or two characters, and
// zero bits where the padding cuts a character. EVP_DecodeBlock alone would take blanks, "=" in
// the middle and count the padding as decoded bytes.
std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (text.back() == '=') pad = (text[text.size() - 2] == '=') ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - pad; ++i)
        if (Base64Value(text[i]) < 0) return std::nullopt;
    if (pad == 2 && (Base64Value(text[text.size() - 3]) & 0x0F) != 0) return std::nullopt;
    if (pad == 1 && (Base64Value(text[text.size() - 2]) & 0x03) != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) != out.size()) return std::nullopt;
    out.resize(out.size() - pad);
    return out;
}

void EncodeBase64(const unsigned char* data, std::size_t size, std::string& out) {
    out.resize((size + 2) / 3 * 4 + 1);
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A decimal 32-bit integer with an optional sign and surrounding blanks.
std::optional<std::int32_t> ParseDecimal(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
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
        if (n - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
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
    if (textToEncrypt.empty()) return true;
    auto key = KeyBytes();
    // The cipher's state and the cipher text are kept for the next record (the game saves from one
    // thread; each thread that encrypts has its own).
    thread_local Ctx ctx(EVP_CIPHER_CTX_new());
    thread_local std::string cipher;
    cipher.resize(textToEncrypt.size() + kBlock);
    auto* bytes = reinterpret_cast<unsigned char*>(cipher.data());
    int len = 0, tail = 0;
    if (!ctx ||
        textToEncrypt.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - 2 * kBlock) ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), key.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes, &len,
                          reinterpret_cast<const unsigned char*>(textToEncrypt.data()),
                          static_cast<int>(textToEncrypt.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes + len, &tail) != 1) {
        LogError("the stored-text cipher failed; nothing is stored");
        return false;
    }
    EncodeBase64(bytes, static_cast<std::size_t>(len + tail), out);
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
    auto key = KeyBytes();
    Ctx ctx(EVP_CIPHER_CTX_new());
    std::string plain(cipher->size() + kBlock, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int len = 0, tail = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), key.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &len, reinterpret_cast<const unsigned char*>(cipher->data()),
                          static_cast<int>(cipher->size())) != 1)
        return fail("the cipher failed");
    if (EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) != 1) return fail("wrong padding (another key?)");
    plain.resize(static_cast<std::size_t>(len + tail));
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
            SetAside(store, key, stored.why, "its default " + std::to_string(defalutValue));
            return defalutValue;
        case StoredText::Status::Read:
            break;
    }
    return ParseDecimal(stored.text).value_or(0);
}

void EncDec::SetInt(PreferenceStore& store, std::string_view key, std::int32_t iNum) {
    std::string text = Encrypt(std::to_string(iNum));
    if (!text.empty()) store.SetString(key, text);
}

}  // namespace numivo
