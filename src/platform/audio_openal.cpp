// Audio on OpenAL Soft: the engine's voices (see audio.h), and ALSA's error handler, only to keep
// the sound libraries' own messages quiet. Clips and the AudioSource component are in
// audio_source.cpp.
//
// The web build plays on Emscripten's OpenAL (Web Audio underneath): no extension header, no
// loopback device (the system's device is the only one there), 16-bit buffers, and no ALSA. Its
// device pauses and resumes as OpenAL Soft's does. The page's audio may start suspended until the
// player's first input (the page resumes it); the voices play into it meanwhile without failing.
#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <AL/alext.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

// After the standard headers: ALSA's error.h uses va_list without including <cstdarg>.
#if !defined(__EMSCRIPTEN__)
#include <alsa/error.h>
#endif

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace numivo {

// ---- the sound libraries' own messages ----------------------------------------------------------

#if defined(__EMSCRIPTEN__)

bool QuietSoundLibraries() {
    return true;  // the browser's audio says nothing on its own
}

#else

namespace {

constexpr const char* kOpenAlLogLevel = "ALSOFT_LOGLEVEL";

void IgnoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                       const char* /*format*/, ...) {}

}  // namespace

bool QuietSoundLibraries() {
    const char* asked = std::getenv(kOpenAlLogLevel);
    // OpenAL Soft reads its level once, when it first starts; 0 is its "say nothing".
    if (!asked) setenv(kOpenAlLogLevel, "0", 0);
    // Read as OpenAL Soft reads it; anything but a level of 0 is the player's wish to hear them.
    char* end = nullptr;
    const bool quiet = !asked || (std::strtol(asked, &end, 0) == 0 && end != asked && *end == '\0');
    // ALSA has no switch of its own: its messages go with OpenAL Soft's (OpenAL Soft loads the very
    // same libasound, so the handler set here is the one it reports through).
    snd_lib_error_set_handler(quiet ? IgnoreAlsaMessage : nullptr);
    return quiet;
}

#endif

// ---- the engine -------------------------------------------------------------------------------

namespace {

std::atomic<std::uint64_t> g_nextEngineSerial{1};

#if defined(__EMSCRIPTEN__)
// The extension functions' forms, which OpenAL Soft's extension header names on the desktop.
using RenderSamplesFunction = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
using PauseDeviceFunction = void (*)(ALCdevice*);
#else
using RenderSamplesFunction = LPALCRENDERSAMPLESSOFT;
using PauseDeviceFunction = LPALCDEVICEPAUSESOFT;
static_assert(std::is_same_v<LPALCDEVICEPAUSESOFT, LPALCDEVICERESUMESOFT>);
#endif

// Loads an extension function (the loopback device is an extension of OpenAL Soft).
template <class F>
F LoadAlcFunction(const char* name) {
    void* address = alcGetProcAddress(nullptr, name);
    F f = nullptr;
    static_assert(sizeof(f) == sizeof(address));
    // Object to function pointer without a conditionally-supported cast.
    std::memcpy(&f, &address, sizeof(f));
    return f;
}

}  // namespace

// A 16-bit clip longer than this (the music) is streamed to the device a little at a time, from
// the clip's own samples, rather than copied to it whole: kStreamBuffers chunks of kStreamChunk
// samples queued ahead (some 0.75 s), refilled every frame and as the in-memory device renders.
constexpr std::size_t kStreamAboveSamples = static_cast<std::size_t>(10) * kDefaultSampleRate;
constexpr std::size_t kStreamChunk = 8192;
constexpr int kStreamBuffers = 4;

