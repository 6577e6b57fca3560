// The stored-text cipher: its exact format (checked against OpenSSL directly, since stored values
// from every earlier run depend on it), the size rule, what Decrypt refuses, and the encrypted
// integer slot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/enc_dec.h"
#include "data/stored_record.h"
#include "data_test_util.h"
#include "platform/engine.h"
#include "platform/prefs.h"

using numivo::EncDec;
using numivo::testing::Aes;
using numivo::testing::B64;

TEST(EncDec, KeyIsNineLettersOrDigits) {
    // Nine characters fill only part of the 16-byte AES-128 key block; the other seven bytes are
    // zero. Changing the key in any way would make existing stored values unreadable.
    ASSERT_EQ(EncDec::ENC_KEY.size(), 9u);
    // The cast is needed because isalnum has undefined behaviour for negative values, which a
    // plain char may hold.
    for (char c : EncDec::ENC_KEY) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
}

TEST(EncDec, FormatIsAesCbcWithTheKeyAsIvThenBase64) {
    // The 16-byte text is the edge case: padding then adds a whole extra block, giving 32 cipher
    // bytes instead of 16.
    for (std::string s : {"0", "{\"play\":0}", "sixteen bytes!!!", "päivää 数字"})
        EXPECT_EQ(EncDec::Encrypt(s), B64(Aes(s, true))) << s;
}

