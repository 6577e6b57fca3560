// The sound output and AudioSource, heard through the loopback device: what the sources play is
// rendered into memory and measured as sound (pitch by zero crossings, level by RMS, which tones
// sound by their energy at their own frequency), and the source's own account (playing, paused,
// time) is checked to come out the same on every output. Then the synthesis tools the game's sounds
// are made with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/synth.h"

using namespace numivo;

namespace {

constexpr int kRate = AudioEngine::kOutputSampleRate;
constexpr std::size_t kFrameSamples = kRate / kTargetFrameRate;  // 735: a frame renders exactly this much

using Samples = std::vector<float>;

AudioClipPtr SineClip(const std::string& name, float hz, float seconds, float amplitude = 0.5f,
                      int rate = kRate) {
    synth::ToneOptions o;
    o.rate = rate;
    Samples s = synth::Tone(synth::Wave::Sine, hz, seconds, o);
    synth::Gain(s, amplitude);
    return AudioClip::Make(name, std::move(s), rate);
}

// Samples [from, from + count) of `s`, in seconds.
Samples Slice(const Samples& s, float fromSeconds, float seconds) {
    auto from = static_cast<std::size_t>(std::lround(fromSeconds * kRate));
    auto n = static_cast<std::size_t>(std::lround(seconds * kRate));
    if (from >= s.size()) return {};
    return Samples(s.begin() + static_cast<std::ptrdiff_t>(from),
                   s.begin() + static_cast<std::ptrdiff_t>(std::min(s.size(), from + n)));
}

int RisingCrossings(const Samples& s) {
    int n = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
}

float Rms(const Samples& s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (float x : s) sum += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// The amplitude of the sine at `hz` in `s` (exact when a whole number of its cycles fits in s).
float ToneLevel(const Samples& s, float hz, int rate = kRate) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double w = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        re += s[i] * std::cos(w);
        im += s[i] * std::sin(w);
    }
    return static_cast<float>(2 * std::hypot(re, im) / static_cast<double>(s.size()));
}

// An engine with an audio output of the kind asked for (none: no audio engine at all) and one
// source on an object, stepped at the headless runner's fixed frame.
struct Rig {
    explicit Rig(std::optional<AudioOutput> output = AudioOutput::Loopback) {
        if (output) {
            engine.SetAudio(AudioEngine::Create(*output));
            if (*output == AudioOutput::Loopback) engine.audio()->SetCaptureEnabled(true);
        }
        object = engine.CreateObject("Sound");
        source = object->AddComponent<AudioSource>();
    }
    AudioEngine& audio() { return *engine.audio(); }
    void Run(float seconds) {
        int frames = static_cast<int>(std::lround(seconds * kTargetFrameRate));
        for (int i = 0; i < frames; ++i) engine.Step(kFixedFrameSeconds);
    }
    // What was rendered since the last call.
    Samples Take() {
        Samples s = audio().capture();
        audio().ClearCapture();
        return s;
    }

    Engine engine;
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
};

}  // namespace

// ---- what is heard ----------------------------------------------------------------------------

TEST(AudioSourceSound, PlaysAClipOnceSampleForSampleAndFreesItsVoice) {
    Rig r;
    AudioClipPtr clip = SineClip("tone", 441, 0.5f);
    r.source->SetClip(clip);
    r.source->Play();
    EXPECT_EQ(r.audio().soundingVoiceCount(), 1);
    r.Run(0.75f);
    Samples heard = r.Take();
    ASSERT_EQ(heard.size(), 45 * kFrameSamples);
    for (std::size_t i = 0; i < clip->sampleCount(); ++i)
        ASSERT_FLOAT_EQ(heard[i], clip->samples()[i]) << "sample " << i;
    EXPECT_EQ(Rms(Slice(heard, 0.5f, 0.25f)), 0.0f);
    EXPECT_FALSE(r.source->isPlaying());
    EXPECT_EQ(r.source->time(), 0.0f);
    EXPECT_EQ(r.audio().soundingVoiceCount(), 0);
}

TEST(AudioSourceSound, PitchScalesFrequencyAndPace) {
    struct Case {
        float pitch;
        int clipRate;  // a clip at another rate is resampled to the device's and keeps its pitch
    };
    for (Case c : {Case{0.5f, kRate}, Case{1, kRate}, Case{1.5f, kRate}, Case{2, kRate}, Case{1, 22050},
                   Case{1.5f, 22050}}) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + ", clip at " + std::to_string(c.clipRate) + " Hz");
        Rig r;
        r.source->SetClip(SineClip("tone", 441, 4, 0.5f, c.clipRate));
        r.source->SetPitch(c.pitch);
        r.source->Play();
        r.Run(1);
        Samples heard = r.Take();
        double measured = RisingCrossings(heard) / 441.0;
        EXPECT_NEAR(measured, c.pitch, 0.01 * c.pitch);
        EXPECT_NEAR(r.source->time(), c.pitch, 1e-4);
        EXPECT_NEAR(Rms(Slice(heard, 0.1f, 0.8f)), 0.5f / std::numbers::sqrt2_v<float>, 0.01f);
    }
}

