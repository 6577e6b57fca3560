// The screens around the end of a game, driven through the real scene: the revive offer and its
// prices, the result screen's count-up, rate prompt and advertisement reward, the record screen
// and the pause menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/board_fixture.h"
#include "core/game_progress_manager.h"
#include "data/game_data_manager.h"
#include "data/game_setting_manager.h"
#include "platform/audio.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "ui/pause_ui.h"
#include "ui/record_ui.h"
#include "ui/result_ui.h"
#include "ui/revive_ui.h"
#include "ui/screen_entrance.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

// Drives the end of a game through real button presses. Lose ends a game with chosen revives and
// score, Open and Played check what followed, and each test sets the advertising hooks it needs.
class EndScreens : public BoardFixture {
protected:
    void SetUp() override {
        // The hooks are static and not part of the scene, so what an earlier test left in them has
        // to go before this one starts.
        EndScreenHooks::Clear();
        BoardFixture::SetUp();
        ui = UIManager::Instance;
        data = GameDataManager::Instance;
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(data, nullptr);
        // The result's interstitial has a test of its own; elsewhere the result opens without one.
        gm->b_ShowAd = false;
    }
    // Some tests set hooks that capture their local variables by reference. Those variables are
    // gone when the test ends, so the hooks must not outlive it.
    void TearDown() override { EndScreenHooks::Clear(); }

    void Wait(float seconds) {
        // Moves the app on in whole frames of 1/60 second, so the time is rounded up: Wait(0.01)
        // still runs one frame of about 0.017 seconds, and Wait(0) runs none.
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) app->Step(1.0f / 60.0f);
    }

    // Ends the game now with that score after `used` revives, and waits for the next screen
    // (it opens by itself half a second later) to take input.
    void Lose(int used, int score) {
        // Both values are set before EndGame, which picks the next screen by the revives used: an
        // offer for 0 to 3, the result for 4.
        gm->reviveCount = used;
        gm->score.SetInt(score);
        gm->EndGame();
        // Half a second until the screen opens and a small margin, then the time it holds back
        // input. Presses right after Lose would otherwise be ignored.
        Wait(0.6f + ScreenEntrance::kHoldSeconds);
    }

    // A missing screen counts as closed, so a null pointer fails an "is open" check instead of
    // crashing.
    bool Open(GameObject* screen) const { return screen && screen->activeSelf(); }
    // Looks through the list of sounds the fixture has recorded; the name must match exactly.
    bool Played(const std::string& name) const {
        for (const auto& s : sounds)
            if (s == name) return true;
        return false;
    }

    UIManager* ui = nullptr;
    GameDataManager* data = nullptr;
};

TEST_F(EndScreens, RevivePriceAndAdvertisementFollowRevivesUsed) {
    struct Case {
        int used;
        const char* price;
        bool ad;
    };
    // The price rises with each revive used, and the advertisement is offered for the first two
    // revives only.
    for (const Case& c :
         {Case{0, "100", true}, Case{1, "200", true}, Case{2, "500", false}, Case{3, "1000", false}}) {
        SCOPED_TRACE(c.used);
        // Each case starts from a new scene, so its revive count and open screens owe nothing to
        // the case before.
        SetUp();
        Lose(c.used, 1234);
        ASSERT_TRUE(Open(ui->reviveUI));
        EXPECT_FALSE(Open(ui->resultUI));
        ReviveUI* r = ReviveUI::Instance;
        EXPECT_EQ(r->reviveCoinTxt->text, c.price);
        EXPECT_EQ(r->adbtn->activeSelf(), c.ad);
        EXPECT_EQ(r->currentScoreTxt->text, "1234");
        EXPECT_EQ(r->coinTxt->text, data->gameData.coin.ToString());
        TearDown();
    }
}

