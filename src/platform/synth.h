// Sound synthesis: small tools to make clips in code — oscillators, envelopes, pitch sweeps, FM, a
// low-pass filter, mixing, echoes and normalisation. The game's sounds are all made with these at
// start-up, so nothing is loaded from files.
//
// Everything works on mono float samples, nominally in -1..1, at a sample rate (44100 unless told).
// Everything is deterministic: noise comes from a generator with a fixed seed, so the same calls give
// the same samples on every run and every machine. Bad arguments (a NaN frequency, a negative length)
// are logged and replaced by a safe value. Depends on the standard library and the engine's log only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace numivo::synth {

inline constexpr int kSampleRate = 44100;
inline constexpr std::uint32_t kNoiseSeed = 0x6d2b79f5u;

using Samples = std::vector<float>;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// How a sweep moves from its start frequency to its end frequency.
enum class Glide {
    Exponential,  // equal musical steps per second: sounds even to the ear
    Linear,       // equal hertz per second
};

struct ToneOptions {
    int rate = kSampleRate;
    Glide glide = Glide::Exponential;
    float duty = 0.5f;                // square only: the part of each cycle spent high, 0.05..0.95
    std::uint32_t seed = kNoiseSeed;  // noise only
};

// The frequency of a note on the equal-tempered scale: 69 is A4 (440 Hz), 60 is middle C.
float NoteHz(float midiNote);

// Whole samples in `seconds` at `rate` (0 for a negative or NaN length or a bad rate).
std::size_t SampleCount(float seconds, int rate = kSampleRate);

// A steady tone at full scale (peak 1) of `seconds`. Square and saw are band-limited, so high notes
// do not alias into harsh whistles. Sine, triangle and saw start at 0 and rise; a square starts high,
// so give it an envelope. Frequencies are kept below half the sample rate.
Samples Tone(Wave wave, float hz, float seconds, const ToneOptions& options = {});

// A tone whose pitch moves from `fromHz` to `toHz` over its length (a rise, a fall, a laser).
Samples Sweep(Wave wave, float fromHz, float toHz, float seconds, const ToneOptions& options = {});

// White noise in -1..1; the same seed always gives the same noise.
Samples Noise(float seconds, std::uint32_t seed = kNoiseSeed, int rate = kSampleRate);

// Two-operator FM: a sine carrier at `carrierHz` whose phase is moved by a sine at `carrierHz × ratio`.
// The modulation index (how bright it is) glides from `indexStart` to `indexEnd`, so a bell or a coin
// starts bright and mellows. Index 0 is a plain sine.
Samples Fm(float carrierHz, float ratio, float indexStart, float indexEnd, float seconds,
           int rate = kSampleRate);

// Attack–decay–sustain–release, shaped over the clip's own length: the release ends at the clip's
// last sample, so the clip ends in silence. The attack is a smooth curve (no click at the start).
struct Adsr {
    float attack = 0.005f;  // seconds from silence to full level
    float decay = 0.05f;    // seconds from full level down to the sustain level
    float sustain = 0.7f;   // level held until the release, 0..1
    float release = 0.05f;  // seconds from the sustain level to silence, at the end
};
void ApplyAdsr(Samples& samples, const Adsr& envelope, int rate = kSampleRate);

// A short smooth attack, then an exponential fall: the level is 1/e `decaySeconds` after the attack.
// The last few milliseconds fade to exactly zero, so the clip never ends on a click.
void ApplyDecay(Samples& samples, float attackSeconds, float decaySeconds, int rate = kSampleRate);

// Smooth fades over the first or the last `seconds` (a raised-cosine curve).
void FadeIn(Samples& samples, float seconds, int rate = kSampleRate);
void FadeOut(Samples& samples, float seconds, int rate = kSampleRate);

// Multiplies by a slow sine (tremolo): depth 0 leaves it as it is, 1 goes down to silence.
void Tremolo(Samples& samples, float hz, float depth, int rate = kSampleRate);

// A two-pole low-pass (12 dB per octave above `cutoffHz`). q = 0.707 is flat; higher rings.
void LowPass(Samples& samples, float cutoffHz, float q = 0.7071f, int rate = kSampleRate);
// The same, with the cutoff moving from `fromHz` to `toHz` over the clip (a closing or opening filter).
void LowPassSweep(Samples& samples, float fromHz, float toHz, float q = 0.7071f, int rate = kSampleRate);
// A two-pole high-pass: keeps what is above `cutoffHz` (air, hiss, the tick of a shaker).
void HighPass(Samples& samples, float cutoffHz, float q = 0.7071f, int rate = kSampleRate);

// Multiplies every sample by `gain`.
void Gain(Samples& samples, float gain);
// Adds `source × gain` into `target` from `atSeconds` on; `target` grows to hold it.
void MixInto(Samples& target, const Samples& source, float atSeconds, float gain = 1, int rate = kSampleRate);
// The same for a loop: what runs past the end of `target` wraps round to its start (so a note that
// rings over the loop point carries on at the beginning), and `target` keeps its length.
void MixIntoLoop(Samples& target, const Samples& source, float atSeconds, float gain = 1,
                 int rate = kSampleRate);
// The clips one after another.
Samples Concat(std::initializer_list<Samples> parts);
// Echoes: `repeats` copies, each `delaySeconds` after the one before and `feedback` times as loud.
// The clip grows to hold the last echo.
void Echo(Samples& samples, float delaySeconds, float feedback, int repeats, int rate = kSampleRate);

// The largest absolute sample (0 for an empty clip).
float Peak(const Samples& samples);
// The mean of the samples (the DC offset).
float Mean(const Samples& samples);
// Scales so that the peak becomes `peak`; a silent clip stays silent.
void Normalize(Samples& samples, float peak = 0.9f);
// Subtracts the mean, so the clip has no DC offset. A loop stays seamless (the same offset everywhere).
void RemoveDc(Samples& samples);

}  // namespace numivo::synth