struct AudioEngine::Impl {
    struct Stream {
        std::array<ALuint, kStreamBuffers> buffers{};  // made with the first stream on the voice
        std::size_t next = 0;                          // the clip's next sample to queue
        bool allQueued = false;                        // a clip that does not loop has been queued to its end
    };
    struct Voice {
        ALuint source = 0;  // 0 without a device: then playback is only counted
        std::uint32_t generation = 1;
        bool pooled = false;    // one of the one-shot pool; otherwise some source's own voice
        bool held = false;      // pooled: a one-shot is on it; own: a source has acquired it
        bool sounding = false;  // playing or paused
        AudioClipPtr clip;
        VoiceSettings settings;
        double position = 0;  // seconds into the clip, counted where there is no device
        std::uint64_t startOrder = 0;
        bool streaming = false;
        Stream stream;
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
        std::size_t bytes = 0;
    };

    const std::uint64_t serial = g_nextEngineSerial.fetch_add(1);
    AudioOutput output = AudioOutput::Silent;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    RenderSamplesFunction renderSamples = nullptr;  // loopback only
    PauseDeviceFunction pauseDevice = nullptr;      // system device only, where the driver can
    PauseDeviceFunction resumeDevice = nullptr;
    bool applicationPaused = false;
    bool floatBuffers = false;
    bool keepCapture = false;
    std::vector<float> capture;
    std::vector<float> scratch;
    std::vector<std::int16_t> streamScratch;  // a chunk that runs over a loop's end
    double framesDue = 0;
    std::uint64_t startCounter = 0;
    std::vector<Voice> voices;  // the first kOneShotVoices are the one-shot pool
    std::unordered_map<const AudioClip*, Buffer> buffers;

    ~Impl() { Close(); }

    void MakeCurrent() const {
        // Several engines may live at once (tests): each call works on its own context.
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    bool SetUpContext(const ALCint* attributes) {
        context = alcCreateContext(device, attributes);
        if (!context || !alcMakeContextCurrent(context)) {
            if (context) alcDestroyContext(context);
            context = nullptr;
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
#if defined(AL_FORMAT_MONO_FLOAT32)
        floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
#endif
        alDistanceModel(AL_NONE);  // a 2D game: every sound at full level wherever it is
        return true;
    }

    bool OpenSystem() {
        device = alcOpenDevice(nullptr);
        if (!device) return false;
        const ALCint attributes[] = {ALC_MONO_SOURCES, 64, 0};
        if (!SetUpContext(attributes)) return false;
        if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
            pauseDevice = LoadAlcFunction<PauseDeviceFunction>("alcDevicePauseSOFT");
            resumeDevice = LoadAlcFunction<PauseDeviceFunction>("alcDeviceResumeSOFT");
            if (!pauseDevice || !resumeDevice) pauseDevice = resumeDevice = nullptr;
        }
        return true;
    }

    bool OpenLoopback() {
#if defined(__EMSCRIPTEN__)
        return false;  // Web Audio has no device in memory
#else
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        auto open = LoadAlcFunction<LPALCLOOPBACKOPENDEVICESOFT>("alcLoopbackOpenDeviceSOFT");
        auto supported = LoadAlcFunction<LPALCISRENDERFORMATSUPPORTEDSOFT>("alcIsRenderFormatSupportedSOFT");
        auto render = LoadAlcFunction<LPALCRENDERSAMPLESSOFT>("alcRenderSamplesSOFT");
        if (!open || !supported || !render) return false;
        device = open(nullptr);
        if (!device) return false;
        // Mono float output: a mono clip at pitch 1 comes out sample for sample, so tests measure
        // exactly what was played; no limiter, so sums stay sums.
        if (!supported(device, kOutputSampleRate, ALC_MONO_SOFT, ALC_FLOAT_SOFT)) {
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        // Attribute and value pairs, ended by 0.
        // clang-format off
        const ALCint attributes[] = {
            ALC_FREQUENCY,            kOutputSampleRate,
            ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT,
            ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
            ALC_MONO_SOURCES,         64,
            ALC_HRTF_SOFT,            ALC_FALSE,
            ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
            0,
        };
        // clang-format on
        if (!SetUpContext(attributes)) return false;
        // Only a device that opened is ever rendered.
        renderSamples = render;
        return true;
#endif
    }

    void Close() {
        if (!context) return;
        MakeCurrent();
        for (Voice& v : voices)
            if (v.source) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                alDeleteSources(1, &v.source);
                v.source = 0;
                if (v.stream.buffers[0]) alDeleteBuffers(kStreamBuffers, v.stream.buffers.data());
                v.stream.buffers = {};
            }
        for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.buffer);
        buffers.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        renderSamples = nullptr;
        pauseDevice = resumeDevice = nullptr;
    }

