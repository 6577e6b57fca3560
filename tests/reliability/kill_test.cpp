// The game killed at any moment, while it starts, plays or writes, as a crash or a power button
// would: every time it starts again, nothing it had kept is damaged, and a saving player (who never
// spends) never finds a balance or the best score lower than at the start before. Each run is the
// real program with the random player; `make soak` repeats it many more times
// (NUMIVO_SOAK_KILLS).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "soak_size.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the game on the script with its output in files; the process id, or -1.
pid_t Start(const fs::path& script, const fs::path& data, const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {NUMIVO_BINARY,   "--headless", "--script",
                                     script.string(), "--data",     data.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, NUMIVO_BINARY, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? pid : -1;
}

struct Balances {
    int coins = 0, hammer = 0, changer = 0, best = 0;
};

// How long this machine takes from the start of the game to its first word, in milliseconds:
// the kills fall across the start and the first seconds of play, whatever the machine's pace (a
// sanitised build on a busy machine starts several times slower than a release build).
int StartUpMs(const fs::path& folder) {
    const fs::path data = folder / "pace", script = folder / "pace.txt", out = folder / "pace-out.txt",
                   err = folder / "pace-err.txt";
    std::ofstream(script) << "dump\nquit\n";
    const auto begun = std::chrono::steady_clock::now();
    const pid_t pid = Start(script, data, out, err);
    if (pid <= 0) return 0;
    int status = 0;
    ::waitpid(pid, &status, 0);
    fs::remove_all(data);
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun)
            .count());
}

}  // namespace

TEST(Reliability, AGameKilledAtAnyMomentStartsAgainAndKeepsEverything) {
    const int kills = static_cast<int>(numivo::testing::SoakSize("NUMIVO_SOAK_KILLS", 100));
    const fs::path folder = fs::temp_directory_path() / ("numivo-kills-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path data = folder / "data", script = folder / "play.txt", out = folder / "out.txt",
                   err = folder / "err.txt";
    std::mt19937 random(20261224);
    // Most kills come after the start, while the game plays and writes; some during it.
    const int startUp = std::max(100, StartUpMs(folder));
    std::uniform_int_distribution<int> lifetimeMs(100, startUp + 2400);

    Balances last;
    bool seen = false;
    int started = 0, setAside = 0, backwards = 0;
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i + 1));
        {
            std::ofstream s(script);
            s << "dump\nbot 100000 " << (i + 1) << " earn\n";  // a different game each time
        }
        const pid_t pid = Start(script, data, out, err);
        ASSERT_GT(pid, 0) << "cannot start " << NUMIVO_BINARY;
        std::this_thread::sleep_for(std::chrono::milliseconds(lifetimeMs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string said = ReadAll(err);
        ASSERT_FALSE(WIFEXITED(status))
            << "the game ended by itself (status " << WEXITSTATUS(status) << "):\n"
            << ReadAll(out) << said;
        EXPECT_EQ(said.find("unreadable"), std::string::npos) << said;
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos) {
                ++setAside;
                ADD_FAILURE() << "the store was set aside: " << entry.path();
            }
        // The first line is the game as it started: what the kill before left.
        const std::string text = ReadAll(out);
        const std::size_t eol = text.find('\n');
        if (eol == std::string::npos) continue;  // killed before it could say
        json dump = json::parse(text.substr(0, eol), nullptr, false);
        ASSERT_FALSE(dump.is_discarded()) << text.substr(0, eol);
        ++started;
        for (const auto& [key, value] : dump["prefs"].items())
            EXPECT_EQ(key.find(".unreadable"), std::string::npos) << "a record could not be read: " << key;
        Balances now{dump["coins"].get<int>(), dump["hammer"].get<int>(), dump["changer"].get<int>(),
                     dump["best"].get<int>()};
        if (seen && (now.coins < last.coins || now.hammer < last.hammer || now.changer < last.changer ||
                     now.best < last.best)) {
            ++backwards;
            ADD_FAILURE() << "a balance went back: coins " << last.coins << " -> " << now.coins
                          << ", hammers " << last.hammer << " -> " << now.hammer << ", changers "
                          << last.changer << " -> " << now.changer << ", best " << last.best << " -> "
                          << now.best;
        }
        last = now;
        seen = true;
    }
    EXPECT_GT(started, kills / 3) << "many runs get past their start before the kill";
    std::cout << "start-up " << startUp << " ms; kills " << kills << ", starts seen " << started
              << ", stores set aside " << setAside << ", balances gone back " << backwards
              << "; at the end coins " << last.coins << ", hammers " << last.hammer << ", changers "
              << last.changer << ", best " << last.best << '\n';
    fs::remove_all(folder);
}
