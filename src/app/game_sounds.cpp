// The game's sounds, synthesised (see game_sounds.h). They share a few instruments
// (game_instruments.h): a warm pluck for the merges and the buttons, a glassy bell for coins and
// rewards, noise shaped into whooshes and taps. Merges and combos climb the C major pentatonic
// scale, so a bigger merge is a higher pair of notes and a bigger combo a longer, higher run, always
// in tune with the music (game_music.h), which is in C too.
#include "app/game_sounds.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/game_instruments.h"
#include "app/game_music.h"
#include "platform/log.h"
#include "platform/synth.h"
#include "platform/tasks.h"

namespace numivo {

namespace {

using namespace instruments;
using synth::Samples;
using synth::Wave;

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
    return AudioClip::MakeInt16(std::string(name), s);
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

// Two blocks become one: a pluck and the note three steps of the scale above it, a step higher for
// every tier of the merged number. From C5 and G5 for a 4 up to E6 and C7, where the run stops: any
// higher and it would whistle.
constexpr float kMergeScale[kMergeTiers + 3] = {C5, D5, E5, G5, A5, C6, D6, E6, G6, A6, C7};
Samples Merge(int tier) {
    Samples s;
    Run(s, 0, 0.06f, {kMergeScale[tier], kMergeScale[tier + 3]}, [](float n) { return Pluck(n, 0.11f); });
    return s;
}
// High notes sound louder to the ear than low ones of the same level: each tier is a little softer.
constexpr float MergePeak(int tier) {
    return 0.6f - 0.02f * static_cast<float>(tier);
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
    {"Merge", [] { return Merge(0); }, MergePeak(0)},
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
    if (name == kGameMusicName) return AudioClip::MakeInt16(std::string(name), ComposeGameMusic());
    for (const Recipe& r : kRecipes)
        if (r.name == name) return Finish(r.name, r.make(), r.peak);
    LogWarning("game sounds: there is no sound named \"" + std::string(name) + "\"");
    return nullptr;
}

GameSounds BuildGameSounds() {
    GameSounds sounds;
    sounds.effects.reserve(kGameSoundNames.size());
    for (std::string_view name : kGameSoundNames) sounds.effects.push_back(BuildGameSound(name));
    sounds.mergeTiers.push_back(sounds.effects[2]);  // "Merge": the lowest tier is the plain merge
    for (int tier = 1; tier < kMergeTiers; ++tier) sounds.mergeTiers.push_back(BuildMergeSound(tier));
    sounds.music = BuildGameSound(kGameMusicName);
    return sounds;
}

namespace {

// The clips of the run, made once on a thread of their own.
struct Bank {
    std::mutex mutex;
    std::shared_future<GameSounds> made;
};

Bank& TheBank() {
    static Bank bank;
    return bank;
}

GameSounds BuildAndTidy() {
    GameSounds sounds = BuildGameSounds();
#if defined(__GLIBC__)
    // The synthesis worked in floats many times the size of what it keeps: give those pages back,
    // or they stay resident for the whole run.
    malloc_trim(0);
#endif
    return sounds;
}

}  // namespace

void StartBuildingGameSounds() {
    Bank& bank = TheBank();
    std::lock_guard<std::mutex> lock(bank.mutex);
    if (bank.made.valid()) return;
    try {
        bank.made = StartTask(BuildAndTidy).share();
    } catch (const std::system_error& e) {
        // No thread to be had: they are made where they are first needed.
        LogWarning(std::string("game sounds: no thread to make them on (") + e.what() +
                   "); made when needed");
        bank.made = std::async(std::launch::deferred, BuildAndTidy).share();
    }
}

bool GameSoundsReady() {
    Bank& bank = TheBank();
    std::lock_guard<std::mutex> lock(bank.mutex);
    return bank.made.valid() && bank.made.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const GameSounds& TheGameSounds() {
    StartBuildingGameSounds();
    Bank& bank = TheBank();
    std::shared_future<GameSounds> made;
    {
        std::lock_guard<std::mutex> lock(bank.mutex);
        made = bank.made;
    }
    return made.get();
}

AudioClipPtr BuildMergeSound(int tier) {
    if (tier < 0 || tier >= kMergeTiers) {
        LogWarning("game sounds: there is no merge of tier " + std::to_string(tier) + "; using the nearest");
        tier = std::clamp(tier, 0, kMergeTiers - 1);
    }
    return Finish("Merge", Merge(tier), MergePeak(tier));
}

}  // namespace numivo
