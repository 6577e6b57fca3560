// AES-128 in CBC mode with PKCS#7 padding, one whole text at a time: the block cipher under the
// stored-text cipher (data/enc_dec.h). The desktop build does it with OpenSSL's libcrypto, the web
// build with mbedtls' libmbedcrypto (NUMIVO_CIPHER in CMakeLists.txt); both give the same bytes,
// and the tests run on either.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace numivo {

using CipherBlock = std::array<unsigned char, 16>;

enum class CipherResult {
    Done,
    Failed,      // the library failed (or the text is too long for it)
    BadPadding,  // decrypted, but the last block's padding is not PKCS#7's (another key?)
};

// The cipher text of size bytes from data, padded to whole blocks, into out (replacing what it
// held, keeping its room). out must not hold the input.
CipherResult Aes128CbcEncrypt(const CipherBlock& key, const CipherBlock& iv, const unsigned char* data,
                              std::size_t size, std::string& out);
// The plain text of size bytes of cipher text (whole blocks), its padding removed, into out.
CipherResult Aes128CbcDecrypt(const CipherBlock& key, const CipherBlock& iv, const unsigned char* data,
                              std::size_t size, std::string& out);

// "OpenSSL" or "mbedtls": which library this build's cipher is.
const char* CipherLibraryName();

}  // namespace numivo
