// Clips and the AudioSource component (see audio.h): what the game plays, and the component that
// plays it through the engine's voices. No sound library here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace numivo {

// ---- clips ------------------------------------------------------------------------------------

AudioClip::AudioClip(std::string name, std::vector<float> samples, std::vector<std::int16_t> pcm16,
                     bool int16, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      pcm16_(std::move(pcm16)),
      int16_(int16),
      sampleRate_(sampleRate) {}

namespace {

// A rate of zero or below is replaced, not refused, so the makers below still return a clip.
int CheckedSampleRate(const std::string& name, int sampleRate) {
    if (sampleRate > 0) return sampleRate;
    LogWarning("audio clip \"" + name + "\": sample rate " + std::to_string(sampleRate) +
               " is not positive; using " + std::to_string(kDefaultSampleRate));
    return kDefaultSampleRate;
}

// Logs one line per clip with the total, however many samples were bad, and nothing when there
// were none.
void ReportNotNumbers(const std::string& name, std::size_t bad) {
    if (bad > 0)
        LogWarning("audio clip \"" + name + "\": " + std::to_string(bad) +
                   " samples were not numbers; set to 0");
}

}  // namespace

// Samples outside -1..1 are kept as they are here; only NaN and infinity are changed. MakeInt16,
// in contrast, clamps.
AudioClipPtr AudioClip::Make(std::string name, std::vector<float> samples, int sampleRate) {
    sampleRate = CheckedSampleRate(name, sampleRate);
    std::size_t bad = 0;
    for (float& s : samples)
        if (!std::isfinite(s)) {
            s = 0;
            ++bad;
        }
    ReportNotNumbers(name, bad);
    // The name is moved last because both checks above still need it for their warnings.
    return AudioClipPtr(new AudioClip(std::move(name), std::move(samples), {}, false, sampleRate));
}

// The floats stay empty at this point; samples() fills them from the 16-bit data on first use.
AudioClipPtr AudioClip::FromInt16(std::string name, std::vector<std::int16_t> samples, int sampleRate) {
    sampleRate = CheckedSampleRate(name, sampleRate);
    return AudioClipPtr(new AudioClip(std::move(name), {}, std::move(samples), true, sampleRate));
}

// Each sample is clamped and then scaled by 32767: 0.5 gives 16383.5, stored as 16384 in the
// default rounding mode, and 2.0 gives 32767. Without the clamp, 2.0 would become 65534, which
// does not fit in 16 bits. NaN has to be replaced first, since a clamp lets it through.
AudioClipPtr AudioClip::MakeInt16(std::string name, const std::vector<float>& samples, int sampleRate) {
    std::vector<std::int16_t> pcm(samples.size());
    std::size_t bad = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float s = samples[i];
        if (!std::isfinite(s)) {
            s = 0;
            ++bad;
        }
        // lrintf: one instruction, where lround is a call per sample (a tenth of the music's making).
        pcm[i] = static_cast<std::int16_t>(std::lrintf(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    }
    ReportNotNumbers(name, bad);
    return FromInt16(std::move(name), std::move(pcm), sampleRate);
}

// A 16-bit clip converts itself on the first call, and call_once makes threads that arrive
// together wait for that one conversion. The reference points into the clip, so it must not
// outlive it.
const std::vector<float>& AudioClip::samples() const {
    if (int16_)
        std::call_once(floatsMade_, [this] {
            // The lowest 16-bit value, -32768, divided by 32767 falls just below -1, so the max
            // brings it back to -1.
            samples_.resize(pcm16_.size());
            for (std::size_t i = 0; i < pcm16_.size(); ++i)
                samples_[i] = std::max(-1.0f, static_cast<float>(pcm16_[i]) / 32767.0f);
        });
    return samples_;
}

// ---- audio source -----------------------------------------------------------------------------

AudioSource::~AudioSource() {
    // Normally OnDestroy has let go of the voices already; a source that never woke has not.
    if (ownVoice_ || !oneShots_.empty()) ReleaseVoices();
}

// commitTime_ and every later reading must come from this same clock, since positions are built
// from their difference.
double AudioSource::Now() const {
    return engine().time().unscaledTime;
}

// The position is what was banked at the last commit plus the time since, scaled by pitch. With
// position_ 2, commitTime_ 10 and pitch 1.5, asking at 14 gives 2 + 4 * 1.5 = 8. The result is not
// wrapped for loops; callers do that.
double AudioSource::PositionAt(double now) const {
    double p = position_;
    if (Running()) p += (now - commitTime_) * pitch_;
    return p;
}

// The end is worked out from the clock, not reported by the voice, so playing_ can still be true
// after a clip has run out. Reaching the exact length counts as ended.
bool AudioSource::EndedAt(double now) const {
    return playing_ && !loop_ && (!clip_ || PositionAt(now) >= clip_->length());
}

bool AudioSource::isPlaying() const {
    return playing_ && !paused_ && !EndedAt(Now());
}

float AudioSource::time() const {
    double now = Now();
    if (!playing_ || EndedAt(now)) return 0;
    double p = PositionAt(now);
    double length = clip_ ? clip_->length() : 0;
    if (loop_ && length > 0) p = std::fmod(p, length);
    return static_cast<float>(p);
}

// Banks the progress so far and restarts the count from now. Call it before changing anything
// PositionAt or EndedAt depends on, or the new value would apply to time already played.
void AudioSource::Commit() {
    double now = Now();
    if (playing_) {
        if (EndedAt(now)) {
            playing_ = false;
            paused_ = false;
            position_ = 0;
        } else {
            position_ = PositionAt(now);
            double length = clip_ ? clip_->length() : 0;
            // A loop of length 3 at position 7.5 is stored as 1.5.
            if (loop_ && length > 0) position_ = std::fmod(position_, length);
        }
    }
    commitTime_ = now;
}

// Muting only sets the gain to 0, so a muted clip keeps advancing. Either kind of pause is enough
// to hold a voice.
AudioEngine::VoiceSettings AudioSource::Settings(float volumeScale) const {
    AudioEngine::VoiceSettings s;
    s.gain = mute_ ? 0.0f : volume_ * volumeScale;
    s.pitch = pitch_;
    s.paused = paused_ || applicationPaused_;
    return s;
}

void AudioSource::PruneOneShots(AudioEngine& audio) {
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [&](const OneShot& o) { return !audio.IsSounding(o.voice); }),
                    oneShots_.end());
}