    Voice& AddVoice(bool pooled) {
        Voice v;
        v.pooled = pooled;
        if (context) {
            MakeCurrent();
            alGetError();
            alGenSources(1, &v.source);
            if (alGetError() != AL_NO_ERROR) {
                LogError("audio: no more voices on the sound device; this one is counted but silent");
                v.source = 0;
            } else {
                alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            }
        }
        voices.push_back(std::move(v));
        return voices.back();
    }

    VoiceId IdOf(std::size_t index) const {
        return {serial, static_cast<std::uint32_t>(index), voices[index].generation};
    }

    Voice* Find(VoiceId id) {
        if (id.engine != serial || id.index >= voices.size()) return nullptr;
        Voice& v = voices[id.index];
        return v.generation == id.generation && v.held ? &v : nullptr;
    }

    static void NextGeneration(Voice& v) {
        if (++v.generation == 0) v.generation = 1;
    }

    // The device's copy of the clip, uploaded the first time it plays.
    ALuint BufferFor(const AudioClipPtr& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) {
            if (it->second.clip.lock() == clip) return it->second.buffer;
            // A clip that died left its address to this one: its buffer is no one's now.
            alDeleteBuffers(1, &it->second.buffer);
            buffers.erase(it);
        }
        if (clip->sampleCount() > static_cast<std::size_t>(1) << 28) {
            LogError("audio: clip \"" + clip->name() + "\" is too long to play");
            return 0;
        }
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            LogError("audio: no buffer for clip \"" + clip->name() + "\"");
            return 0;
        }
        if (clip->isInt16()) {
            const std::vector<std::int16_t>& pcm = clip->pcm16();
            alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
                         static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sampleRate());
#if defined(AL_FORMAT_MONO_FLOAT32)
        } else if (floatBuffers) {
            const std::vector<float>& samples = clip->samples();
            alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples.data(),
                         static_cast<ALsizei>(samples.size() * sizeof(float)), clip->sampleRate());
