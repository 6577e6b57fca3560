// The back key (Escape, the gamepad's B) acts on the screen opened last; the gamepad's Start is
// the game screen's pause button.
#include <gtest/gtest.h>

#include "../core/board_fixture.h"
#include "ui/ui_manager.h"

using namespace numivo;
using numivo::testing::BoardFixture;

namespace {
// Adds nothing to the board fixture; it only gives these tests a suite name of their own.
class BackKey : public BoardFixture {};
}  // namespace

TEST_F(BackKey, PausesThePlayAndClosesThePauseAgain) {
    UIManager* ui = UIManager::Instance;
    // Sets the shooting state by hand, the state in which the first back press may open the pause.
    gm->m_State = GameState::SHOOT;
    Run("key back");
    EXPECT_EQ(ui->Peek(), "PauseUI");
    EXPECT_EQ(gm->m_State, GameState::PAUSE);
    Run("key back");
    EXPECT_NE(ui->Peek(), "PauseUI") << "back on the pause screen closes it";
    // The screen's active flag is checked as well as the name on top, since one could change
    // without the other.
    EXPECT_FALSE(ui->pauseUI->activeSelf());
}

TEST_F(BackKey, DoesNothingWhileAShotFliesOrOnTheRewardScreen) {
    UIManager* ui = UIManager::Instance;
    // Back follows the shot with no wait between them, so it arrives during the flight.
    Run("fire 32 3");
    Run("key back");
    EXPECT_EQ(ui->Peek(), "GameUI") << "no pause during a flight";
    ui->BackButton("RewardUI");  // not a screen of the back key's table
    EXPECT_EQ(ui->Peek(), "GameUI");
}

TEST_F(BackKey, ThePadsBIsTheBackKeyAndStartIsThePauseButton) {
    UIManager* ui = UIManager::Instance;
    gm->m_State = GameState::SHOOT;
    Run("pad b");
    EXPECT_EQ(ui->Peek(), "PauseUI");
    Run("pad b");
    EXPECT_FALSE(ui->pauseUI->activeSelf()) << "B on the pause screen closes it";
    // Closing the pause leaves the continue screen waiting for a tap; play must be on again before
    // Start is tried.
    Run("press ContinueUI");
    ASSERT_EQ(gm->m_State, GameState::SHOOT);

    Run("pad start");
    EXPECT_EQ(ui->Peek(), "PauseUI");
    EXPECT_EQ(gm->m_State, GameState::PAUSE);
    Run("pad start");
    EXPECT_EQ(ui->Peek(), "PauseUI") << "Start is for the game screen only: it does not close the pause";
    Run("key back\npress ContinueUI");

    Run("fire 32 3\npad start");
    EXPECT_EQ(ui->Peek(), "GameUI") << "no pause during a flight, as the pause button refuses it";
    // CHECK is the state during the flight, so Start has not changed it to PAUSE.
    EXPECT_EQ(gm->m_State, GameState::CHECK);
}
