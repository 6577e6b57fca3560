#include "app/game_music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <utility>

#include "app/game_instruments.h"

namespace numivo {

namespace {

using namespace instruments;
using synth::Samples;
using synth::Wave;

constexpr float kBeat = static_cast<float>(kGameMusicBeatSamples) / synth::kSampleRate;
constexpr float kBar = 4 * kBeat;
constexpr int kBars = kGameMusicSections * kGameMusicBarsPerSection;

struct Chord {
    float root;      // of the bass
    float notes[3];  // of the pad, round middle C
};
constexpr Chord kC{C3, {C4, E4, G4}}, kAm{A2, {C4, E4, A4}}, kF{F2, {C4, F4, A4}}, kG{G2, {D4, G4, B4}},
    kEm{E2, {E4, G4, B4}}, kDm{D3, {D4, F4, A4}};

struct Note {
    int eighth;  // from the start of its section
    float note;
    int eighths;  // how long
};

// A bass note of every bar, `interval` semitones above the chord's root.
struct BassStep {
    float beat;
    float interval;
    float seconds;
    float gain;
};

enum class Lead { Pluck, Flute };

struct Section {
    std::array<Chord, kGameMusicBarsPerSection> chords;  // a bar each
    std::array<std::span<const Note>, 2> tune{};  // a phrase and its answer, or the whole tune and none
    Lead lead = Lead::Pluck;
    float leadGain = 0.22f;
    float sparkle = 0;                            // a bell over each tune note at this gain (0: none)
    int arpeggioFrom = kGameMusicBarsPerSection;  // the bar from which a bell arpeggio runs (8: none)
    float padGain = 0.09f;
    std::span<const BassStep> bass{};
    std::span<const float> kicks{};   // beats of every bar
    std::span<const float> snares{};  // beats of every bar
    std::span<const float> fill{};    // the snare's beats in the last bar, leading on (empty: as the others)
    std::array<float, 2> shaker{0.04f, 0.07f};  // gains on the beat and off it
};

// ---- the tunes --------------------------------------------------------------------------------

// A: a phrase and its answer, four bars each.
constexpr Note kPhraseA[] = {
    {0, E5, 2},  {2, G5, 2},  {4, A5, 1},  {5, G5, 1},  {6, E5, 2},   // C
    {8, C5, 2},  {10, E5, 2}, {12, D5, 2}, {14, C5, 2},               // Am
    {16, A4, 2}, {18, C5, 2}, {20, D5, 1}, {21, C5, 1}, {22, A4, 2},  // F
    {24, G4, 3}, {27, A4, 1}, {28, C5, 2}, {30, D5, 2},               // G
};
constexpr Note kAnswerA[] = {
    {32, E5, 2}, {34, G5, 2}, {36, C6, 2}, {38, A5, 2},               // C
    {40, G5, 2}, {42, E5, 2}, {44, A5, 1}, {45, G5, 1}, {46, E5, 2},  // Am
    {48, D5, 2}, {50, E5, 1}, {51, D5, 1}, {52, C5, 2}, {54, A4, 2},  // F
    {56, G4, 2}, {58, A4, 2}, {60, B4, 2}, {62, D5, 2},               // G, leading home
};

// A': the phrase goes up instead of down, and the answer stops on the dominant, asking for more.
constexpr Note kTuneA2[] = {
    {0, E5, 2},  {2, G5, 2},  {4, C6, 2},  {6, G5, 2},                // C
    {8, A5, 3},  {11, G5, 1}, {12, E5, 2}, {14, C5, 2},               // Am
    {16, A5, 2}, {18, F5, 1}, {19, G5, 1}, {20, A5, 2}, {22, C6, 2},  // F
    {24, B5, 3}, {27, A5, 1}, {28, G5, 4},                            // G
    {32, E5, 1}, {33, G5, 1}, {34, C6, 2}, {36, E6, 2}, {38, D6, 2},  // C
    {40, C6, 2}, {42, A5, 2}, {44, E5, 2}, {46, A5, 2},               // Am
    {48, F5, 2}, {50, A5, 2}, {52, G5, 1}, {53, F5, 1}, {54, E5, 2},  // F
    {56, D5, 4}, {60, G4, 2}, {62, B4, 2},                            // G, open
};

// B: long notes over new chords, sung rather than plucked.
constexpr Note kTuneB[] = {
    {0, A5, 4},  {4, C6, 2},  {6, A5, 2},                // F
    {8, B5, 4},  {12, D6, 2}, {14, B5, 2},               // G
    {16, G5, 3}, {19, E5, 1}, {20, B5, 4},               // Em
    {24, A5, 6}, {30, E5, 2},                            // Am
    {32, F5, 2}, {34, A5, 2}, {36, D6, 4},               // Dm
    {40, B5, 2}, {42, G5, 2}, {44, E5, 4},               // Em
    {48, A5, 2}, {50, C6, 2}, {52, A5, 2}, {54, F5, 2},  // F
    {56, D6, 4}, {60, B5, 2}, {62, G5, 2},               // G, back to the tune
};

// A'': A's phrase again (kPhraseA), and a new answer that climbs to the top before it leads home.
constexpr Note kAnswerA3[] = {
    {32, G5, 2}, {34, C6, 2}, {36, E6, 2}, {38, D6, 2},               // C
    {40, C6, 2}, {42, A5, 2}, {44, C6, 1}, {45, A5, 1}, {46, E5, 2},  // Am
    {48, F5, 2}, {50, A5, 2}, {52, G5, 2}, {54, E5, 2},               // F
    {56, D5, 2}, {58, E5, 1}, {59, D5, 1}, {60, B4, 2}, {62, D5, 2},  // G, leading home
};

// ---- the accompaniment ------------------------------------------------------------------------

constexpr BassStep kBassA[] = {{0, 0, 0.9f, 0.32f}, {1.5f, 0, 0.6f, 0.22f}, {3, 12, 0.6f, 0.2f}};
constexpr BassStep kBassA2[] = {
    {0, 0, 0.9f, 0.32f}, {1.5f, 0, 0.45f, 0.2f}, {2.5f, 7, 0.45f, 0.17f}, {3, 12, 0.6f, 0.2f}};
constexpr BassStep kBassB[] = {{0, 0, 1.2f, 0.34f}, {3, 7, 0.8f, 0.18f}};
constexpr BassStep kBassA3[] = {{0, 0, 0.5f, 0.32f},   {1, 12, 0.4f, 0.19f}, {1.5f, 0, 0.4f, 0.22f},
                                {2.5f, 0, 0.4f, 0.2f}, {3, 12, 0.4f, 0.19f}, {3.5f, 7, 0.4f, 0.17f}};

constexpr float kOnOneAndThree[] = {0, 2};
constexpr float kOnOne[] = {0};
constexpr float kDriving[] = {0, 1.5f, 2};
constexpr float kOnTwoAndFour[] = {1, 3};
constexpr float kOnThree[] = {2};
constexpr float kFillIntoA[] = {1, 2, 2.5f, 3, 3.5f};

constexpr std::array<Chord, kGameMusicBarsPerSection> kVerse{kC, kAm, kF, kG, kC, kAm, kF, kG};

const Section kSections[kGameMusicSections] = {
    {.chords = kVerse, .tune = {kPhraseA, kAnswerA}, .bass = kBassA, .kicks = kOnOneAndThree},
    {.chords = kVerse,
     .tune = {kTuneA2},
     .arpeggioFrom = 4,
     .bass = kBassA2,
     .kicks = kOnOneAndThree,
     .snares = kOnTwoAndFour},
    {.chords = {kF, kG, kEm, kAm, kDm, kEm, kF, kG},
     .tune = {kTuneB},
     .lead = Lead::Flute,
     .leadGain = 0.16f,
     .padGain = 0.12f,
     .bass = kBassB,
     .kicks = kOnOne,
     .snares = kOnThree,
     .fill = kFillIntoA,
     .shaker = {0.03f, 0.05f}},
    {.chords = kVerse,
     .tune = {kPhraseA, kAnswerA3},
     .sparkle = 0.05f,
     .arpeggioFrom = 0,
     .padGain = 0.1f,
     .bass = kBassA3,
     .kicks = kDriving,
     .snares = kOnTwoAndFour,
     .shaker = {0.05f, 0.08f}},
};

// ---- the players ------------------------------------------------------------------------------

// A soft chord that swells in and fades out into the next one: two sines a note, a little apart, so
// that each note beats slowly. Pure sines under 500 Hz need no filter.
Samples PadChord(const float (&notes)[3], float seconds) {
    Samples s(synth::SampleCount(seconds), 0.0f);
    for (float n : notes) {
        synth::MixInto(s, synth::Tone(Wave::Sine, Hz(n), seconds), 0, 1.25f);
        synth::MixInto(s, synth::Tone(Wave::Sine, Hz(n) * 1.004f, seconds), 0, 0.6f);
    }
    synth::ApplyAdsr(s, {0.3f, 0.4f, 0.75f, 0.6f});
    return s;
}

// The bass: a plucked string of each pitch, left to ring for the longest note the bass plays, and
// each note its beginning, damped by the player's hand at its length rather than cut.
constexpr float kLongestBass = 1.2f;
Samples BassString(float note) {
    Samples s = synth::Tone(Wave::Triangle, Hz(note), kLongestBass);
    synth::MixInto(s, synth::Tone(Wave::Sine, Hz(note), kLongestBass), 0, 0.8f);
    synth::LowPass(s, 800);
    synth::ApplyDecay(s, 0.005f, 0.3f);
    return s;
}
Samples Damped(const Samples& string, float seconds) {
    Samples s(string.begin(), string.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(string.size(), synth::SampleCount(seconds))));
    synth::FadeOut(s, 0.05f);
    return s;
}

// A soft flute: a rounded triangle that breathes in, wavers a little and is let go just after its
// length.
Samples Flute(float note, float seconds) {
    float length = seconds + 0.12f;
    Samples s = synth::Tone(Wave::Triangle, Hz(note), length);
    synth::MixInto(s, synth::Tone(Wave::Sine, Hz(note), length), 0, 0.6f);
    synth::LowPass(s, 2200);
    synth::Tremolo(s, 4.5f, 0.15f);
    synth::ApplyAdsr(s, {0.06f, 0.15f, 0.75f, 0.18f});
    return s;
}

// A soft snare: a band of noise over a short low knock.
Samples Snare() {
    Samples s = Hiss(1500, 7000, 0.035f, 53);
    synth::MixInto(s, Thump(240, 160, 0.025f), 0, 0.5f);
    return s;
}

// Bells stay at C7 or below (see Bell): a note that would go over rings where it is.
float BellAbove(float note) {
    return note + 12 <= C7 ? note + 12 : note;
}

// Writes the sections into one loop. A sound that comes back the same (a note of a tune, a chord,
// a drum) is made once and mixed in wherever it sounds: making sounds is what costs at start-up.
class Composer {
public:
    Samples Compose() {
        loop_.assign(static_cast<std::size_t>(kBars) * 4 * kGameMusicBeatSamples, 0.0f);
        for (int s = 0; s < kGameMusicSections; ++s) Play(kSections[s], s * kGameMusicBarsPerSection);
        // No DC and a peak of 0.4, in three passes over the minute rather than the four that
        // RemoveDc and Normalize take.
        const float mean = synth::Mean(loop_);
        float* x = loop_.data();
        const std::size_t n = loop_.size();
        float peak = 0;
        for (std::size_t i = 0; i < n; ++i) {
            x[i] -= mean;
            peak = std::max(peak, std::fabs(x[i]));
        }
        if (peak > 0) synth::Gain(loop_, 0.4f / peak);
        return std::move(loop_);
    }

private:
    // Seconds from the start of the track; a whole number of samples for every half beat.
    static float At(int bar, float beats) {
        return static_cast<float>((bar * 4.0 + beats) * kGameMusicBeatSamples / synth::kSampleRate);
    }

