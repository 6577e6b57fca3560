// The colour hammer on the board, the danger warning, the music switch-off and the haptic gate.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "data/game_data_manager.h"
#include "data/game_setting_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/os.h"
#include "platform/ui.h"
#include "feedback/vibration.h"

using namespace numivo;
using numivo::testing::BoardFixture;

namespace {

// Sets up small boards from text pictures, acts on them through taps, shots and direct calls, and
// compares what the player would see, hear or feel. Results are read from the board, the stored
// hammer count, the music source and the list of recorded vibrations. Time has to be stepped
// between action and check, since blows, flights and the warning take effect over frames.
class Feedback : public BoardFixture {
protected:
    // What the item screen does when the hammer is armed.
    void ArmHammer() {
        // Reaches just the blocks on the board at this moment, so SetBoard has to come first; a
        // block fired afterwards is not armed.
        for (Hexagon* h : gm->BoardHexagons()) {
            h->m_Img->raycastTarget = true;
            h->AddHammerListner();
        }
    }
    const char* const kEmpty = ". . . . .";
};

}  // namespace

TEST_F(Feedback, TheHammerBreaksEveryBlockOfTheTappedNumber) {
    GameDataManager* data = GameDataManager::Instance;
    SetBoard(Picture({"4 8 4 16 4", ". 4 . . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    ArmHammer();
    // Cell 30 is column 0 of row 6, the top left. The other 4s are in cells 32, 34 and 26, so
    // blocks that do not touch the tapped one must go too.
    Run("tap-cell 30");  // a 4
    EXPECT_TRUE(gm->itemUsing);
    EXPECT_EQ(data->gameData.hammer.GetInt(), 2) << "paid when the blow lands";
    Run("wait 2");
    EXPECT_EQ(Board(), Picture({". 8 . 16 .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    EXPECT_EQ(data->gameData.hammer.GetInt(), 1);
    EXPECT_EQ(gm->score.GetInt(), 0) << "hammered blocks score nothing";
    EXPECT_FALSE(gm->itemUsing);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Hammer"), sounds.end());
}

TEST_F(Feedback, TheHammerWaitsUntilEveryBlockRests) {
    GameDataManager* data = GameDataManager::Instance;
    SetBoard(Picture({"4 8 . . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    ArmHammer();
    // Exponent 5 shows as 64. Fire would not do here, because it returns only after the block has
    // come to rest.
    Run("fire 34 5");  // still flying
    Run("tap-cell 30");
    EXPECT_FALSE(gm->itemUsing);
    Run("wait 2");
    EXPECT_EQ(data->gameData.hammer.GetInt(), 2);
    EXPECT_EQ(Board().substr(0, 10), "4 8 . . 64");
}

TEST_F(Feedback, ALowBoardRaisesTheWarningAndTheMusicsPitch) {
    AudioSource* music = SoundManager::Instance->bgmSource;
    SetBoard(Picture(
        {"2 . . . .", "4 . . . .", "8 . . . .", "16 . . . .", "32 . . . .", "64 . . . .", ". . . . ."}));
    // The 128 has no equal beside it, so nothing merges and the column keeps its lowest block, the
    // 64 in row 1.
    Fire(1 + 5 * 6, 128);  // the pass moves the visible board down to the lowest row
    Run("frames 1");
    EXPECT_TRUE(gm->warning);
    EXPECT_TRUE(gm->waringObj->activeSelf());
    EXPECT_FLOAT_EQ(music->pitch(), 1.5f);
    gm->BreakLine(0);
    gm->BreakLine(1);
    Fire(2 + 5 * 6, 256);
    Run("frames 1");
    EXPECT_FALSE(gm->warning);
    EXPECT_FALSE(gm->waringObj->activeSelf());
    EXPECT_FLOAT_EQ(music->pitch(), 1.0f);
}

TEST_F(Feedback, StoppedMusicGoesOnSilentlyAndComesBackWhereItIs) {
    SoundManager* s = SoundManager::Instance;
    s->BgmPlay();
    const double start = s->bgmSource->time();
    Run("wait 1");
    s->BgmStop();
    EXPECT_TRUE(s->bgmSource->isPlaying());
    EXPECT_EQ(s->bgmSource->volume(), 0);
    Run("wait 1");
    s->BgmPlay();
    EXPECT_EQ(s->bgmSource->volume(), 1);
    // One audible second and one silent second make 2.0; music paused by the stop would show only
    // 1.0.
    EXPECT_NEAR(s->bgmSource->time() - start, 2.0, 0.05) << "not restarted";
}

TEST_F(Feedback, HapticPulsesFollowTheSwitchAndTheGate) {
    auto& os = static_cast<RecordingOsServices&>(app->engine().os());
    Vibration::Init();
    SetBoard(Picture({"4 . . . .", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
    Fire(31, 4);  // the landing merges in the same instant: the two pulses are one
    EXPECT_EQ(os.vibrations, (std::vector<long>{10}));
    os.vibrations.clear();
    Vibration::Pulse();
    Vibration::Pulse();  // within 0.01 s of the first
    EXPECT_EQ(os.vibrations.size(), 1u);
    // These frames outlast the 0.01 s gate, so only the switch can hold back the last pulse.
    Run("frames 2");
    GameSettingManager::Instance->SaveVib();  // off
    Vibration::Pulse();
    EXPECT_EQ(os.vibrations.size(), 1u);
}
