/*
 * Reads an integer from loose text: trims it, takes one sign, then parses the digits in 64 bits,
 * with 0 for each failure.
 */
#include "core/extentions.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace numivo {

namespace {
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
}  // namespace

int Extentions::TryParseInt(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Digits only from here: no second sign, no inner space, no fraction.
    if (s.empty() || s.front() < '0' || s.front() > '9') return 0;
    // The wider type holds 2147483648, so "-2147483648" can be negated and accepted, while the
    // same digits without a sign give 0.
    std::int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    // Parsing must reach the end of the text: "12a" stops at the letter and gives 0.
    if (ec != std::errc{} || end != s.data() + s.size()) return 0;
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<int>(value);
}

}  // namespace numivo