TEST(AudioSourceSound, PitchChangedMidwayShortensTheRest) {
    Rig r;
    r.source->SetClip(SineClip("tone", 441, 1));
    r.source->Play();
    r.Run(0.5f);
    r.source->SetPitch(2);
    r.Run(0.25f);  // the second half of the clip at double speed
    EXPECT_FALSE(r.source->isPlaying());
    r.Run(0.25f);
    Samples heard = r.Take();
    EXPECT_NEAR(RisingCrossings(Slice(heard, 0, 0.5f)), 220, 1);
    EXPECT_NEAR(RisingCrossings(Slice(heard, 0.5f, 0.25f)), 220, 2);
    EXPECT_LT(Rms(Slice(heard, 0.77f, 0.2f)), 1e-6f);
    EXPECT_EQ(r.audio().soundingVoiceCount(), 0);
}

TEST(AudioSourceSound, VolumeScalesAmplitudeAndMuteSilencesWithoutStopping) {
    Rig r;
    r.source->SetClip(SineClip("tone", 441, 10));
    r.source->Play();
    r.Run(0.1f);
    const float full = Rms(r.Take());
    for (float volume : {0.5f, 0.25f, 0.0f, 1.0f}) {
        SCOPED_TRACE("volume " + std::to_string(volume));
        r.source->SetVolume(volume);
        r.Run(0.2f);
        // The device glides to a new gain over a few samples; measure after the glide.
        EXPECT_NEAR(Rms(Slice(r.Take(), 0.05f, 0.15f)), full * volume, 0.005f);
    }
    float before = r.source->time();
    r.source->SetMute(true);
    r.Run(0.5f);
    EXPECT_LT(Rms(Slice(r.Take(), 0.05f, 0.45f)), 1e-6f);
    EXPECT_TRUE(r.source->isPlaying());
    EXPECT_NEAR(r.source->time(), before + 0.5f, 1e-4);
    // Volume set while muted is kept for when the sound comes back.
    r.source->SetVolume(0.5f);
    r.source->SetMute(false);
    r.Run(0.2f);
    EXPECT_NEAR(Rms(Slice(r.Take(), 0.05f, 0.15f)), full * 0.5f, 0.005f);
}

TEST(AudioSourceSound, ALoopingSourceKeepsPlayingUntilItsLoopIsTurnedOff) {
    Rig r;
    r.source->SetClip(SineClip("beat", 440, 0.1f));  // 44 whole cycles, so the loop joins smoothly
    r.source->SetLoop(true);
    r.source->Play();
    r.Run(2);
    Samples heard = r.Take();
    EXPECT_NEAR(Rms(Slice(heard, 1.5f, 0.5f)), Rms(Slice(heard, 0, 0.5f)), 1e-4f);
    EXPECT_NEAR(RisingCrossings(heard), 2 * 440, 1);  // no gap at the joins
    EXPECT_TRUE(r.source->isPlaying());
    EXPECT_GE(r.source->time(), 0.0f);
    EXPECT_LT(r.source->time(), 0.1f);

    // Without the loop it finishes the pass it is in, and both the account and the device stop.
    r.Run(1.0f / 60);  // 2 s is exactly 20 passes: go a frame into the next one
    r.source->SetLoop(false);
    r.Run(0.1f);
    EXPECT_FALSE(r.source->isPlaying());
    r.Take();
    r.Run(0.2f);
    EXPECT_EQ(Rms(r.Take()), 0.0f);
    EXPECT_EQ(r.audio().soundingVoiceCount(), 0);
}

TEST(AudioSourceSound, OneShotsOverlapEachOtherAndTheSourcesClip) {
    Rig r;
    r.source->SetClip(SineClip("music", 500, 2));
    r.source->SetVolume(0.8f);
    r.source->Play();
    r.source->PlayOneShot(SineClip("a", 300, 1));
    r.Run(0.2f);
    r.source->PlayOneShot(SineClip("b", 1000, 1), 0.5f);
    r.Run(0.3f);
    EXPECT_EQ(r.audio().soundingVoiceCount(), 3);
    Samples heard = r.Take();
    // Windows of 0.1 s hold whole cycles of all three tones.
    Samples alone = Slice(heard, 0.05f, 0.1f), together = Slice(heard, 0.3f, 0.1f);
    EXPECT_NEAR(ToneLevel(alone, 500), 0.4f, 0.005f);
    EXPECT_NEAR(ToneLevel(alone, 300), 0.4f, 0.005f);  // the source's volume applies to its one-shots
    EXPECT_LT(ToneLevel(alone, 1000), 0.005f);
    EXPECT_NEAR(ToneLevel(together, 500), 0.4f, 0.005f);
    EXPECT_NEAR(ToneLevel(together, 300), 0.4f, 0.005f);
    EXPECT_NEAR(ToneLevel(together, 1000), 0.2f, 0.005f);  // times its own scale

    // Volume and mute of the source reach the one-shots still sounding.
    r.source->SetVolume(0.4f);
    r.Run(0.2f);
    EXPECT_NEAR(ToneLevel(Slice(r.Take(), 0.1f, 0.1f), 1000), 0.1f, 0.005f);
    r.source->SetMute(true);
    r.Run(0.2f);
    EXPECT_LT(Rms(Slice(r.Take(), 0.05f, 0.15f)), 1e-6f);
}

