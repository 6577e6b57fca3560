// AES-128-CBC with PKCS#7 padding on OpenSSL's EVP or on mbedtls (see cipher.h). NUMIVO_CIPHER_MBEDTLS
// (set by the build) picks mbedtls; otherwise it is OpenSSL.
#include "platform/cipher.h"

#include <limits>

#if defined(NUMIVO_CIPHER_MBEDTLS)
#include <mbedtls/aes.h>
#else
#include <openssl/evp.h>

#include <memory>
#endif

namespace numivo {

namespace {
constexpr std::size_t kBlock = 16;
}  // namespace

#if defined(NUMIVO_CIPHER_MBEDTLS)

namespace {

// mbedtls' AES state, freed on every path.
struct Aes {
    Aes() { mbedtls_aes_init(&context); }
    ~Aes() { mbedtls_aes_free(&context); }
    Aes(const Aes&) = delete;
    Aes& operator=(const Aes&) = delete;
    mbedtls_aes_context context;
};

}  // namespace

CipherResult Aes128CbcEncrypt(const CipherBlock& key, const CipherBlock& iv, const unsigned char* data,
                              std::size_t size, std::string& out) {
    // PKCS#7: 1 to 16 bytes, each holding their count; a whole block of them after whole blocks.
    const std::size_t pad = kBlock - size % kBlock;
    out.assign(reinterpret_cast<const char*>(data), size);
    out.append(pad, static_cast<char>(pad));
    Aes aes;
    CipherBlock chain = iv;  // mbedtls moves the IV along as it goes
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    if (mbedtls_aes_setkey_enc(&aes.context, key.data(), 128) != 0 ||
        mbedtls_aes_crypt_cbc(&aes.context, MBEDTLS_AES_ENCRYPT, out.size(), chain.data(), bytes, bytes) !=
            0) {
        out.clear();
        return CipherResult::Failed;
    }
    return CipherResult::Done;
}

CipherResult Aes128CbcDecrypt(const CipherBlock& key, const CipherBlock& iv, const unsigned char* data,
                              std::size_t size, std::string& out) {
    out.clear();
    if (size == 0 || size % kBlock != 0) return CipherResult::Failed;
    out.resize(size);
    Aes aes;
    CipherBlock chain = iv;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    if (mbedtls_aes_setkey_dec(&aes.context, key.data(), 128) != 0 ||
        mbedtls_aes_crypt_cbc(&aes.context, MBEDTLS_AES_DECRYPT, size, chain.data(), data, bytes) != 0) {
        out.clear();
        return CipherResult::Failed;
    }
    // The same check as OpenSSL's EVP_DecryptFinal: a count of 1 to 16, and that many bytes of it.
    const unsigned char pad = bytes[size - 1];
    bool good = pad >= 1 && pad <= kBlock;
    for (std::size_t i = 0; good && i < pad; ++i) good = bytes[size - 1 - i] == pad;
    if (!good) {
        out.clear();
        return CipherResult::BadPadding;
    }
    out.resize(size - pad);
    return CipherResult::Done;
}

const char* CipherLibraryName() {
    return "mbedtls";
}

#else

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

constexpr std::size_t kMaxSize = static_cast<std::size_t>(std::numeric_limits<int>::max()) - 2 * kBlock;

}  // namespace

CipherResult Aes128CbcEncrypt(const CipherBlock& key, const CipherBlock& iv, const unsigned char* data,
                              std::size_t size, std::string& out) {
    // The cipher's state is kept for the next record (the game saves from one thread; each thread
    // that encrypts has its own).
    thread_local Ctx ctx(EVP_CIPHER_CTX_new());
    out.resize(size + kBlock);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    int len = 0, tail = 0;
    if (!ctx || size > kMaxSize ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes, &len, data, static_cast<int>(size)) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes + len, &tail) != 1) {
        out.clear();
        return CipherResult::Failed;
    }
    out.resize(static_cast<std::size_t>(len + tail));
    return CipherResult::Done;
}

CipherResult Aes128CbcDecrypt(const CipherBlock& key, const CipherBlock& iv, const unsigned char* data,
                              std::size_t size, std::string& out) {
    out.clear();
    if (size == 0 || size % kBlock != 0 || size > kMaxSize) return CipherResult::Failed;
    Ctx ctx(EVP_CIPHER_CTX_new());
    out.resize(size + kBlock);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    int len = 0, tail = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes, &len, data, static_cast<int>(size)) != 1) {
        out.clear();
        return CipherResult::Failed;
    }
    if (EVP_DecryptFinal_ex(ctx.get(), bytes + len, &tail) != 1) {
        out.clear();
        return CipherResult::BadPadding;
    }
    out.resize(static_cast<std::size_t>(len + tail));
    return CipherResult::Done;
}

const char* CipherLibraryName() {
    return "OpenSSL";
}

#endif

}  // namespace numivo
