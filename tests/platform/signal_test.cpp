// Signals: the game's events upward. Listeners run at the emit, in the order they were connected,
// which is how the scene assembly fixes the order of a game's effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/signal.h"

using numivo::Signal;

TEST(Signal, ListenersRunInConnectionOrderWithTheArgumentsAndOnlyFromTheirConnection) {
    Signal<const char*, int> scored;
    std::vector<std::string> heard;
    scored.Emit("before anyone listens", 0);
    EXPECT_FALSE(scored.connected());
    scored.Connect(
        [&](const char* what, int n) { heard.push_back(std::string("hud ") + what + std::to_string(n)); });
    scored.Connect([&](const char* what, int n) {
        heard.push_back(std::string("fx ") + what + std::to_string(n));
        // Connected during an emit: heard from the next one on.
        if (n == 1) scored.Connect([&](const char*, int m) { heard.push_back("late " + std::to_string(m)); });
    });
    scored.Connect(nullptr);  // an empty listener is not kept
    EXPECT_EQ(scored.listenerCount(), 2u);
    scored.Emit("+", 1);
    scored.Emit("+", 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"hud +1", "fx +1", "hud +2", "fx +2", "late 2"}));
}
