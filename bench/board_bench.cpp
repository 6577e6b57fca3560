// The board's logic on the real scene, without drawing: a settling pass over a full board, frames
// of play between shots (one at a time, and a hundred thousand counted as a whole), the turn-end
// save, and a landing that sets off a five-step merge chain, from the shot to the board at rest.
#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

#include "alloc_counter.h"
#include "app/game_app.h"
#include "app/script_runner.h"
#include "core/game_manager.h"
#include "core/hexagon.h"
#include "core/map.h"
#include "core/map_point.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "start_game.h"

namespace numivo {
namespace {

GameAppConfig HeadlessConfig() {
    GameAppConfig c;
    c.seed = 7;
    c.clockStart = LocalDateTime{2026, 12, 22, 12, 0, 0};
    c.audio = AudioMode::None;
    c.quiet = true;
    return c;
}

// The real scene, booted headless on a store in memory, with a runner for set-ups.
struct HeadlessGame {
    HeadlessGame() : app(HeadlessConfig(), PastTheTutorial(), nullptr), runner((Boot(), app), out) {
        std::istringstream in(bench::kStartNewGame);
        runner.Run(in, "bench");
    }
    // A player who has finished the tutorial, so a normal game runs.
    static std::unique_ptr<PreferenceStore> PastTheTutorial() {
        auto store = std::make_unique<MemoryPreferenceStore>();
        store->SetString("tutorial", "True");
        return store;
    }
    void Boot() {
        SetLogQuiet(true);
        app.Boot();
    }
    GameApp app;
    std::ostringstream out;
    ScriptRunner runner;
};

void RunScript(ScriptRunner& runner, const std::string& script) {
    std::istringstream in(script);
    runner.Run(in, "bench");
}

// Runs step once per iteration and reports the heap allocations per step under counter.
template <class Step>
void CountPerStep(benchmark::State& state, const char* counter, Step step) {
    std::uint64_t before = bench::AllocationCount(), steps = 0;
    for (auto _ : state) {
        step();
        ++steps;
    }
    state.counters[counter] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(steps ? steps : 1);
}

// 35 blocks that all hang from the ceiling, no two equal neighbours: the pass marks them all and
// moves nothing.
void BM_SettlingPassFullBoard(benchmark::State& state) {
    HeadlessGame game;
    ScriptRunner& runner = game.runner;
    std::string script;
    for (int i = 0; i <= 34; ++i) {
        int x = i % 5, y = i / 5;
        script += "place " + std::to_string(i) + " " + std::to_string((x + 2 * y) % 7 + (y % 2) * 7) + "\n";
    }
    RunScript(runner, script);
    GameManager* gm = GameManager::Instance;
    gm->CheckMove();
    CountPerStep(state, "allocs/pass", [gm] { gm->CheckMove(); });
}
BENCHMARK(BM_SettlingPassFullBoard);

// The board of a game in play between shots, set up for the frame benchmarks: 25 blocks, aiming,
// the board held where it is however long the benchmark runs.
void SetUpSteadyPlay(HeadlessGame& game) {
    std::string script;
    for (int i = 10; i <= 34; ++i)
        script += "place " + std::to_string(i) + " " + std::to_string(i % 9) + "\n";
    RunScript(game.runner, script);
    GameManager* gm = GameManager::Instance;
    gm->m_State = GameState::SHOOT;
    gm->downSpeed = 0;  // stay in play however long the benchmark runs
}

// A frame of play between shots: the board sinks, the warning is watched, the dead line checked.
void BM_SteadyPlayFrame(benchmark::State& state) {
    HeadlessGame game;
    GameApp& app = game.app;
    SetUpSteadyPlay(game);
    for (int i = 0; i < 30; ++i) app.Step(1.0f / 60.0f);
    CountPerStep(state, "allocs/frame", [&app] { app.Step(1.0f / 60.0f); });
}
BENCHMARK(BM_SteadyPlayFrame);

// The same play for 100,000 frames (about 28 minutes), counted as a whole: nothing may allocate in
// any of them. The warm-up is long enough for every timer of a game in play to have run through
// at least once: the advertising network's failed loads are retried after 2, 4, ... 64 seconds,
// so three minutes see the retry at its longest interval more than once.
void BM_SteadyPlayHundredThousandFrames(benchmark::State& state) {
    constexpr int kWarmUpFrames = 3 * 60 * 60;
    constexpr int kFrames = 100000;
    HeadlessGame game;
    GameApp& app = game.app;
    SetUpSteadyPlay(game);
    for (int i = 0; i < kWarmUpFrames; ++i) app.Step(1.0f / 60.0f);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::AllocationCount();
        for (int i = 0; i < kFrames; ++i) app.Step(1.0f / 60.0f);
        allocations += bench::AllocationCount() - before;
    }
    state.SetLabel("goal 0 allocations over 100000 frames");
    state.counters["allocs/100000 frames"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyPlayHundredThousandFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// The save at the end of a turn, of a game with 25 blocks on the board: the record filled from the
// board, written as text, encrypted and handed to the store (in memory here).
void BM_TurnEndSave(benchmark::State& state) {
    HeadlessGame game;
    SetUpSteadyPlay(game);
    GameManager* gm = GameManager::Instance;
    gm->SaveProgress();
    CountPerStep(state, "allocs/save", [gm] { gm->SaveProgress(); });
}
BENCHMARK(BM_TurnEndSave);

// 2 lands under 2, 4, 8, 16, 32 hanging in a column of neighbours: five merges in a row, each with
// its swell, effects and score, then the closing pass and the turn-end save. Time per shot, from
// launch to rest, in 1/60 s frames without drawing. The shot is launched as the runner's "fire"
// does, but directly, so that the script's own parsing is not counted; the first shots warm the
// pools up and are not counted either.
void BM_FiveStepChain(benchmark::State& state) {
    constexpr int kWarmUpShots = 3;
    HeadlessGame game;
    GameApp& app = game.app;
    ScriptRunner& runner = game.runner;
    GameManager* gm = GameManager::Instance;
    const std::vector<Vec3> path{gm->GetMapPoint(5)->transform().position()};
    auto setUp = [&] {
        gm->ClearGame();
        // Column 0 from the top: 32, 16, 8, 4, 2; the shot (a 2) lands below them.
        RunScript(runner, "place 30 4\nplace 25 3\nplace 20 2\nplace 15 1\nplace 10 0\n");
    };
    std::uint64_t frames = 0;
    auto shoot = [&] {
        gm->CreateHexagon(gm->GetMapPoint(5), 0, {}, path, false);
        app.Step(1.0f / 60.0f);
        for (int i = 0; i < 1200 && (gm->m_State != GameState::SHOOT); ++i, ++frames) app.Step(1.0f / 60.0f);
    };
    for (int i = 0; i < kWarmUpShots; ++i) {
        setUp();
        shoot();
    }
    frames = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setUp();
        state.ResumeTiming();
        std::uint64_t before = bench::AllocationCount();
        shoot();
        allocations += bench::AllocationCount() - before;
    }
    state.SetLabel("goal <= 10 allocs/shot");
    state.counters["frames/shot"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["allocs/shot"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["top"] = gm->GetMapPoint(30)->m_Hexagon ? gm->GetMapPoint(30)->m_Hexagon->showNum : 0;
}
BENCHMARK(BM_FiveStepChain)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace numivo
