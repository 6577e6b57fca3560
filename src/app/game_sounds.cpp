// The game's sounds, synthesised (see game_sounds.h). They share a few instruments: a warm pluck
// for the merges and the buttons, a glassy bell for coins and rewards, noise shaped into whooshes
// and taps. Merges and combos climb the C major pentatonic scale, so a bigger combo is a longer,
// higher run that always sounds in tune with the music, which is in C too.
#include "app/game_sounds.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "platform/log.h"
#include "platform/synth.h"

namespace numivo {

namespace {

using synth::Samples;
using synth::Wave;

float Hz(float note) {
    return synth::NoteHz(note);
}

// MIDI note numbers of the scale the game plays in.
constexpr float C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71;
constexpr float C5 = 72, D5 = 74, E5 = 76, G5 = 79, A5 = 81, C6 = 84, D6 = 86, E6 = 88, G6 = 91, A6 = 93,
                C7 = 96;

// ---- instruments ------------------------------------------------------------------------------

// A struck note is let ring until it is inaudible, 56 dB down after six and a half of its ring
// times (the time it takes to fall to 1/e), so that no note is cut off with a click.
float RingLength(float ring) {
    return 6.5f * ring;
}

// A warm pluck: FM with the modulator at the carrier's own frequency, bright for an instant and then
// close to a sine, like a soft electric piano.
Samples Pluck(float note, float ring) {
    Samples s = synth::Fm(Hz(note), 1.0f, 1.6f, 0.05f, RingLength(ring));
    synth::ApplyDecay(s, 0.002f, ring);
    return s;
}

// A glassy bell: a sine with an inharmonic FM partial that dies first. Its partials reach 4.5 times
// the note, so bells stay at C7 or below or they whistle.
Samples Bell(float note, float ring) {
    Samples s = synth::Tone(Wave::Sine, Hz(note), RingLength(ring));
    synth::ApplyDecay(s, 0.001f, ring);
    Samples partial = synth::Fm(Hz(note), 3.5f, 1.2f, 0.1f, RingLength(ring * 0.35f));
    synth::ApplyDecay(partial, 0.001f, ring * 0.35f);
    synth::MixInto(s, partial, 0, 0.45f);
    return s;
}

// A falling sine: the body of a tap, a landing or a kick.
Samples Thump(float fromHz, float toHz, float ring) {
    Samples s = synth::Sweep(Wave::Sine, fromHz, toHz, RingLength(ring));
    synth::ApplyDecay(s, 0.001f, ring);
    return s;
}

// A burst of noise between two frequencies.
Samples Hiss(float lowHz, float highHz, float ring, std::uint32_t seed) {
    Samples s = synth::Noise(RingLength(ring), seed);
    synth::HighPass(s, lowHz);
    synth::LowPass(s, highHz);
    synth::ApplyDecay(s, 0.0005f, ring);
    return s;
}

// Notes one after another, `step` seconds apart, each from `make`.
template <class Make>
void Run(Samples& into, float at, float step, std::initializer_list<float> notes, Make make) {
    for (float note : notes) {
        synth::MixInto(into, make(note), at);
        at += step;
    }
}

// Every effect ends in silence and peaks where its loudness belongs among the others.
AudioClipPtr Finish(std::string_view name, Samples s, float peak) {
    synth::FadeOut(s, 0.004f);
    synth::Normalize(s, peak);
    return AudioClip::Make(std::string(name), std::move(s));
}

// ---- effects ----------------------------------------------------------------------------------

// The launcher: a short whoosh whose filter opens as the block leaves, over a falling "fwip".
Samples Shoot() {
    Samples air = synth::Noise(0.2f);
    synth::HighPass(air, 500);
    synth::LowPassSweep(air, 900, 7000, 1.1f);
    synth::ApplyAdsr(air, {0.025f, 0.06f, 0.55f, 0.11f});
    synth::MixInto(air, Thump(760, 300, 0.03f), 0, 0.45f);
    return air;
}

// A block settles into its cell: a soft wooden tap. Often several at once, so short and low.
Samples Block() {
    Samples s = Thump(250, 130, 0.02f);
    Samples knock = synth::Tone(Wave::Sine, 640, RingLength(0.01f));
    synth::ApplyDecay(knock, 0.0005f, 0.01f);
    synth::MixInto(s, knock, 0, 0.3f);
    synth::MixInto(s, Hiss(700, 3500, 0.003f, 11), 0, 0.35f);
    return s;
}

// Two blocks become one: a pluck and the fifth above it.
Samples Merge() {
    Samples s;
    Run(s, 0, 0.06f, {C5, G5}, [](float n) { return Pluck(n, 0.11f); });
    return s;
}

// A settling pass ends in a combo: a run up the scale that starts higher and goes further with
// every level, ending on a bell that rings.
Samples Combo(int level) {
    static constexpr float kScale[] = {C5, D5, E5, G5, A5, C6, D6, E6, G6, A6};
    Samples s;
    int first = level - 1, count = level + 1;
    float at = 0;
    for (int i = 0; i < count; ++i) {
        float note = kScale[first + i];
        bool last = i == count - 1;
        synth::MixInto(s, Pluck(note, last ? 0.18f : 0.07f), at, last ? 1.0f : 0.8f);
        if (last) synth::MixInto(s, Bell(note, 0.2f), at, 0.35f);
        at += 0.055f;
    }
    synth::Echo(s, 0.11f, 0.25f, 2);
    return s;
}

// The colour hammer strikes: a heavy thump, a crunch and a short metallic ring.
Samples Hammer() {
    Samples s = Thump(170, 45, 0.08f);
    Samples crunch = synth::Noise(RingLength(0.04f), 23);
    synth::LowPassSweep(crunch, 5000, 400);
    synth::ApplyDecay(crunch, 0.001f, 0.04f);
    synth::MixInto(s, crunch, 0, 0.55f);
    Samples clang = synth::Fm(Hz(E5), 1.41f, 2.5f, 0.3f, RingLength(0.1f));
    synth::ApplyDecay(clang, 0.001f, 0.1f);
    synth::MixInto(s, clang, 0.01f, 0.25f);
    return s;
}

// A number is chosen: a quick rising blip.
Samples Number() {
    Samples s = synth::Sweep(Wave::Triangle, Hz(G5), Hz(G6), 0.07f);
    synth::ApplyAdsr(s, {0.004f, 0.02f, 0.7f, 0.03f});
    synth::LowPass(s, 5000);
    synth::MixInto(s, Bell(G6, 0.06f), 0.06f, 0.6f);
    return s;
}

// The game ends: three falling notes, the last one wavering as it fades.
Samples GameOver() {
    auto note = [](float n, float seconds) {
        Samples s = synth::Tone(Wave::Triangle, Hz(n), seconds);
        synth::MixInto(s, synth::Tone(Wave::Sine, Hz(n - 12), seconds), 0, 0.5f);
        synth::LowPass(s, 1800);
        synth::ApplyAdsr(s, {0.01f, 0.08f, 0.6f, seconds * 0.4f});
        return s;
    };
    Samples s;
    synth::MixInto(s, note(G4, 0.3f), 0);
    synth::MixInto(s, note(E4, 0.3f), 0.28f);
    Samples last = synth::Sweep(Wave::Triangle, Hz(C4), Hz(C4 - 0.6f), 0.9f);
    synth::MixInto(last, synth::Sweep(Wave::Sine, Hz(C4 - 12), Hz(C4 - 12.6f), 0.9f), 0, 0.5f);
    synth::LowPass(last, 1500);
    synth::Tremolo(last, 5.5f, 0.35f);
    synth::ApplyAdsr(last, {0.01f, 0.1f, 0.7f, 0.6f});
    synth::MixInto(s, last, 0.56f);
    return s;
}

// The player revives: a rising sweep lifting into a bright arpeggio.
Samples Revive() {
    Samples s = synth::Sweep(Wave::Sine, 260, 1040, 0.45f);
    synth::Tremolo(s, 14, 0.4f);
    synth::ApplyAdsr(s, {0.05f, 0.1f, 0.6f, 0.15f});
    synth::Gain(s, 0.5f);
    Run(s, 0.3f, 0.07f, {C5, E5, G5, C6}, [](float n) { return Bell(n, 0.16f); });
    synth::Echo(s, 0.12f, 0.3f, 2);
    return s;
}

// A counter counts up: a roll of ticks climbing in pitch.
Samples ScoreCount() {
    Samples s;
    for (int i = 0; i < 10; ++i) {
        Samples tick = synth::Tone(Wave::Sine, Hz(C6 + static_cast<float>(i)), RingLength(0.008f));
        synth::ApplyDecay(tick, 0.0005f, 0.008f);
        synth::MixInto(s, tick, 0.055f * static_cast<float>(i), 0.6f + 0.04f * static_cast<float>(i));
    }
    return s;
}

// A best score or a milestone: a pickup of three plucks into a ringing chord.
Samples NewRecord() {
    Samples s;
    Run(s, 0, 0.09f, {G4, C5, E5}, [](float n) { return Pluck(n, 0.07f); });
    for (float n : {C5, G5, C6, E6}) synth::MixInto(s, Bell(n, 0.28f), 0.27f, 0.35f);
    synth::MixInto(s, Pluck(C4, 0.28f), 0.27f, 0.5f);
    synth::Echo(s, 0.13f, 0.25f, 3);
    return s;
}

// A coin reaches the counter: two bell notes a fourth apart, the second left to ring.
Samples GetGold() {
    Samples s = Bell(B4 + 12, 0.04f);
    synth::MixInto(s, Bell(E6, 0.1f), 0.07f);
    return s;
}

// The daily reward: a fast sparkle up two octaves, echoing.
Samples Reward() {
    Samples s;
    Run(s, 0, 0.06f, {C6, E6, G6, C7}, [](float n) { return Bell(n, 0.12f); });
    synth::MixInto(s, Pluck(C5, 0.18f), 0.18f, 0.6f);
    synth::Echo(s, 0.09f, 0.35f, 3);
    return s;
}

// An ordinary button: a soft, short click. It sounds on nearly every tap, so it stays out of the way.
Samples ButtonClick() {
    Samples s = Thump(1700, 900, 0.008f);
    synth::MixInto(s, Hiss(2500, 9000, 0.0015f, 37), 0, 0.25f);
    return s;
}

// A button that starts play: two plucks going up.
Samples ButtonPlay() {
    Samples s;
    Run(s, 0, 0.07f, {G5, C6}, [](float n) { return Pluck(n, 0.09f); });
    return s;
}

// A button that closes a screen: the same two plucks going down, softer.
Samples ButtonExit() {
    Samples s;
    Run(s, 0, 0.06f, {C6, G5}, [](float n) { return Pluck(n, 0.05f); });
    return s;
}

// ---- music ------------------------------------------------------------------------------------

// Eight bars at 120 beats a minute in C: C, Am, F, G, twice, a bell melody over a soft pad, a
// plucked bass, a light kick and a shaker. Everything is mixed round the loop, so notes that ring
// past the last bar carry on into the first and the track joins itself without a seam.
constexpr float kBeat = 0.5f;  // a whole number of samples: 22050
constexpr int kBars = 8;

struct MelodyNote {
    int eighth;  // from the start of the track
    float note;
    int eighths;  // how long
};

// A soft chord that swells in and fades out into the next one.
Samples PadChord(const float (&notes)[3], float seconds) {
    Samples s(synth::SampleCount(seconds), 0.0f);
    for (float n : notes) {
        synth::MixInto(s, synth::Tone(Wave::Sine, Hz(n), seconds), 0);
        synth::MixInto(s, synth::Tone(Wave::Sine, Hz(n) * 1.004f, seconds), 0, 0.6f);  // a slow beat
        synth::MixInto(s, synth::Tone(Wave::Triangle, Hz(n), seconds), 0, 0.25f);
    }
    synth::LowPass(s, 1400);
    synth::ApplyAdsr(s, {0.3f, 0.4f, 0.75f, 0.6f});
    return s;
}

Samples BassNote(float note, float seconds) {
    Samples s = synth::Tone(Wave::Triangle, Hz(note), seconds);
    synth::MixInto(s, synth::Tone(Wave::Sine, Hz(note), seconds), 0, 0.8f);
    synth::LowPass(s, 800);
    synth::ApplyDecay(s, 0.005f, 0.3f);
    synth::FadeOut(s, 0.05f);  // damped by the player's hand, not cut
    return s;
}

Samples Music() {
    constexpr float kBar = 4 * kBeat;
    Samples loop(synth::SampleCount(kBars * kBar), 0.0f);
    auto at = [](float beats) { return beats * kBeat; };

    // The pad and the bass of each chord's bar.
    struct Chord {
        float root;
        float notes[3];
    };
    static constexpr Chord kChords[4] = {
        {C4 - 12, {C4, E4, G4}}, {A4 - 24, {C4, E4, A4}}, {F4 - 24, {C4, F4, A4}}, {G4 - 24, {D4, G4, B4}}};
    for (int c = 0; c < 4; ++c) {
        const Chord& chord = kChords[c];
        // Each chord's bar comes round twice, so it is made once.
        Samples bar = PadChord(chord.notes, kBar + 0.5f);
        synth::Gain(bar, 0.09f);
        synth::MixInto(bar, BassNote(chord.root, 0.9f), 0, 0.32f);
        synth::MixInto(bar, BassNote(chord.root, 0.6f), at(1.5f), 0.22f);
        synth::MixInto(bar, BassNote(chord.root + 12, 0.6f), at(3), 0.2f);
        for (int bar4 = c; bar4 < kBars; bar4 += 4)
            synth::MixIntoLoop(loop, bar, static_cast<float>(bar4) * kBar);
    }

    // The tune: a phrase and its answer, four bars each.
    static constexpr MelodyNote kTune[] = {
        {0, E5, 2},  {2, G5, 2},  {4, A5, 1},  {5, G5, 1},  {6, E5, 2},   // C
        {8, C5, 2},  {10, E5, 2}, {12, D5, 2}, {14, C5, 2},               // Am
        {16, A4, 2}, {18, C5, 2}, {20, D5, 1}, {21, C5, 1}, {22, A4, 2},  // F
        {24, G4, 3}, {27, A4, 1}, {28, C5, 2}, {30, D5, 2},               // G
        {32, E5, 2}, {34, G5, 2}, {36, C6, 2}, {38, A5, 2},               // C
        {40, G5, 2}, {42, E5, 2}, {44, A5, 1}, {45, G5, 1}, {46, E5, 2},  // Am
        {48, D5, 2}, {50, E5, 1}, {51, D5, 1}, {52, C5, 2}, {54, A4, 2},  // F
        {56, G4, 2}, {58, A4, 2}, {60, B4, 2}, {62, D5, 2},               // G, leading home
    };
    // The same note of the same length sounds the same each time: it is made once.
    std::map<std::pair<float, int>, Samples> made;
    for (const MelodyNote& m : kTune) {
        Samples& note = made[{m.note, m.eighths}];
        if (note.empty()) {
            float length = static_cast<float>(m.eighths) * kBeat / 2;
            note = Pluck(m.note, 0.12f + 0.1f * length);
            synth::MixInto(note, Bell(m.note + 12, 0.08f), 0, 0.12f);
        }
        synth::MixIntoLoop(loop, note, at(static_cast<float>(m.eighth) / 2), 0.22f);
    }

    // Kick on the first and third beats, a shaker on every eighth with the off-beats leaning in.
    Samples kick = Thump(120, 48, 0.05f);
    for (int beat = 0; beat < kBars * 4; beat += 2)
        synth::MixIntoLoop(loop, kick, at(static_cast<float>(beat)), 0.3f);
    for (int eighth = 0; eighth < kBars * 8; ++eighth) {
        Samples shake = Hiss(6000, 14000, 0.01f, 101 + static_cast<std::uint32_t>(eighth));
        synth::MixIntoLoop(loop, shake, at(static_cast<float>(eighth) / 2), eighth % 2 ? 0.07f : 0.04f);
    }

    synth::RemoveDc(loop);
    synth::Normalize(loop, 0.4f);  // under the effects
    return loop;
}

// ---- the bank ---------------------------------------------------------------------------------

struct Recipe {
    std::string_view name;
    Samples (*make)();
    float peak;
};

// In the order of kGameSoundNames. Peaks balance the sounds against each other: the frequent ones
// (taps, clicks) sit lower, the rare celebrations higher.
constexpr Recipe kRecipes[] = {
    {"Shoot", Shoot, 0.42f},
    {"Block", Block, 0.45f},
    {"Merge", Merge, 0.6f},
    {"2Comb", [] { return Combo(2); }, 0.65f},
    {"3Comb", [] { return Combo(3); }, 0.68f},
    {"4Comb", [] { return Combo(4); }, 0.71f},
    {"5Comb", [] { return Combo(5); }, 0.74f},
    {"Hammer", Hammer, 0.8f},
    {"Number", Number, 0.5f},
    {"Game Over", GameOver, 0.45f},
    {"Revive", Revive, 0.7f},
    {"Score Count", ScoreCount, 0.45f},
    {"New Record", NewRecord, 0.75f},
    {"Get Gold", GetGold, 0.55f},
    {"Reward", Reward, 0.7f},
    {"Button Click", ButtonClick, 0.45f},
    {"Button Play", ButtonPlay, 0.55f},
    {"Button Exit", ButtonExit, 0.45f},
};
constexpr bool InNameOrder() {
    if (std::size(kRecipes) != kGameSoundNames.size()) return false;
    for (std::size_t i = 0; i < kGameSoundNames.size(); ++i)
        if (kRecipes[i].name != kGameSoundNames[i]) return false;
    return true;
}
static_assert(InNameOrder(), "one recipe per sound name, in the same order");

}  // namespace

AudioClipPtr BuildGameSound(std::string_view name) {
    if (name == kGameMusicName) return AudioClip::Make(std::string(name), Music());
    for (const Recipe& r : kRecipes)
        if (r.name == name) return Finish(r.name, r.make(), r.peak);
    LogWarning("game sounds: there is no sound named \"" + std::string(name) + "\"");
    return nullptr;
}

GameSounds BuildGameSounds() {
    GameSounds sounds;
    sounds.effects.reserve(kGameSoundNames.size());
    for (std::string_view name : kGameSoundNames) sounds.effects.push_back(BuildGameSound(name));
    sounds.music = BuildGameSound(kGameMusicName);
    return sounds;
}

}  // namespace numivo
