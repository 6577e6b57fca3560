// The launcher: the aim rules, the swept path with its bounces and landing cell, the dotted line,
// the landing preview's ghost, the release, aiming and launching with keys and a gamepad, and the
// shot numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../core/board_fixture.h"
#include "core/map.h"
#include "core/map_point.h"
#include "launcher/shooter.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "ui/ui_manager.h"

using namespace numivo;
using numivo::testing::BoardFixture;

namespace {

class Launcher : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        shooter = Shooter::Instance;
        ASSERT_NE(shooter, nullptr);
        gm->touchImage->SetActive(false);
    }
    // The screen point `distance` world units from the launcher along the angle.
    Vec2 AimPoint(double degrees, float distance = 3) {
        Vec3 from = shooter->transform().position();
        double rad = degrees * 3.14159265358979 / 180.0;
        Vec2 w{from.x + distance * static_cast<float>(std::cos(rad)), from.y + distance * static_cast<float>(std::sin(rad))};
        return app->engine().mainCamera()->WorldToScreen().Apply(w);
    }
    void Aim(double degrees) {
        gm->m_State = GameState::SHOOT;
        shooter->TouchMove(AimPoint(degrees));
    }
    // How opaque a cell's picture and number are drawn, its canvas group's fade included.
    static float PictureOpacity(const MapPoint* p) { return p->m_Img->color.a * p->m_Ghost->alpha; }
    static float NumberOpacity(const MapPoint* p) { return p->m_TxtTmp->color.a * p->m_Ghost->alpha; }
    std::vector<MapPoint*> Previewing() const {
        std::vector<MapPoint*> out;
        for (MapPoint* p : gm->m_Map->mapPoints)
            if (p && p->Previewing()) out.push_back(p);
        return out;
    }
    // Blocks on the board once it has settled.
    std::size_t BlocksAfterSettling() {
        Settle();
        return gm->BoardHexagons().size();
    }
    Shooter* shooter = nullptr;
};

}  // namespace

TEST_F(Launcher, OnlyAimsBetweenTwentyAndOneHundredSixtyDegrees) {
    struct Case {
        double degrees;
        bool accepted;
    };
    for (Case c : {Case{20, false}, Case{20.01, true}, Case{90, true}, Case{159.99, true}, Case{160, false},
                   Case{-90, false}, Case{0, false}})
        EXPECT_EQ(Shooter::AimAccepted(static_cast<float>(c.degrees)), c.accepted) << c.degrees;
    // The same through a drag.
    for (Case c : {Case{19.9, false}, Case{20.1, true}, Case{90, true}, Case{159.9, true}, Case{160.1, false},
                   Case{-90, false}, Case{5, false}}) {
        Aim(c.degrees);
        EXPECT_EQ(shooter->canShoot, c.accepted) << c.degrees;
        EXPECT_EQ(shooter->dotPoints.empty(), !c.accepted) << c.degrees;
    }
    // A pointer on the launcher itself gives no direction at all.
    Vec3 at = shooter->transform().position();
    shooter->TouchMove(app->engine().mainCamera()->WorldToScreen().Apply({at.x, at.y}));
    EXPECT_FALSE(shooter->canShoot);
    EXPECT_EQ(shooter->degree, 0);
}

TEST_F(Launcher, StraightUpAtAnEmptyBoardLandsUnderTheCeiling) {
    Aim(90);
    ASSERT_TRUE(shooter->canShoot);
    ASSERT_NE(shooter->currentMapPoint, nullptr);
    EXPECT_EQ(shooter->currentMapPoint->index, 2 + 5 * 6);
    ASSERT_EQ(shooter->movePoint.size(), 1u);
    Vec3 cell = shooter->currentMapPoint->transform().position();
    EXPECT_FLOAT_EQ(shooter->movePoint[0].x, cell.x);
    EXPECT_FLOAT_EQ(shooter->movePoint[0].y, cell.y);
    // The dots run from the launcher up to where the circle first touches the board.
    ASSERT_FALSE(shooter->dotPoints.empty());
    EXPECT_LE(shooter->dotPoints.back().y, shooter->arrivalPoint.y + 1e-4f);
    EXPECT_FALSE(shooter->dots[0]->gameObject()->activeSelf()) << "the dot at the launcher never shows";
    EXPECT_TRUE(shooter->dots[1]->gameObject()->activeSelf());
}

