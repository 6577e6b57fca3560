// The coin counter, played through the real scene: one on show on every screen that shows coins,
// payoffs that fly a handful of coins and count the counter up to the stored balance, and the
// marks of rewards taken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../core/board_fixture.h"
#include "data/game_data_manager.h"
#include "platform/ui.h"
#include "ui/coin_counter.h"
#include "ui/coin_shop_ui.h"
#include "ui/daily_ui.h"
#include "ui/game_ui.h"
#include "ui/notice_ui.h"
#include "ui/result_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

// Walks the tree depth first and adds each counter on show to the list. An inactive object ends
// the walk down that branch, so counters of closed screens are skipped. The shown() test is needed
// on top of that: a screen may stay active beneath another one while its counter is hidden.
void Collect(GameObject* go, std::vector<CoinCounter*>& out) {
    if (!go->activeInHierarchy()) return;
    if (auto* c = go->GetComponent<CoinCounter>(); c && c->shown()) out.push_back(c);
    for (GameObject* child : go->children()) Collect(child, out);
}

// Public, so that the tables of cases can drive the fixture.
class Counter : public BoardFixture {
public:
    using BoardFixture::gm;
    using GameFixture::Run;

    // The base sets up the scene first, because the two instances read after it come from that
    // scene. The payoff test calls this again for each case, which points ui and data at the new
    // scene.
    void SetUp() override {
        BoardFixture::SetUp();
        ui = UIManager::Instance;
        data = GameDataManager::Instance;
        ASSERT_NE(ui, nullptr);
    }

    // The counters a player sees now, over the whole scene.
    std::vector<CoinCounter*> Shown() {
        std::vector<CoinCounter*> out;
        // The search starts from the title screen's parent, so that the screens beside the title
        // are covered too.
        Collect(ui->titleUI->parent(), out);
        return out;
    }
    // The counter of the screen on top (the one that should be on show).
    CoinCounter* OnTop() {
        std::vector<CoinCounter*> shown = Shown();
        // Null stands for no counter as well as for two or more, so a caller's null check also
        // catches a duplicate.
        return shown.size() == 1 ? shown.front() : nullptr;
    }
    int Coins() { return data->gameData.coin.GetInt(); }
    // The game lost with `used` revives spent: the revive offer or, past the last, the result,
    // ready for a press.
    void Lose(int used, int score) {
        // Revives and score go in before EndGame, because they decide what follows: with 0 revives
        // used the revive offer opens, with 4 the result does.
        gm->reviveCount = used;
        gm->score.SetInt(score);
        gm->EndGame();
        // The next screen opens by itself about half a second later and then takes no input for a
        // moment; a shorter wait could lose the caller's press.
        Run("wait 1.1");
    }

    UIManager* ui = nullptr;
    GameDataManager* data = nullptr;
};

