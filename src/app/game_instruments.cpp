/*
 * Makes each sound as a plain wave, FM tone, sweep or noise as long as RingLength gives, then
 * shapes it with a decay of the same ring time, so length and fade stay matched.
 */
#include "app/game_instruments.h"

namespace numivo::instruments {

using synth::Wave;

float Hz(float note) {
    return synth::NoteHz(note);
}

float RingLength(float ring, float rings) {
    return rings * ring;
}

Samples Pluck(float note, float ring, float rings) {
    Samples s = synth::Fm(Hz(note), 1.0f, 1.6f, 0.05f, RingLength(ring, rings));
    synth::ApplyDecay(s, 0.002f, ring);
    return s;
}

Samples Bell(float note, float ring, float rings) {
    Samples s = synth::Tone(Wave::Sine, Hz(note), RingLength(ring, rings));
    synth::ApplyDecay(s, 0.001f, ring);
    // The partial's ring is 0.35 of the sine's: at a ring of 0.1 s and 6.5 rings it lasts about
    // 0.23 s against 0.65 s.
    Samples partial = synth::Fm(Hz(note), 3.5f, 1.2f, 0.1f, RingLength(ring * 0.35f, rings));
    synth::ApplyDecay(partial, 0.001f, ring * 0.35f);
    synth::MixInto(s, partial, 0, 0.45f);
    return s;
}

Samples Thump(float fromHz, float toHz, float ring) {
    Samples s = synth::Sweep(Wave::Sine, fromHz, toHz, RingLength(ring));
    synth::ApplyDecay(s, 0.001f, ring);
    return s;
}

Samples Hiss(float lowHz, float highHz, float ring, std::uint32_t seed) {
    Samples s = synth::Noise(RingLength(ring), seed);
    synth::HighPass(s, lowHz);
    synth::LowPass(s, highHz);
    synth::ApplyDecay(s, 0.0005f, ring);
    return s;
}

}  // namespace numivo::instruments
