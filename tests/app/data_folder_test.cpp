// One data folder per game (--data DIR): the player's store and every file the desktop's local
// services keep go there, so a test beside a played game shares nothing with it. The program runs
// with its home and data folders inside the test's own folder, where anything that still went to
// the user's data folder would show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "app/options.h"
#include "services/plugin_manager.h"

using namespace numivo;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("numivo-data-"s + info->name() + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    struct Result {
        int status = -1;
        std::string out, err;
    };

    // Runs the program with `args` (already quoted where needed).
    Result Program(const std::string& args) {
        const fs::path out = dir_ / "run.out", err = dir_ / "run.err";
        // The guard only keeps a window game that should have refused to start from hanging the run.
        const std::string cmd = "HOME='" + (dir_ / "home").string() + "' XDG_DATA_HOME='" +
                                UserData().string() + "' timeout 120 " + NUMIVO_BINARY + " " + args + " > '" +
                                out.string() + "' 2> '" + err.string() + "'";
        Result r;
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Read(out);
        r.err = Read(err);
        return r;
    }

    // Starts the program with `args` and goes on: the game keeps running while its script, a pipe,
    // is open for writing. Returns the program's own process id (the shell execs it).
    pid_t Start(const std::string& args, const std::string& name) {
        const std::string cmd = "HOME='" + (dir_ / "home").string() + "' XDG_DATA_HOME='" +
                                UserData().string() + "' exec " + NUMIVO_BINARY + " " + args + " > '" +
                                (dir_ / (name + ".out")).string() + "' 2> '" +
                                (dir_ / (name + ".err")).string() + "'";
        pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }

    // Opens the pipe a started game reads its script from, once the game has opened it (it has
    // then taken its locks and booted); -1 if the game ended first.
    static int OpenScriptPipe(const fs::path& fifo, pid_t game) {
        // The guard only keeps a game that never starts from hanging the run.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                return fd;
            }
            int status = 0;
            if (errno != ENXIO || waitpid(game, &status, WNOHANG) == game ||
                std::chrono::steady_clock::now() > giveUp)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string Script(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return Quoted(dir_ / name);
    }

    static std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path UserData() const { return dir_ / "xdg"; }

    fs::path dir_;
};

TEST_F(DataFolder, TheHeadlessStoreLivesInTheFolderMadeForItAndOutlivesTheRun) {
    const fs::path game = dir_ / "runs" / "first";  // neither folder is there yet
    Result set = Program("--headless --data " + Quoted(game) + " --script " +
                         Script("set.txt", "pref-set-int level 7\nquit\n"));
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(fs::is_regular_file(game / "prefs.sqlite"));

    Result again = Program("--headless --data " + Quoted(game) + " --script " + Script("dump.txt", "dump\n"));
    ASSERT_EQ(again.status, 0) << again.err;
    auto dump = nlohmann::json::parse(again.out, nullptr, false);
    ASSERT_TRUE(dump.is_object()) << again.out;
    EXPECT_EQ(dump["prefs"]["level"], 7);

    // With both, the store is the file given and the folder keeps the rest.
    const fs::path store = dir_ / "elsewhere.sqlite", other = dir_ / "runs" / "second";
    Result both = Program("--headless --data " + Quoted(other) + " --prefs " + Quoted(store) + " --script " +
                          Script("both.txt", "pref-set-int level 9\nquit\n"));
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_TRUE(fs::is_regular_file(store));
    EXPECT_TRUE(fs::is_directory(other));
    EXPECT_FALSE(fs::exists(other / "prefs.sqlite"));

    EXPECT_FALSE(fs::exists(UserData())) << "nothing went to the user's data folder";
}

TEST_F(DataFolder, AFolderThatCannotBeUsedIsRefusedBeforeTheGameStarts) {
    const fs::path file = dir_ / "a-file";
    std::ofstream(file) << "not a folder";
    const std::string script = Script("dump.txt", "dump\n");
    struct Case {
        const char* name;
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"a file, headless", "--headless --script " + script + " --data " + Quoted(file), "is not a folder"},
        {"a file, window", "--data " + Quoted(file), "is not a folder"},
        {"under a file", "--headless --script " + script + " --data " + Quoted(file / "game"), "cannot make"},
        {"no name", "--headless --script " + script + " --data ''", "--data needs a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Program(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--data"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "the game did not start";
    }
    EXPECT_EQ(Read(file), "not a folder");
    EXPECT_FALSE(fs::exists(UserData()));
}