TEST_F(EndScreens, RevivePriceOutsideTheTableKeepsToItsEnds) {
    // Below the table the first price applies and above it the last, so -3 gives 100 and 9 gives
    // 1000. The advertisement has no such fallback at the top: past the second revive it stays
    // off.
    EXPECT_EQ(ReviveUI::PriceFor(-3), 100);
    EXPECT_EQ(ReviveUI::PriceFor(9), 1000);
    EXPECT_FALSE(ReviveUI::AdOfferedFor(9));
}

TEST_F(EndScreens, WithoutAnAdvertisingServiceTheOffersStayAsTheyAre) {
    // With no hook, pressing an advertisement button must change nothing: no revive, no coins, and
    // the button remains.
    EndScreenHooks::showRewardedAd = nullptr;
    const int coins = data->gameData.coin.GetInt();
    Lose(0, 500);
    Run("press ReviveUI/AdRevive");
    EXPECT_TRUE(Open(ui->reviveUI));
    EXPECT_EQ(gm->reviveCount, 0);
    Run("press ReviveUI/Exit");
    Run("press ResultUI/Adbtn");
    EXPECT_EQ(data->gameData.coin.GetInt(), coins);
    EXPECT_TRUE(ResultUI::Instance->adBtn->activeSelf());
}

TEST_F(EndScreens, AfterFourRevivesALostGameGoesStraightToTheResult) {
    // Four is one past the last price, so there is nothing left to offer.
    Lose(4, 300);
    EXPECT_FALSE(Open(ui->reviveUI));
    EXPECT_TRUE(Open(ui->resultUI));
    EXPECT_FALSE(Open(ui->gameUI));
}

TEST_F(EndScreens, PayingTheExactPriceRevivesAndLeavesNoCoins) {
    // The second revive costs 200, exactly what the player owns. The price check has to accept an
    // equal balance, and 200 - 200 leaves 0.
    SetCoins(200);
    Lose(1, 500);
    Run("press ReviveUI/CoinRevive");
    EXPECT_EQ(data->gameData.coin.GetInt(), 0);
    EXPECT_FALSE(Open(ui->reviveUI));
    EXPECT_TRUE(Open(ui->continueUI));
    EXPECT_EQ(gm->reviveCount, 2);
    // The revived game is paused behind the continue screen until the player taps.
    EXPECT_EQ(gm->m_State, GameState::PAUSE);
    EXPECT_TRUE(Played("Revive"));
}

// A revive ends its turn half a second later: a game replayed meanwhile must not take that turn's
// end as its own (it was played into the new game's boost offer, and saved an empty game).
TEST_F(EndScreens, AGameReplayedRightAfterAReviveTakesNothingOfTheOldOne) {
    SetCoins(200);
    Lose(1, 500);
    // The presses follow each other with no wait, so the replay comes before the revive's delayed
    // end of turn is due.
    Run("press ReviveUI/CoinRevive\npress ContinueUI/TapContinue\npress GameUI/Pause\npress PauseUI/Replay");
    // One second is well past that half-second delay, so a leftover end of turn would have shown
    // itself by now.
    Wait(1.0f);
    EXPECT_EQ(gm->m_State, GameState::NONE) << "waiting for the boost offer's play button";
    EXPECT_TRUE(Open(ui->boostUI));
    EXPECT_FALSE(GameProgressManager::Instance->GetProgress().Resumable()) << "no game kept";
}

TEST_F(EndScreens, ShortOfCoinsOpensTheShopAndChargesNothing) {
    // One coin short of the first price, 100.
    SetCoins(99);
    Lose(0, 500);
    Run("press ReviveUI/CoinRevive");
    EXPECT_EQ(data->gameData.coin.GetInt(), 99);
    EXPECT_TRUE(Open(ui->coinShopUI));
    // The shop opens over the offer without closing it, so the player can come back and still
    // revive.
    EXPECT_TRUE(Open(ui->reviveUI));
    EXPECT_EQ(gm->reviveCount, 0);
    EXPECT_EQ(ui->Peek(), "CoinShopUI");
    // Coins gained in the shop show once it closes over the offer.
    data->AddItem(0, 0, 1000);
    Wait(ScreenEntrance::kHoldSeconds);  // the shop opened by itself
    Run("press CoinShopUI/Exit");
    EXPECT_EQ(ReviveUI::Instance->coinTxt->text, "1099");
}

