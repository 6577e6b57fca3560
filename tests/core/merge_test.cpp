// Landings and merge chains on small boards: who absorbs whom, what a chain pays, what it records.
#include <gtest/gtest.h>

#include <algorithm>

#include "board_fixture.h"
#include "data/game_data_manager.h"
#include "platform/sprite.h"
#include "platform/ui.h"

using namespace numivo;
using numivo::testing::BoardFixture;

namespace {

struct MergeCase {
    const char* name;
    std::string before;
    int fireAt;
    int value;
    std::string after;
};

class Merges : public BoardFixture {};

}  // namespace

TEST_F(Merges, ChainsEndAsThePicturesSay) {
    const MergeCase cases[] = {
        // Two equal neighbours above are absorbed in one step: 4 + 4 + 4 = 16 in the landing cell.
        {"two at once",
         Picture({"4 . 4 . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}),
         1 + 5 * 6, 4,
         Picture(
             {". 16 . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."})},
        // A single match above takes the merge: the result hangs in the upper cell.
        {"hand-off upwards",
         Picture({"4 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}),
         0 + 5 * 5, 4,
         Picture(
             {"8 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."})},
        // A single match below is absorbed and the block stays where it landed.
        {"absorbs below",
         Picture(
             {"2 . . . .", "16 4 . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}),
         1 + 5 * 6, 4,
         Picture(
             {"2 8 . . .", "16 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."})},
        // The grown block merges again with its new equals.
        {"chain",
         Picture({"8 . . . .", "4 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}),
         1 + 5 * 5, 4,
         Picture(
             {"16 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."})},
        // No equal neighbour: the block just rests.
        {"no match",
         Picture({"4 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}),
         1 + 5 * 6, 8,
         Picture(
             {"4 8 . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."})},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh game on a fresh store
        SetBoard(c.before);
        Fire(c.fireAt, c.value);
        EXPECT_EQ(Board(), c.after);
        EXPECT_EQ(gm->m_State, GameState::SHOOT);
    }
}

TEST_F(Merges, ScoreCoinsAndCollectionFollowEachStep) {
    GameDataManager* data = GameDataManager::Instance;
    // A coin on the absorbed block and one on the absorbing block pay 10 each.
    SetBoard(Picture(
        {"4c . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}));
    Fire(1 + 5 * 6, 4, true);
    EXPECT_EQ(data->gameData.coin.GetInt(), 120);
    EXPECT_EQ(Board().substr(0, 9), "8 . . . .");
    EXPECT_EQ(gm->score.GetInt(), 8);

    // 4096 + 4096 makes 8192: collection entry 3 (1024 is entry 0).
    Run("place 10 11");
    Fire(15, 4096);
    EXPECT_EQ(data->recordData.collection[3], 1);
    EXPECT_EQ(gm->collectNum, 12);
    EXPECT_EQ(gm->score.GetInt(), 8 + 8192);
}

TEST_F(Merges, PicturesStopAtTheEighteenthAndNumbersStayExact) {
    Run("place 30 20");
    Hexagon* h = gm->GetMapPoint(30)->m_Hexagon;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->m_Img->sprite, SpriteLibrary::Instance().Get(gm->blockSprites[18]));
    EXPECT_EQ(h->m_TxtTmp->text, "2097152");
    EXPECT_EQ(gm->EffectColorFor(20), gm->effectColor[18]);
}

TEST_F(Merges, LandingAndMergingSoundOnceEach) {
    SetBoard(
        Picture({"4 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}));
    Fire(1 + 5 * 6, 4);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Block", "Merge"}));
}

TEST_F(Merges, EachMergeSoundsWithTheNumberItMakes) {
    struct Case {
        const char* name;
        std::string before;
        int fireAt;
        int value;
        std::vector<int> merged;  // the number of each "Merge", in order
    };
    const Case cases[] = {
        {"two make one",
         Picture({"4 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}),
         1 + 5 * 6,
         4,
         {8}},
        {"three at once",
         Picture({"4 . 4 . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}),
         1 + 5 * 6,
         4,
         {16}},
        {"a chain climbs",
         Picture({"8 . . . .", "4 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}),
         1 + 5 * 5,
         4,
         {8, 16}},
        {"big numbers",
         Picture(
             {"512 . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}),
         1 + 5 * 6,
         512,
         {1024}},
    };
    std::vector<int> merged;  // outlives every game the cases start
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        merged.clear();
        gm->events.soundEffect.Connect([&](const char* name, int number) {
            if (std::string(name) == "Merge") merged.push_back(number);
        });
        SetBoard(c.before);
        Fire(c.fireAt, c.value);
        EXPECT_EQ(merged, c.merged);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Merge"), static_cast<long>(c.merged.size()));
    }
}