#endif
        } else {
            const std::vector<float>& samples = clip->samples();
            std::vector<std::int16_t> pcm(samples.size());
            for (std::size_t i = 0; i < samples.size(); ++i)
                pcm[i] =
                    static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
            alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
                         static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sampleRate());
        }
        if (alGetError() != AL_NO_ERROR) {
            LogError("audio: clip \"" + clip->name() + "\" could not be uploaded to the sound device");
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers[clip.get()] = {
            clip, buffer,
            clip->isInt16() || !floatBuffers ? clip->sampleCount() * 2 : clip->sampleCount() * 4};
        return buffer;
    }

    // Buffers of clips nobody holds any more (voices hold theirs while they sound).
    void PurgeBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Apply(Voice& v, const VoiceSettings& s) {
        bool wasPaused = v.settings.paused;
        v.settings = s;
        if (!v.source || !v.sounding) return;
        MakeCurrent();
        alSourcef(v.source, AL_GAIN, s.gain);
        alSourcef(v.source, AL_PITCH, s.pitch);
        // A stream loops by queueing the clip's start after its end.
        alSourcei(v.source, AL_LOOPING, s.loop && !v.streaming ? AL_TRUE : AL_FALSE);
        if (s.paused && !wasPaused) alSourcePause(v.source);
        if (!s.paused && wasPaused) alSourcePlay(v.source);  // resumes where it was paused
    }

    // Falls silent; a pooled voice is free again.
    void Finish(Voice& v) {
        if (v.source && v.sounding) {
            MakeCurrent();
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
        }
        v.sounding = false;
        v.streaming = false;
        v.clip.reset();
        v.position = 0;
        if (v.pooled) v.held = false;
    }

    static bool Streams(const AudioClipPtr& clip) {
        return clip->isInt16() && clip->sampleCount() > kStreamAboveSamples;
    }

    // The clip's next chunk into `buffer`; false when a clip that does not loop has no more.
    bool FillChunk(Voice& v, ALuint buffer) {
        const std::vector<std::int16_t>& pcm = v.clip->pcm16();
        Stream& st = v.stream;
        if (st.next >= pcm.size()) {
            if (!v.settings.loop) return false;
            st.next = 0;
        }
        std::size_t n = std::min(kStreamChunk, pcm.size() - st.next);
        const std::int16_t* from = pcm.data() + st.next;
        if (n < kStreamChunk && v.settings.loop) {
            // Over the loop's end: the rest of the clip, then its start.
            streamScratch.assign(pcm.begin() + static_cast<std::ptrdiff_t>(st.next), pcm.end());
            std::size_t wrap = std::min(kStreamChunk - n, pcm.size());
            streamScratch.insert(streamScratch.end(), pcm.begin(),
                                 pcm.begin() + static_cast<std::ptrdiff_t>(wrap));
            from = streamScratch.data();
            st.next = wrap;
            n = streamScratch.size();
        } else {
            st.next += n;
        }
        alBufferData(buffer, AL_FORMAT_MONO16, from, static_cast<ALsizei>(n * sizeof(std::int16_t)),
                     v.clip->sampleRate());
        return true;
    }

    // Takes back the chunks a streaming voice has played and queues the next ones; a voice that ran
    // dry between two refills (a long stall) goes on from where it stopped.
    void Refill(Voice& v) {
        ALint played = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &played);
        for (; played > 0; --played) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(v.source, 1, &buffer);
            if (!v.stream.allQueued && FillChunk(v, buffer))
                alSourceQueueBuffers(v.source, 1, &buffer);
            else
                v.stream.allQueued = true;
        }
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED && queued > 0 && !v.settings.paused) alSourcePlay(v.source);
    }

    void RefillStreams() {
        for (Voice& v : voices)
            if (v.streaming && v.sounding) Refill(v);
    }

    // Starts a long clip as a stream: its first chunks queued, none of it copied whole.
    bool BeginStream(Voice& v) {
        Stream& st = v.stream;
        if (!st.buffers[0]) {
            alGetError();
            alGenBuffers(kStreamBuffers, st.buffers.data());
            if (alGetError() != AL_NO_ERROR) {
                LogError("audio: no buffers to stream clip \"" + v.clip->name() + "\"");
                st.buffers = {};
                return false;
            }
        }
        st.next = 0;
        st.allQueued = false;
        alSourcei(v.source, AL_BUFFER, 0);
        for (ALuint buffer : st.buffers) {
            if (!FillChunk(v, buffer)) break;
            alSourceQueueBuffers(v.source, 1, &buffer);
        }
        return true;
    }

    void Begin(Voice& v, const AudioClipPtr& clip, const VoiceSettings& s) {
        Finish(v);
        if (v.pooled) v.held = true;
        v.startOrder = ++startCounter;
        v.settings = s;
        if (!clip || clip->sampleCount() == 0) {
            if (v.pooled) v.held = false;
            return;
        }
        if (v.source) {
            MakeCurrent();
            v.clip = clip;
            v.streaming = Streams(clip);
            if (v.streaming) {
                if (!BeginStream(v)) {
                    v.clip.reset();
                    v.streaming = false;
                    if (v.pooled) v.held = false;
                    return;
                }
            } else {
                ALuint buffer = BufferFor(clip);
                if (!buffer) {
                    v.clip.reset();
                    if (v.pooled) v.held = false;
                    return;
                }
                alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
            }
            alSourcef(v.source, AL_GAIN, s.gain);
            alSourcef(v.source, AL_PITCH, s.pitch);
            alSourcei(v.source, AL_LOOPING, s.loop && !v.streaming ? AL_TRUE : AL_FALSE);
            // A voice started while paused waits in its initial state; playing it later starts it.
            if (!s.paused) alSourcePlay(v.source);
        }
        v.clip = clip;
        v.sounding = true;
    }

    bool HasEnded(const Voice& v) const {
        if (!v.sounding || v.settings.paused) return false;
        if (v.source) {
            // A stream has ended only once all of it was queued and played.
            if (v.streaming && (v.settings.loop || !v.stream.allQueued)) return false;
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            return state == AL_STOPPED;
        }
        return !v.settings.loop && v.position >= v.clip->length();
    }

    void Render(float seconds) {
        if (!renderSamples) return;
        framesDue += static_cast<double>(seconds) * kOutputSampleRate;
        auto frames = static_cast<std::size_t>(framesDue);
        framesDue -= static_cast<double>(frames);
        constexpr std::size_t kChunk = 4096;
        while (frames > 0) {
            std::size_t n = std::min(frames, kChunk);
            RefillStreams();  // a long frame renders more than a stream holds queued
            scratch.resize(n);
            renderSamples(device, scratch.data(), static_cast<ALCsizei>(n));
            if (keepCapture) capture.insert(capture.end(), scratch.begin(), scratch.end());
            frames -= n;
        }
    }
};

