// Small helpers shared by the game's code: a forgiving integer parser for values that arrive as
// text from outside (push messages). Depends on the standard library only.
#pragma once

#include <string_view>

namespace numivo {

class Extentions {
public:
    // The decimal integer in s, with an optional sign and white space around it; 0 when s is
    // missing, empty, not a whole number or outside the 32-bit range.
    static int TryParseInt(std::string_view s);
    static int TryParseInt(const char* s) { return s ? TryParseInt(std::string_view(s)) : 0; }
};

}  // namespace numivo