TEST(AudioEnginePool, TheOldestOneShotGivesWayWhenAllVoicesAreBusy) {
    Rig r;
    r.source->PlayOneShot(SineClip("oldest", 300, 2));
    r.Run(1.0f / 60);
    r.source->PlayOneShot(SineClip("second", 700, 2));
    r.Run(1.0f / 60);
    AudioClipPtr filler = SineClip("filler", 1000, 2, 0.02f);
    for (int i = 2; i < AudioEngine::kOneShotVoices; ++i) r.source->PlayOneShot(filler);
    r.Run(0.1f);
    EXPECT_EQ(r.audio().soundingVoiceCount(), AudioEngine::kOneShotVoices);
    EXPECT_NEAR(ToneLevel(Slice(r.Take(), 0.0f, 0.1f), 300), 0.5f, 0.01f);

    r.source->PlayOneShot(filler);
    r.Run(0.2f);
    EXPECT_EQ(r.audio().soundingVoiceCount(), AudioEngine::kOneShotVoices);
    Samples heard = Slice(r.Take(), 0.1f, 0.1f);
    EXPECT_LT(ToneLevel(heard, 300), 0.005f);
    EXPECT_NEAR(ToneLevel(heard, 700), 0.5f, 0.01f);
}

TEST(AudioSourceSound, PauseHoldsTheClipAndOneShotsAndGoesOnExactlyWhereItStopped) {
    Rig r;
    AudioClipPtr clip = SineClip("music", 441, 2);
    r.source->SetClip(clip);
    r.source->Play();
    AudioClipPtr first = SineClip("a", 1000, 2), waiting = SineClip("waits", 700, 2);
    r.source->PlayOneShot(first);
    r.Run(0.5f);
    r.source->Pause();
    EXPECT_FALSE(r.source->isPlaying());
    r.source->PlayOneShot(waiting);  // held until UnPause
    r.Run(0.5f);
    EXPECT_NEAR(r.source->time(), 0.5f, 1e-4);
    r.source->UnPause();
    EXPECT_TRUE(r.source->isPlaying());
    r.Run(0.5f);
    EXPECT_NEAR(r.source->time(), 1.0f, 1e-4);

    Samples heard = r.Take();
    EXPECT_LT(Rms(Slice(heard, 0.5f, 0.5f)), 1e-6f);
    Samples after = Slice(heard, 1.0f, 0.5f);
    EXPECT_NEAR(ToneLevel(after, 700), 0.5f, 0.01f);
    EXPECT_NEAR(ToneLevel(after, 1000), 0.5f, 0.01f);
    // Before and after the pause, joined, are the clip and the first one-shot from their start, with
    // the waiting one-shot from its start after the pause: nothing skipped, nothing repeated.
    Samples joined = Slice(heard, 0, 0.5f);
    joined.insert(joined.end(), after.begin(), after.end());
    ASSERT_EQ(joined.size(), static_cast<std::size_t>(kRate));
    for (std::size_t i = 0; i < joined.size(); ++i) {
        float expected = clip->samples()[i] + first->samples()[i];
        if (i >= joined.size() / 2) expected += waiting->samples()[i - joined.size() / 2];
        ASSERT_NEAR(joined[i], expected, 1e-5f) << "sample " << i;
    }
}

TEST(AudioSourceSound, ApplicationPauseHoldsTheDeviceAndEverySource) {
    Rig r;
    AudioSource* effects = r.object->AddComponent<AudioSource>();
    r.source->SetClip(SineClip("music", 441, 4));
    r.source->SetLoop(true);
    r.source->Play();
    effects->PlayOneShot(SineClip("shot", 1000, 4));
    r.Run(0.5f);
    r.Take();

    r.engine.SetApplicationPause(true);
    EXPECT_TRUE(r.audio().applicationPaused());
    effects->PlayOneShot(SineClip("late", 700, 4));  // heard only once the game is back
    r.Run(1);
    EXPECT_TRUE(r.Take().empty());
    EXPECT_NEAR(r.source->time(), 0.5f, 1e-4);

    r.engine.SetApplicationPause(false);
    r.Run(0.5f);
    EXPECT_NEAR(r.source->time(), 1.0f, 1e-4);
    Samples heard = Slice(r.Take(), 0.1f, 0.3f);
    for (float hz : {441.0f, 700.0f, 1000.0f}) EXPECT_NEAR(ToneLevel(heard, hz), 0.5f, 0.01f) << hz << " Hz";
}