TEST_F(EndScreens, AdvertisementRevivesOnlyWhenTheRewardComes) {
    // Rewards are stored instead of run, so the test decides when the advertisement ends. A list
    // also shows whether one press asked for more than one advertisement.
    std::vector<std::function<void()>> rewards;
    EndScreenHooks::showRewardedAd = [&](std::function<void()> reward) {
        rewards.push_back(std::move(reward));
    };
    const int coins = data->gameData.coin.GetInt();
    Lose(0, 500);
    Run("press ReviveUI/AdRevive");
    ASSERT_EQ(rewards.size(), 1u);
    // Asking for the advertisement alone leaves the offer open; only the reward revives.
    EXPECT_TRUE(Open(ui->reviveUI));
    rewards[0]();
    EXPECT_FALSE(Open(ui->reviveUI));
    EXPECT_EQ(gm->reviveCount, 1);
    EXPECT_EQ(data->gameData.coin.GetInt(), coins);
}

// The advertisement's reward lands in the frame after it ends: a player who has left the offer by
// then (the back key in the same frame) has a result screen, and a revived game under it was played
// on into a new game's boost offer over the running board (found by the random player).
TEST_F(EndScreens, AnAdvertisementsRewardAfterTheOfferWasLeftRevivesNothing) {
    std::vector<std::function<void()>> rewards;
    EndScreenHooks::showRewardedAd = [&](std::function<void()> reward) {
        rewards.push_back(std::move(reward));
    };
    Lose(0, 500);
    // The offer is left while the reward is still outstanding; running it afterwards plays the
    // late arrival.
    Run("press ReviveUI/AdRevive\npress ReviveUI/Exit");
    ASSERT_EQ(rewards.size(), 1u);
    rewards[0]();
    EXPECT_EQ(gm->reviveCount, 0);
    EXPECT_TRUE(Open(ui->resultUI));
    EXPECT_FALSE(Open(ui->gameUI));
    EXPECT_FALSE(Played("Revive"));
}

TEST_F(EndScreens, DecliningTheReviveCountsTheScoreUpThenClearsTheGame) {
    Lose(0, 3000);
    Run("press ReviveUI/Exit");
    EXPECT_FALSE(Open(ui->reviveUI));
    EXPECT_FALSE(Open(ui->gameUI));
    ASSERT_TRUE(Open(ui->resultUI));
    ResultUI* r = ResultUI::Instance;
    // The count-up has only just begun, so the text must still be under a tenth of 3000.
    EXPECT_LT(std::stoi(r->scoreTxt->text), 300);
    EXPECT_TRUE(Played("Score Count"));
    EXPECT_EQ(gm->score.GetInt(), 0) << "the finished game is cleared as the count-up starts";
    Wait(0.5f);
    const int midway = std::stoi(r->scoreTxt->text);
    // Strictly between the ends halfway through: the text neither waits at 0 nor jumps to the
    // total.
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 3000);
    // With the half second before, this makes 1.1 seconds, enough for the count-up to finish.
    Wait(0.6f);
    EXPECT_EQ(r->scoreTxt->text, "3000");
    EXPECT_FALSE(r->counting());
}

TEST_F(EndScreens, RatePromptIsDueOnlyForAStrongNewBest) {
    struct Case {
        bool released;
        int shownBefore, score, bestAtStart;
        bool due;
    };
    // Four conditions must all hold: not released, fewer than four prompts so far, a score of at
    // least 5000, and a score above the best at the start. The cases sit on the limits: 3 prompts
    // pass and 4 don't, 5000 passes and 4999 doesn't, and equalling the old best of 6000 is not a
    // new best.
    for (const Case& c : {Case{false, 3, 6000, 5500, true}, Case{false, 0, 5000, 0, true},
                          Case{false, 4, 6000, 5500, false}, Case{true, 0, 6000, 5500, false},
                          Case{false, 0, 4999, 0, false}, Case{false, 0, 6000, 6000, false}})
        EXPECT_EQ(ResultUI::RateDue(c.released, c.shownBefore, c.score, c.bestAtStart), c.due)
            << c.released << " " << c.shownBefore << " " << c.score << " " << c.bestAtStart;
}

