// The settling pass: which blocks hang from the ceiling, how loose ones rise, how a shot's combo
// closes; line breaks and the dead line.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "core/game_progress_data.h"
#include "core/pool_manager.h"
#include "feedback/board_effects.h"
#include "feedback/combo_txt_effect.h"

using namespace numivo;
using numivo::testing::BoardFixture;

namespace {
class Settling : public BoardFixture {};
const char* const kEmpty = ". . . . .";
}  // namespace

TEST_F(Settling, LooseBlocksRiseUntilTheyMeetTheBoard) {
    struct Case {
        const char* name;
        std::string before;
        int fireAt;
        int value;
        std::string after;
    };
    const Case cases[] = {
        // Under the ceiling everything hangs through TOP; nothing moves.
        {"under the ceiling", Picture({"2 4 8 16 .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}),
         4 + 5 * 6, 64, Picture({"2 4 8 16 64", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty})},
        // Nothing above at all: the block rises to the row under the ceiling.
        {"nothing above", Picture({kEmpty, kEmpty, kEmpty, ". . . 2 .", kEmpty, kEmpty, kEmpty}), 0 + 5 * 6,
         128, Picture({"128 . . 2 .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty})},
        // The 2 hangs only on the 4 below it, which hangs sideways on the 8: the 2 rises, the rest
        // stays.
        {"held from below",
         Picture({". . 16 . .", "2 . 32 . .", "4 8 64 . .", kEmpty, kEmpty, kEmpty, kEmpty}), 4 + 5 * 6, 128,
         Picture({"2 . 16 . 128", ". . 32 . .", "4 8 64 . .", kEmpty, kEmpty, kEmpty, kEmpty})},
        // A risen block merges where it lands.
        {"rises into a merge", Picture({". . . 4 .", kEmpty, kEmpty, ". . . . 4", kEmpty, kEmpty, kEmpty}),
         0 + 5 * 6, 256, Picture({"256 . . . 8", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetBoard(c.before);
        Fire(c.fireAt, c.value);
        EXPECT_EQ(Board(), c.after);
        EXPECT_EQ(gm->m_State, GameState::SHOOT);
    }
}

TEST_F(Settling, APassWhileABlockMergesChangesNothing) {
    SetBoard(Picture({"4 . . . .", kEmpty, kEmpty, ". . . 2 .", kEmpty, kEmpty, kEmpty}));
    Run("fire 31 1");  // lands beside the 4 and starts merging
    for (int i = 0; i < 60 && gm->GetMapPoint(0, 6)->m_Hexagon->m_State != HexagonState::MERGE; ++i)
        app->Step(1.0f / 60);
    ASSERT_EQ(gm->GetMapPoint(0, 6)->m_Hexagon->m_State, HexagonState::MERGE);
    gm->CheckMove();
    EXPECT_FALSE(gm->stateFlag);
    EXPECT_EQ(gm->GetMapPoint(3, 3)->m_Hexagon->m_State, HexagonState::NONE) << "the loose 2 waits";
    EXPECT_EQ(gm->m_State, GameState::CHECK);
    Settle();
    EXPECT_EQ(Board(), Picture({"8 . . 2 .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
}

TEST_F(Settling, TheComboClosesWithItsCaptionAndSound) {
    struct Case {
        int comboBefore;    // merges already counted in this shot
        const char* sound;  // nullptr: no combo sound
    };
    for (Case c :
         {Case{0, nullptr}, Case{1, "2Comb"}, Case{2, "3Comb"}, Case{3, "4Comb"}, Case{6, "5Comb"}}) {
        SCOPED_TRACE(c.comboBefore + 1);
        SetUp();
        SetBoard(Picture({"4 . . . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
        gm->combo = c.comboBefore;
        Fire(31, 4);
        std::vector<std::string> expected{"Block", "Merge"};
        if (c.sound) expected.push_back(c.sound);
        EXPECT_EQ(sounds, expected);
        EXPECT_EQ(gm->combo, 0);
        // A caption is asked for only for two merges or more.
        EXPECT_EQ(PoolManager::Instance->objectPools.count(BoardEffects::Instance->comboTxtEffectTemplate),
                  c.sound ? 1u : 0u);
        if (c.comboBefore + 1 >= 5) {
            auto* caption = static_cast<ComboTxtEffect*>(
                PoolManager::Instance->objectPools[BoardEffects::Instance->comboTxtEffectTemplate][0]);
            EXPECT_TRUE(caption->wonderful->activeSelf());
        }
    }
}

TEST_F(Settling, LineBreaksTakeTheirColumns) {
    struct Case {
        int x;
        const char* after;
    };
    for (Case c : {Case{0, ". 4 . 16 ."}, Case{1, "2 . 8 . 32"}, Case{2, "2 4 . 16 ."}, Case{3, "2 4 8 . 32"},
                   Case{4, "2 4 8 16 ."}}) {
        SCOPED_TRACE(c.x);
        SetUp();
        SetBoard(Picture({"2 4 8 16 32", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
        gm->BreakLine(c.x, 6);
        EXPECT_EQ(Board().substr(0, Board().find('\n')), c.after);
    }
    SetUp();
    SetBoard(Picture({"2 4 8 16 32", "64 . . . 2", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    gm->BreakLine(5);
    EXPECT_EQ(Board(), Picture({"2 4 8 16 32", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    EXPECT_EQ(gm->score.GetInt(), 0) << "breaks score nothing";
}

TEST_F(Settling, TheDeadLineEndsTheGameOnlyWhileShooting) {
    SetBoard(Picture(
        {"2 . . . .", "4 . . . .", "8 . . . .", "16 . . . .", "32 . . . .", "64 . . . .", "128 . . . ."}));
    // Sink the board until the lowest block lies in the zone.
    gm->mapParent->transform().SetAnchoredPosition({0, -330});
    for (GameState s : {GameState::NONE, GameState::CHECK, GameState::PAUSE}) {
        gm->m_State = s;
        Run("frames 3");
        EXPECT_FALSE(gm->endGame) << ToString(s);
    }
    gm->m_State = GameState::SHOOT;
    Run("frames 2");
    EXPECT_TRUE(gm->endGame);
    EXPECT_EQ(gm->m_State, GameState::REVIVE);
}
