// The whole visits of scripts/play/, played on the real scene: every step of each must go
// through, and the player ends with what the visit gave and took.
#include <gtest/gtest.h>

#include <fstream>

#include "app/game_fixture.h"
#include "data/game_data_manager.h"
#include "platform/os.h"
#include "platform/ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

TEST_F(GameFixture, AWholeVisitFromStartUpToTheTitleAgain) {
    std::ifstream script(NUMIVO_TEST_DATA "/../../scripts/play/full_loop.txt");
    ASSERT_TRUE(script.good());
    ::testing::internal::CaptureStderr();
    const int status = runner->Run(script, "full_loop.txt");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << err;

    UIManager* ui = UIManager::Instance;
    EXPECT_EQ(ui->openScreens(), std::vector<std::string>{"TitleUI"});
    EXPECT_TRUE(TitleUI::Instance->TitleUIActivate());
    GameDataManager* data = GameDataManager::Instance;
    // 100 to start, 100 for the boost, 10 from the reward, 100 from the coin shop's video, 100
    // for the first revive.
    EXPECT_EQ(data->gameData.coin.GetInt(), 10);
    EXPECT_EQ(data->gameData.hammer.GetInt(), 1);
    EXPECT_EQ(data->gameData.changer.GetInt(), 1);
    EXPECT_EQ(data->gameData.bestScore.GetInt(), 1024);
    EXPECT_EQ(TitleUI::Instance->bestScoreTxt->text, "1024");
    EXPECT_EQ(data->recordData.play, 1);
    EXPECT_EQ(data->recordData.collection[0], 1) << "one 1024 made";
    EXPECT_FALSE(app->prefs().HasKey("progress")) << "the lost game is not kept";
}

TEST_F(GameFixture, AroundTheTitleOverMidnightAndTwoRestarts) {
    GameAppConfig config = DefaultConfig();
    config.clockStart = LocalDateTime{2026, 12, 22, 23, 58, 0};
    Boot(nullptr, config);
    std::ifstream script(NUMIVO_TEST_DATA "/../../scripts/play/around_title.txt");
    ASSERT_TRUE(script.good());
    ::testing::internal::CaptureStderr();
    const int status = runner->Run(script, "around_title.txt");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << err;
    EXPECT_TRUE(app->engine().quitRequested()) << "the run ends by leaving the game";

    GameDataManager* data = GameDataManager::Instance;
    // Three prizes (a hammer, a changer, 200 coins) and the 50-coin gift of the push.
    EXPECT_EQ(data->gameData.hammer.GetInt(), 3);
    EXPECT_EQ(data->gameData.changer.GetInt(), 3);
    EXPECT_EQ(data->gameData.coin.GetInt(), 350);
    const int nextDay = static_cast<int>(LocalDateTime{2026, 12, 23, 0, 0, 0}.LocalDayNumber());
    EXPECT_EQ(app->prefs().GetInt("day", 0), nextDay);
    EXPECT_EQ(app->prefs().GetInt("dailycount", -1), 0);
    for (const char* key : {"sfx", "bgm", "vib", "push"}) EXPECT_EQ(app->prefs().GetInt(key, -1), 0) << key;
    EXPECT_TRUE(Dump()["reminders"].empty());
}

}  // namespace
}  // namespace numivo::testing
