// What a set costs the frame that makes it, with the store free and while another program holds
// its write lock (a backup tool, a second game that did not take the lock, an editor): a set must
// return at once either way, since it runs on the main thread. And what the store's turn in each
// frame (Pump) costs when nothing waits: nothing, and no allocation.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace numivo {
namespace {

namespace fs = std::filesystem;

struct BenchFolder {
    fs::path path = fs::temp_directory_path() / ("numivo-bench-prefs-" + std::to_string(::getpid()));
    BenchFolder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void SetWhile(benchmark::State& state, bool heldElsewhere) {
    SetLogQuiet(true);
    BenchFolder folder;
    const std::string file = (folder.path / "prefs.sqlite").string();
    auto store = SqlitePreferenceStore::Open(file);
    if (!store) {
        state.SkipWithError("no SQLite store could be made in the temporary folder");
        return;
    }
    store->SetInt("coins", 0);  // the table and its log exist
    sqlite3* other = nullptr;
    if (heldElsewhere) {
        sqlite3_open(file.c_str(), &other);
        if (sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            state.SkipWithError("the other connection cannot take the write lock");
            sqlite3_close(other);
            return;
        }
    }
    std::int32_t coins = 0;
    for (auto _ : state) store->SetInt("coins", ++coins);
    if (other) {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    store->Pump();
    benchmark::DoNotOptimize(store->GetInt("coins"));
}

void BM_PrefsSetWithTheStoreFree(benchmark::State& state) {
    SetWhile(state, false);
}
BENCHMARK(BM_PrefsSetWithTheStoreFree)->Unit(benchmark::kMicrosecond);

void BM_PrefsSetWhileAnotherProgramHoldsTheStore(benchmark::State& state) {
    SetWhile(state, true);
}
BENCHMARK(BM_PrefsSetWhileAnotherProgramHoldsTheStore)->Unit(benchmark::kMicrosecond);

void BM_PrefsPumpWithNothingWaiting(benchmark::State& state) {
    SetLogQuiet(true);
    BenchFolder folder;
    auto store = SqlitePreferenceStore::Open((folder.path / "prefs.sqlite").string());
    if (!store) {
        state.SkipWithError("no SQLite store could be made in the temporary folder");
        return;
    }
    store->SetInt("coins", 1);
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) store->Pump();
    state.counters["allocs/frame"] = static_cast<double>(bench::AllocationCount() - before) /
                                     static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_PrefsPumpWithNothingWaiting);

}  // namespace
}  // namespace numivo
