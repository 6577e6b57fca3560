// The game's music, composed in code: a minute in C major at 128 beats a minute, in four sections
// of eight bars each, A A' B A''. A states the tune over C Am F G; A' answers it with a new second
// half, a bell arpeggio and a snare; B turns to F G Em Am Dm Em F G with a soft flute over a
// sustained bass and half-time drums; A'' brings the tune back, fuller, and leads home into A. Every
// note is mixed round the loop, so what rings past the last bar carries on into the first and the
// track joins itself without a seam. Depends on the game's instruments (app/game_instruments.h).
#pragma once

#include "platform/synth.h"

namespace numivo {

inline constexpr int kGameMusicSections = 4;
inline constexpr int kGameMusicBarsPerSection = 8;
// 128 beats a minute, near enough for a whole number of samples in every half beat, so that every
// bar and every eighth note of it starts on a sample.
inline constexpr int kGameMusicBeatSamples = 20670;

// The whole track, mono at synth::kSampleRate, its peak 0.4 (it sits under the effects), no DC.
synth::Samples ComposeGameMusic();

}  // namespace numivo