// ---- what the game sees -----------------------------------------------------------------------

TEST(AudioSourceAccount, IsTheSameOnEveryOutputAndWithoutAudio) {
    enum class Act { None, Play, Pitch2, Pitch1, Pause, UnPause, LoopOn, LoopOff, Stop };
    struct Step {
        Act act;
        float seconds;  // then run this long
        bool playing;
        float time;
    };
    // A 1 s clip.
    const std::vector<Step> script = {
        {Act::Play, 0.25f, true, 0.25f},   {Act::Pitch2, 0.25f, true, 0.75f},
        {Act::Pause, 1.0f, false, 0.75f},  {Act::UnPause, 0.1f, true, 0.95f},
        {Act::None, 0.05f, false, 0.0f},  // past its end at 1.05 s
        {Act::LoopOn, 0.1f, false, 0.0f},  {Act::Play, 0.75f, true, 0.5f},
        {Act::Pitch1, 0.75f, true, 0.25f}, {Act::LoopOff, 0.5f, true, 0.75f},
        {Act::None, 0.5f, false, 0.0f},    {Act::Play, 0.5f, true, 0.5f},
        {Act::Stop, 0.5f, false, 0.0f},
    };
    struct Output {
        const char* name;
        std::optional<AudioOutput> output;
    };
    for (Output o : {Output{"loopback", AudioOutput::Loopback}, Output{"silent", AudioOutput::Silent},
                     Output{"no audio engine", std::nullopt}}) {
        SCOPED_TRACE(o.name);
        Rig r(o.output);
        r.source->SetClip(SineClip("tone", 441, 1));
        for (std::size_t i = 0; i < script.size(); ++i) {
            const Step& s = script[i];
            SCOPED_TRACE("step " + std::to_string(i));
            AudioSource& src = *r.source;
            switch (s.act) {
                case Act::None:
                    break;
                case Act::Play:
                    src.Play();
                    break;
                case Act::Pitch2:
                    src.SetPitch(2);
                    break;
                case Act::Pitch1:
                    src.SetPitch(1);
                    break;
                case Act::Pause:
                    src.Pause();
                    break;
                case Act::UnPause:
                    src.UnPause();
                    break;
                case Act::LoopOn:
                    src.SetLoop(true);
                    break;
                case Act::LoopOff:
                    src.SetLoop(false);
                    break;
                case Act::Stop:
                    src.Stop();
                    break;
            }
            r.Run(s.seconds);
            EXPECT_EQ(src.isPlaying(), s.playing);
            EXPECT_NEAR(src.time(), s.time, 1e-4);
            if (r.engine.audio()) {
                EXPECT_EQ(r.audio().soundingVoiceCount(), (s.playing || s.act == Act::Pause) ? 1 : 0);
            }
        }
    }
}

TEST(AudioSourceAccount, StopDisableDestroyAndAnotherClipEndWhatTheyShould) {
    Rig r;
    AudioClipPtr music = SineClip("music", 441, 2);
    r.source->SetClip(music);
    r.source->Play();
    r.source->PlayOneShot(SineClip("shot", 1000, 2));
    r.Run(0.2f);
    // Another clip stops the playing one; the one-shot goes on.
    r.source->SetClip(SineClip("other", 700, 2));
    EXPECT_FALSE(r.source->isPlaying());
    r.Run(0.2f);
    Samples heard = Slice(r.Take(), 0.25f, 0.1f);
    EXPECT_LT(ToneLevel(heard, 441), 0.005f);
    EXPECT_NEAR(ToneLevel(heard, 1000), 0.5f, 0.01f);
    EXPECT_EQ(r.audio().soundingVoiceCount(), 1);

    r.source->Play();
    r.source->Stop();
    EXPECT_EQ(r.audio().soundingVoiceCount(), 0);
    EXPECT_EQ(r.source->time(), 0.0f);

    r.source->Play();
    r.source->PlayOneShot(music);
    r.object->SetActive(false);
    EXPECT_FALSE(r.source->isPlaying());
    EXPECT_EQ(r.audio().soundingVoiceCount(), 0);
    r.object->SetActive(true);
    r.source->Play();
    r.source->PlayOneShot(music);
    r.engine.Destroy(r.object);
    r.Run(0.1f);
    EXPECT_EQ(r.audio().soundingVoiceCount(), 0);
    r.Take();
    r.Run(0.1f);
    EXPECT_EQ(Rms(r.Take()), 0.0f);
}

