// What one grant or charge costs end to end: AddItem turns the player record into JSON, encrypts
// and Base64-encodes it and commits it to the SQLite store in a temporary folder. It runs on the
// main thread in the middle of merges, so its median must stay well under a frame (0.5 ms).
// Reports the median and the 99th percentile of single calls, and the allocations per call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "alloc_counter.h"
#include "data/game_data_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace numivo {
namespace {

namespace fs = std::filesystem;

void BM_AddItemToSqliteStore(benchmark::State& state) {
    SetLogQuiet(true);
    fs::path folder = fs::temp_directory_path() / ("numivo-bench-data-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        Engine engine;
        auto store = SqlitePreferenceStore::Open((folder / "prefs.sqlite").string());
        if (!store) {
            state.SkipWithError("no SQLite store could be made in the temporary folder");
            return;
        }
        engine.SetPreferenceStore(std::move(store));
        auto* data = engine.CreateObject("Managers")->AddComponent<GameDataManager>();
        for (int i = 0; i < 20; ++i) data->AddItem(0, 0, 10);  // the file and its WAL exist

        std::vector<double> micros;
        micros.reserve(1 << 16);
        std::uint64_t before = bench::AllocationCount();
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            data->AddItem(0, 0, 10);
            auto t1 = std::chrono::steady_clock::now();
            if (micros.size() < micros.capacity())
                micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        std::uint64_t allocations = bench::AllocationCount() - before;
        std::sort(micros.begin(), micros.end());
        if (!micros.empty()) {
            state.counters["median_us"] = micros[micros.size() / 2];
            state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        }
        state.counters["allocs/call"] = static_cast<double>(allocations) /
                                        static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
        benchmark::DoNotOptimize(data->gameData.coin.GetInt());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_AddItemToSqliteStore)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace numivo
