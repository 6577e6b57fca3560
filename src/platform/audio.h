// Audio: clips of mono samples, the sound output (OpenAL Soft) and the AudioSource component through
// which the game plays its music and its effects.
//
// AudioEngine plays to the system's sound device, or to a loopback device rendered in memory (the
// headless runner and the tests; tests can keep what was rendered and measure it). On a machine
// without a sound card the system output falls back to the loopback device, rendered and thrown
// away in real time; where even that cannot open, the engine is silent. Each clip is uploaded to the
// device once, but a long 16-bit one (the music) is streamed to it a chunk at a time from the clip's
// own samples, so that its minute is not held twice. One-shots share a pool of voices; when all are
// busy the oldest one-shot gives its voice to the newest.
//
// AudioSource keeps its own account of what it plays (playing, paused, time into the clip) on the
// engine's unscaled clock, so what the game sees is the same with a sound card, a loopback device, a
// silent engine or no audio engine at all. Implemented in audio_openal.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/object.h"

namespace numivo {

inline constexpr int kDefaultSampleRate = 44100;

// A named mono clip, kept as floats (nominally in -1..1) or as 16-bit samples (32767 is full scale),
// which take half the memory: the game's own clips are kept so, and uploaded to the device as they
// are. Clips are shared and never change.
class AudioClip {
public:
    // Bad input is reported and replaced: a sample rate that is not positive becomes 44100, samples
    // that are not finite numbers become 0.
    static std::shared_ptr<const AudioClip> Make(std::string name, std::vector<float> samples,
                                                 int sampleRate = kDefaultSampleRate);
    // Kept as 16-bit samples; 32767 is full scale.
    static std::shared_ptr<const AudioClip> FromInt16(std::string name, std::vector<std::int16_t> samples,
                                                      int sampleRate = kDefaultSampleRate);
    // Float samples kept as 16 bits: clamped to -1..1 and rounded to the nearest step (bad input as
    // for Make).
    static std::shared_ptr<const AudioClip> MakeInt16(std::string name, const std::vector<float>& samples,
                                                      int sampleRate = kDefaultSampleRate);

    const std::string& name() const { return name_; }
    // The samples as floats. A 16-bit clip makes them the first time it is asked (for tests that
    // measure a clip; playing never asks) and keeps them.
    const std::vector<float>& samples() const;
    // The 16-bit samples; empty for a clip kept as floats.
    const std::vector<std::int16_t>& pcm16() const { return pcm16_; }
    bool isInt16() const { return int16_; }
    std::size_t sampleCount() const { return int16_ ? pcm16_.size() : samples_.size(); }
    int sampleRate() const { return sampleRate_; }
    // Seconds at pitch 1.
    float length() const { return static_cast<float>(sampleCount()) / static_cast<float>(sampleRate_); }
    // Bytes of samples the clip holds.
    std::size_t sampleBytes() const {
        return pcm16_.size() * sizeof(std::int16_t) + samples_.size() * sizeof(float);
    }

private:
    AudioClip(std::string name, std::vector<float> samples, std::vector<std::int16_t> pcm16, bool int16,
              int sampleRate);
    std::string name_;
    mutable std::vector<float> samples_;  // a 16-bit clip's: made on first asking
    mutable std::once_flag floatsMade_;
    std::vector<std::int16_t> pcm16_;
    bool int16_;
    int sampleRate_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

enum class AudioOutput {
    System,    // the default sound device (falls back to Loopback when there is none)
    Loopback,  // rendered in memory each frame, in step with the frames: headless runs and tests
    Silent,    // no device at all; playback time is still counted
};

// Names one use of one voice; a stale id (the voice was stolen, released, or belongs to another
// engine) is ignored by every call.
struct VoiceId {
    std::uint64_t engine = 0;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return engine != 0; }
    bool operator==(const VoiceId&) const = default;
};

// The sound libraries under the engine (OpenAL Soft, and ALSA under it) write their own messages
// to standard error about every device they try: on a machine without a sound card, a page of them
// before the game's own one line. They are kept quiet unless the player asked for them by setting
// OpenAL Soft's ALSOFT_LOGLEVEL to anything but 0, which then speaks for ALSA too. It must run
// before the libraries' first use in the process; AudioEngine::Create calls it before it opens a
// device. Returns whether they are kept quiet.
bool QuietSoundLibraries();

class AudioEngine {
public:
    static constexpr int kOneShotVoices = 24;        // one-shots sounding at once, at most
    static constexpr int kOutputSampleRate = 44100;  // of the loopback device and its capture