TEST_F(Launcher, AWallBounceLeadsThePathAndKeepsTheDotSpacing) {
    Aim(60);
    ASSERT_TRUE(shooter->canShoot);
    ASSERT_EQ(shooter->movePoint.size(), 2u);
    EXPECT_FLOAT_EQ(shooter->movePoint[0].z, 90) << "the wall contact at the screen's depth";
    EXPECT_GT(shooter->movePoint[0].x, 0);
    EXPECT_LT(shooter->movePoint[1].x, shooter->movePoint[0].x) << "back from the right wall";
    const auto& d = shooter->dotPoints;
    ASSERT_GT(d.size(), 4u);
    float total = 0;
    for (std::size_t i = 1; i < d.size(); ++i) total += (d[i] - d[i - 1]).Length();
    // Dots straddling the bounce are closer in a straight line, never farther apart.
    for (std::size_t i = 1; i < d.size(); ++i) EXPECT_LE((d[i] - d[i - 1]).Length(), 0.5f + 1e-3f) << i;
    EXPECT_GT(total, 0.5f * static_cast<float>(d.size() - 2));
}

TEST_F(Launcher, OnlyOneCellShowsThePreview) {
    Aim(80);
    MapPoint* first = shooter->currentMapPoint;
    Aim(100);
    MapPoint* second = shooter->currentMapPoint;
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->m_TxtTmp->text.empty());
    EXPECT_EQ(second->m_TxtTmp->text, std::to_string(shooter->currentShowNum));
}

TEST_F(Launcher, TheLandingPreviewIsAFaintGhostThatBreathes) {
    Run("place 30 5");
    const float block = gm->GetMapPoint(30)->m_Hexagon->m_Img->color.a;
    // A finger held still on the aim, as a player holds it while deciding.
    gm->m_State = GameState::SHOOT;
    app->engine().input().QueuePointerDown(AimPoint(100));
    app->Step(1.0f / 60.0f);
    MapPoint* cell = shooter->currentMapPoint;
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->Previewing());
    ASSERT_EQ(cell->m_Img->sprite->name, gm->BlockSpriteFor(shooter->currentNum)) << "the shot's own picture";
    // Over one breath, sampled every frame: never more than half a block's opacity, never gone.
    float lo = 1, hi = 0;
    for (int frame = 0; frame < 60; ++frame) {
        lo = std::min(lo, PictureOpacity(cell));
        hi = std::max(hi, PictureOpacity(cell));
        EXPECT_LE(NumberOpacity(cell), 0.5f * block + 1e-3f) << frame;
        app->Step(1.0f / 60.0f);
    }
    EXPECT_EQ(shooter->currentMapPoint, cell) << "a held aim keeps its cell";
    EXPECT_LE(hi, 0.5f * block + 1e-3f);
    EXPECT_GE(lo, 0.3f * block - 1e-3f);
    EXPECT_GT(hi - lo, 0.15f) << "the ghost breathes";
    // A cell the aim has left is an ordinary empty cell again.
    app->engine().input().QueuePointerMove(AimPoint(80));
    app->Step(1.0f / 60.0f);
    ASSERT_NE(shooter->currentMapPoint, cell);
    EXPECT_TRUE(shooter->currentMapPoint->Previewing());
    EXPECT_FALSE(cell->Previewing());
    EXPECT_EQ(PictureOpacity(cell), 1);
    EXPECT_EQ(cell->m_Img->sprite->name, gm->mapSprite);
}

