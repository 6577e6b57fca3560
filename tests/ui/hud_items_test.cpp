// The head-up display's buttons and counters, and the two items used through it: the colour
// hammer and the number changer with its picker, played through the real scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../core/board_fixture.h"
#include "data/game_data_manager.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "ui/game_ui.h"
#include "ui/item_info_ui.h"
#include "ui/number_select_ui.h"
#include "ui/ui_manager.h"

using namespace numivo;
using numivo::testing::BoardFixture;

namespace {

// Plays the head-up display through scripted presses and cell taps, then checks its labels, the
// open screens, the stored item counts and the game's state. SetUp puts the game in play and the
// helpers set item counts or read blocks and button labels. The item tests share one path: an item
// button puts the game in ITEM, a cell tap picks the block, closing the banner opens the continue
// overlay, and a tap there returns to the state from before the items.
class Hud : public BoardFixture {
protected:
    // The base set-up has to run first, as the singletons are read after it. A failed ASSERT here
    // keeps the test body from running on null pointers.
    void SetUp() override {
        BoardFixture::SetUp();
        ui = UIManager::Instance;
        data = GameDataManager::Instance;
        hud = GameUI::Instance;
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(hud, nullptr);
        // Straight into play, past the boost offer of a new game.
        if (ui->boostUI && ui->boostUI->activeSelf()) UIExtension::DeactivateUI(ui->boostUI);
        // Both states are written by hand. With previousState at NONE, a later check that SHOOT
        // was remembered cannot pass on a leftover value.
        gm->m_State = GameState::SHOOT;
        gm->previousState = GameState::NONE;
    }

    // AddItem takes differences, hammers first and changers second, so the wanted count becomes a
    // delta: with 3 changers held, SetChangers(1) passes -2.
    void SetChangers(int n) { data->AddItem(0, n - data->gameData.changer.GetInt(), 0); }
    void SetHammers(int n) { data->AddItem(n - data->gameData.hammer.GetInt(), 0, 0); }
    bool Open(GameObject* screen) const { return screen && screen->activeSelf(); }
    // Reads the text from the button's first child, which must carry the TextLabel; valid buttons
    // are 0 to 3.
    std::string Label(int button) const {
        GameObject* b = NumberSelectUI::Instance->changeBtn[static_cast<std::size_t>(button)];
        return b->children().front()->GetComponent<TextLabel>()->text;
    }
    // Cells of a picture's first row count from 30 at the left: in "8 2 . . ." At(30) is the 8 and
    // At(31) the 2.
    Hexagon* At(int index) const { return gm->GetMapPoint(index)->m_Hexagon; }

    UIManager* ui = nullptr;
    GameDataManager* data = nullptr;
    GameUI* hud = nullptr;
    const char* const kEmpty = ". . . . .";
};

}  // namespace

// ---- counters ------------------------------------------------------------------------------------

TEST_F(Hud, AResumedGameAboveTheBestShowsItsScoreAsTheBest) {
    // Only the running score is raised, 500 above whatever is stored, so the best label comes out
    // right only if Init prefers the higher running score.
    gm->score.SetInt(data->gameData.bestScore.GetInt() + 500);
    hud->Init();
    EXPECT_EQ(hud->bestScoreTxt->text, gm->score.ToString());
    EXPECT_EQ(hud->scoreTxt->text, gm->score.ToString());
}

TEST_F(Hud, QuickScoreGainsCountUpToTheFinalScore) {
    int previous = 0;
    // The scores become 40, 120 and 280, each set 0.2 s after the one before, so the counter must
    // end on the last total however the counts overlap.
    for (int gain : {40, 80, 160}) {
        gm->score.SetInt(previous + gain);
        // The new score has to be in gm->score before this call, which is given only the score
        // from before the gain. With true the best label ends on the running score; with false, as
        // further down, it shows the stored best.
        hud->ScoreUpdate(previous, true);
        previous += gain;
        Run("wait 0.2");
    }
    EXPECT_NE(hud->scoreTxt->text, "280") << "still counting";
    Run("wait 1.1");
    EXPECT_EQ(hud->scoreTxt->text, "280");
    EXPECT_EQ(hud->bestScoreTxt->text, "280");
    // Below the best, the best shows the stored value.
    gm->score.SetInt(300);
    hud->ScoreUpdate(280, false);
    EXPECT_EQ(hud->bestScoreTxt->text, data->gameData.bestScore.ToString());
}

// ---- the next-number preview -----------------------------------------------------------------------

