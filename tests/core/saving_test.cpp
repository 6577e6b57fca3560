// Saving a game in progress and coming back to it: the stored form of the record (and the save's
// direct text of it), a whole game
// kept across a restart, a shot caught in flight, where tapping to continue leads, records that
// hold nothing to resume, forgetting the saved game, damaged and impossible records, and two runs
// of the program on one --prefs file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "board_fixture.h"
#include "core/game_progress_data.h"
#include "core/game_progress_manager.h"
#include "data/enc_dec.h"
#include "data/stored_record.h"
#include "launcher/shooter.h"
#include "ui/ui_manager.h"

using namespace numivo;
using numivo::testing::BoardFixture;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "progress";

// A record with every member away from its default, and its exact stored text.
GameProgressData SampleRecord() {
    GameProgressData d;
    d.state = GameState::CHECK;
    d.previousState = GameState::SHOOT;
    d.score.SetInt(1234);
    d.reviveCount = 2;
    d.bestScoreInit = 500;
    d.bestScoreShow = true;
    d.nextBlock = true;
    d.collectNum = 12;
    d.list_Hexagon = {{7, 3, true, true, HexagonState::MOVE}, {32, 0, false, false, HexagonState::NONE}};
    d.mapPos = {12.3f, -0.5f};
    d.lastRow = 4;
    d.currentNum = 2;
    d.nextNum = 4;
    d.numRange = 6;
    return d;
}

std::string SampleText() {
    return "{\"state\":3,\"previousState\":2,\"score\":" + ZqDataEncrypt(1234).ToJson().dump() +
           ",\"reviveCount\":2,\"bestScoreInit\":500,\"bestScoreShow\":true,\"nextBlock\":true,"
           "\"collectNum\":12,"
           "\"list_Hexagon\":[{\"index\":7,\"num\":3,\"first\":true,\"hasCoin\":true,\"state\":1},"
           "{\"index\":32,\"num\":0,\"first\":false,\"hasCoin\":false,\"state\":0}],"
           "\"mapPos\":{\"x\":12.3,\"y\":-0.5},\"lastRow\":4,\"currentNum\":2,\"nextNum\":4,\"numRange\":6}";
}

// A game worth resuming: two hanging blocks, waiting for a shot.
json ResumableRecord() {
    GameProgressData d;
    d.state = GameState::SHOOT;
    d.previousState = GameState::SHOOT;
    d.score.SetInt(40);
    d.list_Hexagon = {{32, 2, true, false, HexagonState::NONE}, {33, 3, true, true, HexagonState::NONE}};
    d.currentNum = 1;
    d.nextNum = 2;
    return d.ToJson();
}

class Saving : public BoardFixture {
protected:
    // A start of the game on a store past the tutorial holding only the given "progress" text
    // (stored as it is: callers seal it when it should be readable).
    void StartWith(const std::string& progressText) {
        auto store = std::make_unique<MemoryPreferenceStore>();
        store->SetString("tutorial", "True");
        store->SetString(kKey, progressText);
        Boot(std::move(store));
        StartFromTitle();
        gm = GameManager::Instance;
    }

    // The next launch on the same store (quitting pauses, so the game is saved on the way).
    void Relaunch() {
        Run("restart");
        StartFromTitle();
        gm = GameManager::Instance;
    }

    json Stored() {
        StoredJson s = ReadEncryptedJson(app->prefs(), kKey);
        EXPECT_EQ(s.status, StoredText::Status::Read) << s.why;
        return s.value;
    }

    bool Resumed() {
        return gm->m_State == GameState::PAUSE && UIManager::Instance->continueUI->activeSelf();
    }

    // A new game as the start offers it: an empty board, no score, ready for the first shot.
    void ExpectNewGame() {
        EXPECT_FALSE(UIManager::Instance->continueUI->activeSelf());
        EXPECT_TRUE(UIManager::Instance->boostUI->activeSelf());
        Run("press BoostUI/Play");
        EXPECT_EQ(gm->m_State, GameState::FIRSTSHOOT);
        EXPECT_TRUE(gm->BoardHexagons().empty());
        EXPECT_EQ(gm->score.GetInt(), 0);
    }
};

}  // namespace

