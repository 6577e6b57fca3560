// Every number the scene writes on a block picture, wherever it is (the board, the launcher and
// its next block, the landing preview, the broken pieces of the hammer, the number picker, the
// reward and records screens, the title's logo, the tutorial's pictures), is in that block's ink,
// and follows the block when its number changes: played through the real scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/board_fixture.h"
#include "app/block_art.h"
#include "app/scene_values.h"
#include "platform/engine.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "ui/ui_manager.h"

using namespace numivo;
using numivo::testing::BoardFixture;

namespace {

// A number written on a block picture: the label, the block picture's index, and the path of the
// object that shows the picture ("Canvas/RecordUI/Block 3/Block").
struct WrittenNumber {
    const TextLabel* label = nullptr;
    int block = 0;
    std::string holder;
};

int BlockIndexOf(const Image* image) {
    if (!image || !image->sprite) return -1;
    for (int i = 0; i < 19; ++i)
        if (image->sprite->name == BlockSpriteName(i)) return i;
    return -1;
}

void Collect(const GameObject* go, const std::string& path, std::vector<WrittenNumber>& out) {
    const int block = BlockIndexOf(go->GetComponent<Image>());
    for (const GameObject* child : go->children()) {
        if (block >= 0)
            if (const auto* label = child->GetComponent<TextLabel>(); label && !label->text.empty())
                out.push_back({label, block, path});
        Collect(child, path + "/" + child->name(), out);
    }
}

// Shown and hidden alike: a pooled block or a closed screen shows its number again as it is.
std::vector<WrittenNumber> NumbersOnBlocks(const Engine& engine) {
    std::vector<WrittenNumber> out;
    for (const GameObject* root : engine.roots()) Collect(root, root->name(), out);
    return out;
}

bool SameColour(Color a, Color b) {
    return a.WithAlpha(1) == b.WithAlpha(1);
}

class BlockNumberInk : public BoardFixture {
protected:
    // Every number on a block is in its block's ink (faded or not); and among them are these.
    struct Expected {
        const char* holder;  // a piece of the holder's path
        int block;
        const char* text;
    };
    void ExpectEveryNumberInItsBlocksInk(std::initializer_list<Expected> expected) {
        const std::vector<WrittenNumber> numbers = NumbersOnBlocks(app->engine());
        for (const WrittenNumber& n : numbers) {
            const BlockInk ink = scene_values::BlockNumberInk(n.block);
            EXPECT_TRUE(SameColour(n.label->color, ink.text))
                << "\"" << n.label->text << "\" on " << n.holder << " (block_" << n.block
                << ") has the wrong ink";
            EXPECT_TRUE(SameColour(n.label->outlineColor, ink.outline))
                << "\"" << n.label->text << "\" on " << n.holder << " (block_" << n.block
                << ") has the wrong outline";
        }
        for (const Expected& e : expected) {
            bool found = false;
            for (const WrittenNumber& n : numbers)
                found = found || (n.holder.find(e.holder) != std::string::npos && n.block == e.block &&
                                  n.label->text == e.text);
            EXPECT_TRUE(found) << "no \"" << e.text << "\" on block_" << e.block << " held by " << e.holder;
        }
    }

    const char* const kEmptyRow = ". . . . .";
};

}  // namespace

TEST_F(BlockNumberInk, OnTheBoardInTheLauncherAndInTheLandingPreview) {
    // Every block picture on the board, up to one past the last (it shares the last picture).
    const int cells[] = {30, 31, 32, 33, 34, 25, 26, 27, 28, 29, 20, 21, 22, 23, 24, 15, 16, 17, 18, 19};
    for (int e = 0; e < 20; ++e) Run("place " + std::to_string(cells[e]) + " " + std::to_string(e));
    Run("launcher 2 10");  // an 8 to shoot, a 2048 next
    Run("down 540 1780\nmove 660 1400\nframes 2");
    ExpectEveryNumberInItsBlocksInk({{"Hexagon", 0, "2"},
                                     {"Hexagon", 3, "16"},
                                     {"Hexagon", 8, "512"},
                                     {"Hexagon", 10, "2048"},
                                     {"Hexagon", 18, "524288"},
                                     {"Hexagon", 18, "1048576"},
                                     {"CurrentBlock", 2, "8"},
                                     {"Next/Block", 10, "2048"},
                                     {"Cell", 2, "8"},
                                     {"Logo/Block", 6, "128"},
                                     {"Picture/C", 1, "4"},  // the tutorial's "2 + 2 = 4"
                                     {"RecordUI", 9, "1024"},
                                     {"RecordUI", 18, "524288"}});
    Run("up");
}

TEST_F(BlockNumberInk, AMergedAndAChangedBlockTakeTheirNewNumbersInk) {
    SetBoard(Picture({"4 . . . .", kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow}));
    Fire(31, 4);  // 4 + 4: an 8 on a light block, dark ink after white
    ASSERT_EQ(Board(),
              Picture({"8 . . . .", kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow}));
    ExpectEveryNumberInItsBlocksInk({{"Hexagon", 2, "8"}});

    gm->m_State = GameState::SHOOT;
    Run("press GameUI/Number\ntap-cell 30");
    ExpectEveryNumberInItsBlocksInk({{"SelectNumber0", 0, "2"}, {"SelectNumber2", 3, "16"}});
    Run("press NumberSelectUI/SelectNumber2");  // the 8 becomes a 16, on a dark block
    ExpectEveryNumberInItsBlocksInk({{"Hexagon", 3, "16"}});
}

TEST_F(BlockNumberInk, TheHammersBrokenPiecesKeepTheirBlocksInk) {
    SetBoard(Picture({"8 . 8 . .", kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow}));
    gm->m_State = GameState::SHOOT;
    Run("press GameUI/Hammer\ntap-cell 30\nframes 40");  // the pieces fly, fading
    ExpectEveryNumberInItsBlocksInk({{"BreakHexagon", 2, "8"}});
}

TEST_F(BlockNumberInk, ANewBlocksReward) {
    SetBoard(Picture({". . 1024 . .", kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow}));
    Fire(33, 1024);  // a first 2048
    Run("wait 1");
    ASSERT_TRUE(UIManager::Instance->rewardUI->activeSelf());
    ExpectEveryNumberInItsBlocksInk({{"RewardUI", 10, "2048"}});
}
