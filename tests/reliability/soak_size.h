// How large a reliability run is: the default of `make test`, or the size `make soak` sets in the
// named environment variable (a positive number; anything else keeps the default).
#pragma once

#include <cstdlib>

namespace numivo::testing {

inline double SoakSize(const char* variable, double fallback) {
    const char* text = std::getenv(variable);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const double n = std::strtod(text, &end);
    return end && *end == '\0' && n > 0 && n < 1e9 ? n : fallback;
}

}  // namespace numivo::testing