    void Play(const Section& section, int firstBar) {
        for (int b = 0; b < kGameMusicBarsPerSection; ++b) {
            const Chord& chord = section.chords[b];
            int bar = firstBar + b;
            synth::MixIntoLoop(loop_, Pad(chord), At(bar, 0), section.padGain);
            for (const BassStep& step : section.bass)
                synth::MixIntoLoop(loop_, Bass(chord.root + step.interval, step.seconds), At(bar, step.beat),
                                   step.gain);
            if (b >= section.arpeggioFrom) Arpeggio(chord, bar);
            Drums(section, bar, b == kGameMusicBarsPerSection - 1);
        }
        for (std::span<const Note> part : section.tune)
            for (const Note& n : part) Sing(section, firstBar, n);
    }

    // One note of a section's tune, with its bell above when the section has one.
    void Sing(const Section& section, int firstBar, const Note& n) {
        float at = At(firstBar, static_cast<float>(n.eighth) / 2);
        float seconds = static_cast<float>(n.eighths) * kBeat / 2;
        synth::MixIntoLoop(loop_, LeadNote(section.lead, n.note, n.eighths, seconds), at, section.leadGain);
        if (section.sparkle > 0) synth::MixIntoLoop(loop_, BellNote(BellAbove(n.note)), at, section.sparkle);
    }

