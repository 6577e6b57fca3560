// Outside JSON text: its nesting is measured on the text, before anything is built, and text
// nested deeper than the bound is refused as not JSON.
#include <gtest/gtest.h>

#include <string>

#include "platform/json_text.h"

using namespace numivo;

namespace {

// Tests the depth limit on JSON from outside in two stages. The scanner is checked alone on small
// texts, where strings, escapes and stray closers could mislead a bracket count. Then the parser
// is checked to refuse what the scanner finds too deep, to tell that apart from malformed text,
// and to read the rest unchanged. The helper here builds balanced nesting of a given number of
// levels.
std::string Nested(int levels, const std::string& open = "[", const std::string& close = "]") {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

TEST(OutsideJson, NestingCountsBracketsOutsideStringsOnly) {
    struct Case {
        const char* what;
        std::string text;
        int limit;
        bool within;
    };
    // Depth is the most brackets open at once, so the siblings case peaks at 3, in "d". Surplus
    // closers must not take the count below zero: "]]]][[[" would otherwise end at -1 and pass a
    // limit of 2, though it opens three.
    const Case cases[] = {
        {"a lone object is one level", "{}", 1, true},
        {"an array in an array is two", "[[]]", 1, false},
        {"siblings do not add up", R"({"a":[1],"b":{"c":[]},"d":[[]]})", 3, true},
        {"brackets in a string", R"({"a":"[[[[{{{{"})", 1, true},
        {"an escaped quote does not end the string", R"({"a":"\"[[[["})", 1, true},
        {"an escaped backslash does", R"(["\\", [[]]])", 2, false},
        {"a string key", R"({"[[[[":1})", 1, true},
        {"closing brackets too many make no room", "]]]][[[", 2, false},
        {"not JSON at all, but flat", "hello, world", 0, true},
        {"the bound itself", Nested(kMaxJsonDepth), kMaxJsonDepth, true},
        {"one past the bound", Nested(kMaxJsonDepth + 1), kMaxJsonDepth, false},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonNestsWithin(c.text, c.limit), c.within) << c.what;
}

// The inbox file that once brought the game down: 64 KB of nothing but nesting, under a message.
TEST(OutsideJson, TextDeeperThanTheBoundIsRefusedAndAnyOtherIsReadAsItIs) {
    // The 32,746 arrays sit inside two objects, which makes 32,748 levels.
    const std::string deepest = R"({"body":"deep","data":{"a":)" + Nested(32'746) + "}}";
    // Each repeat opens an object and an array, two levels, so half the bound in repeats reaches
    // it exactly.
    const std::string bound = Nested(kMaxJsonDepth / 2, R"({"a":[)", "]}");  // 64 levels
    struct Case {
        const char* what;
        std::string text;
        const char* why;  // empty: read
    };
    const Case cases[] = {
        {"at the bound", bound, ""},
        {"one past the bound", "[" + bound + "]", "nests arrays and objects deeper than 64 levels"},
        {"arrays one past the bound", Nested(kMaxJsonDepth + 1),
         "nests arrays and objects deeper than 64 levels"},
        {"32,748 levels", deepest, "nests arrays and objects deeper than 64 levels"},
        {"not JSON", "{\"body\": ", "is not JSON"},
        {"deep in a string", R"({"body":")" + std::string(40'000, '[') + R"("})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        // Both JSON types must reach the same verdict, and the second call shows that the reason
        // may be left out.
        const nlohmann::json plain = ParseOutsideJson<nlohmann::json>(c.text, &why);
        const nlohmann::ordered_json ordered = ParseOutsideJson<nlohmann::ordered_json>(c.text);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(plain.is_discarded(), *c.why != '\0');
        EXPECT_EQ(ordered.is_discarded(), *c.why != '\0');
        if (!plain.is_discarded()) {
            // Accepted text must give the same value as a direct parse.
            EXPECT_EQ(plain, nlohmann::json::parse(c.text));
        }
    }
}

}  // namespace