TEST(AudioSourceAccount, AReplacedAudioEngineIsPickedUpByTheNextPlay) {
    Rig r;
    r.source->SetClip(SineClip("music", 441, 4));
    r.source->Play();
    r.source->PlayOneShot(SineClip("shot", 1000, 4));
    r.Run(0.5f);
    r.engine.SetAudio(AudioEngine::Create(AudioOutput::Loopback));
    r.audio().SetCaptureEnabled(true);
    // The old voices went with the old engine; the account goes on, and calls naming old voices
    // are harmless.
    r.source->SetVolume(0.5f);
    r.source->Pause();
    r.source->UnPause();
    r.Run(0.5f);
    EXPECT_TRUE(r.source->isPlaying());
    EXPECT_NEAR(r.source->time(), 1.0f, 1e-4);
    EXPECT_EQ(r.audio().soundingVoiceCount(), 0);
    EXPECT_EQ(Rms(r.Take()), 0.0f);
    r.source->Play();
    r.Run(0.2f);
    EXPECT_NEAR(ToneLevel(Slice(r.Take(), 0.1f, 0.1f), 441), 0.25f, 0.005f);
}

TEST(AudioSourceAccount, BadInputIsReportedAndMadeSafe) {
    Rig r;
    ::testing::internal::CaptureStderr();
    r.source->SetVolume(2);
    EXPECT_EQ(r.source->volume(), 1.0f);
    r.source->SetVolume(-1);
    EXPECT_EQ(r.source->volume(), 0.0f);
    r.source->SetVolume(std::nanf(""));
    EXPECT_EQ(r.source->volume(), 0.0f);
    r.source->SetPitch(10);
    EXPECT_EQ(r.source->pitch(), AudioSource::kMaxPitch);
    r.source->SetPitch(0);
    EXPECT_EQ(r.source->pitch(), AudioSource::kMinPitch);
    r.source->SetPitch(std::nanf(""));
    EXPECT_EQ(r.source->pitch(), AudioSource::kMinPitch);
    r.source->Play();  // no clip
    EXPECT_FALSE(r.source->isPlaying());
    r.source->PlayOneShot(nullptr);
    r.source->PlayOneShot(SineClip("shot", 1000, 1), std::nanf(""));  // plays at the source's volume
    r.source->PlayOneShot(AudioClip::Make("empty", {}));              // nothing to play
    const int sounding = r.audio().soundingVoiceCount();
    AudioClipPtr odd = AudioClip::Make("odd", {0.5f, std::nanf(""), INFINITY, -0.5f}, -3);
    r.object->SetActive(false);
    r.source->SetClip(odd);
    r.source->Play();
    r.source->PlayOneShot(odd);
    std::string log = ::testing::internal::GetCapturedStderr();

    for (const char* part :
         {"volume 2.0", "volume -1.0", "volume is not a number", "pitch 10.0", "pitch 0.0",
          "pitch is not a number", "Play without a clip", "PlayOneShot without a clip",
          "one-shot volume is not a number", "2 samples were not numbers", "sample rate -3",
          "Play on an inactive source", "PlayOneShot on an inactive source"})
        EXPECT_NE(log.find(part), std::string::npos) << "no message with \"" << part << "\" in:\n" << log;
    EXPECT_EQ(sounding, 1);  // only the one-shot with the bad volume
    EXPECT_EQ(odd->samples(), (Samples{0.5f, 0, 0, -0.5f}));
    EXPECT_EQ(odd->sampleRate(), kDefaultSampleRate);
    AudioClipPtr pcm = AudioClip::FromInt16("pcm", {32767, -32768, 0});
    EXPECT_EQ(pcm->samples(), (Samples{1, -1, 0}));
}

TEST(AudioEngineOutput, FallsBackRatherThanFailing) {
    // Where there is no sound card the system output becomes a loopback device; it is never silent
    // while OpenAL Soft is there.
    auto system = AudioEngine::Create(AudioOutput::System);
    EXPECT_NE(system->output(), AudioOutput::Silent);
    auto silent = AudioEngine::Create(AudioOutput::Silent);
    EXPECT_EQ(silent->output(), AudioOutput::Silent);
    ::testing::internal::CaptureStderr();
    silent->SetCaptureEnabled(true);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("only the in-memory device"), std::string::npos);
    silent->Update(0.5f);
    EXPECT_TRUE(silent->capture().empty());
}

namespace {

// Holds an environment variable for one test: set to `value` (unset when null), restored after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace

// A machine without a sound card (as this one may be) has the sound libraries report every device
// they tried; the player is told once, in the game's own line, and nothing else is said.
TEST(AudioEngineOutput, TheSystemDeviceOpensSayingAtMostTheGamesOwnLine) {
    ScopedVariable level("ALSOFT_LOGLEVEL", nullptr);
    ::testing::internal::CaptureStderr();
    auto system = AudioEngine::Create(AudioOutput::System);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("numivo: ", 0), 0u) << line;
}

