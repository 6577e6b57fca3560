// The game's clip bank: a clip for every sound name the game plays, each one a sound a player can
// hear (not silent, not clipped, not clicking at its ends, as long as what it accompanies), the
// combos climbing with their level, the merge's tiers climbing with the merged number, and a minute
// of music that does not repeat itself and loops without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "app/game_music.h"
#include "app/game_sounds.h"
#include "platform/synth.h"

using namespace numivo;

namespace {

using Samples = std::vector<float>;

float Rms(const Samples& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    if (to <= from) return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Rising zero crossings per second over [from, to): the pitch of what rings there.
double CrossingRate(const Samples& s, std::size_t from, std::size_t to, int rate) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n * static_cast<double>(rate) / static_cast<double>(to - from);
}

class GameSoundsTest : public ::testing::Test {
protected:
    // Made once for the suite: it is the slowest thing here under the sanitizers.
    static void SetUpTestSuite() { sounds_ = new GameSounds(BuildGameSounds()); }
    static void TearDownTestSuite() {
        delete sounds_;
        sounds_ = nullptr;
    }
    static const AudioClip& Effect(std::string_view name) {
        for (const AudioClipPtr& c : sounds_->effects)
            if (c && c->name() == name) return *c;
        ADD_FAILURE() << "no clip named " << name;
        static const AudioClipPtr none = AudioClip::Make("none", {0});
        return *none;
    }
    static GameSounds* sounds_;
};

GameSounds* GameSoundsTest::sounds_ = nullptr;

}  // namespace

TEST_F(GameSoundsTest, EverySoundNameHasOneClipOfThatName) {
    ASSERT_EQ(sounds_->effects.size(), kGameSoundNames.size());
    std::set<std::string> names;
    for (std::size_t i = 0; i < kGameSoundNames.size(); ++i) {
        ASSERT_NE(sounds_->effects[i], nullptr) << kGameSoundNames[i];
        EXPECT_EQ(sounds_->effects[i]->name(), kGameSoundNames[i]);
        names.insert(sounds_->effects[i]->name());
    }
    EXPECT_EQ(names.size(), kGameSoundNames.size());
    for (const char* name : {"Shoot", "Block", "Merge", "2Comb", "3Comb", "4Comb", "5Comb", "Hammer",
                             "Number", "Game Over", "Revive", "Score Count", "New Record", "Get Gold",
                             "Reward", "Button Click", "Button Play", "Button Exit"})
        EXPECT_EQ(names.count(name), 1u) << name;
    ASSERT_NE(sounds_->music, nullptr);
    EXPECT_EQ(sounds_->music->name(), kGameMusicName);
}

TEST_F(GameSoundsTest, EveryEffectIsAudibleUnclippedAndEndsInSilence) {
    // The sounds that accompany the most frequent actions must be over before the next one comes.
    auto longest = [](std::string_view name) {
        if (name == "Button Click") return 0.1f;
        if (name == "Block") return 0.2f;
        if (name == "Shoot") return 0.4f;
        return 3.0f;
    };
    for (const AudioClipPtr& clip : sounds_->effects) {
        const std::string& name = clip->name();
        SCOPED_TRACE(name);
        const Samples& s = clip->samples();
        EXPECT_EQ(clip->sampleRate(), synth::kSampleRate);
        EXPECT_GE(clip->length(), 0.03f);
        EXPECT_LE(clip->length(), longest(name));
        float peak = synth::Peak(s);
        EXPECT_LE(peak, 1.0f);
        EXPECT_GE(peak, 0.3f);
        EXPECT_GE(Rms(s), 0.03f);
        EXPECT_LT(std::fabs(synth::Mean(s)), 0.01f);
        // No click: it starts from silence and has faded out completely by its last sample.
        EXPECT_LT(std::fabs(s.front()), 1e-3f);
        EXPECT_EQ(s.back(), 0.0f);
        EXPECT_LT(Rms(s, s.size() - s.size() / 20), 0.1f * peak);
    }
}