TEST_F(EndScreens, FourthRatePromptReleasesThePlayerAndTheCountUpWaitsForIt) {
    data->rate = false;
    // Three prompts were shown before, so this one is the fourth and last. The 6000 scored below
    // beats the starting best of 5500, which makes the prompt due.
    data->rateCount = 3;
    gm->bestScoreInit = 5500;
    Lose(4, 6000);
    ASSERT_TRUE(Open(ui->resultUI));
    EXPECT_EQ(ui->Peek(), "RateUI");
    // The count goes up when the prompt opens, not when it is answered, and reaching 4 sets the
    // released flag.
    EXPECT_EQ(data->rateCount, 4);
    EXPECT_TRUE(data->rate);
    ResultUI* r = ResultUI::Instance;
    EXPECT_FALSE(r->adHeadLine->raycastTarget) << "taps on the prompt must not reach the advertisement";
    // Longer than a whole count-up, so the text still at 0 shows that it waits and isn't merely
    // slow.
    Wait(1.5f);
    EXPECT_EQ(r->scoreTxt->text, "0");
    EXPECT_EQ(gm->score.GetInt(), 6000) << "the game is kept until the count-up starts";
    Run("key back");  // the prompt is dismissed
    EXPECT_FALSE(Open(ui->rateUI));
    EXPECT_EQ(data->rateCount, 4) << "dismissing does not count";
    // The advertisement takes taps again only once the prompt is gone.
    EXPECT_TRUE(r->adHeadLine->raycastTarget);
    Wait(1.1f);
    EXPECT_EQ(r->scoreTxt->text, "6000");
    EXPECT_EQ(gm->score.GetInt(), 0);

    // The next such game shows no prompt.
    Run("press ResultUI/Replay");
    // The starting best is put back to 5500 so that the score would again be due a prompt; only
    // the released flag and the count can hold it back now.
    gm->bestScoreInit = 5500;
    Lose(4, 6000);
    EXPECT_FALSE(Open(ui->rateUI));
    EXPECT_EQ(data->rateCount, 4);
}

TEST_F(EndScreens, InterstitialShowsWhenItsGateIsOpenAndClosesTheGate) {
    int interstitials = 0;
    EndScreenHooks::showInterstitialLong = [&] { ++interstitials; };
    // Opens the gate that SetUp closed for the other tests.
    gm->b_ShowAd = true;
    Lose(4, 100);
    EXPECT_EQ(interstitials, 1);
    // Showing the interstitial closes the gate, and starting a new game by replay does not open it
    // again.
    EXPECT_FALSE(gm->b_ShowAd);
    Run("press ResultUI/Replay");
    Lose(4, 100);
    EXPECT_EQ(interstitials, 1) << "the gate is still closed";
}

TEST_F(EndScreens, ResultAdvertisementPaysOnceUntilTheNextResult) {
    std::function<void()> reward;
    // Keeps the reward so that it can be run twice: once as the real payment and once as a late
    // repeat.
    EndScreenHooks::showRewardedAd = [&](std::function<void()> r) { reward = std::move(r); };
    SetCoins(40);
    Lose(4, 100);
    ResultUI* r = ResultUI::Instance;
    Run("press ResultUI/Adbtn");
    ASSERT_TRUE(reward);
    reward();
    // 40 + 100 = 140 is stored at once, while the text stays at 40 until the flying coins have
    // landed.
    EXPECT_EQ(data->gameData.coin.GetInt(), 140);
    EXPECT_EQ(r->coinTxt->text, "40") << "the coins are on their way";
    Run("wait 1.1");
    EXPECT_EQ(r->coinTxt->text, "140");
    EXPECT_FALSE(r->adBtn->activeSelf());
    reward();  // a late second reward pays nothing
    EXPECT_EQ(data->gameData.coin.GetInt(), 140);
    Run("press ResultUI/Replay");
    Lose(4, 100);
    // The offer comes back with the next result, so the payment is limited per result and not for
    // good.
    EXPECT_TRUE(r->adBtn->activeSelf());
}

