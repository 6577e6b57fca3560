// Floating-point text through the C library, with std::to_chars' and std::from_chars' results
// (see number_text.h).
#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace numivo::number_text_c {

namespace {

// A finite, non-zero magnitude as significant digits (no trailing zeros) times a power of ten:
// d[0].d[1]d[2]... x 10^exponent.
struct Decimal {
    char digits[24] = {};
    int count = 0;
    int exponent = 0;
};

template <class T>
T ReadBack(const char* text) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// Writes d in printf's %e form into text (room for 40 characters).
void WriteScientific(const Decimal& d, char* text) {
    char* p = text;
    *p++ = d.digits[0];
    if (d.count > 1) {
        *p++ = '.';
        std::memcpy(p, d.digits + 1, static_cast<std::size_t>(d.count - 1));
        p += d.count - 1;
    }
    std::snprintf(p, 16, "e%d", d.exponent);
}

void DropTrailingZeros(Decimal& d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
}

// One unit more in the last of its digits.
void StepUp(Decimal& d) {
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {  // 9.99 -> 10.0: a one and a power of ten more
        d.digits[0] = '1';
        d.count = 1;
        ++d.exponent;
    }
    DropTrailingZeros(d);
}

// The fewest digits that read back as magnitude, the nearest such when several do. printf rounds
// correctly (ties to even, as to_chars does), so its p-digit form is the nearest p-digit
// decimal; where that one misses (just below a power of two, whose lower neighbour is nearer than
// its upper), the next p-digit decimal up may still read back, and no other p-digit one can.
template <class T>
Decimal Shortest(T magnitude) {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    char text[48];
    Decimal d;
    for (int p = 1; p <= kMaxDigits; ++p) {
        std::snprintf(text, sizeof text, "%.*e", p - 1, static_cast<double>(magnitude));
        d = Decimal{};
        const char* s = text;
        for (; *s && *s != 'e'; ++s)
            if (*s != '.') d.digits[d.count++] = *s;
        d.exponent = std::atoi(s + 1);
        // The step is in the p-th digit, so it is taken before the zeros go.
        Decimal up = d;
        StepUp(up);
        DropTrailingZeros(d);
        WriteScientific(d, text);
        if (ReadBack<T>(text) == magnitude) return d;
        WriteScientific(up, text);
        if (ReadBack<T>(text) == magnitude) return up;
    }
    return d;  // max_digits10 digits always read back
}

std::to_chars_result Put(char* first, char* last, const char* text, std::size_t size) {
    if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size);
    return {first + size, std::errc()};
}

template <class T>
std::to_chars_result ToCharsOf(char* first, char* last, T v) {
    const bool negative = std::signbit(v);
    if (std::isnan(v)) return negative ? Put(first, last, "-nan", 4) : Put(first, last, "nan", 3);
    if (std::isinf(v)) return negative ? Put(first, last, "-inf", 4) : Put(first, last, "inf", 3);
    if (v == 0) return negative ? Put(first, last, "-0", 2) : Put(first, last, "0", 1);

    const Decimal d = Shortest<T>(std::fabs(v));
    std::string sci, fixed;
    if (negative) sci = fixed = "-";
    // Scientific: d.ddde+XX, at least two digits of exponent.
    sci += d.digits[0];
    if (d.count > 1) {
        sci += '.';
        sci.append(d.digits + 1, static_cast<std::size_t>(d.count - 1));
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    sci += exponent;
    // Fixed: the same digits, with zeros to reach the point.
    if (d.exponent >= 0) {
        const int whole = d.exponent + 1;
        if (d.count <= whole) {
            // A whole number is written with all its own digits (as printf's %.0f does), not as
            // the shortest digits padded with zeros: 2^27 is 134217728, not 134217730.
            char whole_digits[320];
            std::snprintf(whole_digits, sizeof whole_digits, "%.0f", static_cast<double>(std::fabs(v)));
            fixed += whole_digits;
        } else {
            fixed.append(d.digits, static_cast<std::size_t>(whole));
            fixed += '.';
            fixed.append(d.digits + whole, static_cast<std::size_t>(d.count - whole));
        }
    } else {
        fixed += "0.";
        fixed.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        fixed.append(d.digits, static_cast<std::size_t>(d.count));
    }
    const std::string& text = fixed.size() <= sci.size() ? fixed : sci;
    return Put(first, last, text.data(), text.size());
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether [s, last) starts with word, letters in either case.
bool StartsWithWord(const char* s, const char* last, const char* word) {
    std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(last - s) < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (Lower(s[i]) != word[i]) return false;
    return true;
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, float v) {
    return ToCharsOf(first, last, v);
}

std::to_chars_result ToChars(char* first, char* last, double v) {
    return ToCharsOf(first, last, v);
}

std::from_chars_result FromChars(const char* first, const char* last, double& v) {
    const char* s = first;
    const bool negative = s != last && *s == '-';
    if (negative) ++s;
    if (StartsWithWord(s, last, "inf")) {
        s += StartsWithWord(s, last, "infinity") ? 8 : 3;
        v = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return {s, std::errc()};
    }
    if (StartsWithWord(s, last, "nan")) {
        s += 3;
        // "nan(chars)": letters, digits and '_' in the brackets, or the brackets are not read.
        if (s != last && *s == '(') {
            const char* c = s + 1;
            while (c != last && (IsDigit(*c) || (Lower(*c) >= 'a' && Lower(*c) <= 'z') || *c == '_')) ++c;
            if (c != last && *c == ')') s = c + 1;
        }
        v = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return {s, std::errc()};
    }
    const char* digits = s;
    bool anyDigit = false, nonZero = false;
    for (; s != last && IsDigit(*s); ++s) anyDigit = true, nonZero |= *s != '0';
    if (s != last && *s == '.') {
        ++s;
        for (; s != last && IsDigit(*s); ++s) anyDigit = true, nonZero |= *s != '0';
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    // The exponent counts only when it has digits: "1e" and "1e+" are read as "1".
    if (s != last && (*s == 'e' || *s == 'E')) {
        const char* e = s + 1;
        if (e != last && (*e == '+' || *e == '-')) ++e;
        if (e != last && IsDigit(*e)) {
            while (e != last && IsDigit(*e)) ++e;
            s = e;
        }
    }
    // strtod reads the same text, now that it is known to be nothing else.
    const std::string text(digits, s);
    const double magnitude = std::strtod(text.c_str(), nullptr);
    if (std::isinf(magnitude) || (magnitude == 0 && nonZero)) return {s, std::errc::result_out_of_range};
    v = negative ? -magnitude : magnitude;
    return {s, std::errc()};
}

}  // namespace numivo::number_text_c
