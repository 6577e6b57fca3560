// A screen that opens by itself under the player's finger (the revive offer when the board
// reaches the line, a reward, a notice, a shop opened for lack of coins) takes no press for its
// first half second, while its buttons come in; a screen the player opened takes the next tap.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../core/board_fixture.h"
#include "platform/ui.h"
#include "ui/notice_ui.h"
#include "ui/screen_entrance.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

class Entrance : public BoardFixture {
public:
    using BoardFixture::gm;
    using GameFixture::Run;
    int Coins() const { return GameDataManager::Instance->gameData.coin.GetInt(); }

protected:
    UIManager* ui() const { return UIManager::Instance; }
    // Steps until the named screen is the one on top (at most 150 s of play).
    void UntilOnTop(const std::string& screen) {
        for (int i = 0; i < 150 * 60 && ui()->Peek() != screen; ++i) app->Step(1.0f / 60.0f);
        ASSERT_EQ(ui()->Peek(), screen);
    }
    float Fade(const std::string& button) {
        GameObject* go = app->engine().Find(button);
        auto* group = go ? go->GetComponent<CanvasGroup>() : nullptr;
        return group ? group->alpha : 1.0f;
    }
};

TEST_F(Entrance, AScreenThatOpensByItselfIgnoresPressesForHalfASecond) {
    struct Case {
        const char* what;
        std::function<void(Entrance&)> open;  // from a game in play, until the screen is about to open
        const char* screen;
        const char* button;
        std::function<bool(Entrance&)> acted = nullptr;  // by default: the screen closed
    };
    const auto paid = [](Entrance& t) { return t.Coins() != 500; };
    const Case cases[] = {
        {"revive offer at the line", [](Entrance& t) { t.Run("launcher 0 0\nshoot 90"); }, "ReviveUI",
         "ReviveUI/CoinRevive"},
        {"result after the last revive",
         [](Entrance& t) {
             t.gm->reviveCount = 4;
             t.gm->b_ShowAd = false;
             t.gm->EndGame();
         },
         "ResultUI", "ResultUI/Exit"},
        {"reward for a new block", [](Entrance& t) { t.Run("place 27 8\nfire 28 8"); }, "RewardUI",
         "RewardUI/FreeBtn", paid},
        {"coin shop for lack of coins",
         [](Entrance& t) {
             SetCoins(0);
             t.Run("press GameUI/NextBlockCoin");
         },
         "CoinShopUI", "CoinShopUI/Exit"},
        {"notice of a push on the title",
         [](Entrance& t) { t.Run("press GameUI/Pause\npress PauseUI/Home\npush reward 0 50 Hello"); },
         "NoticeUI", "NoticeUI/Exit", [](Entrance&) { return NoticeUI::Instance->closing; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SetCoins(500);
        c.open(*this);
        UntilOnTop(c.screen);
        const int coins = Coins();
        Run("frames 6");  // a tenth of a second: the thumb still at work
        EXPECT_LT(Fade(std::string("Canvas/") + c.button), 0.9f) << "its buttons are still coming in";
        Run(std::string("press ") + c.button);
        auto acted = [&] { return c.acted ? c.acted(*this) : ui()->Peek() != c.screen; };
        EXPECT_FALSE(acted()) << "the press does nothing";
        EXPECT_EQ(Coins(), coins) << "and costs nothing";
        Run("wait 0.5");
        EXPECT_EQ(Fade(std::string("Canvas/") + c.button), 1.0f);
        Run(std::string("press ") + c.button);
        EXPECT_TRUE(acted()) << "once in, it takes the press";
    }
}

TEST_F(Entrance, AScreenThePlayerOpenedTakesTheNextTapAtOnce) {
    struct Case {
        const char* open;
        const char* screen;
        const char* button;
    };
    const Case cases[] = {
        {"press GameUI/Pause", "PauseUI", "PauseUI/Exit"},
        {"press GameUI/Coin", "CoinShopUI", "CoinShopUI/Exit"},
        {"press GameUI/Record", "RecordUI", "RecordUI/Exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        Run(c.open);
        ASSERT_EQ(ui()->Peek(), c.screen);
        Run(std::string("press ") + c.button);
        EXPECT_NE(ui()->Peek(), c.screen);
        Run("press ContinueUI");
    }
    // The revive's own coin button is the player's request: the shop it opens takes input at once.
    Run("launcher 0 0\nshoot 90");
    UntilOnTop("ReviveUI");
    Run("wait 0.5\npress ReviveUI/Coin");
    ASSERT_EQ(ui()->Peek(), "CoinShopUI");
    Run("press CoinShopUI/Exit");
    EXPECT_EQ(ui()->Peek(), "ReviveUI");
}

}  // namespace
}  // namespace numivo::testing