TEST(EncDec, RoundTripAndSizeRule) {
    // n bytes of UTF-8 give 16 * (n / 16 + 1) cipher bytes and 4 * ceil(that / 3) characters.
    struct Case {
        std::string text;
        std::size_t chars;
    };
    // For 1000 bytes: 16 * (62 + 1) = 1008 cipher bytes, then 336 groups of three make 1344
    // characters. Going from 15 to 16 bytes adds a block, hence 24 and then 44. Empty text is the
    // exception to the rule: it stays empty, where the formula would give 24.
    const Case cases[] = {
        {"", 0},
        {"a", 24},
        {std::string(15, 'x'), 24},
        {std::string(16, 'x'), 44},
        {std::string(17, 'x'), 44},
        {"ünïcødé 数字 🎮", 44},  // 22 bytes
        {std::string(1000, 'z'), 1344},
    };
    for (const Case& c : cases) {
        std::string sealed = EncDec::Encrypt(c.text);
        EXPECT_EQ(sealed.size(), c.chars) << c.text;
        EXPECT_EQ(
            sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
        std::optional<std::string> back = EncDec::Decrypt(sealed);
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(*back, c.text);
    }
    // Equal texts give equal cipher texts: the price of the fixed IV the stored data relies on.
    EXPECT_EQ(EncDec::Encrypt("same"), EncDec::Encrypt("same"));
}

TEST(EncDec, DecryptRefusesWhatIsNotItsOwnOutput) {
    // Five bytes become one block, so this is 24 characters ending in "==". The cut and spliced
    // cases below depend on that length.
    const std::string good = EncDec::Encrypt("hello");
    struct Case {
        const char* what;
        std::string stored;
        const char* why;
    };
    std::string nonCanonical = B64(std::string(16, 'q'));     // 16 bytes end in "xx=="
    // With "==" at the end, the last data character is third from the end and carries two real
    // bits and four spare ones. A lenient decoder would ignore the spare bits and accept a second
    // spelling of the same bytes.
    nonCanonical[nonCanonical.size() - 3] = 'B';              // 'B' = 1: a spare bit set
    std::string nonCanonicalOne = B64(std::string(17, 'q'));  // 17 bytes end in "xxx="
    nonCanonicalOne[nonCanonicalOne.size() - 2] = 'B';        // one of its 2 spare bits set
    // The reasons also pin the order of the checks: Base64, whole blocks, padding, UTF-8. The line
    // break replaces a character, so the length stays 24 and only the character itself can be at
    // fault. Twelve characters are valid Base64 for 9 bytes, so that case fails on blocks. The
    // padding case ends in a zero byte, while a valid padding length runs from 1 to 16.
    const Case cases[] = {
        {"not Base64 characters", "%%%not base64%%%", "Base64"},
        {"length not a multiple of four", good.substr(0, good.size() - 1), "Base64"},
        {"line break", good.substr(0, 12) + "\n" + good.substr(12, 11), "Base64"},
        {"padding in the middle", "QQ==" + good, "Base64"},
        {"spare bits set", nonCanonical, "Base64"},
        {"spare bits set before one \"=\"", nonCanonicalOne, "Base64"},
        {"not whole blocks", B64("fifteen bytes!!"), "blocks"},
        {"wrong padding", B64(Aes(std::string(15, 'A') + '\0', false)), "padding"},
        {"not UTF-8", EncDec::Encrypt("\xff\xfe{}"), "UTF-8"},
        {"truncated", good.substr(0, 12), "blocks"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(EncDec::Decrypt(c.stored, &why).has_value()) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
    // Empty text is a valid stored value, not a refusal. An optional without a value compares
    // unequal to any string, so this also checks that a result is present.
    EXPECT_EQ(EncDec::Decrypt(""), std::string());
    EXPECT_EQ(EncDec::Encrypt(""), "");
}

TEST(EncDec, Utf8Check) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // The overlong forms both spell U+002F in more bytes than it needs, the surrogate is U+D800,
    // and F4 90 80 80 would be U+110000, one past the last code point.
    const Case cases[] = {
        {"ASCII", "abc", true},
        {"two, three, four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE", true},
        {"stray continuation", "\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "\xE2\x82", false},
        {"invalid lead", "\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(numivo::IsValidUtf8(c.bytes), c.valid) << c.what;
}

TEST(EncDec, EncryptedIntegerSlot) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;  // none: no key
        std::int32_t defaultValue;
        std::int32_t expect;
    };
    // A default of 7 tells the two fallbacks apart: missing, empty or undecryptable text gives the
    // default, while text that decrypts but is no 32-bit whole number gives 0. Surrounding blanks
    // and a plus sign are accepted.
    const Case cases[] = {
        {"missing key", std::nullopt, 7, 7},
        {"empty text", "", 7, 7},
        {"decrypts to abc", EncDec::Encrypt("abc"), 7, 0},
        {"decrypts to a number past 32 bits", EncDec::Encrypt("2147483648"), 7, 0},
        {"decrypts to a fraction", EncDec::Encrypt("1.5"), 7, 0},
        {"decrypts to a signed number", EncDec::Encrypt("-2147483648"), 7, INT32_MIN},
        {"decrypts to a padded number", EncDec::Encrypt(" +12 "), 7, 12},
        {"cannot be decrypted", "not cipher text", 7, 7},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps a value set aside by one from showing up in the next.
        numivo::MemoryPreferenceStore store;
        if (c.stored) store.SetString("k", *c.stored);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(EncDec::GetInt(store, "k", c.defaultValue), c.expect) << c.what;
        std::string err = ::testing::internal::GetCapturedStderr();
        // Only text that cannot be decrypted at all is set aside, and said so.
        bool setAside = store.HasKey("k.unreadable");
        EXPECT_EQ(setAside, std::string(c.what) == "cannot be decrypted") << c.what;
        if (setAside) {
            EXPECT_EQ(store.GetString("k.unreadable"), *c.stored);
            EXPECT_NE(err.find("\"k\""), std::string::npos) << err;
        }
    }

    // SetInt then GetInt, through the running engine's store.
    numivo::Engine engine;
    EncDec::SetInt("k", -5);
    EXPECT_EQ(EncDec::GetInt("k", 7), -5);
    // Reads the slot back as text to pin what is encrypted: the plain decimal digits with their
    // sign.
    EXPECT_EQ(EncDec::Decrypt(engine.prefs().GetString("k")), "-5");
}
