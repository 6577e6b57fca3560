#include "platform/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/log.h"

namespace numivo::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

void Warn(const std::string& message) {
    LogWarning("synth: " + message);
}

// A valid sample rate, or the default with a message.
int CheckedRate(int rate) {
    if (rate > 0) return rate;
    Warn("sample rate " + std::to_string(rate) + " is not positive; using " + std::to_string(kSampleRate));
    return kSampleRate;
}

// A frequency usable by an oscillator: finite, not negative, below half the sample rate.
double CheckedHz(float hz, int rate) {
    if (!std::isfinite(hz)) {
        Warn("frequency is not a number; using 0 Hz");
        return 0;
    }
    return std::min(std::fabs(static_cast<double>(hz)), 0.49 * rate);
}

// One cycle of a sine in a table, read with linear interpolation: far cheaper than std::sin per
// sample (the music loop runs millions of oscillator samples at start-up) and exact to about 1e-6.
constexpr int kTableSize = 4096;
const std::array<float, kTableSize + 1>& SineTable() {
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kTableSize));
        return t;
    }();
    return table;
}

// The fractional part of a phase in cycles, in 0..1. Phases here are small finite numbers, so a
// truncating conversion does it; std::floor is a library call on the baseline x86-64 instruction set
// and was most of the cost of building the game's sounds.
double Wrap(double phase) {
    if (!(std::fabs(phase) < 1e15)) return 0;  // NaN or absurd: a defined value, not undefined behaviour
    double f = phase - static_cast<double>(static_cast<long long>(phase));
    return f < 0 ? f + 1 : f;
}

// sin(2π · phase), phase in cycles (any value).
float SinCycles(double phase) {
    const auto& table = SineTable();
    double x = Wrap(phase) * kTableSize;
    int i = std::min(static_cast<int>(x), kTableSize - 1);
    float f = static_cast<float>(x - i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

// The band-limiting correction for a unit step at phase 0 of a cycle, dt cycles per sample.
double PolyBlep(double t, double dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// A sine of steady frequency by rotating a point round the unit circle: two multiplications and
// additions a sample, where most of the game's oscillators would otherwise look up a table. In double
// precision the circle drifts by less than 1e-9 over the longest clip.
class SineRotor {
public:
    explicit SineRotor(double cyclesPerSample)
        : c_(std::cos(kTwoPi * cyclesPerSample)), s_(std::sin(kTwoPi * cyclesPerSample)) {}
    double sin() const { return y_; }
    double cos() const { return x_; }
    void Next() {
        double x = x_ * c_ - y_ * s_;
        y_ = x_ * s_ + y_ * c_;
        x_ = x;
    }

private:
    double c_, s_;
    double x_ = 1, y_ = 0;
};

// Raised-cosine curve from 0 (x = 0) to 1 (x = 1), exactly at both ends (they fall on table entries).
float Smooth(double x) {
    return 0.5f - 0.5f * SinCycles(0.5 * x + 0.25);
}

// Steps a value from `from` to `to` over n samples, exponentially when both are positive.
class Ramp {
public:
    Ramp(double from, double to, std::size_t n, bool exponential) : value_(from) {
        double steps = static_cast<double>(std::max<std::size_t>(n, 1));
        exponential_ = exponential && from > 0 && to > 0;
        step_ = exponential_ ? std::pow(to / from, 1.0 / steps) : (to - from) / steps;
    }
    double value() const { return value_; }
    void Next() { value_ = exponential_ ? value_ * step_ : value_ + step_; }

private:
    double value_;
    double step_;
    bool exponential_ = false;
};

// xorshift32: small, fast and the same everywhere.
class NoiseGenerator {
public:
    explicit NoiseGenerator(std::uint32_t seed) : state_(seed ? seed : kNoiseSeed) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ / 4294967295.0 * 2.0 - 1.0);
    }

private:
    std::uint32_t state_;
};

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;  // transposed direct form II state

    void Set(bool lowPass, double cutoffHz, double q, int rate) {
        cutoffHz = std::clamp(cutoffHz, 1.0, 0.49 * rate);
        q = std::max(q, 0.05);
        double w0 = kTwoPi * cutoffHz / rate;
        double cs = std::cos(w0), alpha = std::sin(w0) / (2 * q);
        double a0 = 1 + alpha;
        if (lowPass) {
            b0 = (1 - cs) / 2 / a0;
            b1 = (1 - cs) / a0;
        } else {
            b0 = (1 + cs) / 2 / a0;
            b1 = -(1 + cs) / a0;
        }
        b2 = b0;
        a1 = -2 * cs / a0;
        a2 = (1 - alpha) / a0;
    }
    float Process(float x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }
};