AudioEngine::AudioEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioEngine::~AudioEngine() = default;

std::unique_ptr<AudioEngine> AudioEngine::Create(AudioOutput output) {
    auto impl = std::make_unique<Impl>();
    if (output != AudioOutput::Silent) QuietSoundLibraries();
    switch (output) {
        case AudioOutput::System:
            if (impl->OpenSystem()) {
                impl->output = AudioOutput::System;
                break;
            }
            LogWarning("audio: no sound device; sounds play on an in-memory device and are not heard");
            [[fallthrough]];
        case AudioOutput::Loopback:
            if (impl->OpenLoopback()) {
                impl->output = AudioOutput::Loopback;
                break;
            }
            LogWarning("audio: the in-memory sound device did not open either; the game runs silent");
            [[fallthrough]];
        case AudioOutput::Silent:
            impl->output = AudioOutput::Silent;
            break;
    }
    for (int i = 0; i < kOneShotVoices; ++i) impl->AddVoice(true);
    return std::unique_ptr<AudioEngine>(new AudioEngine(std::move(impl)));
}

AudioOutput AudioEngine::output() const {
    return impl_->output;
}

void AudioEngine::Update(float unscaledDeltaTime) {
    if (!std::isfinite(unscaledDeltaTime)) {
        LogWarning("audio: frame time is not a number; frame skipped");
        return;
    }
    // A paused application's device takes no sound: nothing is rendered or counted.
    if (unscaledDeltaTime <= 0 || impl_->applicationPaused) return;
    // A stall is not made up for in full: one second of sound at most.
    float dt = std::min(unscaledDeltaTime, 1.0f);
    Impl& m = *impl_;
    for (Impl::Voice& v : m.voices) {
        if (v.source || !v.sounding || v.settings.paused) continue;
        v.position += static_cast<double>(dt) * v.settings.pitch;
        double length = v.clip->length();
        if (v.settings.loop && length > 0) v.position = std::fmod(v.position, length);
    }
    m.MakeCurrent();
    m.RefillStreams();
    m.Render(dt);
    for (Impl::Voice& v : m.voices)
        if (m.HasEnded(v)) m.Finish(v);
    if (m.context) m.PurgeBuffers();
}

