// The player data in the whole game, driven through the headless runner: what a fresh store shows,
// a damaged store set up with pref-set, values kept across restarts and across two runs of the
// program on one --prefs file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_fixture.h"
#include "data/enc_dec.h"
#include "data/game_data_manager.h"
#include "data/game_setting_manager.h"
#include "platform/prefs.h"

using namespace numivo;
using numivo::testing::GameFixture;
namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // The process id keeps test processes running side by side apart, and the counter
        // separates folders made within one process, so no two live folders share a path.
        path_ = fs::temp_directory_path() /
                ("numivo-data-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing: an exception leaving a
        // destructor would terminate the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

}  // namespace

using DataScenario = GameFixture;

TEST_F(DataScenario, FreshStoreShowsANewPlayerAndWritesNoRecord) {
    // Half a second of play comes first, so a manager that wrote its defaults back during the
    // opening frames would be caught by the key checks below.
    Run("wait 0.5");
    auto d = Dump();
    EXPECT_EQ(d["coins"], 100);
    EXPECT_EQ(d["hammer"], 2);
    EXPECT_EQ(d["changer"], 2);
    EXPECT_EQ(d["best"], 0);
    ASSERT_TRUE(d["prefs"].is_object());
    // The defaults above must come from memory alone. A key appearing here would mean that merely
    // starting the game had turned a default into a stored value.
    for (const char* key : {"data", "record", "rate", "ratecount", "tutorial", "push", "sfx", "bgm", "vib"})
        EXPECT_FALSE(d["prefs"].contains(key)) << key;
    EXPECT_NE(GameDataManager::Instance, nullptr);
    EXPECT_NE(GameSettingManager::Instance, nullptr);
}

TEST_F(DataScenario, PrefCommandsWriteTheStoreAndRestartReadsIt) {
    // The arguments add to hammer, changer and coins in that order: 2 + 1 = 3 hammers and 100 +
    // 150 = 250 coins, which the dump after the restart must show.
    GameDataManager::Instance->AddItem(1, 0, 150);
    // The doubled spaces and the trailing one test how a value is cut from its line: blanks around
    // it go, those inside it stay. A key with nothing after it stores empty text, and "gone" is
    // written before it is deleted so that the delete has something to remove.
    Run("pref-set note  two  words \n"
        "pref-set-int sfx 0\n"
        "pref-set-int gone -7\n"
        "pref-delete gone\n"
        "pref-set empty\n"
        "restart");
    auto d = Dump();
    EXPECT_EQ(d["coins"], 250);
    EXPECT_EQ(d["hammer"], 3);
    EXPECT_FALSE(GameSettingManager::Instance->sfx);
    EXPECT_EQ(d["prefs"]["note"], "two  words");
    EXPECT_EQ(d["prefs"]["empty"], "");
    EXPECT_EQ(d["prefs"]["sfx"], 0);
    EXPECT_FALSE(d["prefs"].contains("gone"));
    // In key order, text as text and numbers as numbers.
    std::vector<std::string> keys;
    for (auto it = d["prefs"].begin(); it != d["prefs"].end(); ++it) keys.push_back(it.key());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_TRUE(d["prefs"]["data"].is_string());
}

TEST_F(DataScenario, DamagedStoreStartsWithDefaultsAndKeepsTheOriginal) {
    // Moves the coins away from their default first, so the 100 expected after the restart can't
    // be a balance that was simply left alone.
    GameDataManager::Instance->AddItem(0, 0, 900);
    ::testing::internal::CaptureStderr();
    // Two kinds of damage: "data" holds text that is no cipher output, and "record" holds a number
    // where text belongs. Each must be moved to its ".unreadable" key with its type intact, so 12
    // comes back as a number.
    Run("pref-set data Zm9v!!not-a-record\n"
        "pref-set-int record 12\n"
        "restart");
    std::string err = ::testing::internal::GetCapturedStderr();
    auto d = Dump();
    EXPECT_EQ(d["coins"], 100);
    EXPECT_EQ(d["prefs"]["data.unreadable"], "Zm9v!!not-a-record");
    EXPECT_EQ(d["prefs"]["record.unreadable"], 12);
    EXPECT_NE(err.find("\"data\""), std::string::npos) << err;
    EXPECT_NE(err.find("\"record\""), std::string::npos) << err;
    // Bytes that are not UTF-8 in the store still dump as JSON.
    app->prefs().SetString("odd", std::string("a\xff"
                                              "b"));
    Run("dump");
    EXPECT_NE(out.str().find("\"odd\":\"a\xEF\xBF\xBD"
                             "b\""),
              std::string::npos);
}