TEST_F(Counter, EveryScreenWithCoinsShowsExactlyOneCounterItsOwn) {
    // One stop on a walk through the screens. `go` starts from wherever the step before it ended,
    // so the steps can't be reordered or run alone.
    struct Step {
        const char* what;
        std::function<void(Counter&)> go;
        std::function<GameObject*(UIManager&)> screen;  // whose counter shows
    };
    const Step steps[] = {
        {"game", [](Counter&) {}, [](UIManager& u) { return u.gameUI; }},
        {"coin shop over the game", [](Counter& t) { t.Run("press GameUI/Coin"); },
         [](UIManager& u) { return u.coinShopUI; }},
        {"the game again", [](Counter& t) { t.Run("press CoinShopUI/Exit"); },
         [](UIManager& u) { return u.gameUI; }},
        {"item shop",
         [](Counter& t) {
             t.Run("press ContinueUI/TapContinue");
             // Adding the negative of the stock empties it, for example 3 + (-3) = 0. With no
             // hammer left, the Hammer button opens the item shop instead of using one.
             t.data->AddItem(-t.data->gameData.hammer.GetInt(), 0, 0);
             t.gm->m_State = GameState::SHOOT;
             t.Run("press GameUI/Hammer\nwait 0.5");
         },
         [](UIManager& u) { return u.itemShopUI; }},
        {"coin shop over the item shop", [](Counter& t) { t.Run("press ItemShopUI/Coin"); },
         [](UIManager& u) { return u.coinShopUI; }},
        {"item shop again", [](Counter& t) { t.Run("press CoinShopUI/Exit"); },
         [](UIManager& u) { return u.itemShopUI; }},
        {"revive",
         [](Counter& t) {
             // Closing the shop leaves the continue screen up; its tap gets back to the game
             // before it is lost.
             t.Run("press ItemShopUI/Exit\npress ContinueUI/TapContinue");
             t.Lose(0, 300);
         },
         [](UIManager& u) { return u.reviveUI; }},
        {"result",
         [](Counter& t) {
             t.gm->b_ShowAd = false;  // no interstitial over it
             t.Run("press ReviveUI/Exit\nwait 1.2");
         },
         [](UIManager& u) { return u.resultUI; }},
        {"title", [](Counter& t) { t.Run("press ResultUI/Exit\nwait 0.5"); },
         [](UIManager& u) { return u.titleUI; }},
        {"daily", [](Counter& t) { t.Run("press TitleUI/Daily"); }, [](UIManager& u) { return u.dailyUI; }},
        {"notice",
         [](Counter& t) {
             t.Run("press DailyUI/Exit");
             // The second argument is the gift in coins. With 0 nothing is paid, so this step
             // looks only at which counter shows.
             NoticeUI::Instance->ShowOverTitle("Hello", 0);
             t.Run("frames 2");
         },
         [](UIManager& u) { return u.noticeUI; }},
        {"title after the notice", [](Counter& t) { t.Run("wait 0.5\npress NoticeUI/Exit\nframes 2"); },
         [](UIManager& u) { return u.titleUI; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.go(*this);
        std::vector<CoinCounter*> shown = Shown();
        // An assertion, not an expectation: front() on an empty list is undefined, and a wrong
        // screen here would spoil the steps after it.
        ASSERT_EQ(shown.size(), 1u);
        // The parent tells whose counter it is; a count of one alone would also pass if the
        // covered screen's counter were the one left showing.
        EXPECT_EQ(shown.front()->gameObject()->parent(), s.screen(*ui));
        EXPECT_EQ(shown.front()->count->text, std::to_string(Coins()));
    }
}

// One way of being paid coins. The test runs the same checks on each, starting from a balance of
// 250.
struct Payoff {
    const char* what;
    int amount;
    // From the game in play to the moment the coins are paid.
    std::function<void(Counter&)> pay;
    // The offer's place once it is taken: its mark shows (null: the offer has none).
    std::function<GameObject*()> mark;
};

const Payoff kPayoffs[] = {
    {"the result's advertisement", 100,
     [](Counter& t) {
         // This advertisement gives its reward inside the call, so the coins are paid during the
         // button press itself.
         EndScreenHooks::showRewardedAd = [](std::function<void()> reward) { reward(); };
         t.gm->b_ShowAd = false;  // no interstitial over the result
         // Four revives are spent, so the lost game skips the revive offer and goes to the result.
         t.Lose(4, 100);
         t.Run("press ResultUI/Adbtn");
     },
     [] { return ResultUI::Instance->adCollected; }},
    {"the coin shop's free offer", CoinShopUI::kFreeCoins,
     [](Counter& t) {
         t.Run("press GameUI/Coin");
         // The shop keeps its own hook on its instance, apart from EndScreenHooks, and it must be
         // set before the offer is pressed.
         CoinShopUI::Instance->showRewardedAd = [](std::function<void()> reward) { reward(); };
         t.Run("press CoinShopUI/Scroll/Content/PurchaseFreeCoin");
     },
     [] { return CoinShopUI::Instance->coinFreeCollected; }},
    {"a notice's gift", 50,
     [](Counter& t) {
         t.Run("press GameUI/Pause\npress PauseUI/Home\nwait 0.5");
         NoticeUI::Instance->ShowOverTitle("A gift", 50);
         t.Run("wait 0.6\npress NoticeUI/Exit");
     },
     nullptr},
};

TEST_F(Counter, APayoffFliesAHandfulOfCoinsAndCountsUpToTheStoredBalance) {
    for (const Payoff& p : kPayoffs) {
        SCOPED_TRACE(p.what);
        // Each payoff gets a fresh scene, so an offer taken or a screen left open by one case
        // can't reach the next.
        SetUp();
        SetCoins(250);
        p.pay(*this);
        // Balance and counter part here: the store already holds the new sum, 350 for the
        // advertisement's 100, while the text still says 250.
        EXPECT_EQ(Coins(), 250 + p.amount) << "paid at once";
        CoinCounter* counter = OnTop();
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->count->text, "250") << "the counter waits for the coins";
        // An empty std::function tests as false, which skips payoffs without a mark.
        if (p.mark) {
            EXPECT_TRUE(p.mark()->activeSelf()) << "the offer's place shows it was taken";
        }

        int most = 0;
        float biggest = 1;
        std::vector<int> seen;
        // Steps one frame at a time, since the flight, the bounce and the count-up are visible
        // only between start and end. The 90 frames must outlast the whole payoff, as the checks
        // after the loop expect it finished.
        for (int frame = 0; frame < 90; ++frame) {
            Run("frames 1");
            most = std::max(most, counter->flying());
            biggest = std::max(biggest, counter->transform().localScale().x);
            const int shown = std::stoi(counter->count->text);
            // Only changes are recorded: the texts 250, 250, 260 give two entries, so the size
            // counts distinct steps and not frames.
            if (seen.empty() || seen.back() != shown) seen.push_back(shown);
        }
        EXPECT_GE(most, 6) << "several coins in the air at once";
        EXPECT_FALSE(counter->paying());
        EXPECT_GT(biggest, 1.05f) << "the counter bounces as they land";
        // A jump straight from 250 to 350 would leave only two entries.
        EXPECT_GT(seen.size(), 4u) << "it counts up rather than jumping";
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(counter->count->text, std::to_string(Coins()));
        EXPECT_FLOAT_EQ(counter->transform().localScale().x, 1);
        // Checked again after landing: the flight is for show and must not pay a second time.
        EXPECT_EQ(Coins(), 250 + p.amount);
        TearDown();
    }
}

TEST_F(Counter, AScreenClosedMidFlightShowsTheBalanceWhenItOpensAgain) {
    SetCoins(10);
    Run("press GameUI/Coin");
    CoinShopUI::Instance->showRewardedAd = [](std::function<void()> reward) { reward(); };
    // Ten frames in, the coins are still flying when the shop closes.
    Run("press CoinShopUI/Scroll/Content/PurchaseFreeCoin\nframes 10\npress CoinShopUI/Exit");
    CoinCounter* hud = OnTop();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->gameObject()->parent(), ui->gameUI);
    EXPECT_EQ(hud->count->text, std::to_string(Coins()));
    // The closed shop's own text is read too, because it must be finished at closing and not wait
    // for the next opening.
    EXPECT_EQ(CoinShopUI::Instance->coinTxt->text, std::to_string(Coins())) << "no count-up left halfway";
    EXPECT_FALSE(CoinShopUI::Instance->coins->paying());
    // Opened again, the offer is back in place of its mark.
    Run("press ContinueUI/TapContinue\npress GameUI/Coin");
    EXPECT_TRUE(CoinShopUI::Instance->coinFree->activeSelf());
    EXPECT_FALSE(CoinShopUI::Instance->coinFreeCollected->activeSelf());
}