TEST_F(Launcher, TheGhostShowsInTheCellTheShotComesToRestIn) {
    for (double degrees : {45.0, 70.0, 90.0, 110.0, 140.0}) {
        SCOPED_TRACE(degrees);
        SetUp();
        // Nothing the shot's 2 could merge with: it stays where it lands.
        Run("launcher 0 0");
        Run("place 32 3");
        Run("place 27 5");
        Aim(degrees);
        ASSERT_TRUE(shooter->canShoot);
        std::vector<MapPoint*> ghosts = Previewing();
        ASSERT_EQ(ghosts.size(), 1u);
        MapPoint* cell = ghosts[0];
        EXPECT_EQ(cell, shooter->currentMapPoint);
        EXPECT_EQ(cell->m_TxtTmp->text, "2");
        shooter->TouchUp();
        EXPECT_TRUE(Previewing().empty()) << "the ghost goes with the release";
        Settle();
        ASSERT_NE(cell->m_Hexagon, nullptr);
        EXPECT_EQ(cell->m_Hexagon->m_TxtTmp->text, "2");
        Vec3 rest = cell->m_Hexagon->transform().position(), at = cell->transform().position();
        EXPECT_NEAR(rest.x, at.x, 1e-4f);
        EXPECT_NEAR(rest.y, at.y, 1e-4f);
    }
}

TEST_F(Launcher, AReleaseLaunchesTheCurrentBlockAndMovesTheNumbersOn) {
    Run("launcher 3 1");
    Run("shoot 90");
    EXPECT_EQ(gm->m_State, GameState::CHECK);
    EXPECT_EQ(shooter->currentNum, 1) << "the next number moved up";
    Settle();
    EXPECT_EQ(Board().substr(0, 10), ". . 16 . .");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Shoot"), sounds.end());
}

TEST_F(Launcher, ATouchThatBeganOnTheInterfaceNeverLaunches) {
    gm->m_State = GameState::SHOOT;
    shooter->ClearLine();
    // A button under the finger (the board's area is otherwise free of pointer targets).
    GameObject* button = app->engine().CreateObject("Button", gm->gameUITran);
    button->transform().SetSizeDelta({300, 300});
    button->AddComponent<Image>();
    Run("down 540 960");
    EXPECT_TRUE(shooter->uiTouch);
    Run("move 540 500");
    EXPECT_TRUE(shooter->dotPoints.empty());
    Run("up");
    EXPECT_FALSE(shooter->uiTouch);
    EXPECT_EQ(gm->m_State, GameState::SHOOT);
}

// A finger put on a button while the shot still flies, and lifted once the board is at rest, is
// the button's: it fired a second shot along the last aim (found by the random player, whose
// press on the preview's advertisement button then left the game waiting for ever).
TEST_F(Launcher, ATouchThatBeganOnTheInterfaceWhileTheBoardSettledNeverLaunches) {
    // The shot merges into the block above it, so the cell it aimed at is free again.
    const char* empty = ". . . . .";
    SetBoard(Picture({". . 16 . .", empty, empty, empty, empty, empty, empty}));
    Run("launcher 3 1");
    Run("shoot 90");
    ASSERT_EQ(gm->m_State, GameState::CHECK);
    GameObject* button = app->engine().CreateObject("Button", gm->gameUITran);
    button->transform().SetSizeDelta({300, 300});
    button->AddComponent<Image>();
    Run("down 540 960");
    Settle();
    ASSERT_EQ(gm->m_State, GameState::SHOOT);
    Run("up");
    Run("frames 2");
    EXPECT_EQ(gm->m_State, GameState::SHOOT) << "no shot";
    EXPECT_EQ(gm->BoardHexagons().size(), 1u);
    EXPECT_FALSE(shooter->uiTouch);
}

TEST_F(Launcher, TheLineFollowsTheHintUntilTheFirstTouch) {
    gm->m_State = GameState::FIRSTSHOOT;
    gm->touchImage->SetActive(true);
    Run("frames 2");
    EXPECT_FALSE(shooter->dotPoints.empty());
    Vec3 to = gm->touchTran->transform().position() - shooter->transform().position();
    EXPECT_NEAR(std::atan2(shooter->direction.y, shooter->direction.x), std::atan2(to.y, to.x), 1e-4);
    Run("down 540 1500");
    EXPECT_FALSE(gm->touchImage->activeSelf());
}