// Without an audio engine only the voices are skipped; the source's own state still follows the
// clock. One-shots never receive the loop flag.
void AudioSource::ApplyToVoices() {
    AudioEngine* audio = engine().audio();
    if (!audio) return;
    AudioEngine::VoiceSettings own = Settings(1);
    own.loop = loop_;
    audio->ApplySettings(ownVoice_, own);
    PruneOneShots(*audio);
    for (const OneShot& o : oneShots_) audio->ApplySettings(o.voice, Settings(o.volumeScale));
}

// Leaves no voice ids behind, so the destructor finds nothing to do after OnDestroy has run.
void AudioSource::ReleaseVoices() {
    if (AudioEngine* audio = engine().audio()) {
        for (const OneShot& o : oneShots_) audio->StopVoice(o.voice);
        audio->ReleaseVoice(ownVoice_);
    }
    oneShots_.clear();
    ownVoice_ = {};
    playing_ = false;
    paused_ = false;
    position_ = 0;
}

// Setting the same clip again lets it play on. A different one stops the source's own voice but
// leaves one-shots sounding.
void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    if (playing_) {
        playing_ = false;
        paused_ = false;
        position_ = 0;
        if (AudioEngine* audio = engine().audio()) audio->StopVoice(ownVoice_);
    }
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // Tested before the range, because NaN compares false with both limits and would slip past.
    if (!std::isfinite(volume)) {
        LogWarning("AudioSource on " + gameObject()->Path() + ": volume is not a number; kept at " +
                   std::to_string(volume_));
        return;
    }
    if (volume < 0 || volume > 1) {
        LogWarning("AudioSource on " + gameObject()->Path() + ": volume " + std::to_string(volume) +
                   " is outside 0..1; clamped");
        volume = std::clamp(volume, 0.0f, 1.0f);
    }
    volume_ = volume;
    ApplyToVoices();
}