TEST(GameProgressRecord, IsWrittenCompactInItsOrderAndReadBack) {
    GameProgressData d = SampleRecord();
    EXPECT_EQ(d.ToJson().dump(), SampleText());
    std::optional<GameProgressData> back = GameProgressData::FromJson(json::parse(SampleText()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson().dump(), SampleText());
    EXPECT_EQ(back->mapPos.x, 12.3f);

    // Missing members keep their defaults, unknown ones are ignored, whole numbers place the board.
    back = GameProgressData::FromJson(json::parse(R"({"later":1,"mapPos":{"x":3,"y":-7}})"));
    ASSERT_TRUE(back);
    GameProgressData expected;
    expected.mapPos = {3, -7};
    EXPECT_EQ(back->ToJson(), expected.ToJson());
    EXPECT_EQ(back->nextNum, -1);
    EXPECT_FALSE(back->Resumable());

    back->list_Hexagon = {{1, 1}};
    back->Clear();
    EXPECT_EQ(back->ToJson(), GameProgressData{}.ToJson());
}

// The turn-end save writes its text directly; it must stay the JSON tree's dump, byte for byte,
// whatever the numbers: the board's place in every form a float takes, extreme counters, an empty
// and a full board, and a buffer that held a longer record before.
TEST(GameProgressRecord, TheSavesDirectTextIsTheTreesDumpByteForByte) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void(GameProgressData&)> change;
    };
    const Case cases[] = {
        {"the sample", [](GameProgressData&) {}},
        {"the defaults", [](GameProgressData& d) { d = GameProgressData{}; }},
        {"a whole-number place",
         [](GameProgressData& d) {
             d.mapPos = {0, -364};
         }},
        {"a place just above the dead line",
         [](GameProgressData& d) {
             d.mapPos = {-0.0f, -723.99994f};
         }},
        {"tiny and huge places",
         [](GameProgressData& d) {
             d.mapPos = {1e-7f, 3.4e38f};
         }},
        {"a fraction with many digits",
         [](GameProgressData& d) {
             d.mapPos = {0.1f, -1.0f / 3.0f};
         }},
        {"places that are no number",
         [](GameProgressData& d) {
             d.mapPos = {kNaN, -kInf};
         }},
        {"extreme counters",
         [](GameProgressData& d) {
             d.score.SetInt(std::numeric_limits<std::int32_t>::min());
             d.reviveCount = std::numeric_limits<int>::max();
             d.bestScoreInit = -1;
             d.nextNum = -1;
             d.state = static_cast<GameState>(99);  // read back later and refused by Problem()
         }},
        {"a full board",
         [](GameProgressData& d) {
             d.list_Hexagon.clear();
             for (int i = 0; i <= GameProgressData::kLastBlockIndex; ++i)
                 d.list_Hexagon.push_back(
                     {i, i % 30, i % 2 == 0, i % 3 == 0, static_cast<HexagonState>(i % 3)});
         }},
        {"an empty board", [](GameProgressData& d) { d.list_Hexagon.clear(); }},
    };
    std::string text(5000, 'x');  // what a longer record left behind must not survive
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameProgressData d = SampleRecord();
        c.change(d);
        d.WriteJson(text);
        EXPECT_EQ(text, d.ToJson().dump());
    }
}

TEST_F(Saving, AGameComesBackWhole) {
    SetBoard(Picture({"2 64 8c 128 16", ". 4 . 32c ."}));
    const std::string board = Board();
    gm->score.SetInt(777);
    gm->reviveCount = 2;
    gm->bestScoreInit = 500;
    gm->bestScoreShow = true;
    gm->nextBlock = true;
    gm->collectNum = 12;
    gm->mapParent->transform().SetAnchoredPosition({0, -123.4f});
    Shooter::Instance->currentNum = 3;
    Shooter::Instance->nextNum = 5;
    Shooter::Instance->numRange = 6;
    gm->m_State = gm->previousState = GameState::SHOOT;
    const int lastRow = gm->m_Map->lastRow;

    Run("pause");
    json stored = Stored();
    EXPECT_EQ(stored.dump(), GameProgressManager::Instance->progressData.ToJson().dump());
    EXPECT_EQ(stored["list_Hexagon"].size(), 7u);
    EXPECT_EQ(stored["mapPos"].dump(), R"({"x":0.0,"y":-123.4})");

    Relaunch();
    EXPECT_TRUE(Resumed());
    EXPECT_EQ(gm->previousState, GameState::SHOOT);
    EXPECT_EQ(Board(), board);
    EXPECT_EQ(gm->score.GetInt(), 777);
    EXPECT_EQ(gm->reviveCount, 2);
    EXPECT_EQ(gm->bestScoreInit, 500);
    EXPECT_TRUE(gm->bestScoreShow);
    EXPECT_TRUE(gm->nextBlock);
    EXPECT_EQ(gm->collectNum, 12);
    // The blocks had landed already: the board is not raised again for them.
    EXPECT_EQ(gm->mapParent->transform().anchoredPosition().y, -123.4f);
    EXPECT_EQ(gm->m_Map->lastRow, lastRow);
    EXPECT_EQ(Dump()["launcher"].dump(), R"({"current":3,"next":5,"numRange":6,"coin":false})");
    Run("wait 1");
    EXPECT_EQ(gm->m_State, GameState::PAUSE) << "the game waits for the tap to continue";
    EXPECT_EQ(gm->mapParent->transform().anchoredPosition().y, -123.4f);
}

