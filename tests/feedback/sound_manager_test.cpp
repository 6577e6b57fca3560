// The sound manager's effects by name: an effect with tiers plays the clip of the number it is
// given, under its one name, and an effect without tiers plays its own clip whatever the number.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "feedback/sound_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"

using namespace numivo;

namespace {

// A clip that holds one level for a tenth of a second: what the loopback renders tells which played.
AudioClipPtr Level(const std::string& name, float level) {
    return AudioClip::Make(name, std::vector<float>(AudioEngine::kOutputSampleRate / 10, level));
}

struct SoundRig {
    SoundRig() {
        engine.SetAudio(AudioEngine::Create(AudioOutput::Loopback));
        engine.audio()->SetCaptureEnabled(true);
        GameObject* managers = engine.CreateObject("Managers");
        sound = managers->AddComponent<SoundManager>();
        sound->sfxSource = engine.CreateObject("Effects", managers)->AddComponent<AudioSource>();
        sound->sfxClips = {Level("Merge", 0.05f), Level("Block", 0.9f)};
        sound->sfxTiers["Merge"] = {Level("Merge", 0.1f), Level("Merge", 0.2f), Level("Merge", 0.3f)};
        sound->onPlayed = [this](const std::string& name) { played.push_back(name); };
        engine.Step(kFixedFrameSeconds);  // the manager starts and files its clips by name
        engine.audio()->ClearCapture();
    }
    // The loudest level heard over the next few frames.
    float Heard() {
        for (int i = 0; i < 4; ++i) engine.Step(kFixedFrameSeconds);
        const std::vector<float>& s = engine.audio()->capture();
        float peak = 0;
        for (float x : s) peak = std::max(peak, std::fabs(x));
        engine.audio()->ClearCapture();
        for (int i = 0; i < 12; ++i) engine.Step(kFixedFrameSeconds);  // the clip has ended
        engine.audio()->ClearCapture();
        return peak;
    }

    Engine engine;
    SoundManager* sound = nullptr;
    std::vector<std::string> played;
};

}  // namespace

TEST(SoundManagerTiers, AMergePlaysTheClipOfItsNumbersTierUnderItsOneName) {
    SoundRig r;
    struct Case {
        int number;
        float level;  // of the clip that should play
    };
    const Case cases[] = {
        {4, 0.1f},        // 2 + 2: the lowest tier
        {8, 0.2f},        // one doubling up
        {16, 0.3f},       // the highest tier there is
        {1 << 20, 0.3f},  // past the last tier: the highest
        {2, 0.1f},        // below and beside the game's numbers: the lowest
        {0, 0.1f},       {-16, 0.1f}, {INT_MAX, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        r.played.clear();
        r.sound->SfxPlay("Merge", c.number);
        EXPECT_NEAR(r.Heard(), c.level, 1e-4f);
        EXPECT_EQ(r.played, std::vector<std::string>{"Merge"});
    }
    // Without a number, as every other sound is asked for, it is the lowest.
    r.sound->SfxPlay("Merge");
    EXPECT_NEAR(r.Heard(), 0.1f, 1e-4f);
    // An effect without tiers plays its own clip whatever the number.
    r.sound->SfxPlay("Block", 512);
    EXPECT_NEAR(r.Heard(), 0.9f, 1e-4f);
}

TEST(SoundManagerTiers, TheTierOfANumberClimbsOneADoubling) {
    const std::pair<int, int> cases[] = {{INT_MIN, 0}, {0, 0},   {4, 0},    {8, 1},
                                         {16, 2},      {512, 7}, {1024, 8}, {1 << 30, 28}};
    for (auto [number, tier] : cases) EXPECT_EQ(SoundManager::Tier(number), tier) << number;
}

// Clips made elsewhere are taken once, at the first sound the game plays, whichever it is; until
// then nothing asks for them (so a start never waits on them).
TEST(SoundManagerClips, ClipsMadeElsewhereAreTakenOnceAtTheFirstSound) {
    for (const char* first : {"SfxPlay", "SfxPlay2", "BgmPlay"}) {
        SCOPED_TRACE(first);
        Engine engine;
        engine.SetAudio(AudioEngine::Create(AudioOutput::Silent));
        GameObject* managers = engine.CreateObject("Managers");
        auto* sound = managers->AddComponent<SoundManager>();
        sound->sfxSource = engine.CreateObject("Effects", managers)->AddComponent<AudioSource>();
        sound->bgmSource = engine.CreateObject("Music", managers)->AddComponent<AudioSource>();
        std::vector<std::string> played;
        sound->onPlayed = [&played](const std::string& name) { played.push_back(name); };
        const AudioClipPtr music = Level("Music", 0.2f);
        int taken = 0;
        sound->takeClips = [&](SoundManager& s) {
            ++taken;
            s.sfxClips = {Level("Block", 0.9f), Level("Merge", 0.1f)};
            s.sfxTiers["Merge"] = {Level("Merge", 0.1f), Level("Merge", 0.3f)};
            s.bgmSource->SetClip(music);
        };
        for (int i = 0; i < 10; ++i) engine.Step(kFixedFrameSeconds);
        EXPECT_EQ(taken, 0) << "nothing played yet";

        if (std::string(first) == "SfxPlay") sound->SfxPlay("Merge", 8);
        if (std::string(first) == "SfxPlay2") sound->SfxPlay2("Block");
        if (std::string(first) == "BgmPlay") sound->BgmPlay();
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(sound->bgmSource->clip(), music);
        sound->SfxPlay("Merge", 8);
        sound->BgmPlay();
        EXPECT_EQ(taken, 1) << "taken once";
        EXPECT_TRUE(sound->bgmSource->isPlaying());
        EXPECT_EQ(played.back(), "Merge") << "a sound played at once, with its clip taken first";
    }
}
