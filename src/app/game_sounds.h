// The game's sound clips, made in code at start-up (nothing is loaded from files): one effect clip
// for every sound name the game plays, each clip named by its sound name, and the looping music
// track. The scene hands the effects to the sound manager's effect list and the music to its music
// source. Depends on the engine's audio clips and its synthesis tools (platform/audio.h,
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

struct GameSounds {
    std::vector<AudioClipPtr> effects;  // one per name of kGameSoundNames, in that order
    AudioClipPtr music;                 // loops seamlessly: its end runs on into its start
};

// Makes every clip: under a tenth of a second in a release build, most of it the music.
GameSounds BuildGameSounds();

// One clip by its name (an effect's sound name or kGameMusicName); an unknown name is reported
// and gives nullptr.
AudioClipPtr BuildGameSound(std::string_view name);

}  // namespace numivo
