// What the game's sounds cost to make and to keep: the music alone, and every clip together (the
// effects, the merge's tiers and the music). They are made on a thread of their own from the
// program's start, beside the first frames, and taken at the title a second later, so the time is
// no longer on the way to the first picture; it should still stay well under that second (some
// 50 ms for the music in a release build, under a tenth of a second for every clip together).
// Each iteration builds from scratch. The clips are kept as 16-bit samples: "kept_MB" is what they
// hold (the minute of music some 5.3 MB, half of what floats took).
#include <benchmark/benchmark.h>

#include <cstddef>

#include "app/game_sounds.h"

namespace numivo {
namespace {

void BM_BuildMusic(benchmark::State& state) {
    std::size_t kept = 0;
    for (auto _ : state) {
        AudioClipPtr music = BuildGameSound(kGameMusicName);
        kept = music->sampleBytes();
        benchmark::DoNotOptimize(music);
    }
    state.counters["kept_MB"] = static_cast<double>(kept) / 1e6;
    state.SetLabel("off the main thread; goal kept_MB <= 5.5");
}
BENCHMARK(BM_BuildMusic)->Unit(benchmark::kMillisecond);

void BM_BuildGameSounds(benchmark::State& state) {
    std::size_t kept = 0;
    for (auto _ : state) {
        GameSounds sounds = BuildGameSounds();
        kept = sounds.music->sampleBytes();
        for (const AudioClipPtr& clip : sounds.effects) kept += clip->sampleBytes();
        for (std::size_t t = 1; t < sounds.mergeTiers.size(); ++t)
            kept += sounds.mergeTiers[t]->sampleBytes();
        benchmark::DoNotOptimize(sounds);
    }
    state.counters["kept_MB"] = static_cast<double>(kept) / 1e6;
    state.SetLabel("off the main thread; goal < 1000 ms (the intro's wait)");
}
BENCHMARK(BM_BuildGameSounds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace numivo