TEST_F(GameSoundsTest, CombosRingHigherWithEveryLevel) {
    double previous = 0;
    for (const char* name : {"2Comb", "3Comb", "4Comb", "5Comb"}) {
        const AudioClip& clip = Effect(name);
        // The last note rings on alone once the run is over.
        double pitch =
            CrossingRate(clip.samples(), clip.sampleCount() / 2, clip.sampleCount(), clip.sampleRate());
        EXPECT_GT(pitch, previous * 1.05) << name;
        previous = pitch;
    }
    // and a plain merge is the lowest of them.
    const AudioClip& merge = Effect("Merge");
    EXPECT_LT(CrossingRate(merge.samples(), 0, merge.sampleCount(), merge.sampleRate()),
              CrossingRate(Effect("5Comb").samples(), 0, Effect("5Comb").sampleCount(), 44100));
}

TEST_F(GameSoundsTest, TheMusicLoopsWithoutASeam) {
    const AudioClip& music = *sounds_->music;
    const Samples& s = music.samples();
    EXPECT_GE(music.length(), 4.0f);
    EXPECT_LE(music.length(), 60.0f);
    EXPECT_LE(synth::Peak(s), 0.6f);  // it sits under the effects
    EXPECT_GE(Rms(s), 0.02f);
    const std::size_t n = s.size();

    // Played round and round, the step from the last sample to the first is no bigger than the steps
    // the track usually takes (99 in 100 of them): no jump, so no click at the loop point. A join
    // between two unrelated moments of the track would be far bigger.
    std::vector<float> steps(n - 1);
    for (std::size_t i = 1; i < n; ++i) steps[i - 1] = std::fabs(s[i] - s[i - 1]);
    auto at = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
    std::nth_element(steps.begin(), at, steps.end());
    const float usual = *at;
    for (std::size_t k = 0; k < 4; ++k) {
        // Steps across the join: (n-3 → n-2), (n-2 → n-1), (n-1 → 0), (0 → 1).
        float a = s[(n - 3 + k) % n], b = s[(n - 2 + k) % n];
        EXPECT_LE(std::fabs(b - a), usual) << "step " << k;
    }
    // Nor is there a gap: the track still sounds in its last and first moments, rather than fading
    // out and in again each time round.
    const std::size_t window = static_cast<std::size_t>(music.sampleRate()) / 20;
    EXPECT_GT(Rms(s, n - window, n), 0.25f * Rms(s));
    EXPECT_GT(Rms(s, 0, window), 0.25f * Rms(s));
}

TEST_F(GameSoundsTest, ClipsAreTheSameOnEveryBuildAndUnknownNamesGiveNone) {
    for (const char* name : {"Shoot", "Hammer", "5Comb"}) {  // the noisy ones and a long one
        AudioClipPtr again = BuildGameSound(name);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->samples(), Effect(name).samples()) << name;
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BuildGameSound("Laser"), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no sound named \"Laser\""), std::string::npos);
}

TEST_F(GameSoundsTest, TheMergeRisesWithEveryTierAndStaysPleasantAtTheTop) {
    ASSERT_EQ(sounds_->mergeTiers.size(), static_cast<std::size_t>(kMergeTiers));
    EXPECT_EQ(sounds_->mergeTiers[0]->samples(), Effect("Merge").samples());  // the plain merge is tier 0
    double previous = 0;
    for (int tier = 0; tier < kMergeTiers; ++tier) {
        SCOPED_TRACE(tier);
        const AudioClip& clip = *sounds_->mergeTiers[static_cast<std::size_t>(tier)];
        const Samples& s = clip.samples();
        EXPECT_EQ(clip.name(), "Merge");  // a tier is the same sound to everything that listens
        double pitch = CrossingRate(s, 0, s.size(), clip.sampleRate());
        // A step of the pentatonic scale is a whole tone or a minor third: 12 to 19 % higher.
        EXPECT_GT(pitch, previous * 1.1);
        previous = pitch;
        // As clean as every other effect, and no louder than the plain merge.
        EXPECT_LE(synth::Peak(s), synth::Peak(Effect("Merge").samples()) + 1e-6f);
        EXPECT_GE(Rms(s), 0.03f);
        EXPECT_LT(std::fabs(s.front()), 1e-3f);
        EXPECT_EQ(s.back(), 0.0f);
    }
    // The top stays in the range of the combos' bells rather than whistling above it.
    EXPECT_LT(previous, 3000.0);

    // A tier outside the bank is reported and the nearest one made.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BuildMergeSound(kMergeTiers + 5)->samples(), sounds_->mergeTiers.back()->samples());
    EXPECT_EQ(BuildMergeSound(-1)->samples(), sounds_->mergeTiers.front()->samples());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no merge of tier"), std::string::npos);
}

