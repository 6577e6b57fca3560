/*
 * Counts open brackets in a single pass, skipping those inside strings, and stops at the first
 * that goes past the limit.
 */
#include "platform/json_text.h"

namespace numivo {

bool JsonNestsWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // An escape covers exactly one character, so after a pair of backslashes a quote still
            // closes the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // With maxDepth 2, [[],[]] passes, while [[[ fails at its third bracket.
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                // A closing bracket too many is not JSON (nlohmann refuses it); it opens nothing.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace numivo