TEST_F(DataScenario, BadPrefCommandsNameTheProblem) {
    struct Case {
        const char* line;
        const char* says;
    };
    // 2147483648 is one more than the largest 32-bit integer, so it must be refused rather than
    // wrapped to a negative value. A bare "pref-set" lacks even a key, unlike "pref-set empty",
    // which is valid.
    for (Case c : {Case{"pref-set", "wrong arguments"}, Case{"pref-set-int k", "wrong arguments"},
                   Case{"pref-set-int k x", "expects a 32-bit whole number"},
                   Case{"pref-set-int k 2147483648", "expects a 32-bit whole number"},
                   Case{"pref-delete", "wrong arguments"}, Case{"restart now", "wrong arguments"}}) {
        // Runs the line directly on the runner to get its status and message back, since an error
        // is the expected result here.
        auto r = runner->RunLine(c.line);
        EXPECT_EQ(r.status, ScriptRunner::Status::Error) << c.line;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.line << " -> " << r.message;
    }
}

TEST_F(DataScenario, SavedValuesSurviveTheNextLaunchOnTheSameFile) {
    TempFolder folder;
    const std::string file = (folder / "prefs.sqlite").string();
    Boot(SqlitePreferenceStore::Open(file));
    // Takes the defaults to 2 + 2 = 4 hammers, 2 + 1 = 3 changers and 100 - 40 = 60 coins. None of
    // these equals its default, so a second launch that failed to load would show.
    GameDataManager::Instance->AddItem(2, 1, -40);
    GameDataManager::Instance->SaveRateCount();
    Run("quit");
    // The first game has to be gone before the file is opened again, so that what the second one
    // shows can have come only through the file.
    app.reset();  // the program ends

    Boot(SqlitePreferenceStore::Open(file));
    auto d = Dump();
    EXPECT_EQ(d["coins"], 60);
    EXPECT_EQ(d["hammer"], 4);
    EXPECT_EQ(d["changer"], 3);
    EXPECT_EQ(GameDataManager::Instance->rateCount, 1);
}

TEST(DataProgram, AScriptRunTwiceOnOnePrefsFileSeesTheFirstRun) {
    TempFolder folder;
    const std::string prefs = (folder / "prefs.sqlite").string();
    auto script = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // fully on disk before the program is started on it.
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    };
    // The first run stores a player record made by the game's own cipher, and a damaged play record.
    const std::string record = EncDec::Encrypt("{\"bestScore\":" + ZqDataEncrypt(2048).ToJson().dump() +
                                               ",\"coin\":" + ZqDataEncrypt(250).ToJson().dump() + "}");
    std::string first = script("first.txt", "pref-set data " + record + "\npref-set record garbage\nquit\n");
    std::string second = script("second.txt", "dump\n");
    auto run = [&](const std::string& s, const std::string& out) {
        // Standard output and error go to separate files, because the dump is parsed as JSON from
        // the first line of output and a warning mixed into it would break the parse.
        std::string cmd = std::string(NUMIVO_BINARY) + " --headless --seed 1 --script " + s + " --prefs " +
                          prefs + " > " + (folder / out).string() + " 2> " +
                          (folder / (out + ".err")).string();
        return std::system(cmd.c_str());
    };
    // The order matters: the first run changes the store only after its managers have loaded, so
    // the new values are first read, and the damaged one set aside, at the start of the second.
    ASSERT_EQ(run(first, "first.out"), 0);
    ASSERT_EQ(run(second, "second.out"), 0);
    std::ifstream in(folder / "second.out");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    auto d = nlohmann::json::parse(line);
    EXPECT_EQ(d["coins"], 250);
    EXPECT_EQ(d["best"], 2048);
    EXPECT_EQ(d["hammer"], 2);
    EXPECT_EQ(d["prefs"]["record.unreadable"], "garbage");
    std::ifstream err(folder / "second.out.err");
    std::string errText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(errText.find("\"record\""), std::string::npos) << errText;
}
