// How a loader fuzz target turns its input into a stored value. The first byte chooses the form:
//   even: the rest is plain text that gets encrypted before it is stored, so the JSON parser and
//         the record's shape checks see arbitrary text (random cipher text almost never decrypts);
//   odd:  the rest is stored as it is, for the Base64 and cipher checks.
// An empty input stores nothing (the first start).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/enc_dec.h"
#include "platform/prefs.h"

namespace numivo::fuzz {

// Stores the input's value under key; returns the stored text ("" when nothing was stored).
inline std::string StoreFuzzedValue(PreferenceStore& store, std::string_view key, const std::uint8_t* data,
                                    std::size_t size) {
    if (size == 0) return {};
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string stored = (data[0] % 2 == 0) ? EncDec::Encrypt(rest) : rest;
    store.SetString(key, stored);
    return stored;
}

}  // namespace numivo::fuzz
