// Floating-point numbers to and from text, exactly as std::to_chars / std::from_chars do it: the
// shortest text that reads back as the same number, and a parse of the whole general format.
// Where the C++ library has the floating-point forms (the desktop's libstdc++), these are the
// library's own, so stored data and dumps keep every byte; where it has only the integer ones
// (the web build's libc++), the same results come from the C library's printf and strtod
// (number_text.cpp). The integer forms are everywhere and stay std's.
//
// The C-library forms are compiled everywhere, so the desktop tests compare them with the
// library's (tests/platform/number_text_test.cpp). Depends on the C and C++ libraries only.
#pragma once

#include <charconv>
#include <type_traits>
#include <version>

namespace numivo {

// The C-library forms, used where the C++ library has none.
namespace number_text_c {
// The shortest text that reads back as v; std::to_chars(first, last, v) without a format: fixed
// notation unless scientific is shorter, "inf", "nan", a '-' for negative values (and -0, -nan).
// {last, value_too_large} when it does not fit.
std::to_chars_result ToChars(char* first, char* last, float v);
std::to_chars_result ToChars(char* first, char* last, double v);
// std::from_chars(first, last, v): the longest prefix in the general format (no '+', no blanks,
// no hexadecimal); {first, invalid_argument} when there is none, {end, result_out_of_range} when
// it overflows to infinity or underflows to zero (v is then left unchanged).
std::from_chars_result FromChars(const char* first, const char* last, double& v);
}  // namespace number_text_c

// Whether the C++ library converts floating-point numbers itself (libstdc++ 11 on says so).
#if defined(__cpp_lib_to_chars)
inline constexpr bool kLibraryFloatChars = true;
#else
inline constexpr bool kLibraryFloatChars = false;
#endif

// For a float or a double.
template <class T>
requires std::is_same_v<T, float> || std::is_same_v<T, double> std::to_chars_result FloatToChars(char* first,
                                                                                                 char* last,
                                                                                                 T v) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, v);
#else
    return number_text_c::ToChars(first, last, v);
#endif
}

inline std::from_chars_result FloatFromChars(const char* first, const char* last, double& v) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, v);
#else
    return number_text_c::FromChars(first, last, v);
#endif
}

}  // namespace numivo