double CheckedQ(float q) {
    if (std::isfinite(q) && q > 0) return q;
    Warn("filter resonance must be positive; using 0.707");
    return 0.7071;
}

double CheckedCutoff(float hz) {
    if (std::isfinite(hz) && hz > 0) return hz;
    Warn("filter cutoff must be a positive frequency; using 1000 Hz");
    return 1000;
}

std::size_t StartSample(float atSeconds, int rate) {
    if (!(atSeconds >= 0)) {
        Warn("mix position must not be negative; mixing at the start");
        return 0;
    }
    return SampleCount(atSeconds, rate);
}

// A mixing gain that is a number, or none at all.
bool CheckedMixGain(float gain) {
    if (std::isfinite(gain)) return true;
    Warn("mix gain is not a number; nothing mixed");
    return false;
}

}  // namespace

float NoteHz(float midiNote) {
    return 440.0f * std::pow(2.0f, (midiNote - 69.0f) / 12.0f);
}

std::size_t SampleCount(float seconds, int rate) {
    if (!(seconds > 0) || rate <= 0) return 0;
    double n = std::round(static_cast<double>(seconds) * rate);
    // A clip longer than ten minutes is a mistake, not a sound.
    return static_cast<std::size_t>(std::min(n, 600.0 * rate));
}

Samples Tone(Wave wave, float hz, float seconds, const ToneOptions& options) {
    return Sweep(wave, hz, hz, seconds, options);
}

Samples Sweep(Wave wave, float fromHz, float toHz, float seconds, const ToneOptions& options) {
    int rate = CheckedRate(options.rate);
    if (wave == Wave::Noise) return Noise(seconds, options.seed, rate);
    std::size_t n = SampleCount(seconds, rate);
    Samples out(n);
    double from = CheckedHz(fromHz, rate), to = CheckedHz(toHz, rate);
    if (wave == Wave::Sine && from == to) {
        // Four rotors a sample apart, each stepping four samples: they run side by side instead of
        // each waiting for the last multiplication.
        constexpr std::size_t kLanes = 4;
        double c = std::cos(kTwoPi * from / rate * kLanes), s = std::sin(kTwoPi * from / rate * kLanes);
        double x[kLanes], y[kLanes];
        for (std::size_t k = 0; k < kLanes; ++k) {
            x[k] = std::cos(kTwoPi * from / rate * static_cast<double>(k));
            y[k] = std::sin(kTwoPi * from / rate * static_cast<double>(k));
        }
        std::size_t i = 0;
        for (; i + kLanes <= n; i += kLanes)
            for (std::size_t k = 0; k < kLanes; ++k) {
                out[i + k] = static_cast<float>(y[k]);
                double nx = x[k] * c - y[k] * s;
                y[k] = x[k] * s + y[k] * c;
                x[k] = nx;
            }
        for (std::size_t k = 0; i < n; ++i, ++k) out[i] = static_cast<float>(y[k]);
        return out;
    }
    if (wave == Wave::Triangle && from == to) {
        // The same steps as below without the rest of them: the music's pads and basses are
        // millions of these samples at start-up.
        double dt = from / rate, phase = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double t = phase + 0.25;
            if (t >= 1) t -= 1;
            out[i] = static_cast<float>(1 - 4 * std::fabs(t - 0.5));
            phase += dt;
            if (phase >= 1) phase -= 1;
        }
        return out;
    }
    Ramp hz(from, to, n, options.glide == Glide::Exponential);
    double duty = std::clamp(static_cast<double>(options.duty), 0.05, 0.95);
    if (!std::isfinite(options.duty)) duty = 0.5;
    double phase = 0;  // in cycles, 0..1
    for (std::size_t i = 0; i < n; ++i) {
        double dt = hz.value() / rate;
        double v = 0;
        switch (wave) {
            case Wave::Sine:
                v = SinCycles(phase);
                break;
            case Wave::Triangle: {
                double t = phase + 0.25;  // a quarter cycle on, so it starts at 0 and rises
                if (t >= 1) t -= 1;
                v = 1 - 4 * std::fabs(t - 0.5);
                break;
            }
            case Wave::Saw: {
                double t = phase + 0.5;  // half a cycle on, so it starts at 0 and rises
                if (t >= 1) t -= 1;
                v = 2 * t - 1 - PolyBlep(t, dt);
                break;
            }
            case Wave::Square: {
                double fall = phase + 1 - duty;
                if (fall >= 1) fall -= 1;
                v = (phase < duty ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(fall, dt);
                break;
            }
            case Wave::Noise:
                break;
        }
        out[i] = static_cast<float>(v);
        phase += dt;
        if (phase >= 1) phase -= 1;  // a step is under half a cycle
        hz.Next();
    }
    return out;
}

