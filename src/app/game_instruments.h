// The instruments the game's sounds and its music share, and the notes they play: a warm pluck, a
// glassy bell, a falling sine for taps and kicks, and noise shaped into hisses. Every struck note
// rings until it is inaudible, so none is cut off with a click. Depends on the synthesis tools
// (platform/synth.h).
#pragma once

#include <cstdint>

#include "platform/synth.h"

namespace numivo::instruments {

using synth::Samples;

// MIDI note numbers of the scale the game plays in (C major; its sounds keep to the pentatonic
// C D E G A, so they are in tune with whatever chord of the music is sounding).
inline constexpr float C2 = 36, D2 = 38, E2 = 40, F2 = 41, G2 = 43, A2 = 45, B2 = 47;
inline constexpr float C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57, B3 = 59;
inline constexpr float C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71;
inline constexpr float C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81, B5 = 83;
inline constexpr float C6 = 84, D6 = 86, E6 = 88, G6 = 91, A6 = 93, C7 = 96;

float Hz(float note);

// A struck note is let ring until it is inaudible, 56 dB down after six and a half of its ring
// times (the time it takes to fall to 1/e).
inline constexpr float kRingsToSilence = 6.5f;
// Inside the music a note need ring only until the rest of the mix covers it, 35 dB down after
// four ring times; it still fades to silence at its end.
inline constexpr float kRingsInTheMix = 4.0f;
float RingLength(float ring, float rings = kRingsToSilence);

// A warm pluck: FM with the modulator at the carrier's own frequency, bright for an instant and then
// close to a sine, like a soft electric piano.
Samples Pluck(float note, float ring, float rings = kRingsToSilence);

// A glassy bell: a sine with an inharmonic FM partial that dies first. Its partials reach 4.5 times
// the note, so bells stay at C7 or below or they whistle.
Samples Bell(float note, float ring, float rings = kRingsToSilence);

// A falling sine: the body of a tap, a landing or a kick.
Samples Thump(float fromHz, float toHz, float ring);

// A burst of noise between two frequencies.
Samples Hiss(float lowHz, float highHz, float ring, std::uint32_t seed);

}  // namespace numivo::instruments