TEST_F(Launcher, NumbersComeFromTheRangeWithARareCoin) {
    int coins = 0;
    std::array<int, 8> seen{};
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        shooter->SetHexagon();
        ++seen[static_cast<std::size_t>(shooter->currentNum)];
        coins += shooter->hasCoin;
    }
    for (int n = 0; n < 5; ++n) EXPECT_GT(seen[static_cast<std::size_t>(n)], draws / 5 - 600) << n;
    EXPECT_EQ(seen[5] + seen[6] + seen[7], 0) << "a fresh game offers 2 to 32 only";
    EXPECT_NEAR(coins, draws * 5 / 1000, 40);
    // Numbers set as a resumed game has them are shown without a draw; a missing next draws.
    shooter->currentNum = 3;
    shooter->nextNum = 1;
    shooter->Init();
    EXPECT_EQ(shooter->currentBlockTxtTmp->text, "16");
    EXPECT_EQ(shooter->nextBlockTxtTmp->text, "4");
    shooter->nextNum = -1;
    shooter->Init();
    EXPECT_NE(shooter->nextNum, -1);
}

TEST_F(Launcher, KeyRDrawsNewNumbersEvenDuringAFlight) {
    Run("launcher 0 0");
    Run("fire 32 4");
    int before = shooter->nextNum;
    for (int i = 0; i < 20 && shooter->nextNum == before && shooter->currentNum == 0; ++i) Run("key r");
    EXPECT_EQ(gm->m_State, GameState::CHECK);
    EXPECT_TRUE(shooter->nextNum != before || shooter->currentNum != 0);
}

// ---- keys and the gamepad ------------------------------------------------------------------------

TEST_F(Launcher, KeysAndTheStickTurnTheAimShiftSlowlyAndStopInsideTheLimits) {
    struct Case {
        const char* line;
        double degrees;  // from straight up
    };
    for (Case c : {Case{"hold left 0.5", 120}, Case{"hold right 0.5", 60}, Case{"key left", 91},
                   Case{"hold shift+left 0.5", 96}, Case{"hold right+shift 1", 78},
                   Case{"hold left+right 0.5", 90}, Case{"hold left 5", 159.9}, Case{"hold right 5", 20.1},
                   // the stick: its rim turns as fast as a key, a half push a quarter as fast
                   Case{"pad stick -1 0\nwait 0.5\npad stick 0 0", 121},
                   Case{"pad stick 0.625 0\nwait 1\npad stick 0 0", 74.75},
                   Case{"pad stick 0.2 0\nwait 1\npad stick 0 1\nwait 1\npad stick 0 0", 90},
                   Case{"pad stick -1 0\nwait 5\npad stick 0 0", 159.9}}) {
        Aim(90);
        Run(c.line);
        EXPECT_NEAR(shooter->degree, c.degrees, 1e-2) << c.line;
        EXPECT_TRUE(shooter->canShoot) << c.line;
        EXPECT_FALSE(shooter->dotPoints.empty()) << c.line << ": the line shows as a drag shows it";
        EXPECT_TRUE(shooter->dots[1]->gameObject()->activeSelf()) << c.line;
        EXPECT_EQ(gm->m_State, GameState::SHOOT) << c.line << ": turning launches nothing";
    }
}

TEST_F(Launcher, ALaunchKeyFiresExactlyOneShotAlongTheKeysAim) {
    for (const char* launch : {"key space", "key enter", "pad a", "hold space 3", "hold return+space 1"}) {
        std::size_t before = BlocksAfterSettling();
        Aim(90);
        Run("hold left 0.2");
        EXPECT_NEAR(shooter->degree, 102, 1e-2);
        MapPoint* aimedAt = shooter->currentMapPoint;
        Run(launch);
        EXPECT_TRUE(shooter->dotPoints.empty()) << launch << ": the line goes with the shot";
        EXPECT_EQ(BlocksAfterSettling(), before + 1) << launch;
        EXPECT_NE(aimedAt->m_Hexagon, nullptr) << launch << ": the block came to the cell the line showed";
    }
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Shoot"), 5);
}

