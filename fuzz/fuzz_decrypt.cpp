// Fuzzes the stored-text cipher with arbitrary stored text: Decrypt must never crash, and what it
// accepts must be exactly what Encrypt would have written for the text it returns (the format has
// one spelling per value). The same bytes taken as plain text must survive a round trip when they
// are UTF-8 and be refused otherwise.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/enc_dec.h"
#include "fuzz_check.h"

using numivo::EncDec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);

    std::string why;
    std::optional<std::string> plain = EncDec::Decrypt(input, &why);
    if (plain) {
        FUZZ_CHECK(numivo::IsValidUtf8(*plain));
        // Encrypt writes the empty text as "", so a cipher text of nothing only comes from outside.
        if (!plain->empty()) FUZZ_CHECK(EncDec::Encrypt(*plain) == input);
    } else {
        FUZZ_CHECK(!why.empty());
    }

    if (!input.empty()) {
        std::string sealed = EncDec::Encrypt(input);
        FUZZ_CHECK(sealed.size() == 4 * ((16 * (input.size() / 16 + 1) + 2) / 3));
        std::optional<std::string> back = EncDec::Decrypt(sealed);
        FUZZ_CHECK(back.has_value() == numivo::IsValidUtf8(input));
        if (back) FUZZ_CHECK(*back == input);
    }
    return 0;
}
