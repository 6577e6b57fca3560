// The game's sound clips, made in code (nothing is loaded from files): one effect clip for every
// sound name the game plays, each clip named by its sound name, the tiers of "Merge" (the same sound
// a step higher for each doubling of the merged number), and the looping music track, all kept as
// 16-bit samples. They are made once a run, on a thread of their own started with the program, so
// that the first picture does not wait for them; the sound manager takes them when the game first
// plays a sound (a second later, at the title), waiting for them only if they are not ready by then,
// as in a test. Depends on the engine's audio clips and its synthesis tools (platform/audio.h,
// platform/synth.h).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace numivo {

// Every sound name the game plays, and so the name of every effect clip.
inline constexpr std::array<std::string_view, 18> kGameSoundNames = {
    "Shoot",      "Block",    "Merge",  "2Comb",        "3Comb",       "4Comb",
    "5Comb",      "Hammer",   "Number", "Game Over",    "Revive",      "Score Count",
    "New Record", "Get Gold", "Reward", "Button Click", "Button Play", "Button Exit",
};

// The name of the music track's clip.
inline constexpr std::string_view kGameMusicName = "Music";

// "Merge" has a clip for each merged number from 4 to 512, each a step of the scale above the one
// before; bigger numbers play the highest.
inline constexpr int kMergeTiers = 8;

struct GameSounds {
    std::vector<AudioClipPtr> effects;     // one per name of kGameSoundNames, in that order
    std::vector<AudioClipPtr> mergeTiers;  // kMergeTiers clips named "Merge", lowest (effects' own) first
    AudioClipPtr music;                    // loops seamlessly: its end runs on into its start
};

// Makes every clip: under a tenth of a second in a release build, most of it the music
// (bench/sound_bench.cpp measures it).
GameSounds BuildGameSounds();

// Starts making the run's clips on a thread of their own; later calls do nothing. Without a thread
// to be had they are made when first asked for.
void StartBuildingGameSounds();
// Whether the run's clips are made (without waiting).
bool GameSoundsReady();
// The run's clips, waiting for them if they are not ready (started here if nobody started them).
const GameSounds& TheGameSounds();

// One clip by its name (an effect's sound name or kGameMusicName); an unknown name is reported
// and gives nullptr. "Merge" is its lowest tier.
AudioClipPtr BuildGameSound(std::string_view name);

// The "Merge" clip of a tier, 0..kMergeTiers-1; a tier outside is reported and the nearest given.
AudioClipPtr BuildMergeSound(int tier);

}  // namespace numivo
