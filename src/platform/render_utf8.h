// The renderer's own text helpers: UTF-8 code points read and written (the text composer lays out
// code points, the font library takes UTF-8), and ASCII lower case for the names it compares
// (font families, OpenGL drivers). Depends on the standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace numivo::render_detail {

// Decodes one code point of UTF-8 at s[i] and moves i past it; broken sequences give U+FFFD.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i);

void AppendUtf8(std::string& out, std::uint32_t cp);

std::string Lowercase(std::string s);

}  // namespace numivo::render_detail