TEST_F(Hud, UnlockingThePreviewForCoins) {
    hud->Init();
    ASSERT_TRUE(Open(hud->nextBlockCoin));
    ASSERT_FALSE(hud->nextBlock->activeSelf());

    // 99 and then 100 coins test the price from both sides: one coin short must charge nothing,
    // and the exact sum must be enough.
    SetCoins(99);
    Run("press GameUI/NextBlockCoin");
    EXPECT_EQ(data->gameData.coin.GetInt(), 99) << "short of coins: nothing charged";
    EXPECT_FALSE(gm->nextBlock);
    EXPECT_EQ(gm->m_State, GameState::PAUSE) << "the coin shop is offered instead";
    EXPECT_TRUE(Open(ui->coinShopUI));
    Run("wait 0.5");  // the shop came by itself: its buttons come in first
    // Closing the shop leaves the continue overlay, and the second press resumes play. The next
    // purchase needs this, because it starts from SHOOT.
    Run("press CoinShopUI/Exit\npress ContinueUI");
    EXPECT_EQ(gm->m_State, GameState::SHOOT);

    SetCoins(100);
    Run("press GameUI/NextBlockCoin");
    EXPECT_EQ(data->gameData.coin.GetInt(), 0);
    EXPECT_EQ(hud->coinTxt->text, "0");
    EXPECT_TRUE(gm->nextBlock);
    EXPECT_EQ(gm->m_State, GameState::PAUSE) << "play waits for the preview to fly in";
    EXPECT_FALSE(hud->nextBlockCoin->activeSelf());
    EXPECT_FALSE(hud->nextBlockHide->activeSelf());
    EXPECT_TRUE(hud->nextBlockAnimObject->activeSelf());
    // The charge and the flag come with the press, while the preview appears only after its
    // flight; 1.6 s is long enough for that to end and play to resume.
    Run("wait 1.6");
    EXPECT_EQ(gm->m_State, GameState::SHOOT);
    EXPECT_FALSE(hud->nextBlockAnimObject->activeSelf());
    EXPECT_TRUE(hud->nextBlock->activeSelf());

    // A new game locks it again.
    gm->nextBlock = false;
    hud->Init();
    EXPECT_FALSE(hud->nextBlock->activeSelf());
    EXPECT_TRUE(hud->nextBlockCoin->activeSelf());
}

// ---- buttons that interrupt play -----------------------------------------------------------------

TEST_F(Hud, ButtonsThatInterruptPlayWorkOnlyWhileThePlayerMayShoot) {
    struct Case {
        const char* button;
        // A pointer to member names the screen without reading it, so the lookup happens on the
        // current manager after the press.
        GameObject* UIManager::*screen;
    };
    for (Case c : {Case{"GameUI/Pause", &UIManager::pauseUI}, Case{"GameUI/Record", &UIManager::recordUI},
                   Case{"GameUI/Coin", &UIManager::coinShopUI}}) {
        SCOPED_TRACE(c.button);
        // A press that took effect here would overwrite the busy state with PAUSE.
        for (GameState busy : {GameState::CHECK, GameState::EFFECT, GameState::ITEM}) {
            gm->m_State = busy;
            Run(std::string("press ") + c.button);
            EXPECT_EQ(gm->m_State, busy);
        }
        // FIRSTSHOOT rather than SHOOT, so that a button which always remembered SHOOT would fail
        // the previousState check.
        gm->m_State = GameState::FIRSTSHOOT;
        // Cleared so that a click recorded for an earlier button cannot satisfy the check below.
        sounds.clear();
        Run(std::string("press ") + c.button);
        EXPECT_EQ(gm->m_State, GameState::PAUSE);
        EXPECT_EQ(gm->previousState, GameState::FIRSTSHOOT);
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Button Click"), sounds.end());
        GameObject* screen = ui->*c.screen;
        if (screen) {
            EXPECT_TRUE(screen->activeSelf());
            // Closed directly, without the continue overlay, so that the next button is not
            // covered; the state is set anew at the top of the loop.
            UIExtension::DeactivateUI(screen);
        }
    }
}