TEST_F(EndScreens, ResultButtonsLeadOn) {
    Lose(4, 100);
    Run("press ResultUI/Replay");
    EXPECT_FALSE(Open(ui->resultUI));
    EXPECT_TRUE(Played("Button Play"));
    // Only the finished state is ruled out, since the new game may first wait in its boost offer.
    EXPECT_NE(gm->m_State, GameState::GAMEOVER);

    // Replay has led away from the result, so a second game is lost to reach its other button.
    Lose(4, 100);
    Run("press ResultUI/Exit");
    EXPECT_FALSE(Open(ui->resultUI));
    EXPECT_TRUE(Open(ui->titleUI));
    EXPECT_TRUE(TitleUI::Instance->TitleUIActivate());
    EXPECT_EQ(TitleUI::Instance->coinTxt->text, data->gameData.coin.ToString());
}

TEST_F(EndScreens, RecordShowsTheStatisticsAndBackLeavesTheResultAsItWas) {
    data->recordData.play = 17;
    // Fills the slots with 10 down to 1, each value different, so a text bound to the wrong slot
    // would show: slot 0 reads 10 and slot 9 reads 1.
    for (int i = 0; i < 10; ++i) data->recordData.collection[static_cast<std::size_t>(i)] = 10 - i;
    Lose(4, 100);
    // The number of open screens is compared before and after, which catches a leftover or lost
    // entry that the top name alone would miss.
    const std::size_t openBefore = ui->openScreens().size();
    Run("press ResultUI/Record");
    ASSERT_TRUE(Open(ui->recordUI));
    RecordUI* rec = RecordUI::Instance;
    EXPECT_EQ(rec->playTxt->text, "17");
    EXPECT_EQ(rec->bestScoreTxt->text, data->gameData.bestScore.ToString());
    EXPECT_EQ(rec->coinTxt->text, data->gameData.coin.ToString());
    EXPECT_EQ(rec->collectionTxt[0]->text, "10");
    EXPECT_EQ(rec->collectionTxt[9]->text, "1");
    Run("press RecordUI/Exit");
    EXPECT_FALSE(Open(ui->recordUI));
    EXPECT_TRUE(Open(ui->resultUI));
    // Over the result there is no game to resume, so closing the record must not bring up the
    // continue screen.
    EXPECT_FALSE(Open(ui->continueUI));
    EXPECT_EQ(ui->openScreens().size(), openBefore);
    EXPECT_EQ(ui->Peek(), "ResultUI");
}

TEST_F(EndScreens, RecordOverTheGameWaitsForATapOnClosing) {
    // Opened straight over the game, with no result beneath. Here closing does lead to the
    // continue screen, unlike in the test before.
    UIExtension::ActivateUI(ui->recordUI);
    RecordUI::Instance->Init();
    Run("press RecordUI/Exit");
    EXPECT_FALSE(Open(ui->recordUI));
    EXPECT_TRUE(Open(ui->continueUI));
}

// Starts each test with the pause menu already open over a running game.
class PauseMenu : public EndScreens {
protected:
    void SetUp() override {
        EndScreens::SetUp();
        // The state is set by hand because the menu is opened directly here, not through the pause
        // button.
        gm->m_State = GameState::PAUSE;
        UIExtension::ActivateUI(ui->pauseUI);
        PauseUI::Instance->Init();
    }
};