TEST_F(Saving, AShotInFlightIsSavedInItsCellAndLandsOnResume) {
    SetBoard(Picture({". . 2 . ."}));
    Run("fire 27 0");
    ASSERT_EQ(gm->GetMapPoint(27)->m_Hexagon->m_State, HexagonState::MOVE) << "still flying";
    Run("pause");
    json stored = Stored();
    EXPECT_EQ(stored["state"], static_cast<int>(GameState::CHECK));
    EXPECT_EQ(stored["list_Hexagon"].dump(),
              R"([{"index":27,"num":0,"first":false,"hasCoin":false,"state":1},)"
              R"({"index":32,"num":0,"first":true,"hasCoin":false,"state":0}])");

    Relaunch();
    EXPECT_TRUE(Resumed());
    // The chain started with the rebuild: the landed 2 is already taken up by the 2 above it.
    EXPECT_EQ(gm->GetMapPoint(27)->m_Hexagon, nullptr);
    Settle();
    EXPECT_EQ(Board(), Picture({". . 4 . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .",
                                ". . . . ."}));
    EXPECT_EQ(gm->score.GetInt(), 4);
    EXPECT_EQ(gm->m_State, GameState::PAUSE);
    EXPECT_EQ(gm->previousState, GameState::SHOOT);
}

TEST_F(Saving, TappingToContinueLeadsWhereTheSavedStateSays) {
    struct Case {
        GameState saved, savedPrevious;
        bool resumes;
        GameState previous;  // after the resume
    };
    const Case cases[] = {
        {GameState::ITEM, GameState::FIRSTSHOOT, true, GameState::FIRSTSHOOT},
        {GameState::PAUSE, GameState::FIRSTSHOOT, true, GameState::FIRSTSHOOT},
        {GameState::PAUSE, GameState::SHOOT, true, GameState::SHOOT},
        {GameState::FIRSTSHOOT, GameState::NONE, true, GameState::FIRSTSHOOT},
        {GameState::CHECK, GameState::NONE, true, GameState::SHOOT},
        {GameState::EFFECT, GameState::SHOOT, true, GameState::SHOOT},
        {GameState::SHOOT, GameState::ITEM, true, GameState::SHOOT},
        // Nothing to go on with: a record never played, and games that had ended.
        {GameState::NONE, GameState::NONE, false, GameState::NONE},
        {GameState::REVIVE, GameState::SHOOT, false, GameState::NONE},
        {GameState::GAMEOVER, GameState::SHOOT, false, GameState::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.saved)) + " after " + ToString(c.savedPrevious));
        json record = ResumableRecord();
        record["state"] = static_cast<int>(c.saved);
        record["previousState"] = static_cast<int>(c.savedPrevious);
        StartWith(EncDec::Encrypt(record.dump()));
        if (!c.resumes) {
            ExpectNewGame();
            continue;
        }
        EXPECT_TRUE(Resumed());
        EXPECT_EQ(gm->previousState, c.previous);
        EXPECT_EQ(Board(), Picture({". . 8 16c .", ". . . . .", ". . . . .", ". . . . .", ". . . . .",
                                    ". . . . .", ". . . . ."}));
        EXPECT_EQ(gm->score.GetInt(), 40);
    }
}