TEST(AudioEngineOutput, TheSoundLibrariesSpeakOnlyWhenThePlayerAskedThem) {
    struct Case {
        const char* name;
        const char* level;  // ALSOFT_LOGLEVEL as the player left it; null: not set
        const char* after;
        bool quiet;
    };
    const Case cases[] = {
        {"asked for their errors", "1", "1", false},
        {"asked for everything", "3", "3", false},
        {"asked for nothing", "0", "0", true},
        {"not a level", "loud", "loud", false},
        {"not set", nullptr, "0", true},  // last: the rest of the run stays quiet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariable level("ALSOFT_LOGLEVEL", c.level);
        EXPECT_EQ(QuietSoundLibraries(), c.quiet);
        ASSERT_NE(std::getenv("ALSOFT_LOGLEVEL"), nullptr);
        EXPECT_STREQ(std::getenv("ALSOFT_LOGLEVEL"), c.after);
    }
}

// ---- synthesis --------------------------------------------------------------------------------

TEST(Synth, TonesHaveTheirFrequencyAndStayInRange) {
    using synth::Wave;
    for (Wave w : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw}) {
        SCOPED_TRACE(static_cast<int>(w));
        for (float hz : {441.0f, 3000.0f}) {
            Samples s = synth::Tone(w, hz, 1);
            ASSERT_EQ(s.size(), static_cast<std::size_t>(synth::kSampleRate));
            EXPECT_NEAR(RisingCrossings(s), hz, 2) << hz << " Hz";
            EXPECT_LE(synth::Peak(s), 1.05f);
            EXPECT_GE(synth::Peak(s), 0.8f);
            EXPECT_NEAR(synth::Mean(s), 0, 0.01f);
        }
        if (w != Wave::Square) {
            EXPECT_NEAR(synth::Tone(w, 441, 0.1f)[0], 0, 1e-6f);  // starts at 0
        }
    }
    Samples sweep = synth::Sweep(Wave::Sine, 200, 800, 1);
    EXPECT_NEAR(RisingCrossings(Slice(sweep, 0, 0.1f)), 21, 2);  // 200 Hz rising by two octaves a second
    EXPECT_NEAR(RisingCrossings(Slice(sweep, 0.9f, 0.1f)), 75, 2);
    synth::ToneOptions linear;
    linear.glide = synth::Glide::Linear;
    EXPECT_NEAR(RisingCrossings(Slice(synth::Sweep(Wave::Sine, 200, 800, 1, linear), 0.45f, 0.1f)), 50, 2);
}

TEST(Synth, EnvelopesStartAndEndInSilence) {
    Samples flat(synth::SampleCount(0.5f), 1.0f);
    Samples adsr = flat;
    synth::ApplyAdsr(adsr, {0.01f, 0.1f, 0.5f, 0.1f});
    EXPECT_EQ(adsr.front(), 0.0f);
    EXPECT_EQ(adsr.back(), 0.0f);
    EXPECT_NEAR(synth::Peak(adsr), 1, 1e-3f);
    EXPECT_NEAR(adsr[synth::SampleCount(0.25f)], 0.5f, 1e-6f);  // held at the sustain level
    // A clip shorter than its envelope still rises and ends at 0.
    Samples shortClip(100, 1.0f);
    synth::ApplyAdsr(shortClip, {0.01f, 0.1f, 0.5f, 0.1f});
    EXPECT_EQ(shortClip.back(), 0.0f);
    EXPECT_GT(synth::Peak(shortClip), 0.4f);

    Samples decay = flat;
    synth::ApplyDecay(decay, 0.005f, 0.1f);
    EXPECT_EQ(decay.front(), 0.0f);
    EXPECT_EQ(decay.back(), 0.0f);
    EXPECT_NEAR(decay[synth::SampleCount(0.105f)], 1 / std::numbers::e_v<float>, 1e-3f);

    Samples fades = flat;
    synth::FadeIn(fades, 0.01f);
    synth::FadeOut(fades, 0.01f);
    EXPECT_EQ(fades.front(), 0.0f);
    EXPECT_EQ(fades.back(), 0.0f);
    EXPECT_EQ(fades[fades.size() / 2], 1.0f);
}

TEST(Synth, FiltersKeepTheirSideOfTheCutoff) {
    using synth::Wave;
    struct Case {
        bool lowPass;
        float hz;
        float kept;  // the level that remains of a tone at full scale
        float tolerance;
    };
    for (Case c : {Case{true, 100, 1, 0.02f}, Case{true, 8000, 0.016f, 0.006f},
                   Case{false, 100, 0.01f, 0.005f}, Case{false, 8000, 1, 0.02f}}) {
        SCOPED_TRACE((c.lowPass ? "low-pass, " : "high-pass, ") + std::to_string(c.hz) + " Hz");
        Samples s = synth::Tone(Wave::Sine, c.hz, 1);
        if (c.lowPass)
            synth::LowPass(s, 1000);
        else
            synth::HighPass(s, 1000);
        EXPECT_NEAR(ToneLevel(Slice(s, 0.5f, 0.5f), c.hz, synth::kSampleRate), c.kept, c.tolerance);
    }
    // A closing filter lets the top through at first and not at the end.
    Samples s = synth::Tone(Wave::Sine, 4000, 1);
    synth::LowPassSweep(s, 16000, 500);
    EXPECT_GT(Rms(Slice(s, 0.05f, 0.1f)), 0.6f);
    EXPECT_LT(Rms(Slice(s, 0.85f, 0.1f)), 0.05f);
}

