// What the game's sounds cost to make at start-up, where they are all synthesised before the first
// frame: the music alone, and every clip together (the effects, the merge's tiers and the music).
// Each iteration builds from scratch; the figure to watch is the time per build. The minute of
// music should cost no more than the sixteen-second loop it replaced did (some 30 ms in a release
// build), and every clip together stay well under a tenth of a second.
#include <benchmark/benchmark.h>

#include "app/game_sounds.h"

namespace numivo {
namespace {

void BM_BuildMusic(benchmark::State& state) {
    for (auto _ : state) {
        AudioClipPtr music = BuildGameSound(kGameMusicName);
        benchmark::DoNotOptimize(music);
    }
}
BENCHMARK(BM_BuildMusic)->Unit(benchmark::kMillisecond);

void BM_BuildGameSounds(benchmark::State& state) {
    for (auto _ : state) {
        GameSounds sounds = BuildGameSounds();
        benchmark::DoNotOptimize(sounds);
    }
}
BENCHMARK(BM_BuildGameSounds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace numivo