TEST_F(PauseMenu, MusicSwitchMutesAtOnceStoresAndShowsItsOffLook) {
    PauseUI* p = PauseUI::Instance;
    // Index 0 holds the look for music on, 2 the look for off, and 3 the pressed look while off.
    const Sprite* onLook = SpriteLibrary::Instance().Get(p->bgmImg[0]);
    const Sprite* offLook = SpriteLibrary::Instance().Get(p->bgmImg[2]);
    // If both names gave the same sprite, the comparisons below would pass without proving a
    // change.
    ASSERT_NE(onLook, offLook);
    EXPECT_EQ(p->bgmBtn->targetGraphic->sprite, onLook);
    Run("press PauseUI/Bgm");
    EXPECT_FALSE(GameSettingManager::Instance->bgm);
    // The default of 1 makes a setting that was never stored fail the check, as only a written 0
    // can match.
    EXPECT_EQ(app->prefs().GetInt("bgm", 1), 0);
    EXPECT_TRUE(SoundManager::Instance->bgmSource->mute());
    EXPECT_EQ(p->bgmBtn->targetGraphic->sprite, offLook);
    EXPECT_EQ(p->bgmBtn->pressedSprite, SpriteLibrary::Instance().Get(p->bgmImg[3]));
    // The second press must undo the first in sound as well as in look.
    Run("press PauseUI/Bgm");
    EXPECT_FALSE(SoundManager::Instance->bgmSource->mute());
    EXPECT_EQ(p->bgmBtn->targetGraphic->sprite, onLook);
}

TEST_F(PauseMenu, EffectsAndVibrationSwitchesStoreTheirSettings) {
    Run("press PauseUI/Sfx");
    EXPECT_FALSE(GameSettingManager::Instance->sfx);
    // Each switch is checked in the live setting and in the stored one, since the game reads the
    // first and the next launch the second.
    EXPECT_EQ(app->prefs().GetInt("sfx", 1), 0);
    EXPECT_TRUE(SoundManager::Instance->sfxSource->mute());
    Run("press PauseUI/Vib");
    EXPECT_FALSE(GameSettingManager::Instance->vib);
    EXPECT_EQ(app->prefs().GetInt("vib", 1), 0);
    EXPECT_EQ(PauseUI::Instance->vibBtn->targetGraphic->sprite,
              SpriteLibrary::Instance().Get(PauseUI::Instance->vibImg[2]));
}

TEST_F(PauseMenu, ContinueClosesTheMenuAndWaitsForATap) {
    Run("press PauseUI/Exit");
    EXPECT_FALSE(Open(ui->pauseUI));
    EXPECT_TRUE(Open(ui->continueUI));
    EXPECT_TRUE(Played("Button Exit"));
}

TEST_F(PauseMenu, HomeKeepsTheGameAndOpensTheTitle) {
    // Three tiles in the bottom row give the saved game a size that can be recognised after the
    // restart.
    SetBoard(
        Picture({". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", "2 4 8 . ."}));
    Run("press PauseUI/Home");
    EXPECT_FALSE(Open(ui->pauseUI));
    EXPECT_FALSE(Open(ui->gameUI));
    EXPECT_TRUE(Open(ui->titleUI));
    EXPECT_TRUE(TitleUI::Instance->TitleUIActivate());
    EXPECT_TRUE(Played("Button Exit"));
    // The next launch resumes the game from its saved copy.
    app->Restart();
    // The restart replaces the scene, so the old pointer can't be used any more and the manager is
    // fetched again. The fixture's ui and data still point at the old scene and are left alone
    // from here on.
    gm = GameManager::Instance;
    gm->GameStart();
    Wait(0.2f);
    // The three tiles placed before going home are back, so leaving by Home has saved the board.
    EXPECT_EQ(gm->BoardHexagons().size(), 3u);
}

TEST_F(PauseMenu, ReplayStartsAFreshGame) {
    SetBoard(
        Picture({". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", "2 4 8 . ."}));
    // A score other than 0, so that the 0 checked below can only come from the replay.
    gm->score.SetInt(700);
    Run("press PauseUI/Replay");
    EXPECT_FALSE(Open(ui->pauseUI));
    EXPECT_TRUE(Played("Button Play"));
    EXPECT_EQ(gm->score.GetInt(), 0);
}

}  // namespace
}  // namespace numivo::testing
