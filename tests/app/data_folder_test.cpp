// One data folder per game (--data DIR): the player's store and every file the desktop's local
// services keep go there, so a test beside a played game shares nothing with it. The program runs
// with its home and data folders inside the test's own folder, where anything that still went to
// the user's data folder would show.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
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

}  // namespace
