// A new player's first game: the scripted board, the one shot into the marked cells and their
// glow, a miss that shrinks away, the skip button, and the final button that ends the tutorial for
// good. Driven through the real scene and the runner's own pointer, key and gamepad commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "board_fixture.h"
#include "core/map.h"
#include "data/game_data_manager.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "core/pool_manager.h"
#include "launcher/shooter.h"

using namespace numivo;
using numivo::testing::BoardFixture;

namespace {

class Tutorial : public BoardFixture {
protected:
    // A first start: nothing stored yet.
    void SetUp() override {
        Boot();
        gm = GameManager::Instance;
        ASSERT_NE(gm, nullptr);
        sounds.clear();
        SoundManager::Instance->onPlayed = [this](const std::string& name) { sounds.push_back(name); };
        PassIntro();
    }

    static std::string TutorialBoard(const char* topRow) {
        return Picture(
            {topRow, ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."});
    }

    static bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }

    bool PanelsShown() const {
        return Shown(gm->g_tutorialInfo) && Shown(gm->tutorialInfo2) && Shown(gm->tutorialBtn);
    }
    bool PanelsHidden() const {
        return !Shown(gm->g_tutorialInfo) && !Shown(gm->tutorialInfo2) && !Shown(gm->tutorialBtn);
    }

    bool MarkersShown(int count) const {
        for (int i = 0; i < 5; ++i)
            if (Shown(gm->targetImages[static_cast<std::size_t>(i)]->gameObject()) != (i < count))
                return false;
        return true;
    }

    // Steps frames until the condition holds (at most `seconds`); false if it never did.
    bool StepUntil(const std::function<bool()>& done, float seconds = 5) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            app->Step(1.0f / 60.0f);
        }
        return done();
    }

    // The hexagon pool's list holds this instance (compared by address only: it may be gone).
    bool PoolHolds(const void* block) const {
        const auto& pools = PoolManager::Instance->objectPools;
        auto it = pools.find(gm->hexagonTemplate);
        if (it == pools.end()) return false;
        return std::any_of(it->second.begin(), it->second.end(),
                           [block](const Recycler* r) { return r == block; });
    }

    std::string Stored(const char* key) { return Dump()["prefs"].value(key, std::string("(none)")); }
};

}  // namespace

TEST_F(Tutorial, AnEmptyStoreStartsTheScriptedBoard) {
    EXPECT_TRUE(gm->tutorialPlay);
    EXPECT_EQ(gm->m_State, GameState::FIRSTSHOOT);
    for (GameObject* hud : {gm->g_score, gm->g_bestScore, gm->g_nextBlock, gm->g_coin})
        EXPECT_FALSE(Shown(hud));
    EXPECT_EQ(Board(), TutorialBoard("8 2 16 32 64"));
    EXPECT_EQ(gm->m_Map->lastRow, 5);
    EXPECT_EQ(Shooter::Instance->currentNum, 0);
    EXPECT_EQ(Shooter::Instance->nextNum, 0);
    EXPECT_FALSE(Shooter::Instance->hasCoin);

    EXPECT_TRUE(Shown(gm->tutorial));
    EXPECT_TRUE(Shown(gm->touchImage));
    EXPECT_TRUE(Shown(gm->skipBtn));
    EXPECT_TRUE(PanelsHidden());
    EXPECT_FALSE(Shown(gm->goodjob));
    // Three markers, each sitting exactly on its cell wherever the board is drawn.
    EXPECT_TRUE(MarkersShown(3));
    for (int i = 0; i < 3; ++i) {
        Vec3 marker = gm->targetRectTrans[static_cast<std::size_t>(i)]->transform().position();
        Vec3 cell = gm->GetMapPoint(25 + i)->transform().position();
        EXPECT_NEAR(marker.x, cell.x, 1e-3f) << "marker " << i;
        EXPECT_NEAR(marker.y, cell.y, 1e-3f) << "marker " << i;
    }
    EXPECT_EQ(Stored("tutorial"), "(none)");
}

TEST_F(Tutorial, TheMarkedCellsGlowWithABreathingLightThatLeavesWithTheTutorial) {
    auto glowOf = [this](int i) { return gm->targetRectTrans[static_cast<std::size_t>(i)]->Find("Glow"); };
    auto box = [](const GameObject* go) {
        Vec2 c[4];
        go->transform().GetWorldCorners(c);
        return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    };
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(glowOf(i), nullptr) << i;
        EXPECT_EQ(Shown(glowOf(i)), i < 3) << "only the marked cells glow: " << i;
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GameObject* glow = glowOf(i);
        auto* light = glow->GetComponent<Image>();
        ASSERT_NE(light, nullptr);
        EXPECT_FALSE(light->raycastTarget) << "the light takes no touches from the aim";
        // Centred on its cell and spilling past it on every side, however it breathes.
        Rect cell = box(gm->GetMapPoint(25 + i)->gameObject());
        float lo = 1, hi = 0;
        for (int frame = 0; frame < 80; ++frame) {
            Rect g = box(glow);
            EXPECT_NEAR(g.Center().x, cell.Center().x, 1e-3f);
            EXPECT_NEAR(g.Center().y, cell.Center().y, 1e-3f);
            EXPECT_LT(g.x, cell.x);
            EXPECT_LT(g.y, cell.y);
            EXPECT_GT(g.Max().x, cell.Max().x);
            EXPECT_GT(g.Max().y, cell.Max().y);
            lo = std::min(lo, light->color.a);
            hi = std::max(hi, light->color.a);
            app->Step(1.0f / 60.0f);
        }
        EXPECT_GT(hi - lo, 0.3f) << "the light breathes";
        EXPECT_GT(lo, 0.3f) << "and never goes out";
    }
    Run("press Tutorial/SkipBtn");
    Run("press Tutorial/TutorialBtn");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Shown(glowOf(i))) << i;
}