void AudioSource::SetPitch(float pitch) {
    if (!std::isfinite(pitch)) {
        LogWarning("AudioSource on " + gameObject()->Path() + ": pitch is not a number; kept at " +
                   std::to_string(pitch_));
        return;
    }
    if (pitch < kMinPitch || pitch > kMaxPitch) {
        LogWarning("AudioSource on " + gameObject()->Path() + ": pitch " + std::to_string(pitch) +
                   " is outside " + std::to_string(kMinPitch) + ".." + std::to_string(kMaxPitch) +
                   "; clamped");
        pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    }
    Commit();  // the time played so far counts at the old pitch
    pitch_ = pitch;
    ApplyToVoices();
}

void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    // Folds the position while loop_ still has its old value. Otherwise, ending a loop of length 3
    // at 7.5 would count as finished at once, and turning looping on would revive a clip that had
    // already ended.
    Commit();
    loop_ = loop;
    ApplyToVoices();
}

void AudioSource::SetMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    ApplyToVoices();
}

void AudioSource::Play() {
    if (!clip_) {
        LogWarning("AudioSource on " + gameObject()->Path() + ": Play without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource on " + gameObject()->Path() + ": Play on an inactive source is ignored");
        return;
    }
    playing_ = true;
    paused_ = false;
    position_ = 0;
    commitTime_ = Now();
    AudioEngine* audio = engine().audio();
    // The playing state is already set, so isPlaying() and time() work even without sound.
    if (!audio) return;
    if (!audio->IsHeld(ownVoice_)) ownVoice_ = audio->AcquireVoice();
    AudioEngine::VoiceSettings s = Settings(1);
    s.loop = loop_;
    audio->StartVoice(ownVoice_, clip_, s);
    // Its one-shots go on, but they may have been held by a pause that Play ends.
    ApplyToVoices();
}

// The own voice is stopped but kept for the next Play; ReleaseVoices is what gives it back.
void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
    commitTime_ = Now();
    AudioEngine* audio = engine().audio();
    if (!audio) return;
    audio->StopVoice(ownVoice_);
    for (const OneShot& o : oneShots_) audio->StopVoice(o.voice);
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (paused_) return;
    Commit();
    paused_ = true;
    ApplyToVoices();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    // Moves commitTime_ to now, so the time spent paused is not counted as played.
    Commit();
    paused_ = false;
    ApplyToVoices();
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) {
        LogWarning("AudioSource on " + gameObject()->Path() + ": PlayOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource on " + gameObject()->Path() +
                   ": PlayOneShot on an inactive source is ignored");
        return;
    }
    if (!std::isfinite(volumeScale)) {
        LogWarning("AudioSource on " + gameObject()->Path() + ": one-shot volume is not a number; using 1");
        // Unlike SetVolume, there is no earlier value to keep, so the sound plays at full scale.
        volumeScale = 1;
    } else if (volumeScale < 0 || volumeScale > 1) {
        LogWarning("AudioSource on " + gameObject()->Path() + ": one-shot volume " +
                   std::to_string(volumeScale) + " is outside 0..1; clamped");
        volumeScale = std::clamp(volumeScale, 0.0f, 1.0f);
    }
    AudioEngine* audio = engine().audio();
    if (!audio) return;  // nothing to hear and nothing the game can ask about
    PruneOneShots(*audio);
    VoiceId voice = audio->StartOneShot(clip, Settings(volumeScale));
    // The scale is stored with the voice so later volume changes keep the proportion: at scale
    // 0.4, raising the volume from 0.5 to 1 takes the gain from 0.2 to 0.4.
    if (voice) oneShots_.push_back({voice, volumeScale});
}

// A source that wakes, or comes back, while the application is away starts out held.
void AudioSource::Awake() {
    applicationPaused_ = engine().applicationPaused();
}
void AudioSource::OnEnable() {
    if (!playing_) applicationPaused_ = engine().applicationPaused();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    ReleaseVoices();
}

// Kept apart from paused_, so when the application returns, a source the game itself paused stays
// paused.
void AudioSource::OnApplicationPause(bool paused) {
    if (paused == applicationPaused_) return;
    Commit();
    applicationPaused_ = paused;
    ApplyToVoices();
}

}  // namespace numivo
