// Hostile and broken script lines, thousands of them generated from the runner's own commands
// with wrong, huge, negative, empty and binary arguments: each is refused with a message or
// done, and the game goes on (nothing crashes, under the sanitizers). NUMIVO_SOAK_LINES runs more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../app/game_fixture.h"
#include "soak_size.h"

namespace numivo::testing {
namespace {

// Builds script lines at random from a table of commands and a table of words, and hands them one
// at a time to the script runner. A line that comes back as Error must carry a message; any other
// status counts as done. Between lines the loop keeps the game usable, with a relaunch once a quit
// has been asked for and, now and then, a resume when it is paused. Every line therefore runs in
// whatever state the earlier ones left. A last run of ordinary commands follows the loop, which
// makes 2000 turns unless the environment variable gives another number.
int Lines() {
    return static_cast<int>(SoakSize("NUMIVO_SOAK_LINES", 2000));
}

TEST_F(GameFixture, GeneratedScriptLinesAreRefusedOrDoneAndTheGameGoesOn) {
    const std::vector<std::string> commands = {
        "wait",        "frames", "press",  "tap",      "down",  "move",     "up",
        "key",         "pause",  "resume", "capture",  "dump",  "pref-set", "pref-set-int",
        "pref-delete", "place",  "fire",   "tap-cell", "shoot", "launcher", "ads",
        "ad",          "push",   "bot",    "nonsense", "",      "#",        "restart"};
    // The word holding a zero byte is built with its length given: from the plain literal,
    // std::string would stop at that byte and give a second empty word.
    const std::vector<std::string> words = {"0",
                                            "1",
                                            "-1",
                                            "34",
                                            "35",
                                            "99999999999999999999",
                                            "1e308",
                                            "-1e308",
                                            "nan",
                                            "inf",
                                            "0x10",
                                            "3.5",
                                            "",
                                            "TitleUI/Play",
                                            "GameUI/Pause",
                                            "Canvas",
                                            "../..",
                                            "/etc/passwd",
                                            "a.png",
                                            "/proc/x.png",
                                            "on",
                                            "off",
                                            "finish",
                                            "close",
                                            "reward",
                                            "comeback",
                                            "coin",
                                            "earn",
                                            "back",
                                            "r",
                                            "f11",
                                            "data",
                                            "progress",
                                            "tutorial",
                                            "\x1b[31m",
                                            "\t",
                                            std::string("\0", 1),
                                            "\xff\xfe",
                                            "\xC3(",
                                            std::string(300, 'A'),
                                            "%s%n",
                                            "'\"",
                                            ";rm -rf /"};
    // The seed is fixed and the standard defines this generator's numbers exactly, so a line that
    // fails comes up again in the next run.
    std::mt19937 random(7);
    int refused = 0, done = 0;
    for (int i = 0; i < Lines(); ++i) {
        std::string line = commands[random() % commands.size()];
        // One of the 28 commands is picked, and 19 of 20 "restart" picks become "dump", so about
        // one line in 560 relaunches the game: three or four in 2000.
        if (line == "restart" && random() % 20) line = "dump";  // a relaunch now and then only
        // These commands get a small first argument, so a huge word can only follow it, as in
        // "wait 0.1 1e308".
        if (line == "wait" || line == "frames" || line == "bot") line += random() % 2 ? " 0.1" : " 3";
        const int n = static_cast<int>(random() % 5);
        for (int w = 0; w < n; ++w) line += " " + words[random() % words.size()];
        // The drawn words are thrown away for a capture, so that it is not pointed at a drawn path
        // such as a.png.
        if (line.rfind("capture", 0) == 0)
            line = "capture " + std::string(random() % 2 ? "/nonexistent/x.png" : "x.jpg");
        ScriptRunner::LineResult r = runner->RunLine(line);
        if (r.status == ScriptRunner::Status::Error) {
            ++refused;
            EXPECT_FALSE(r.message.empty()) << line;
        } else {
            ++done;
        }
        if (r.status == ScriptRunner::Status::Quit || app->engine().quitRequested()) Run("restart");
        // Resuming on about one turn in three leaves some of the next lines to meet a paused game.
        if (app->engine().applicationPaused() && random() % 3 == 0) Run("resume");
    }
    // The loop can end with the game paused, so resume comes before the wait.
    Run("resume\nwait 1\ndump");
    std::cout << "script lines: " << refused << " refused, " << done << " done\n";
}

}  // namespace
}  // namespace numivo::testing