TEST_F(Counter, TheDailyPrizesTakenTodayAreMarkedAndTheCoinPrizeFliesInOnceItsPopUpCloses) {
    // The day comes from the engine's clock. Storing it as today makes the count of 2 stand for
    // prizes taken today; both values are written before the daily screen opens and reads them.
    const int today = static_cast<int>(app->engine().clock().Now().LocalDayNumber());
    app->prefs().SetInt(kDayKey, today);
    app->prefs().SetInt(kDailyCountKey, 2);
    Run("press GameUI/Pause\npress PauseUI/Home\nwait 0.5\npress TitleUI/Daily");
    DailyUI* daily = DailyUI::Instance;
    ASSERT_EQ(ui->Peek(), "DailyUI");
    for (int i = 0; i < DailyUI::kPrizes; ++i) {
        SCOPED_TRACE(i);
        // With a count of 2, the marks at 0 and 1 show and those from 2 on stay hidden.
        EXPECT_EQ(daily->claimed[static_cast<std::size_t>(i)]->activeSelf(), i < 2);
    }
    const int before = Coins();
    daily->showRewardedAd = [](std::function<void()> reward) { reward(); };
    Run("press DailyUI/AdBtn\nframes 2");
    // The third prize, at index 2, is the one worth 200 coins.
    EXPECT_EQ(Coins(), before + 200) << "paid with the prize";
    EXPECT_TRUE(daily->claimed[2]->activeSelf());
    // The pop-up covers the screen, so the counter still shows the old balance although the store
    // has moved on.
    EXPECT_EQ(daily->coinTxt->text, std::to_string(before));
    Run("wait 1.2\npress DailyGetUI/NextBtn\nframes 20");
    ASSERT_EQ(ui->Peek(), "DailyUI");
    // The flight starts only after the pop-up is closed; 20 frames later the coins are in the air.
    EXPECT_GE(daily->coins->flying(), 6);
    Run("wait 1");
    EXPECT_EQ(daily->coinTxt->text, std::to_string(Coins()));
    EXPECT_EQ(Coins(), before + 200);
}

}  // namespace
}  // namespace numivo::testing