TEST_F(Tutorial, AMissShrinksAwayAndLeavesNothingBehind) {
    for (int cell : {28, 29, 20}) {
        SCOPED_TRACE(cell);
        SetUp();
        Run("fire " + std::to_string(cell) + " 0");
        Hexagon* shot = gm->tutoHexa;
        ASSERT_NE(shot, nullptr);
        ObjectId shotId = shot->gameObject()->id();
        ASSERT_TRUE(StepUntil([&] { return gm->m_State == GameState::FIRSTSHOOT; }));

        // The cell lets it go at once; the player may shoot again while it shrinks.
        MapPoint* p = gm->GetMapPoint(cell);
        EXPECT_EQ(p->m_Hexagon, nullptr);
        EXPECT_FALSE(p->Use());
        EXPECT_EQ(Board(), TutorialBoard("8 2 16 32 64"));
        EXPECT_TRUE(Shown(gm->touchImage));
        EXPECT_TRUE(Shown(gm->skipBtn));
        EXPECT_TRUE(MarkersShown(3));
        EXPECT_FALSE(PoolHolds(shot));  // the pool forgets it before it goes
        Run("wait 0.25");
        ASSERT_NE(app->engine().ResolveObject(shotId), nullptr);
        EXPECT_LT(shot->m_rectTran->transform().sizeDelta().x, gm->hexagonSize.x * 0.75f);

        Run("wait 0.35");
        EXPECT_EQ(app->engine().ResolveObject(shotId), nullptr);
        EXPECT_EQ(gm->score.GetInt(), 0);
        EXPECT_TRUE(PanelsHidden());
    }
}

TEST_F(Tutorial, AfterAMissTheLauncherOffersTheSame2AndTheNextShotCounts) {
    Run("shoot 80");  // to the right of the marked cells
    ASSERT_TRUE(StepUntil([&] { return gm->m_State == GameState::FIRSTSHOOT; }));
    EXPECT_EQ(Shooter::Instance->currentNum, 0);
    EXPECT_EQ(Shooter::Instance->nextNum, 0);
    EXPECT_EQ(Shooter::Instance->currentBlockTxtTmp->text, "2");
    Run("wait 0.6");
    EXPECT_EQ(Board(), TutorialBoard("8 2 16 32 64"));

    Run("shoot 100");  // into cell 26, under the 2
    ASSERT_TRUE(StepUntil([&] { return PanelsShown(); }));
    EXPECT_EQ(Board(), TutorialBoard("8 4 16 32 64"));
}

TEST_F(Tutorial, KeysAimFromTheHintAndTheTutorialJudgesTheirShotsAsItJudgesADrag) {
    Shooter* shooter = Shooter::Instance;
    Run("frames 1");
    const float hint = std::atan2(shooter->direction.y, shooter->direction.x) * 57.29578f;
    Run("key left");
    EXPECT_FALSE(Shown(gm->touchImage)) << "the keys take the aim over from the hint";
    EXPECT_NEAR(shooter->degree, hint + 1, 1e-2);
    Run("pad start");
    EXPECT_EQ(gm->m_State, GameState::FIRSTSHOOT) << "the tutorial has no pause";

    Run("hold right 5\nhold left 1\nkey space");  // 80 degrees: to the right of the marked cells
    ASSERT_TRUE(StepUntil([&] { return gm->m_State == GameState::FIRSTSHOOT; }));
    Run("wait 0.6");
    EXPECT_EQ(Board(), TutorialBoard("8 2 16 32 64")) << "the miss is taken back";
    EXPECT_TRUE(Shown(gm->touchImage));

    Run("hold right 5\nhold left 1.333\npad a");  // 100 degrees: into cell 26, under the 2
    ASSERT_TRUE(StepUntil([&] { return PanelsShown(); }));
    EXPECT_EQ(Board(), TutorialBoard("8 4 16 32 64"));
}