TEST_F(GameSoundsTest, TheMusicRunsAMinuteAndNeverRepeatsItself) {
    const AudioClip& music = *sounds_->music;
    const Samples& s = music.samples();
    EXPECT_GE(music.length(), 55.0f);
    EXPECT_LT(std::fabs(synth::Mean(s)), 1e-4f);  // no DC, which would thump at every start
    const float whole = Rms(s);

    // Every section is there to be heard, none far louder or softer than the track.
    const std::size_t n = s.size(), section = n / kGameMusicSections;
    for (int k = 0; k < kGameMusicSections; ++k) {
        float level =
            Rms(s, section * static_cast<std::size_t>(k), section * static_cast<std::size_t>(k + 1));
        EXPECT_GT(level, 0.5f * whole) << "section " << k;
        EXPECT_LT(level, 2.0f * whole) << "section " << k;
    }
    // No phrase (four bars) comes back as a copy of another, wherever each starts: a section that
    // repeated another, or a tune played the same over the same accompaniment, would be heard as the
    // loop coming round sooner than it does.
    const std::size_t bars = static_cast<std::size_t>(kGameMusicSections * kGameMusicBarsPerSection);
    const std::size_t bar = n / bars, phrase = 4 * bar;
    ASSERT_EQ(bar * bars, n) << "the track is a whole number of bars";
    for (std::size_t a = 0; a < bars; ++a)
        for (std::size_t b = a + 1; b < bars; ++b) {
            double difference = 0, level = 0;
            std::size_t count = 0;
            for (std::size_t i = 0; i < phrase; i += 5, ++count) {  // every fifth sample is plenty to tell
                float x = s[(a * bar + i) % n], y = s[(b * bar + i) % n];
                difference += static_cast<double>(x - y) * (x - y);
                level += static_cast<double>(x) * x;
            }
            EXPECT_GT(difference, 0.0625 * level) << "bars " << a << " and " << b;
        }
}

// The run's clips, made on their own thread from the start, are the very clips made here, kept as
// 16-bit samples (half the memory of floats), and the same ones each time they are asked for.
TEST_F(GameSoundsTest, TheRunsClipsFromTheirThreadAreTheSameClipsKeptIn16Bits) {
    StartBuildingGameSounds();
    StartBuildingGameSounds();  // once a run
    const GameSounds& run = TheGameSounds();
    EXPECT_TRUE(GameSoundsReady());
    EXPECT_EQ(&TheGameSounds(), &run);
    ASSERT_EQ(run.effects.size(), sounds_->effects.size());
    for (std::size_t i = 0; i < run.effects.size(); ++i) {
        SCOPED_TRACE(kGameSoundNames[i]);
        ASSERT_TRUE(run.effects[i]->isInt16());
        EXPECT_EQ(run.effects[i]->pcm16(), sounds_->effects[i]->pcm16());
    }
    for (std::size_t t = 0; t < run.mergeTiers.size(); ++t)
        EXPECT_EQ(run.mergeTiers[t]->pcm16(), sounds_->mergeTiers[t]->pcm16()) << "tier " << t;
    ASSERT_TRUE(run.music->isInt16());
    EXPECT_EQ(run.music->pcm16(), sounds_->music->pcm16());
    EXPECT_EQ(run.music->sampleBytes(), run.music->sampleCount() * 2) << "a minute of music in about 5 MB";
}
