// JSON text from outside the program (files that people or other programs write, stored text that
// may have been edited by hand) read with a bound on how deeply its arrays and objects nest.
// nlohmann's values copy, compare and print themselves by recursion, one call per level, so a value
// nested tens of thousands of levels deep overflows the stack long after it was read. The depth is
// therefore checked on the text itself, by one pass that builds nothing, before nlohmann makes a
// value of it: deeper text is refused as if it were not JSON at all.
//
// Depends on nlohmann/json only.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace numivo {

// Far above anything a program writes by design; small enough that every recursion over a value
// stays a few kilobytes of stack.
inline constexpr int kMaxJsonDepth = 64;

// Whether the arrays and objects of text nest at most maxDepth levels (a lone object is one
// level). Brackets inside strings, escaped quotes included, do not count. The text need not be
// JSON: for any text nlohmann reads, this is its real depth.
bool JsonNestsWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// The value of outside JSON text, or a discarded value when the text is not JSON or nests deeper
// than kMaxJsonDepth levels; `why` then says which, as the end of a sentence ("is not JSON",
// "nests arrays and objects deeper than 64 levels"). Never throws.
template <class Json>
Json ParseOutsideJson(std::string_view text, std::string* why = nullptr) {
    if (!JsonNestsWithin(text)) {
        if (why) *why = "nests arrays and objects deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return Json(Json::value_t::discarded);
    }
    Json value;
    try {
        value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    } catch (const std::exception&) {
        value = Json(Json::value_t::discarded);
    }
    if (value.is_discarded() && why) *why = "is not JSON";
    return value;
}

}  // namespace numivo
