// The C-library forms of floating-point text (the web build's, whose C++ library has none) against
// the desktop C++ library's std::to_chars and std::from_chars: the same characters, the same end
// and the same error for every number and text here, including the board places the saved game
// stores (ShortestDouble in game_progress_data.cpp) and the numbers scripts give.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/number_text.h"

namespace {

using numivo::number_text_c::FromChars;
using numivo::number_text_c::ToChars;

template <class T>
std::string Text(T v, bool library) {
    char buf[64];
    auto [end, ec] = library ? std::to_chars(buf, buf + sizeof buf, v) : ToChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "error";
}

template <class T>
std::vector<T> Numbers(std::uint32_t seed) {
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    std::vector<T> out = {T(0),
                          -T(0),
                          T(1),
                          T(-1),
                          T(0.1),
                          T(123.4),
                          T(-123.4),
                          T(1e7),
                          T(1e16),
                          T(1e17),
                          T(1.5e-5),
                          T(123456789),
                          T(0.0001),
                          T(0.00001),
                          std::numeric_limits<T>::min(),
                          std::numeric_limits<T>::max(),
                          std::numeric_limits<T>::lowest(),
                          std::numeric_limits<T>::denorm_min(),
                          std::numeric_limits<T>::epsilon(),
                          std::numeric_limits<T>::infinity(),
                          -std::numeric_limits<T>::infinity(),
                          std::numeric_limits<T>::quiet_NaN(),
                          -std::numeric_limits<T>::quiet_NaN()};
    // Every power of two and of ten, and their neighbours: where the shortest text is hardest.
    for (int e = std::numeric_limits<T>::min_exponent - std::numeric_limits<T>::digits;
         e <= std::numeric_limits<T>::max_exponent; ++e) {
        T p = std::ldexp(T(1), e);
        out.insert(out.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, std::numeric_limits<T>::max())});
    }
    for (int e = std::numeric_limits<T>::min_exponent10 - 10; e <= std::numeric_limits<T>::max_exponent10;
         ++e)
        out.push_back(static_cast<T>(std::pow(10.0L, e)));
    std::mt19937_64 random(seed);
    // Board places: the map hangs from 0 and slides down a few thousand units, by any amount a
    // frame gives; and steps of the grid's row height and of tenths.
    std::uniform_real_distribution<T> place(T(-4000), T(100));
    for (int i = 0; i < 40000; ++i) out.push_back(place(random));
    for (int k = -3000; k <= 3000; ++k)
        out.insert(out.end(), {static_cast<T>(k * 0.1), static_cast<T>(k * 86.60254037844386), T(k) / T(64)});
    // And any number at all, bit pattern by bit pattern.
    for (int i = 0; i < 60000; ++i) out.push_back(std::bit_cast<T>(static_cast<Bits>(random())));
    return out;
}

template <class T>
void ExpectSameText(std::uint32_t seed) {
    int differences = 0;
    for (T v : Numbers<T>(seed)) {
        const std::string want = Text(v, true);
        const std::string got = Text(v, false);
        if (got != want && ++differences <= 20)
            ADD_FAILURE() << "bits " << std::hex
                          << std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(
                                 v)
                          << ": library \"" << want << "\", ours \"" << got << "\"";
    }
    EXPECT_EQ(differences, 0);
}

TEST(NumberText, ShortestFloatTextIsTheLibrarys) {
    ExpectSameText<float>(11);
}

TEST(NumberText, ShortestDoubleTextIsTheLibrarys) {
    ExpectSameText<double>(12);
}

TEST(NumberText, TooSmallABufferIsRefused) {
    char buf[4];
    auto [end, ec] = ToChars(buf, buf + sizeof buf, 123.45f);
    EXPECT_EQ(ec, std::errc::value_too_large);
    EXPECT_EQ(end, buf + sizeof buf);
    auto [end2, ec2] = ToChars(buf, buf + 3, 1e-30);  // "1e-30" needs five
    EXPECT_EQ(ec2, std::errc::value_too_large);
    EXPECT_EQ(end2, buf + 3);
}

struct Parsed {
    std::ptrdiff_t used;
    std::errc ec;
    double value;
};

Parsed Parse(const std::string& text, bool library) {
    double v = 42.0;  // what an error leaves
    auto [end, ec] = library ? std::from_chars(text.data(), text.data() + text.size(), v)
                             : FromChars(text.data(), text.data() + text.size(), v);
    return {end - text.data(), ec, v};
}

TEST(NumberText, ParseIsTheLibrarys) {
    std::vector<std::string> texts = {
        "0",
        "-0",
        "1",
        "-1",
        "12.5",
        ".5",
        "5.",
        ".",
        "-.",
        "-",
        "",
        "+1",
        " 1",
        "1 ",
        "1.2.3",
        "00012",
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "1e",
        "1e+",
        "1e-x",
        "1.5e3x",
        "2e308",
        "-2e308",
        "1e-400",
        "-1e-400",
        "4e-324",
        "2.5e-324",
        "2e-324",
        "1e-310",
        "0e999",
        "0.000e-999",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "inf",
        "-inf",
        "INF",
        "Infinity",
        "infinit",
        "infinityx",
        "nan",
        "-nan",
        "NaN",
        "nan()",
        "nan(abc_1)",
        "nan(a b)",
        "nan(",
        "na",
        "0x1p3",
        "0x10",
        "1,5",
        "١",
        "12abc",
        "123456789012345678901234567890",
        "0.1000000000000000055511151231257827",
        "9007199254740993",
        std::string(400, '9'),
        "0." + std::string(400, '0') + "1",
        "1" + std::string(400, '0') + "e-400",
        "-123.4",
        "3.14159",
        "1e0",
        "-e5",
        "e5",
    };
    // Every shortest text of the number tables reads back the same way too.
    for (double v : Numbers<double>(13)) {
        if (texts.size() > 30000) break;
        texts.push_back(Text(v, true));
    }
    for (const std::string& t : texts) {
        const Parsed want = Parse(t, true), got = Parse(t, false);
        EXPECT_EQ(got.used, want.used) << '"' << t << '"';
        EXPECT_EQ(got.ec, want.ec) << '"' << t << '"';
        if (std::isnan(want.value)) {
            EXPECT_TRUE(std::isnan(got.value)) << '"' << t << '"';
            EXPECT_EQ(std::signbit(got.value), std::signbit(want.value)) << '"' << t << '"';
        } else {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(want.value))
                << '"' << t << '"';
        }
    }
}

// The game's calls go to the library here, so nothing the desktop stores changes.
TEST(NumberText, TheDesktopUsesTheLibrary) {
    EXPECT_TRUE(numivo::kLibraryFloatChars);
}

}  // namespace