TEST_F(Saving, NothingIsKeptOutsideAGameAndAClearedGameIsForgotten) {
    // The tutorial's scripted board is not a game to come back to.
    auto fresh = std::make_unique<MemoryPreferenceStore>();
    Boot(std::move(fresh));
    PassIntro();
    ASSERT_TRUE(GameManager::Instance->tutorialPlay);
    GameManager::Instance->m_State = GameState::FIRSTSHOOT;
    Run("pause");
    EXPECT_FALSE(app->prefs().HasKey(kKey));

    SetUp();
    SetBoard(Picture({". 8 . . ."}));
    gm->m_State = GameState::SHOOT;
    Run("pause\nresume");
    ASSERT_TRUE(app->prefs().HasKey(kKey));
    gm->ClearGame();
    EXPECT_FALSE(app->prefs().HasKey(kKey));
    EXPECT_EQ(GameProgressManager::Instance->progressData.ToJson(), GameProgressData{}.ToJson());
    Run("pause");  // no game now: nothing is written
    EXPECT_FALSE(app->prefs().HasKey(kKey));
    Relaunch();
    ExpectNewGame();
}

TEST_F(Saving, DamagedOrImpossibleRecordsStartANewGameAndAreKept) {
    using Patch = std::function<void(json&)>;
    struct Case {
        const char* what;
        std::string text;  // stored as it is when not empty
        Patch patch;       // otherwise: the resumable record, changed, then sealed
        bool resumes;
    };
    auto set = [](const char* key, json v) { return [key, v](json& r) { r[key] = v; }; };
    auto block = [](std::size_t i, const char* key, json v) {
        return [i, key, v](json& r) { r["list_Hexagon"][i][key] = v; };
    };
    const Case cases[] = {
        {"the record as saved", "", [](json&) {}, true},
        {"no next number drawn yet", "", set("nextNum", -1), true},
        {"the widest range and the highest numbers", "",
         [](json& r) {
             r["numRange"] = 7;
             r["currentNum"] = 29;
             r["nextNum"] = 29;
             r["list_Hexagon"][0]["num"] = 29;
             r["list_Hexagon"][1]["index"] = 0;
             r["lastRow"] = 0;
         },
         true},
        {"not the cipher's text", "Zm9v!!not-a-save", nullptr, false},
        {"not JSON", EncDec::Encrypt("{\"state\":2,"), nullptr, false},
        {"not an object", EncDec::Encrypt("[2]"), nullptr, false},
        {"blocks not a list", "", set("list_Hexagon", 5), false},
        {"a block not an object", "", [](json& r) { r["list_Hexagon"][0] = 3; }, false},
        {"a flag as a number", "", block(0, "first", 1), false},
        {"a place as text", "", set("mapPos", json{{"x", "a"}, {"y", 0}}), false},
        {"a score as a number", "", set("score", 40), false},
        {"a block below cell 0", "", block(0, "index", -1), false},
        {"a block in the ceiling", "", block(0, "index", 35), false},
        {"two blocks in one cell", "", block(1, "index", 32), false},
        {"a number below 2", "", block(0, "num", -1), false},
        {"a number past 2^30", "", block(0, "num", 30), false},
        {"an unknown block state", "", block(0, "state", 3), false},
        {"an unknown game state", "", set("state", 9), false},
        {"an unknown previous state", "", set("previousState", -1), false},
        {"a row below the board", "", set("lastRow", -1), false},
        {"a row above the board", "", set("lastRow", 7), false},
        {"a range too narrow", "", set("numRange", 4), false},
        {"a range too wide", "", set("numRange", 8), false},
        {"a current number past 2^30", "", set("currentNum", 30), false},
        {"a negative current number", "", set("currentNum", -1), false},
        {"a next number below -1", "", set("nextNum", -2), false},
        {"a next number past 2^30", "", set("nextNum", 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        if (text.empty()) {
            json record = ResumableRecord();
            c.patch(record);
            text = EncDec::Encrypt(record.dump());
        }
        ::testing::internal::CaptureStderr();
        StartWith(text);
        std::string err = ::testing::internal::GetCapturedStderr();
        if (c.resumes) {
            EXPECT_TRUE(Resumed());
            EXPECT_FALSE(app->prefs().HasKey(BackupKey(kKey)));
            EXPECT_EQ(err, "");
            continue;
        }
        ExpectNewGame();
        EXPECT_EQ(app->prefs().GetString(BackupKey(kKey)), text);
        EXPECT_NE(err.find("\"progress\""), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(SavingProgram, AScriptThatShootsPausesAndQuitsComesBackOnTheSamePrefsFile) {
    const fs::path folder = fs::temp_directory_path() / ("numivo-saving-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string prefs = (folder / "prefs.sqlite").string();
    auto run = [&](const std::string& name, const std::string& script, int seed) {
        std::ofstream(folder / (name + ".txt")) << script;
        std::string cmd = std::string(NUMIVO_BINARY) + " --headless --seed " + std::to_string(seed) +
                          " --script " + (folder / (name + ".txt")).string() + " --prefs " + prefs + " > " +
                          (folder / (name + ".out")).string() + " 2> " + (folder / (name + ".err")).string();
        EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
        std::ifstream in(folder / (name + ".out"));
        std::string line;
        std::getline(in, line);
        return json::parse(line, nullptr, false);
    };
    // Past the tutorial, a 2 under the ceiling and a 2 fired straight up at it.
    json before = run(
        "first",
        "pref-set tutorial True\nrestart\nads fill off\nwait 1.7\npress TitleUI/Play\npress BoostUI/Play\n"
        "frames 2\nplace 32 0\nlauncher 0 0\nshoot 90\nwait 2\n"
        "pause\ndump\nquit\n",
        1);
    json after = run("second", "ads fill off\nwait 1.7\npress TitleUI/Play\nframes 2\ndump\n", 2);
    fs::remove_all(folder);
    ASSERT_TRUE(before.is_object());
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(before["state"], "SHOOT");
    EXPECT_GT(before["score"].get<int>(), 0);
    EXPECT_EQ(after["state"], "PAUSE");
    EXPECT_EQ(after["previousState"], "SHOOT");
    EXPECT_EQ(after["cells"], before["cells"]);
    EXPECT_EQ(after["score"], before["score"]);
    EXPECT_EQ(after["launcher"]["current"], before["launcher"]["current"]);
    EXPECT_EQ(after["launcher"]["next"], before["launcher"]["next"]);
    EXPECT_EQ(after["launcher"]["numRange"], before["launcher"]["numRange"]);
    EXPECT_NEAR(after["mapY"].get<double>(), before["mapY"].get<double>(), 1e-3);
}

TEST_F(Saving, AGameInTheBackgroundStandsStillAndQuittingThereKeepsItAsItWas) {
    SetBoard(Picture({". 8 . . ."}));
    Fire(32, 2);
    ASSERT_EQ(gm->m_State, GameState::SHOOT);
    Run("wait 2");  // the board sinks while the player aims
    const json before = Dump();
    Run("pause");
    const std::string saved = Stored().dump();
    Run("wait 130");  // long enough for the board to sink past the dead line, were it running
    json during = Dump();
    for (const char* field : {"time", "state", "mapY", "cells", "score", "launcher"})
        EXPECT_EQ(during[field], before[field]) << field;
    EXPECT_EQ(Stored().dump(), saved);

    Run("resume\nframes 1");
    EXPECT_EQ(gm->m_State, GameState::SHOOT) << "it goes on where it was";
    EXPECT_EQ(Dump()["cells"], before["cells"]);
    const double mapY = Dump()["mapY"].get<double>();
    EXPECT_NEAR(mapY, before["mapY"].get<double>(), 1.0) << "one frame of sinking at most";
    Run("wait 1");
    EXPECT_LT(Dump()["mapY"].get<double>(), mapY) << "and sinks on as before";

    // Quitting from the background ends with the game as it was saved at the pause.
    Run("pause");
    const std::string atPause = Stored().dump();
    const std::string board = Board();
    Run("wait 60");
    EXPECT_EQ(Stored().dump(), atPause) << "nothing more is written in the background";
    Relaunch();
    EXPECT_TRUE(Resumed());
    EXPECT_EQ(Board(), board);
}

// A game that dies without pausing (a crash, a kill, a power cut) still has its last turn.
TEST_F(Saving, ACrashCostsAtMostTheShotInFlight) {
    auto crashAndStart = [this] {
        std::unique_ptr<PreferenceStore> kept = app->engine().ReleasePreferenceStore();
        Boot(std::move(kept));  // nothing more is written on the way down
        StartFromTitle();
        gm = GameManager::Instance;
    };
    SetBoard(Picture({". 8 . . ."}));
    Fire(32, 2);
    Fire(33, 4);
    ASSERT_EQ(gm->m_State, GameState::SHOOT);
    const std::string board = Board();
    const int score = gm->score.GetInt();
    const json launcher = Dump()["launcher"];
    Run("fire 27 3");  // in flight when the game dies
    crashAndStart();
    EXPECT_TRUE(Resumed());
    EXPECT_EQ(Board(), board);
    EXPECT_EQ(gm->score.GetInt(), score);
    EXPECT_EQ(Dump()["launcher"], launcher);

    // A game that ended is over after a crash too: no second life from the last turn.
    Run("press ContinueUI");
    gm->EndGame();
    crashAndStart();
    ExpectNewGame();
}
