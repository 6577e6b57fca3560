// The full-screen test advertisement is the topmost layer of the game: whatever its reward opens
// (the daily prize, the revive's tap to continue, ...) waits underneath, the advertisement's close
// button takes the first tap, and what waited plays its entrance once the advertisement is gone.
// Every place that asks for an advertisement, rewarded or between screens.
#include <gtest/gtest.h>

#include <string>

#include "../core/board_fixture.h"
#include "platform/camera.h"
#include "platform/event_system.h"
#include "services/ads_manager.h"
#include "services/local_ad_network.h"
#include "ui/daily_ui.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

class AdLayer : public BoardFixture {
protected:
    LocalAdNetwork& Network() { return *dynamic_cast<LocalAdNetwork*>(AdsManager::Instance->network()); }

    // The object the player's finger meets at the centre of the named object.
    GameObject* TopmostAt(const std::string& path) {
        GameObject* go = app->engine().Find(path);
        EXPECT_NE(go, nullptr) << path;
        if (!go) return nullptr;
        Rect r = go->transform().rect();
        Vec2 world = go->transform().LocalToWorld().Apply(r.Center());
        return app->engine().events().Raycast(app->engine().mainCamera()->WorldToScreen().Apply(world));
    }
    bool Under(GameObject* hit, const std::string& path) {
        GameObject* go = app->engine().Find(path);
        return hit && go && (hit == go || hit->IsDescendantOf(go));
    }
};

TEST_F(AdLayer, EveryAdvertisementStaysOnTopUntilItsFirstTapOnClose) {
    struct Case {
        const char* where;
        const char* setup;         // from a game in play, up to the button that asks for the advertisement
        const char* waiting;       // the screen its reward opens underneath ("" for none)
        bool noSavedGame = false;  // the title's play button then starts a new game
    };
    const Case cases[] = {
        {"title's play", "press TitleUI/Play", "BoostUI", true},
        {"daily prize",
         "press GameUI/Pause\npress PauseUI/Home\nwait 0.5\npress TitleUI/Daily\npress DailyUI/AdBtn",
         "DailyGetUI"},
        {"one more prize",
         "press GameUI/Pause\npress PauseUI/Home\nwait 0.5\npress TitleUI/Daily\npress DailyUI/AdBtn\nframes "
         "2\n"
         "ad finish\nwait 1\npress DailyGetUI/NextBtn\nwait 1.2\npress OneMoreUI/AdBtn",
         "DailyGetUI"},
        {"free coins", "press GameUI/Coin\npress CoinShopUI/Scroll/Content/PurchaseFreeCoin", "CoinShopUI"},
        {"free hammer", "press GameUI/Hammer\nwait 0.5\npress ItemShopUI/PurchaseFreeHammer", "ItemShopUI"},
        {"head-up preview", "press GameUI/NextBlockAd", "GameUI"},
        {"boost", "press TitleUI/Play\nframes 2\nad close\nwait 3\npress BoostUI/Ad", "BoostUI", true},
        {"revive", "launcher 0 0\nshoot 90\nwait 130\npress ReviveUI/AdRevive", "ContinueUI"},
        {"result (between screens)", "launcher 0 0\nshoot 90\nwait 130\npress ReviveUI/Exit", "ResultUI"},
        {"result's coins",
         "launcher 0 0\nshoot 90\nwait 130\npress ReviveUI/Exit\nframes 2\nad close\nwait 181\n"
         "wait 1.5\npress ResultUI/Adbtn",
         "ResultUI"},
        {"reward screen's coins", "place 27 8\nfire 28 8\nwait 3\npress RewardUI/AdBtn", "RewardUI"},
        {"reward screen (between screens)", "place 27 8\nfire 28 8\nwait 3\npress RewardUI/FreeBtn",
         "RewardUI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        SetUp();
        GameDataManager::Instance->gameData.hammer.SetInt(0);
        Run(c.noSavedGame ? "press GameUI/Pause\npress PauseUI/Home\nwait 0.5" : "");
        if (c.noSavedGame) gm->ClearGame();
        Run(c.setup);
        Run("frames 2");
        ASSERT_TRUE(Network().showing()) << "the advertisement is up";
        Run("wait 5.5");  // watched to its end: a rewarded one pays now, with the advertisement still up
        ASSERT_TRUE(Network().showing());
        if (*c.waiting) {
            EXPECT_EQ(UIManager::Instance->Peek(), c.waiting) << "waits underneath";
        }
        EXPECT_TRUE(Under(TopmostAt("Canvas/AdUI/Close"), "Canvas/AdUI/Close"))
            << "nothing covers its close button";
        EXPECT_TRUE(Under(TopmostAt("Canvas/AdUI/Test"), "Canvas/AdUI")) << "nor anything else of it";
        Run("press AdUI/Close");
        EXPECT_FALSE(Network().showing()) << "the first tap on close closes it";
        Run("frames 2");
        EXPECT_EQ(app->engine().time().timeScale, 1.0f);
    }
}

TEST_F(AdLayer, TheDailyPrizeGrowsInOnceTheAdvertisementHasClosed) {
    Run("press GameUI/Pause\npress PauseUI/Home\nwait 0.5\npress TitleUI/Daily\npress DailyUI/AdBtn\nframes "
        "2");
    DailyUI* daily = DailyUI::Instance;
    Run("wait 5.5");  // the prize is paid while the advertisement is still up: its picture waits
    EXPECT_EQ(daily->rewardImgRectTran->transform().sizeDelta(), (Vec2{0, 0}));
    Run("press AdUI/Close\nwait 1");
    EXPECT_EQ(daily->rewardImgRectTran->transform().sizeDelta(), daily->iconSize * 1.2f);
}

}  // namespace
}  // namespace numivo::testing