TEST_F(Launcher, KeysLeaveTheAimAloneWhileTheBoardSettlesAFingerIsDownOrAScreenIsOver) {
    // While the board settles.
    Aim(90);
    Run("key space");
    ASSERT_EQ(gm->m_State, GameState::CHECK);
    float aim = shooter->degree;
    Run("key space\nhold left 0.1\npad a");
    EXPECT_FLOAT_EQ(shooter->degree, aim);
    EXPECT_TRUE(shooter->dotPoints.empty());
    EXPECT_EQ(BlocksAfterSettling(), 1u);

    // While a finger rests on a button of the game screen.
    GameObject* button = app->engine().CreateObject("Button", gm->gameUITran);
    button->transform().SetSizeDelta({300, 300});
    button->AddComponent<Image>();
    Run("down 540 960\nkey space\nhold left 0.1");
    EXPECT_FLOAT_EQ(shooter->degree, aim);
    Run("up");
    app->engine().Destroy(button);

    // While a screen is over the game, in the middle of a keys' aim.
    UIManager* ui = UIManager::Instance;
    Run("hold left 0.1");
    ASSERT_FLOAT_EQ(shooter->degree, aim + 6);
    UIExtension::ActivateUI(ui->settingUI);
    Run("hold left 0.1\nkey space\npad a\nframes 1");
    EXPECT_FLOAT_EQ(shooter->degree, aim + 6);
    EXPECT_EQ(gm->m_State, GameState::SHOOT);
    UIExtension::DeactivateUI(ui->settingUI);
    EXPECT_EQ(BlocksAfterSettling(), 1u);
    // Behind a full-screen advertisement the game's time stands still, and so does the aim.
    app->engine().time().timeScale = 0;
    Run("hold left 0.1\nkey space");
    app->engine().time().timeScale = 1;
    EXPECT_FLOAT_EQ(shooter->degree, aim + 6);
    EXPECT_EQ(BlocksAfterSettling(), 1u);
}

TEST_F(Launcher, TheLaunchKeyThatTapsToContinueIsNotAlsoAShot) {
    UIManager* ui = UIManager::Instance;
    gm->m_State = GameState::SHOOT;
    for (const char* tap : {"key space", "pad a"}) {
        Run("pad start");
        ASSERT_EQ(ui->Peek(), "PauseUI");
        Run("pad b");
        ASSERT_EQ(ui->Peek(), "ContinueUI") << "back on the pause screen leaves the tap to continue";
        Run(tap);
        EXPECT_EQ(ui->Peek(), "GameUI") << tap;
        EXPECT_EQ(gm->m_State, GameState::SHOOT) << tap;
        EXPECT_EQ(BlocksAfterSettling(), 0u) << tap;
    }
    Run("key space");
    EXPECT_EQ(BlocksAfterSettling(), 1u) << "the next press launches";
}

TEST_F(Launcher, AStickRestingInItsDeadZoneLeavesTheHintsLineAlone) {
    gm->m_State = GameState::FIRSTSHOOT;
    gm->touchImage->SetActive(true);
    Run("pad stick 0.2 -0.1\nwait 0.5");
    EXPECT_TRUE(gm->touchImage->activeSelf());
    EXPECT_FALSE(shooter->steering);
    Vec3 to = gm->touchTran->transform().position() - shooter->transform().position();
    EXPECT_NEAR(std::atan2(shooter->direction.y, shooter->direction.x), std::atan2(to.y, to.x), 1e-4);
    // Pushed past it, the stick takes the aim over from the hint's.
    Run("pad stick 0.5 0\nframes 1\npad stick 0 0");
    EXPECT_FALSE(gm->touchImage->activeSelf());
    EXPECT_TRUE(shooter->steering);
    EXPECT_LT(shooter->degree, std::atan2(to.y, to.x) * 57.29578f);
}
