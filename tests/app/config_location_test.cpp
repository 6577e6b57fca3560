// Where the program finds its configuration: next to itself, in an installed game's shared files,
// and only for the build tree's own programs in the source tree. A copy of the program started
// from anywhere reads the file beside it; with none, it says so in one line and plays on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/service_config.h"

extern char** environ;

using namespace numivo;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ConfigLocation, ItIsLookedForNextToTheProgramThenInTheSharedFiles) {
    EXPECT_EQ(ServiceConfig::Places("/opt/numivo/bin"),
              (std::vector<std::string>{"/opt/numivo/bin/config/numivo_config.json",
                                        "/opt/numivo/share/numivo/config/numivo_config.json"}));
    // The build tree's programs also fall back on the source tree, where the file is kept.
    const std::vector<std::string> build =
        ServiceConfig::Places(fs::path(NUMIVO_BINARY).parent_path().string());
    ASSERT_EQ(build.size(), 3u);
    EXPECT_TRUE(fs::is_regular_file(build.back())) << build.back();
    EXPECT_EQ(fs::path(build.back()).filename(), "numivo_config.json");
}

class MovedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("numivo-moved-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "script.txt") << "wait 1\ndump\nquit\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The game's program at `where` (a link to the build's file where the file system allows,
    // else a copy: either way the program finds itself there).
    fs::path PlaceProgram(const fs::path& where) {
        fs::create_directories(where.parent_path());
        std::error_code ec;
        fs::create_hard_link(NUMIVO_BINARY, where, ec);
        if (ec) fs::copy_file(NUMIVO_BINARY, where);
        return where;
    }

    // A configuration that is the build's own but for a support address, so that the warning
    // about it names the file that was read.
    static void WriteConfig(const fs::path& file) {
        const std::string source =
            ServiceConfig::Places(fs::path(NUMIVO_BINARY).parent_path().string()).back();
        nlohmann::ordered_json config = nlohmann::ordered_json::parse(Read(source));
        config["supportMail"] = "nobody";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << config.dump(2);
    }

    struct Result {
        int status = -1;
        std::string out, err;
    };

    // Runs the program headless on the script, in a home of the test's own, never through a shell.
    Result Run(const fs::path& program) {
        const fs::path out = dir_ / "run.out", err = dir_ / "run.err";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("HOME=", 0) != 0 && v.rfind("XDG_DATA_HOME=", 0) != 0) env.push_back(v);
        }
        env.push_back("HOME=" + (dir_ / "home").string());
        env.push_back("XDG_DATA_HOME=" + (dir_ / "xdg").string());
        std::vector<std::string> args{program.string(),         "--headless", "--data",
                                      (dir_ / "game").string(), "--script",   (dir_ / "script.txt").string()};
        auto pointers = [](std::vector<std::string>& v) {
            std::vector<char*> p;
            for (std::string& s : v) p.push_back(s.data());
            p.push_back(nullptr);
            return p;
        };
        std::vector<char*> argv = pointers(args), envp = pointers(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Result r;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return r;
        int raw = 0;
        waitpid(pid, &raw, 0);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Read(out);
        r.err = Read(err);
        return r;
    }

    fs::path dir_;
};

TEST_F(MovedProgram, ReadsTheConfigurationBesideItOrInItsSharedFiles) {
    struct Case {
        const char* what;
        fs::path program, config;
    };
    const Case cases[] = {
        {"beside it", dir_ / "copy" / "numivo", dir_ / "copy" / "config" / "numivo_config.json"},
        {"installed", dir_ / "usr" / "bin" / "numivo",
         dir_ / "usr" / "share" / "numivo" / "config" / "numivo_config.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceProgram(c.program);
        WriteConfig(c.config);
        Result r = Run(c.program);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err,
                  "numivo: warning: " + c.config.string() +
                      ": supportMail is not one mailbox, local@domain, without ?, &, #, %, spaces, quotes "
                      "or <>: \"nobody\"\n");
        EXPECT_TRUE(nlohmann::json::parse(r.out, nullptr, false).is_object()) << r.out;
    }
}

TEST_F(MovedProgram, WithoutAConfigurationItSaysSoInOneLineAndPlays) {
    const fs::path program = PlaceProgram(dir_ / "alone" / "numivo");
    Result r = Run(program);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "numivo: warning: no numivo_config.json (looked for " +
                         (dir_ / "alone" / "config" / "numivo_config.json").string() + ", " +
                         (dir_ / "share" / "numivo" / "config" / "numivo_config.json").string() +
                         "); the outside services run with the built-in defaults\n");
    nlohmann::json dump = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(dump.is_object()) << r.out;
    EXPECT_GT(dump["time"].get<double>(), 0.9) << "the game ran its second";
}

}  // namespace