    // Opens the output asked for, falling back as described at the top of this file: it never
    // fails, at worst the engine is silent. output() tells what it got.
    static std::unique_ptr<AudioEngine> Create(AudioOutput output);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Engine hook, once per frame with the unscaled frame time: a loopback device renders that much
    // sound, and voices whose clip has ended are freed for reuse.
    void Update(float unscaledDeltaTime);

    // The output in use: what was asked for, or what it fell back to.
    AudioOutput output() const;

    // Engine hook: the application went to the background (true) or came back (false). While it
    // is away the device is paused: nothing is rendered and no playback time is counted.
    void SetApplicationPause(bool paused);
    bool applicationPaused() const;

    // Loopback output only: keeps everything Update renders (mono, kOutputSampleRate) so that tests
    // can measure it. It grows until cleared, so leave it off outside tests.
    void SetCaptureEnabled(bool keep);
    const std::vector<float>& capture() const;
    void ClearCapture();

    // Voices now sounding (playing or paused): sources' own voices and one-shots together.
    int soundingVoiceCount() const;
    // Bytes of samples the sound device holds for the clips played: whole clips, and the few
    // chunks queued of each streamed one.
    std::size_t deviceSampleBytes() const;

private:
    friend class AudioSource;
    struct Impl;
    struct VoiceSettings {
        float gain = 1;
        float pitch = 1;
        bool loop = false;
        bool paused = false;
    };
    explicit AudioEngine(std::unique_ptr<Impl> impl);

    // A voice that only its AudioSource plays on, kept until released.
    VoiceId AcquireVoice();
    void ReleaseVoice(VoiceId id);
    // (Re)starts `clip` from its beginning on an acquired voice.
    void StartVoice(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& settings);
    // Starts `clip` on a pooled voice, taking the oldest one-shot's voice when all are busy.
    VoiceId StartOneShot(const AudioClipPtr& clip, const VoiceSettings& settings);
    void ApplySettings(VoiceId id, const VoiceSettings& settings);
    void StopVoice(VoiceId id);
    // The id names a voice still held: an acquired voice, or a one-shot not yet ended or stolen.
    bool IsHeld(VoiceId id) const;
    bool IsSounding(VoiceId id) const;

    std::unique_ptr<Impl> impl_;
};

// Plays clips on the current engine's audio engine (Engine::audio(); may be null). The game's music
// source and its effect source are two of these.
class AudioSource : public Component {
public:
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;

    AudioSource() = default;
    ~AudioSource() override;

    const AudioClipPtr& clip() const { return clip_; }
    // A different clip stops the one playing (one-shots go on).
    void SetClip(AudioClipPtr clip);
    float volume() const { return volume_; }
    // 0..1; a value outside is reported and clamped. Applies to the one-shots still sounding too.
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    // Playback speed: 1 is normal, 1.5 plays half again as fast and a fifth higher. Kept within
    // kMinPitch..kMaxPitch; applies to the one-shots still sounding too.
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    // Silences the clip and the one-shots without stopping or restarting anything.
    void SetMute(bool mute);

    // Plays the clip from its beginning on the source's own voice (restarting it if it plays).
    void Play();
    // Stops the clip and the one-shots; time goes back to 0.
    void Stop();
    // Holds the clip and the one-shots where they are; UnPause goes on from there.
    void Pause();
    void UnPause();
    // The clip plays: started, not paused, not stopped and, unless looping, not past its end.
    bool isPlaying() const;
    // Seconds into the clip, at the clip's own pace (pitch 1.5 moves 1.5 s per second); 0 when stopped.
    float time() const;
    // Plays `clip` once over everything else, on a pooled voice, at this source's volume times
    // `volumeScale` (0..1), its pitch and its mute. While the source is paused it waits for UnPause.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1);

    // A disabled source stops, as a destroyed one does; a paused application holds its sounds.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    struct OneShot {
        VoiceId voice;
        float volumeScale;
    };
    double Now() const;
    bool Running() const { return playing_ && !paused_ && !applicationPaused_; }
    // Seconds into the clip at engine time `now`, unwrapped (may pass the end of a non-looping clip).
    double PositionAt(double now) const;
    bool EndedAt(double now) const;
    // Folds the time played so far into position_, so that pitch or state can change from here.
    void Commit();
    AudioEngine::VoiceSettings Settings(float volumeScale) const;
    void ApplyToVoices();
    void ReleaseVoices();
    void PruneOneShots(AudioEngine& audio);

    AudioClipPtr clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;

    bool playing_ = false;
    bool paused_ = false;
    bool applicationPaused_ = false;
    double position_ = 0;  // seconds into the clip at commitTime_
    double commitTime_ = 0;

    VoiceId ownVoice_;
    std::vector<OneShot> oneShots_;
};

}  // namespace numivo