// A command line may hold anything: what it says of it reaches the terminal as escapes, never as a
// command of the terminal's own (a colour, a line of its own).
TEST_F(DataFolder, TheCommandLineIsQuotedEscapedInItsErrors) {
    const fs::path file = dir_ / "\x1b[2Jfile";
    std::ofstream(file) << "not a folder";
    for (const std::string& args :
         {"'--x\x1b[31mRED'"s, "--seed '1\n2'"s,
          "--headless --script " + Script("dump.txt", "dump\n") + " --data " + Quoted(file)}) {
        SCOPED_TRACE(args);
        Result r = Program(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_TRUE(first.find("\\x1b") != std::string::npos || first.find("\\n") != std::string::npos)
            << first;
    }
}

// The window game, made as the shell makes it, without its window: each desktop service keeps its
// files in the folder given, and the user's data folder is not even made.
TEST_F(DataFolder, TheWindowGamesServicesKeepEveryFileInTheFolder) {
    struct Home {
        std::vector<std::pair<const char*, std::optional<std::string>>> saved;
        explicit Home(const fs::path& dir) {
            for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
                const char* old = std::getenv(name);
                saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            }
            setenv("HOME", (dir / "home").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
        }
        ~Home() {
            for (const auto& [name, value] : saved) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
    } home(dir_);
    const fs::path game = dir_ / "game";
    ASSERT_EQ(PrepareDataFolder(game.string()), "");
    fs::create_directories(game / "inbox");
    std::ofstream(game / "inbox" / "001.json")
        << R"({"body": "Your gift is here!", "data": {"type": "reward", "version": "0", "coin": "50"}})";

    ParsedOptions parsed = ParseOptions({"--data", game.string(), "--mute", "--seed", "1"});
    ASSERT_EQ(parsed.error, "");
    ::testing::internal::CaptureStderr();
    std::unique_ptr<GameApp> app = MakeGameApp(parsed.options);
    app->Boot();
    for (int i = 0; i < 3 * 60; ++i) app->Step(1.0f / 60.0f);
    ASSERT_NE(PluginManager::Instance, nullptr);
    PluginManager::Instance->SendLogEventComback();
    app->Shutdown();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(err.find("messages arrive from " + (game / "inbox").string()), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(game / "inbox" / "001.json")) << "the push was taken from the game's inbox";
    for (const char* file : {"prefs.sqlite", "push_service.json", "reminders.json", "analytics.jsonl"})
        EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
    EXPECT_FALSE(fs::exists(UserData()));
    EXPECT_FALSE(fs::exists(dir_ / "home")) << "nor anything under the home folder";
}

// One running game per player's data: a second start on data a game is playing says so in one line
// and ends with its own status, however it names the data and whichever kind of game it is; a
// runner on data of its own runs beside it, and the lock goes with the game however it ends.
TEST_F(DataFolder, ASecondGameOnThePlayersDataIsRefusedWhileTheFirstRuns) {
    const fs::path game = dir_ / "game", other = dir_ / "other", link = dir_ / "link";
    fs::create_directories(game);
    fs::create_directory_symlink(game, link);
    const fs::path fifo = dir_ / "script.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t first = Start("--headless --data " + Quoted(game) + " --script " + Quoted(fifo), "first");
    ASSERT_GT(first, 0);
    const int script = OpenScriptPipe(fifo, first);
    ASSERT_GE(script, 0) << Read(dir_ / "first.err");

    const std::string dump = Script("dump.txt", "dump\n");
    struct Case {
        const char* name;
        std::string args;
        bool refused;
    };
    const Case cases[] = {
        {"a runner on the same folder", "--headless --data " + Quoted(game) + " --script " + dump, true},
        {"a runner on it by another name", "--headless --data " + Quoted(link) + " --script " + dump, true},
        {"a runner given its store",
         "--headless --prefs " + Quoted(game / "prefs.sqlite") + " --script " + dump, true},
        {"a runner given its store by a relative name",
         "--headless --prefs " + Quoted(fs::relative(game / "prefs.sqlite")) + " --script " + dump, true},
        {"the window game on the same folder", "--mute --data " + Quoted(game), true},
        // Its services' files would still be the first game's.
        {"the window game keeping its store elsewhere",
         "--mute --data " + Quoted(game) + " --prefs " + Quoted(other / "own.sqlite"), true},
        {"a runner with a folder of its own", "--headless --data " + Quoted(other) + " --script " + dump,
         false},
        {"a runner on another store in the folder",
         "--headless --prefs " + Quoted(game / "another.sqlite") + " --script " + dump, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Program(c.args);
        if (c.refused) {
            EXPECT_EQ(r.status, kExitAlreadyRunning) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find("already running"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "") << "the game did not start";
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one dump: " << r.out;
        }
    }

    // However the first game ends, a kill included, the data is free again.
    kill(first, SIGKILL);
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, 0), first);
    close(script);
    Result after = Program("--headless --data " + Quoted(game) + " --script " + dump);
    EXPECT_EQ(after.status, 0) << after.err;

    EXPECT_NE(UsageText().find("3 when a game is already running"), std::string::npos);
    static_assert(kExitAlreadyRunning == 3, "the usage text and README say 3");
}

}  // namespace