Samples Noise(float seconds, std::uint32_t seed, int rate) {
    Samples out(SampleCount(seconds, CheckedRate(rate)));
    NoiseGenerator noise(seed);
    for (float& s : out) s = noise.Next();
    return out;
}

Samples Fm(float carrierHz, float ratio, float indexStart, float indexEnd, float seconds, int rate) {
    rate = CheckedRate(rate);
    std::size_t n = SampleCount(seconds, rate);
    Samples out(n);
    double carrier = CheckedHz(carrierHz, rate);
    double modulator = CheckedHz(carrierHz * ratio, rate);
    if (!std::isfinite(indexStart) || !std::isfinite(indexEnd)) {
        Warn("FM index is not a number; using 0");
        indexStart = indexEnd = 0;
    }
    Ramp index(std::fabs(indexStart) / kTwoPi, std::fabs(indexEnd) / kTwoPi, n, true);
    double pc = 0;
    const double step = carrier / rate;  // under half a cycle (CheckedHz)
    SineRotor modulation(modulator / rate);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = SinCycles(pc + index.value() * modulation.sin());
        pc += step;
        if (pc >= 1) pc -= 1;  // what Wrap gives for 0..1.5, without its conversions in the loop's chain
        modulation.Next();
        index.Next();
    }
    return out;
}

void ApplyAdsr(Samples& samples, const Adsr& e, int rate) {
    rate = CheckedRate(rate);
    std::size_t n = samples.size();
    if (n == 0) return;
    auto len = [&](float s) { return static_cast<double>(SampleCount(s, rate)); };
    double a = len(e.attack), d = len(e.decay), r = len(e.release);
    float sustain = std::isfinite(e.sustain) ? std::clamp(e.sustain, 0.0f, 1.0f) : 0.7f;
    // A clip shorter than its envelope gets the envelope squeezed in proportion.
    double total = a + d + r;
    if (total > static_cast<double>(n)) {
        double k = static_cast<double>(n) / total;
        a *= k;
        d *= k;
        r *= k;
    }
    double releaseStart = static_cast<double>(n) - std::max(r, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i);
        float level;
        if (t < a)
            level = Smooth(t / a);
        else if (t < a + d)
            level = 1.0f + (sustain - 1.0f) * Smooth((t - a) / d);
        else
            level = sustain;
        if (t >= releaseStart) {
            // Reaches exactly 0 on the last sample.
            double span = static_cast<double>(n - 1) - releaseStart;
            double x = span > 0 ? (t - releaseStart) / span : 1.0;
            level *= 1.0f - Smooth(x);
        }
        samples[i] *= level;
    }
}

void ApplyDecay(Samples& samples, float attackSeconds, float decaySeconds, int rate) {
    rate = CheckedRate(rate);
    if (!(decaySeconds > 0)) {
        Warn("decay time must be positive; using 0.1 s");
        decaySeconds = 0.1f;
    }
    std::size_t a = SampleCount(attackSeconds, rate);
    double fall = std::exp(-1.0 / (static_cast<double>(decaySeconds) * rate));  // per sample
    double level = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i < a) {
            samples[i] *= Smooth(static_cast<double>(i) / static_cast<double>(a));
        } else {
            samples[i] *= static_cast<float>(level);
            level *= fall;
        }
    }
    FadeOut(samples, 0.003f, rate);
}

void FadeIn(Samples& samples, float seconds, int rate) {
    std::size_t k = std::min(samples.size(), SampleCount(seconds, CheckedRate(rate)));
    for (std::size_t i = 0; i < k; ++i) samples[i] *= Smooth(static_cast<double>(i) / static_cast<double>(k));
}

void FadeOut(Samples& samples, float seconds, int rate) {
    std::size_t n = samples.size();
    std::size_t k = std::min(n, SampleCount(seconds, CheckedRate(rate)));
    for (std::size_t j = 0; j < k; ++j)  // j counts back from the last sample, which becomes 0
        samples[n - 1 - j] *= Smooth(static_cast<double>(j) / static_cast<double>(k));
}

void Tremolo(Samples& samples, float hz, float depth, int rate) {
    rate = CheckedRate(rate);
    SineRotor wobble(CheckedHz(hz, rate) / rate);
    double d = std::isfinite(depth) ? std::clamp(depth, 0.0f, 1.0f) : 0.0f;
    for (float& s : samples) {
        // 0.5 − 0.5·cos: starts at full level, so the start of the clip is untouched.
        s *= static_cast<float>(1.0 - d * (0.5 - 0.5 * wobble.cos()));
        wobble.Next();
    }
}