    // Up and down the chord an octave above the pad, an eighth a note.
    void Arpeggio(const Chord& chord, int bar) {
        static constexpr int kPattern[8] = {0, 1, 2, 1, 3, 2, 1, 2};  // 3: the root an octave up
        for (int e = 0; e < 8; ++e) {
            int i = kPattern[e];
            float note = (i == 3 ? chord.notes[0] + 12 : chord.notes[i]) + 12;
            synth::MixIntoLoop(loop_, BellNote(note), At(bar, static_cast<float>(e) / 2),
                               e % 2 ? 0.035f : 0.05f);
        }
    }

    void Drums(const Section& section, int bar, bool last) {
        if (kick_.empty()) kick_ = Thump(120, 48, 0.05f);
        if (snare_.empty()) snare_ = Snare();
        for (float beat : section.kicks) synth::MixIntoLoop(loop_, kick_, At(bar, beat), 0.3f);
        bool filling = last && !section.fill.empty();
        std::span<const float> snares = filling ? section.fill : section.snares;
        for (std::size_t i = 0; i < snares.size(); ++i) {
            // A fill grows louder towards the next section.
            float gain = filling ? 0.06f + 0.025f * static_cast<float>(i) : 0.1f;
            synth::MixIntoLoop(loop_, snare_, At(bar, snares[i]), gain);
        }
        for (int e = 0; e < 8; ++e)
            synth::MixIntoLoop(loop_, Shaker(bar * 8 + e), At(bar, static_cast<float>(e) / 2),
                               section.shaker[e % 2]);
    }