TEST(Synth, MixingEchoesAndLoops) {
    Samples blip(10, 1.0f);
    Samples target(100, 0.0f);
    synth::MixInto(target, blip, 95.0f / synth::kSampleRate, 0.5f);
    EXPECT_EQ(target.size(), 105u);  // grows to hold it
    EXPECT_EQ(target[104], 0.5f);

    Samples loop(100, 0.0f);
    synth::MixIntoLoop(loop, blip, 95.0f / synth::kSampleRate, 0.5f);
    EXPECT_EQ(loop.size(), 100u);  // a note ringing over the loop point carries on at the start
    EXPECT_EQ(loop[99], 0.5f);
    EXPECT_EQ(loop[4], 0.5f);
    EXPECT_EQ(loop[5], 0.0f);

    Samples echoed = blip;
    synth::Echo(echoed, 20.0f / synth::kSampleRate, 0.5f, 2);
    ASSERT_EQ(echoed.size(), 50u);
    EXPECT_EQ(echoed[0], 1.0f);
    EXPECT_EQ(echoed[15], 0.0f);
    EXPECT_EQ(echoed[25], 0.5f);
    EXPECT_EQ(echoed[45], 0.25f);

    EXPECT_EQ(synth::Concat({blip, Samples(5, 0.0f), blip}).size(), 25u);
    Samples offset = synth::Tone(synth::Wave::Sine, 441, 0.1f);
    for (float& x : offset) x = x * 0.5f + 0.25f;
    synth::RemoveDc(offset);
    EXPECT_NEAR(synth::Mean(offset), 0, 1e-6f);
    synth::Normalize(offset, 0.8f);
    EXPECT_NEAR(synth::Peak(offset), 0.8f, 1e-6f);
}

TEST(Synth, NoiseAndFmAreTheSameOnEveryRun) {
    Samples a = synth::Noise(0.1f), b = synth::Noise(0.1f), c = synth::Noise(0.1f, 7);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_LE(synth::Peak(a), 1.0f);
    EXPECT_NEAR(synth::Mean(a), 0, 0.03f);
    EXPECT_EQ(synth::Fm(880, 2, 3, 0.5f, 0.1f), synth::Fm(880, 2, 3, 0.5f, 0.1f));
    // Index 0 is a plain sine; a bright index spreads energy away from the carrier.
    EXPECT_NEAR(ToneLevel(synth::Fm(440, 2, 0, 0, 0.1f), 440, synth::kSampleRate), 1, 1e-3f);
    EXPECT_LT(ToneLevel(synth::Fm(440, 3, 2, 2, 0.1f), 440, synth::kSampleRate), 0.3f);
}

TEST(Synth, BadArgumentsAreReportedAndGiveSafeClips) {
    ::testing::internal::CaptureStderr();
    Samples nanTone = synth::Tone(synth::Wave::Sine, std::nanf(""), 0.1f);
    Samples negative = synth::Tone(synth::Wave::Sine, 440, -1);
    synth::ToneOptions badRate;
    badRate.rate = 0;
    Samples defaultRate = synth::Tone(synth::Wave::Sine, 440, 0.5f, badRate);
    Samples high = synth::Tone(synth::Wave::Saw, 100000, 0.1f);  // kept below half the sample rate
    Samples s(100, 0.5f);
    synth::Gain(s, std::nanf(""));
    synth::LowPass(s, -5);
    synth::Normalize(s, 3);
    Samples empty;
    synth::MixIntoLoop(empty, s, 0);
    Samples other(10, 0.1f);
    synth::MixInto(other, s, -1);
    synth::MixInto(other, s, 0, std::nanf(""));
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(synth::Peak(nanTone), 0.0f);
    EXPECT_EQ(nanTone.size(), synth::SampleCount(0.1f));
    EXPECT_TRUE(negative.empty());
    EXPECT_EQ(defaultRate.size(), synth::SampleCount(0.5f));
    for (float x : high) ASSERT_TRUE(std::isfinite(x));
    EXPECT_LE(synth::Peak(high), 1.1f);
    for (float x : s) ASSERT_TRUE(std::isfinite(x));
    EXPECT_NEAR(synth::Peak(s), 0.9f, 1e-6f);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(other.size(), s.size());
    for (const char* part :
         {"frequency is not a number", "sample rate 0", "gain is not a number", "cutoff must be a positive",
          "peak must be in 0..1", "empty loop", "must not be negative", "mix gain is not a number"})
        EXPECT_NE(log.find(part), std::string::npos) << "no message with \"" << part << "\" in:\n" << log;
}