void LowPass(Samples& samples, float cutoffHz, float q, int rate) {
    rate = CheckedRate(rate);
    Biquad f;
    f.Set(true, CheckedCutoff(cutoffHz), CheckedQ(q), rate);
    for (float& s : samples) s = f.Process(s);
}

void LowPassSweep(Samples& samples, float fromHz, float toHz, float q, int rate) {
    rate = CheckedRate(rate);
    double fq = CheckedQ(q);
    constexpr std::size_t kBlock = 32;  // the cutoff moves in small steps: smooth to the ear, cheap
    Ramp cutoff(CheckedCutoff(fromHz), CheckedCutoff(toHz), (samples.size() + kBlock - 1) / kBlock, true);
    Biquad f;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i % kBlock == 0) {
            f.Set(true, cutoff.value(), fq, rate);
            cutoff.Next();
        }
        samples[i] = f.Process(samples[i]);
    }
}

void HighPass(Samples& samples, float cutoffHz, float q, int rate) {
    rate = CheckedRate(rate);
    Biquad f;
    f.Set(false, CheckedCutoff(cutoffHz), CheckedQ(q), rate);
    for (float& s : samples) s = f.Process(s);
}

void Gain(Samples& samples, float gain) {
    if (!std::isfinite(gain)) {
        Warn("gain is not a number; leaving the clip as it is");
        return;
    }
    for (float& s : samples) s *= gain;
}

void MixInto(Samples& target, const Samples& source, float atSeconds, float gain, int rate) {
    if (!CheckedMixGain(gain)) return;
    std::size_t start = StartSample(atSeconds, CheckedRate(rate));
    if (target.size() < start + source.size()) target.resize(start + source.size(), 0.0f);
    for (std::size_t i = 0; i < source.size(); ++i) target[start + i] += source[i] * gain;
}

void MixIntoLoop(Samples& target, const Samples& source, float atSeconds, float gain, int rate) {
    if (!CheckedMixGain(gain)) return;
    std::size_t n = target.size();
    if (n == 0) {
        Warn("cannot mix into an empty loop");
        return;
    }
    std::size_t at = StartSample(atSeconds, CheckedRate(rate)) % n;
    // In runs up to the loop point and on from its start: the music mixes tens of millions of
    // samples at start-up, and a run without a test per sample goes several at a time.
    for (std::size_t i = 0; i < source.size(); at = 0) {
        std::size_t run = std::min(source.size() - i, n - at);
        float* to = target.data() + at;
        const float* from = source.data() + i;
        for (std::size_t k = 0; k < run; ++k) to[k] += from[k] * gain;
        i += run;
    }
}

Samples Concat(std::initializer_list<Samples> parts) {
    Samples out;
    std::size_t total = 0;
    for (const Samples& p : parts) total += p.size();
    out.reserve(total);
    for (const Samples& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void Echo(Samples& samples, float delaySeconds, float feedback, int repeats, int rate) {
    std::size_t delay = SampleCount(delaySeconds, CheckedRate(rate));
    if (delay == 0 || repeats <= 0) return;
    if (!std::isfinite(feedback)) {
        Warn("echo feedback is not a number; no echo");
        return;
    }
    constexpr int kMaxRepeats = 64;  // far past hearing: the rest would only make the clip long
    if (repeats > kMaxRepeats) {
        Warn("echo of " + std::to_string(repeats) + " repeats; keeping " + std::to_string(kMaxRepeats));
        repeats = kMaxRepeats;
    }
    const Samples dry = samples;
    samples.resize(dry.size() + delay * static_cast<std::size_t>(repeats), 0.0f);
    float level = 1;
    for (int k = 1; k <= repeats; ++k) {
        level *= feedback;
        std::size_t offset = delay * static_cast<std::size_t>(k);
        for (std::size_t i = 0; i < dry.size(); ++i) samples[offset + i] += dry[i] * level;
    }
}

float Peak(const Samples& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

float Mean(const Samples& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float s : samples) sum += s;
    return static_cast<float>(sum / static_cast<double>(samples.size()));
}

void Normalize(Samples& samples, float peak) {
    if (!(peak > 0) || peak > 1) {
        Warn("normalisation peak must be in 0..1; using 0.9");
        peak = 0.9f;
    }
    float current = Peak(samples);
    if (current < 1e-9f) return;
    Gain(samples, peak / current);
}

void RemoveDc(Samples& samples) {
    float mean = Mean(samples);
    for (float& s : samples) s -= mean;
}

}  // namespace numivo::synth