TEST_F(Tutorial, AHitMergesWithoutScoreAndThenExplainsTheGame) {
    for (int cell : {25, 26, 27}) {
        SCOPED_TRACE(cell);
        SetUp();
        Run("fire " + std::to_string(cell) + " 0");
        // On landing the way out and the markers go; the panels wait for the merge to finish.
        ASSERT_TRUE(StepUntil([&] { return !Shown(gm->skipBtn); }));
        EXPECT_TRUE(MarkersShown(0));
        EXPECT_TRUE(PanelsHidden());

        ASSERT_TRUE(StepUntil([&] { return PanelsShown(); }));
        EXPECT_TRUE(Shown(gm->goodjob));
        EXPECT_TRUE(Shooter::Instance->uiTouch);
        EXPECT_EQ(Board(), TutorialBoard("8 4 16 32 64"));
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Merge"), 1);
        EXPECT_EQ(gm->score.GetInt(), 0);
        EXPECT_EQ(gm->combo, 1);  // no settling pass closed it: the tutorial's pass does nothing else
        EXPECT_EQ(gm->m_State, GameState::CHECK);
        EXPECT_TRUE(gm->tutorialPlay);

        // The launcher stays out of it while the panels are up.
        Run("wait 0.5");
        Run("shoot 90");
        EXPECT_EQ(Board(), TutorialBoard("8 4 16 32 64"));
    }
}

TEST_F(Tutorial, SkippingBeforeAShotShowsThePanelsAndThePlayButtonStillEndsIt) {
    sounds.clear();
    Run("press Tutorial/SkipBtn");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Button Click"), 1);
    EXPECT_FALSE(Shown(gm->skipBtn));
    EXPECT_FALSE(Shown(gm->touchImage));
    EXPECT_TRUE(PanelsShown());
    EXPECT_FALSE(Shown(gm->goodjob));

    // The dimmed panels take every touch: a drag behind them launches nothing.
    Run("wait 0.5");
    Run("shoot 90");
    Run("wait 1");
    EXPECT_EQ(Board(), TutorialBoard("8 2 16 32 64"));
    EXPECT_EQ(gm->m_State, GameState::FIRSTSHOOT);

    Run("press Tutorial/TutorialBtn");
    Run("press BoostUI/Play");  // the first real game opens with its boost offer
    EXPECT_EQ(Stored("tutorial"), "True");
    EXPECT_TRUE(GameDataManager::Instance->tutorial);
    EXPECT_FALSE(gm->tutorialPlay);
    EXPECT_FALSE(Shown(gm->tutorial));
    EXPECT_TRUE(MarkersShown(0));
    for (GameObject* hud : {gm->g_score, gm->g_bestScore, gm->g_coin}) EXPECT_TRUE(Shown(hud));
    // A normal game on an empty board, waiting for its first shot, which now scores.
    EXPECT_EQ(Board(), TutorialBoard(". . . . ."));
    EXPECT_EQ(gm->m_Map->lastRow, 6);
    EXPECT_EQ(gm->m_State, GameState::FIRSTSHOOT);
    Run("place 31 0");
    Fire(26, 2);
    EXPECT_EQ(gm->score.GetInt(), 4);
    EXPECT_EQ(gm->m_State, GameState::SHOOT);
}

TEST_F(Tutorial, OnceFinishedTheNextStartIsANormalGame) {
    Run("fire 26 0");
    ASSERT_TRUE(StepUntil([&] { return PanelsShown(); }));
    Run("wait 0.5");
    Run("press Tutorial/TutorialBtn");
    ASSERT_FALSE(gm->tutorialPlay);

    Run("restart");
    StartFromTitle();
    gm = GameManager::Instance;
    EXPECT_FALSE(gm->tutorialPlay);
    EXPECT_FALSE(Shown(gm->tutorial));
    EXPECT_TRUE(MarkersShown(0));
    // The counters are back (the game itself may be resumed from its save).
    for (GameObject* hud : {gm->g_score, gm->g_bestScore, gm->g_coin}) EXPECT_TRUE(Shown(hud));
    EXPECT_EQ(Board(), TutorialBoard(". . . . ."));
    EXPECT_EQ(Stored("tutorial"), "True");
}

TEST_F(Tutorial, APoolThatLostAMissedBlockStillServesTheGame) {
    // Two misses (each block destroyed, not given back), then a normal game that takes and returns
    // blocks from the same pool: a pool still listing a destroyed block would trip over it here.
    for (int cell : {28, 29}) {
        Run("fire " + std::to_string(cell) + " 0");
        ASSERT_TRUE(StepUntil([&] { return gm->m_State == GameState::FIRSTSHOOT; }));
        Run("wait 0.6");
    }
    Run("press Tutorial/SkipBtn");
    Run("press Tutorial/TutorialBtn");
    ASSERT_FALSE(gm->tutorialPlay);
    Run("place 31 0");
    Fire(26, 2);
    Fire(26, 4);
    EXPECT_EQ(Board(), TutorialBoard(". 8 . . ."));
    EXPECT_EQ(gm->score.GetInt(), 4 + 8);
    for (Hexagon* h : gm->BoardHexagons()) EXPECT_TRUE(PoolHolds(h));
}