void AudioEngine::SetApplicationPause(bool paused) {
    Impl& m = *impl_;
    if (paused == m.applicationPaused) return;
    m.applicationPaused = paused;
    if (m.pauseDevice) {
        if (paused)
            m.pauseDevice(m.device);
        else
            m.resumeDevice(m.device);
    }
}

bool AudioEngine::applicationPaused() const {
    return impl_->applicationPaused;
}

void AudioEngine::SetCaptureEnabled(bool keep) {
    if (keep && !impl_->renderSamples)
        LogWarning("audio: only the in-memory device can capture what it plays; nothing will be kept");
    impl_->keepCapture = keep;
}
const std::vector<float>& AudioEngine::capture() const {
    return impl_->capture;
}
void AudioEngine::ClearCapture() {
    impl_->capture.clear();
}

std::size_t AudioEngine::deviceSampleBytes() const {
    std::size_t bytes = 0;
    for (const auto& [clip, b] : impl_->buffers) bytes += b.bytes;
    for (const Impl::Voice& v : impl_->voices)
        if (v.stream.buffers[0]) bytes += kStreamBuffers * kStreamChunk * sizeof(std::int16_t);
    return bytes;
}

int AudioEngine::soundingVoiceCount() const {
    return static_cast<int>(std::count_if(impl_->voices.begin(), impl_->voices.end(),
                                          [](const Impl::Voice& v) { return v.sounding; }));
}

VoiceId AudioEngine::AcquireVoice() {
    Impl& m = *impl_;
    std::size_t index = m.voices.size();
    for (std::size_t i = kOneShotVoices; i < m.voices.size(); ++i)
        if (!m.voices[i].held) {
            index = i;
            break;
        }
    if (index == m.voices.size()) m.AddVoice(false);
    Impl::Voice& v = m.voices[index];
    Impl::NextGeneration(v);
    v.held = true;
    return m.IdOf(index);
}

void AudioEngine::ReleaseVoice(VoiceId id) {
    Impl::Voice* v = impl_->Find(id);
    if (!v || v->pooled) return;
    impl_->Finish(*v);
    v->held = false;
    Impl::NextGeneration(*v);
}

void AudioEngine::StartVoice(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& settings) {
    Impl::Voice* v = impl_->Find(id);
    if (!v || v->pooled) return;
    impl_->Begin(*v, clip, settings);
}

VoiceId AudioEngine::StartOneShot(const AudioClipPtr& clip, const VoiceSettings& settings) {
    Impl& m = *impl_;
    if (!clip || clip->sampleCount() == 0) return {};
    std::size_t index = 0;
    bool found = false;
    for (std::size_t i = 0; i < kOneShotVoices; ++i)
        if (!m.voices[i].held) {
            index = i;
            found = true;
            break;
        }
    if (!found) {
        // All busy: the oldest one-shot has been heard the longest, so it gives way.
        for (std::size_t i = 1; i < kOneShotVoices; ++i)
            if (m.voices[i].startOrder < m.voices[index].startOrder) index = i;
    }
    Impl::Voice& v = m.voices[index];
    Impl::NextGeneration(v);
    m.Begin(v, clip, settings);
    if (!v.held) return {};
    return m.IdOf(index);
}

void AudioEngine::ApplySettings(VoiceId id, const VoiceSettings& settings) {
    if (Impl::Voice* v = impl_->Find(id)) impl_->Apply(*v, settings);
}

void AudioEngine::StopVoice(VoiceId id) {
    if (Impl::Voice* v = impl_->Find(id)) impl_->Finish(*v);
}

bool AudioEngine::IsHeld(VoiceId id) const {
    return impl_->Find(id) != nullptr;
}

bool AudioEngine::IsSounding(VoiceId id) const {
    const Impl::Voice* v = impl_->Find(id);
    return v && v->sounding;
}

}  // namespace numivo
