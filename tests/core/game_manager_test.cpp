// The game controller's state machine: the end of a game and its hand-offs, the best score, the
// milestone rewards, the sinking board and its limit.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "data/game_data_manager.h"
#include "platform/ui.h"
#include "launcher/shooter.h"
#include "ui/result_ui.h"
#include "ui/revive_ui.h"
#include "ui/reward_ui.h"
#include "ui/ui_manager.h"

using namespace numivo;
using numivo::testing::BoardFixture;

namespace {
// Puts a booted game into a chosen state by writing GameManager's fields directly, then calls its
// methods or steps time with Run, and checks the state, the open screens, the sounds and the
// stored data. Much of what is checked happens on later frames, so the stepping between an action
// and its expectations is part of the case. The loops that end a game or open a reward screen call
// SetUp again for each case, because that state would otherwise carry over into the next one.
class Controller : public BoardFixture {};
}  // namespace

TEST_F(Controller, TheEndOffersRevivesUntilTheFourthIsUsed) {
    // With 3 revives used the end still leads to REVIVE; with 4 it leads to GAMEOVER and the
    // result screen.
    for (int used : {0, 3, 4}) {
        SCOPED_TRACE(used);
        SetUp();
        gm->m_State = GameState::SHOOT;
        gm->reviveCount = used;
        gm->EndGame();
        gm->EndGame();  // a second end changes nothing
        bool last = used == 4;
        EXPECT_EQ(gm->m_State, last ? GameState::GAMEOVER : GameState::REVIVE);
        EXPECT_EQ(sounds, std::vector<std::string>{"Game Over"});
        // The screen follows the end after a delay: neither is open at 0.4 s, and the right one is
        // by 0.6 s.
        Run("wait 0.4");
        EXPECT_FALSE(UIManager::Instance->reviveUI->activeSelf() ||
                     UIManager::Instance->resultUI->activeSelf());
        Run("wait 0.2");
        EXPECT_EQ(UIManager::Instance->reviveUI->activeSelf(), !last);
        EXPECT_EQ(UIManager::Instance->resultUI->activeSelf(), last);
        EXPECT_EQ(UIManager::Instance->gameUI->activeSelf(), !last);
    }
}

TEST_F(Controller, TheBoardSinksOnlyWhileShootingAndEndsAtItsLimit) {
    Run("frames 60");
    EXPECT_EQ(Dump()["mapY"], 0.0);
    gm->m_State = GameState::SHOOT;
    Run("wait 1");
    EXPECT_NEAR(Dump()["mapY"].get<double>(), -gm->downSpeed, 0.2);
    gm->MapUp(1000);  // never above the rest position
    EXPECT_EQ(Dump()["mapY"], 0.0);
    // The board is put 0.05 above the limit with the state still SHOOT, so one frame of sinking
    // must carry it across.
    gm->mapParent->transform().SetAnchoredPosition({0, GameManager::kEndLimit + 0.05f});
    Run("frames 1");
    EXPECT_TRUE(gm->endGame);
    EXPECT_EQ(gm->m_State, GameState::REVIVE);
}

TEST_F(Controller, ANewPlayersFirstBestIsStoredAtTheEndWithoutAReward) {
    GameDataManager* data = GameDataManager::Instance;
    // Zero means there is no earlier best to beat, so 500 points do not set bestScoreShow.
    gm->bestScoreInit = 0;
    gm->m_State = GameState::CHECK;
    gm->AddScore(500);
    EXPECT_FALSE(gm->bestScoreShow);
    EXPECT_EQ(data->gameData.bestScore.GetInt(), 0) << "stored only when the game ends";
    gm->EndGame();
    EXPECT_EQ(data->gameData.bestScore.GetInt(), 500);
    EXPECT_FALSE(RewardUI::Instance->gameObject()->activeSelf());
}

TEST_F(Controller, BothMilestonesOfAShotShareOneRewardScreenBestFirst) {
    for (bool collectionFirst : {false, true}) {
        SCOPED_TRACE(collectionFirst);
        SetUp();
        GameDataManager::Instance->gameData.bestScore.SetInt(100);
        gm->bestScoreInit = 100;
        // CHECK holds both milestones back. The switch to SHOOT further down lets the reward
        // screen open, and that moves the state on to EFFECT.
        gm->m_State = GameState::CHECK;
        if (collectionFirst) gm->ShowColletion();
        gm->AddScore(200);
        if (!collectionFirst) gm->ShowColletion();
        Run("frames 3");
        RewardUI* reward = RewardUI::Instance;
        EXPECT_FALSE(reward->gameObject()->activeSelf()) << "nothing opens before play returns";
        gm->m_State = GameState::SHOOT;
        Run("frames 2");
        EXPECT_EQ(gm->m_State, GameState::EFFECT);
        EXPECT_TRUE(reward->bestScore->activeSelf());
        EXPECT_FALSE(reward->collectNumber->activeSelf());
        Run("wait 0.5");                // it opened by itself: its buttons come in first
        Run("press RewardUI/FreeBtn");  // the player takes the best-score reward
        Run("ad close");                // after the interstitial that comes with it
        Run("wait 1.1");
        EXPECT_TRUE(reward->gameObject()->activeSelf()) << "the screen stays for the collection";
        EXPECT_TRUE(reward->collectNumber->activeSelf());
        EXPECT_EQ(reward->hexagonTxtTmp->text, "512");
        EXPECT_EQ(reward->freeCoin, 10);
        Run("wait 0.5");  // the new content comes in the same way
        Run("press RewardUI/FreeBtn");
        Run("wait 1.1");
        EXPECT_FALSE(reward->gameObject()->activeSelf());
        EXPECT_EQ(UIManager::Instance->openScreens().back(), "ContinueUI");
        // 100 coins at the start, 20 for the best score and 10 for the collection make 130,
        // whichever milestone came first.
        EXPECT_EQ(GameDataManager::Instance->gameData.coin.GetInt(), 100 + 20 + 10);
    }
}

TEST_F(Controller, TheNumberRangeWidensWithLargeBlocks) {
    struct Case {
        int range, shown, after;
    };
    // A 512 widens the range to at least 6 and a 1024 to at least 7, while a 256 leaves 5 alone. A
    // range that is already wider is kept: 7 stays 7 after a 512.
    for (Case c : {Case{5, 256, 5}, Case{5, 512, 6}, Case{5, 1024, 7}, Case{6, 1024, 7}, Case{7, 512, 7}}) {
        gm->m_Shooter->numRange = c.range;
        gm->NumRangeChange(c.shown);
        EXPECT_EQ(gm->m_Shooter->numRange, c.after) << c.range << " " << c.shown;
    }
}

TEST_F(Controller, BlockSoundsAtMostOncePerTenthOfASecond) {
    SoundManager* s = SoundManager::Instance;
    s->SfxPlay("Block");
    Run("frames 2");
    s->SfxPlay("Block");
    Run("frames 2");
    s->SfxPlay("Block");
    // The requests after 2 and 4 frames fall within the tenth of a second, so they add no entry to
    // the list.
    EXPECT_EQ(sounds.size(), 1u);
    Run("frames 6");  // 0.15 s after the first
    s->SfxPlay("Block");
    EXPECT_EQ(sounds.size(), 2u);
}
