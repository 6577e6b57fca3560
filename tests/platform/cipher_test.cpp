// The block cipher under the stored text, on whichever library this build uses: known cipher
// texts (from `openssl enc -aes-128-cbc`), and the padding it refuses, decided as OpenSSL decides.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "platform/cipher.h"

namespace {

using numivo::CipherBlock;
using numivo::CipherResult;

// Checks AES-128-CBC encryption and decryption in both directions under one fixed key and IV. The
// first test seals texts of chosen lengths, compares the result in hex with known answers, then
// opens it again. The second needs last blocks that a padding encryptor would never produce, so
// OpenSSL itself encrypts them raw, and the decryptor must then accept or refuse each one. Every
// call starts again from the same IV, so no case depends on another.
const CipherBlock kKey = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                          0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
const CipherBlock kIv = {0xf0, 0xe0, 0xd0, 0xc0, 0xb0, 0xa0, 0x90, 0x80,
                         0x70, 0x60, 0x50, 0x40, 0x30, 0x20, 0x10, 0x00};

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The loop variable is unsigned so that the shift gives an index from 0 to 15; a signed byte
    // above 0x7f would index before the table. 0xdc gives 13 and 12, hence "dc".
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// The pointer is borrowed from the string, so it holds only while that string lives and is not
// changed.
const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(Cipher, KnownCipherTexts) {
    struct Case {
        std::string plain;
        const char* cipher;
    };
    // Padding always adds at least one byte: 0 and 15 bytes seal to one block, while 16 already
    // needs a second, hence its 64 hex digits.
    const Case cases[] = {
        {"", "6431995611c0a30f53df1710cfc3eb76"},
        {"a", "06475263123960e2f4050b86837608d9"},
        {"fifteen bytes!!", "dc6217456dc3eb7242bfdc526d05bfbd"},
        {"sixteen bytes!!!", "8e78e41a0bf1d3071072372d2b813489149575263a9d58495f63eda529853e4f"},
        {R"({"play":3,"best":2048})", "2751606281b96dd811bde76331d2002ab3064d9ddaedeb6cd9c28fcf15fddbbf"},
    };
    for (const Case& c : cases) {
        // Starts longer than the 32 bytes of the longest result, so leftover bytes would show up
        // in the hex comparison.
        std::string sealed = "room left from an earlier record, longer than any of these";
        ASSERT_EQ(numivo::Aes128CbcEncrypt(kKey, kIv, Bytes(c.plain), c.plain.size(), sealed),
                  CipherResult::Done);
        EXPECT_EQ(Hex(sealed), c.cipher) << numivo::CipherLibraryName() << ": \"" << c.plain << '"';
        std::string back;
        ASSERT_EQ(numivo::Aes128CbcDecrypt(kKey, kIv, Bytes(sealed), sealed.size(), back),
                  CipherResult::Done);
        EXPECT_EQ(back, c.plain);
    }
}

// One block encrypted with no padding of its own, by OpenSSL: a last block of any bytes at all.
std::string RawBlock(const std::string& block) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    std::string out(32, '\0');
    int len = 0, tail = 0;
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, kKey.data(), kIv.data());
    // With padding on, OpenSSL would append a block of its own and the bytes under test would no
    // longer come last. With it off, the input must be whole blocks, so each case supplies exactly
    // 16 bytes.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, Bytes(block), 16);
    EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &tail);
    out.resize(static_cast<std::size_t>(len + tail));
    return out;
}

TEST(Cipher, PaddingIsCheckedAsOpenSslChecksIt) {
    struct Case {
        const char* what;
        std::string last;  // the decrypted last block
        CipherResult result;
        std::size_t kept;
    };
    const Case cases[] = {
        {"one byte of padding", std::string(15, 'x') + '\x01', CipherResult::Done, 15},
        {"a whole block of padding", std::string(16, '\x10'), CipherResult::Done, 0},
        {"three bytes", std::string(13, 'x') + "\x03\x03\x03", CipherResult::Done, 13},
        {"a count of zero", std::string(15, 'x') + '\0', CipherResult::BadPadding, 0},
        {"a count past the block", std::string(15, 'x') + '\x11', CipherResult::BadPadding, 0},
        {"bytes that differ from the count", std::string(13, 'x') + "\x03\x02\x03", CipherResult::BadPadding,
         0},
    };
    for (const Case& c : cases) {
        const std::string sealed = RawBlock(c.last);
        std::string back = "earlier";
        EXPECT_EQ(numivo::Aes128CbcDecrypt(kKey, kIv, Bytes(sealed), sealed.size(), back), c.result)
            << c.what;
        // The text before the padding is kept, and a refused block must leave the output empty:
        // "earlier" may not survive.
        EXPECT_EQ(back, c.last.substr(0, c.kept)) << c.what;
    }
    std::string back;
    // A length that is no whole number of blocks, or no input at all, is Failed rather than
    // BadPadding.
    EXPECT_EQ(numivo::Aes128CbcDecrypt(kKey, kIv, Bytes(std::string(15, 'q')), 15, back),
              CipherResult::Failed);
    EXPECT_EQ(numivo::Aes128CbcDecrypt(kKey, kIv, nullptr, 0, back), CipherResult::Failed);
}

}  // namespace
