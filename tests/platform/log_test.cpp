// Outside text quoted in a message stays one printable line.
#include <gtest/gtest.h>

#include <string>

#include "platform/log.h"

using namespace numivo;

namespace {

// Runs outside text through the escaper and compares what a message would show. Ordinary text and
// valid UTF-8 pass unchanged, while controls, direction overrides and invalid bytes become visible
// escapes.
TEST(EscapeForMessage, ControlsDirectionMarksAndBrokenUtf8BecomeEscapes) {
    struct Case {
        const char* what;
        std::string text;
        const char* shown;
    };
    const Case cases[] = {
        {"plain text", "press TitleUI/Play", "press TitleUI/Play"},
        {"UTF-8 letters stay", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"a terminal's colour command", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"tab, line feed, return", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"a C1 control in UTF-8", "\xC2\x9BJ", "\\u009bJ"},
        {"a right-to-left override", "abc\xE2\x80\xAEtxt", "abc\\u202etxt"},
        {"bytes that are not UTF-8", "\xFF\xC3(", "\\xff\\xc3("},
        {"an overlong encoding", "\xC0\xAF", "\\xc0\\xaf"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeForMessage(c.text), c.shown) << c.what;
    // Past the limit, the text is cut to ten characters and "..." is added.
    EXPECT_EQ(EscapeForMessage(std::string(500, 'x'), 10), std::string(10, 'x') + "...");
}

}  // namespace