    const Samples& Pad(const Chord& chord) {
        Samples& s = pads_[{chord.notes[0], chord.notes[1], chord.notes[2]}];
        if (s.empty()) s = PadChord(chord.notes, kBar + 0.5f);
        return s;
    }
    const Samples& Bass(float note, float seconds) {
        Samples& s = basses_[{note, seconds}];
        if (s.empty()) {
            Samples& string = strings_[note];
            if (string.empty()) string = BassString(note);
            s = Damped(string, seconds);
        }
        return s;
    }
    const Samples& LeadNote(Lead lead, float note, int eighths, float seconds) {
        // A flute holds its note as long as it is written; a pluck is struck and rings, a little
        // longer for a note of a beat or more than for an eighth.
        if (lead == Lead::Pluck) eighths = std::min(eighths, 2);
        Samples& s = leads_[{lead, note, eighths}];
        if (s.empty() && lead == Lead::Flute) s = Flute(note, seconds);
        if (s.empty()) {
            // With a faint bell an octave up that gives it an edge.
            s = Pluck(note, 0.12f + 0.1f * std::min(seconds, kBeat), kRingsInTheMix);
            Samples& bell = edges_[note];
            if (bell.empty()) bell = Bell(note + 12, 0.08f, kRingsInTheMix);
            synth::MixInto(s, bell, 0, 0.12f);
        }
        return s;
    }
    const Samples& BellNote(float note) {
        Samples& s = bells_[note];
        if (s.empty()) s = Bell(note, 0.1f, kRingsInTheMix);
        return s;
    }
    // A handful of shaker strokes in turn: each differs a little from the last, as a hand's do.
    const Samples& Shaker(int eighth) {
        Samples& s = shakers_[static_cast<std::size_t>(eighth) % shakers_.size()];
        if (s.empty()) s = Hiss(6000, 14000, 0.01f, 101 + static_cast<std::uint32_t>(eighth) % 8);
        return s;
    }

    Samples loop_;
    std::map<std::tuple<float, float, float>, Samples> pads_;
    std::map<float, Samples> strings_;
    std::map<std::pair<float, float>, Samples> basses_;
    std::map<std::tuple<Lead, float, int>, Samples> leads_;
    std::map<float, Samples> bells_, edges_;
    std::array<Samples, 8> shakers_;
    Samples kick_, snare_;
};

}  // namespace

Samples ComposeGameMusic() {
    return Composer().Compose();
}

}  // namespace numivo