// ---- clips kept as 16-bit samples ---------------------------------------------------------------

TEST(AudioClip16, KeepsHalfTheBytesRoundedAndClampedAndPlaysWhatItKeeps) {
    struct Case {
        float in;
        std::int16_t kept;
    };
    const Case cases[] = {{0, 0},        {1, 32767},      {-1, -32767}, {2.5f, 32767},     {-7, -32767},
                          {0.5f, 16384}, {-0.25f, -8192}, {1e-6f, 0},   {std::nanf(""), 0}};
    std::vector<float> in;
    std::vector<std::int16_t> kept;
    for (const Case& c : cases) {
        in.push_back(c.in);
        kept.push_back(c.kept);
    }
    ::testing::internal::CaptureStderr();
    AudioClipPtr clip = AudioClip::MakeInt16("quantised", in, 22050);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("1 samples were not numbers"), std::string::npos);
    EXPECT_TRUE(clip->isInt16());
    EXPECT_EQ(clip->pcm16(), kept);
    EXPECT_EQ(clip->sampleCount(), in.size());
    EXPECT_EQ(clip->sampleBytes(), in.size() * sizeof(std::int16_t))
        << "no float copy until one is asked for";
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(in.size()) / 22050.0f);
    EXPECT_FLOAT_EQ(clip->samples()[5], 16384.0f / 32767.0f);
    EXPECT_FALSE(AudioClip::Make("floats", {0.5f})->isInt16());

    // Played, the device renders the 16-bit samples themselves (to the last bit: 1/32768 apart).
    Rig r;
    AudioClipPtr tone = AudioClip::MakeInt16("tone", SineClip("f", 441, 0.25f)->samples());
    r.source->SetClip(tone);
    r.source->Play();
    r.Run(0.5f);
    Samples heard = r.Take();
    ASSERT_GE(heard.size(), tone->sampleCount());
    for (std::size_t i = 0; i < tone->sampleCount(); ++i)
        ASSERT_NEAR(heard[i], tone->pcm16()[i] / 32767.0f, 1.0f / 16384) << "sample " << i;
    EXPECT_EQ(Rms(Slice(heard, 0.25f, 0.25f)), 0.0f);
}

// A long 16-bit clip (the music) is streamed to the device: heard sample for sample, looping
// without a seam and held on the device as a few chunks, not whole; a stream that does not loop
// ends and frees its voice, and one paused goes on from where it was.
TEST(AudioClip16, ALongClipIsStreamedSampleForSampleLoopsWithoutASeamAndIsNotHeldWhole) {
    Rig r;
    // 12 s of a tone whose level climbs, so that any sample out of place shows.
    Samples tone = synth::Tone(synth::Wave::Sine, 441, 12);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] *= 0.2f + 0.6f * static_cast<float>(i) / tone.size();
    AudioClipPtr clip = AudioClip::MakeInt16("long", tone);
    const std::vector<std::int16_t>& pcm = clip->pcm16();
    r.source->SetClip(clip);
    r.source->SetLoop(true);
    r.source->Play();
    r.Run(13);
    Samples heard = r.Take();
    ASSERT_GE(heard.size(), pcm.size() + kRate);
    for (std::size_t i = 0; i < pcm.size() + kRate; ++i)
        ASSERT_NEAR(heard[i], pcm[i % pcm.size()] / 32767.0f, 1.0f / 16384) << "sample " << i;
    EXPECT_LT(r.audio().deviceSampleBytes(), 100'000u)
        << "12 s of clip are 1 MB; the device holds a few chunks";

    // Paused, nothing is heard; resumed, it goes on where it was.
    r.source->Pause();
    r.Run(0.5f);
    EXPECT_EQ(Rms(r.Take()), 0.0f);
    r.source->UnPause();
    r.Run(0.1f);
    EXPECT_GT(Rms(r.Take()), 0.1f);

    // Without the loop it plays to its end once and lets go of its voice.
    r.source->Stop();
    r.source->SetLoop(false);
    r.source->Play();
    r.Run(12.5f);
    Samples once = r.Take();
    for (std::size_t i = 0; i < pcm.size(); i += 997)
        ASSERT_NEAR(once[i], pcm[i] / 32767.0f, 1.0f / 16384) << i;
    EXPECT_EQ(Rms(Slice(once, 12.1f, 0.3f)), 0.0f);
    EXPECT_EQ(r.audio().soundingVoiceCount(), 0);

    // A long float clip, and a short 16-bit one, are uploaded whole.
    AudioClipPtr whole = AudioClip::MakeInt16("short", SineClip("s", 441, 2)->samples());
    r.source->PlayOneShot(whole);
    r.Run(0.1f);
    EXPECT_GE(r.audio().deviceSampleBytes(), whole->sampleCount() * 2);
}