TEST_F(Hud, TapToContinueWaitsForTheBlocksToRest) {
    SetBoard(Picture({"4 . . . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    gm->previousState = GameState::FIRSTSHOOT;  // aimed along the hint: any release shoots
    gm->m_State = GameState::PAUSE;
    UIExtension::ActivateUI(ui->continueUI);
    // Marking a single block as merging is enough to hold the overlay back. Once the mark is
    // removed, the same press must work.
    At(30)->m_State = HexagonState::MERGE;
    Run("press ContinueUI/TapContinue");
    EXPECT_EQ(gm->m_State, GameState::PAUSE);
    EXPECT_TRUE(ui->continueUI->activeSelf());
    At(30)->m_State = HexagonState::NONE;
    Run("press ContinueUI/TapContinue");
    EXPECT_EQ(gm->m_State, GameState::FIRSTSHOOT);
    EXPECT_FALSE(ui->continueUI->activeSelf());
    Run("frames 30");
    EXPECT_EQ(gm->m_State, GameState::FIRSTSHOOT) << "the resuming tap fired nothing";
    EXPECT_EQ(gm->BoardHexagons().size(), 1u);
}

// ---- the items -----------------------------------------------------------------------------------

TEST_F(Hud, SwitchingFromTheChangerToTheHammerReArmsTheBlocks) {
    // The two 4s stand on either side of the 8, so the hammer on cell 30 must also break the one
    // on cell 32 and leave the 8 alone.
    SetBoard(Picture({"4 8 4 . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    Run("press GameUI/Number");
    ASSERT_EQ(gm->m_State, GameState::ITEM);
    EXPECT_EQ(ItemInfoUI::Instance->nameTxt->text, "NUMBER CHANGE");
    EXPECT_EQ(ItemInfoUI::Instance->infoTxt->text, "CHANGE SELECTED BLOCK NUMBER");
    Run("tap-cell 31");
    ASSERT_EQ(ui->Peek(), "NumberSelectUI");

    const int hammers = data->gameData.hammer.GetInt();
    // Pressed while the state is already ITEM. If that were remembered, the closing tap would lead
    // back into item use and not into play.
    Run("press GameUI/Hammer");
    EXPECT_EQ(gm->previousState, GameState::SHOOT) << "the state from before the first item button";
    EXPECT_EQ(ui->Peek(), "ItemInfoUI") << "the picker closed";
    EXPECT_EQ(ItemInfoUI::Instance->nameTxt->text, "COLOR HAMMER");
    EXPECT_EQ(ItemInfoUI::Instance->infoTxt->text, "BREAK BLOCKS OF THE SAME NUMBER AS THE SELECTED BLOCK");
    // This tap reaches the block only if the hammer made the blocks tappable again after the
    // picker had opened.
    Run("tap-cell 30");
    Run("wait 2");
    EXPECT_EQ(Board(), Picture({". 8 . . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    EXPECT_EQ(data->gameData.hammer.GetInt(), hammers - 1);
    EXPECT_EQ(hud->hammerTxt->text, std::to_string(hammers - 1));

    // Closing the banner asks for a tap; the tap returns to the state before the items.
    Run("press ItemInfoUI/Exit");
    EXPECT_FALSE(ui->itemInfoUI->activeSelf());
    EXPECT_TRUE(ui->continueUI->activeSelf());
    // The 8 is the block left over; once the banner is closed it must no longer take item taps.
    EXPECT_FALSE(At(31)->m_Img->raycastTarget);
    Run("press ContinueUI/TapContinue");
    EXPECT_EQ(gm->m_State, GameState::SHOOT);
}

TEST_F(Hud, AnItemButtonWithoutTheItemOffersTheShop) {
    SetHammers(0);
    SetChangers(0);
    for (const char* button : {"GameUI/Hammer", "GameUI/Number"}) {
        SCOPED_TRACE(button);
        // The press before left the game in PAUSE, where an item button does not act, so each
        // button starts from SHOOT.
        gm->m_State = GameState::SHOOT;
        Run(std::string("press ") + button);
        EXPECT_EQ(gm->m_State, GameState::PAUSE);
        EXPECT_FALSE(ui->itemInfoUI->activeSelf());
        if (ui->itemShopUI) UIExtension::DeactivateUI(ui->itemShopUI);
    }
    gm->m_State = GameState::CHECK;
    Run("press GameUI/Hammer");
    EXPECT_EQ(gm->m_State, GameState::CHECK) << "not while the board settles";
}

TEST_F(Hud, ThePickerOffersFourOtherNumbers) {
    struct Case {
        int shown;
        const char* offered[4];
    };
    // The offer is the lowest four of 2 to 32 without the block's own number, so an 8 gets 2, 4,
    // 16 and 32. Above that it is the four powers just below: 1024 gets 64 to 512.
    const Case cases[] = {
        {2, {"4", "8", "16", "32"}}, {4, {"2", "8", "16", "32"}}, {8, {"2", "4", "16", "32"}},
        {16, {"2", "4", "8", "32"}}, {32, {"2", "4", "8", "16"}}, {1024, {"64", "128", "256", "512"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SetBoard(Picture({(std::to_string(c.shown) + " . . . .").c_str(), kEmpty, kEmpty, kEmpty, kEmpty,
                          kEmpty, kEmpty}));
        Run("press GameUI/Number");
        Run("tap-cell 30");
        ASSERT_TRUE(ui->numberSelectUI->activeSelf());
        EXPECT_EQ(NumberSelectUI::Instance->target, At(30));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Label(i), c.offered[i]) << "button " << i;
        NumberSelectUI::Instance->Exit();
        EXPECT_TRUE(ui->itemInfoUI->activeSelf()) << "closing the picker keeps the banner";
        Run("press ItemInfoUI/Exit");
        Run("press ContinueUI/TapContinue");
        EXPECT_EQ(gm->m_State, GameState::SHOOT);
        // Empties cell 30, so the next picture does not meet the block of this case.
        gm->m_Map->mapPoints[30]->RecycleHexagon();
    }
}

TEST_F(Hud, PickerPicturesAreCappedAtTheLastBlockPicture) {
    const auto offered = NumberSelectUI::OfferedExponents(22);
    EXPECT_EQ(offered, (std::array<int, 4>{18, 19, 20, 21}));
    SetBoard(Picture({"2 . . . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    // Exponent 22 offers 18 to 21, and the last picture has index 18, so all four buttons must
    // show that same one.
    At(30)->SetImage(22);
    Run("press GameUI/Number");
    Run("tap-cell 30");
    for (std::size_t i = 0; i < 4; ++i) {
        const Image* img = NumberSelectUI::Instance->changeBtn[i]->GetComponent<Image>();
        EXPECT_EQ(img->sprite, SpriteLibrary::Instance().Get(gm->blockSprites[18])) << "button " << i;
    }
}

TEST_F(Hud, ChangingABlockWithTheLastChangerEndsItemUse) {
    SetChangers(1);
    SetBoard(Picture({"8 2 . . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    Run("press GameUI/Number");
    Run("tap-cell 30");
    Run("press NumberSelectUI/SelectNumber1");  // 8 offers 2, 4, 16, 32: becomes a 4
    // These checks fall in the middle of the change: the changer is already spent and the number
    // already 4, but itemUsing still holds.
    EXPECT_TRUE(gm->itemUsing);
    EXPECT_EQ(data->gameData.changer.GetInt(), 0);
    EXPECT_EQ(hud->changerTxt->text, "0");
    EXPECT_EQ(At(30)->showNum, 4);
    EXPECT_FALSE(At(30)->m_TxtTmp->gameObject()->activeSelf()) << "hidden until its merge chain ends";
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Number"), sounds.end());

    Run("press ItemInfoUI/Exit");
    EXPECT_TRUE(ui->itemInfoUI->activeSelf()) << "refused while the change runs";

    Run("wait 0.6");
    EXPECT_FALSE(gm->itemUsing);
    EXPECT_FALSE(ui->numberSelectUI->activeSelf());
    EXPECT_FALSE(ui->itemInfoUI->activeSelf());
    EXPECT_TRUE(ui->continueUI->activeSelf());
    // A 4 beside a 2 has nothing to merge with, yet the hidden number must still come back once
    // the board has settled.
    Settle();
    EXPECT_TRUE(At(30)->m_TxtTmp->gameObject()->activeSelf());
}

TEST_F(Hud, AChosenNumberMergesWithItsNeighbourAndTheChangerStaysArmed) {
    SetChangers(2);
    SetBoard(Picture({"8 2 . . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    Run("press GameUI/Number");
    Run("tap-cell 30");
    // Button 0 holds the lowest offer, a 2 for an 8. Beside the other 2 it merges, so two blocks
    // become a single 4.
    Run("press NumberSelectUI/SelectNumber0");  // becomes a 2, like its neighbour
    Run("wait 0.6");
    Settle();
    EXPECT_EQ(Board().find("8"), std::string::npos) << Board();
    // Counts the 4s over the whole board, because the test does not fix which cell the merged
    // block ends on.
    int fours = 0;
    for (Hexagon* h : gm->BoardHexagons()) fours += h->showNum == 4;
    EXPECT_EQ(gm->BoardHexagons().size(), 1u) << Board();
    EXPECT_EQ(fours, 1) << Board();
    EXPECT_TRUE(ui->itemInfoUI->activeSelf()) << "one changer left";
    EXPECT_FALSE(ui->continueUI->activeSelf());
    EXPECT_EQ(gm->m_State, GameState::ITEM);
    for (Hexagon* h : gm->BoardHexagons()) EXPECT_TRUE(h->m_Img->raycastTarget);
}
