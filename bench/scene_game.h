// The real scene for the benchmarks that need the whole game: booted headless on a store in memory
// for a player past the tutorial, a new game started the way a player starts one, and a runner for
// set-ups (`place` fills cells with resting blocks), and the timing of whole frames. Depends on the
// app layer (GameApp, ScriptRunner), Google Benchmark, alloc_counter.h and start_game.h.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "alloc_counter.h"
#include "app/game_app.h"
#include "app/script_runner.h"
#include "core/game_manager.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "start_game.h"

namespace numivo::bench {

struct SceneGame {
    // On the title when `startGame` is false.
    explicit SceneGame(bool startGame = true) {
        SetLogQuiet(true);
        GameAppConfig c;
        c.seed = 7;
        c.clockStart = LocalDateTime{2026, 12, 22, 12, 0, 0};
        c.audio = AudioMode::None;
        auto store = std::make_unique<MemoryPreferenceStore>();
        store->SetString("tutorial", "True");
        app = std::make_unique<GameApp>(c, std::move(store), nullptr);
        app->Boot();
        runner = std::make_unique<ScriptRunner>(*app, out);
        if (startGame) Script(kStartNewGame);
    }
    void Script(const std::string& text) {
        std::istringstream in(text);
        runner->Run(in, "bench");
    }
    // Resting blocks in the `count` highest cells, every one hanging from the ceiling and no two
    // neighbours equal, so that nothing merges or falls; then the board is held still, waiting
    // for a shot, however long the benchmark runs.
    void HangingBlocks(int count) {
        std::string script;
        for (int i = 34; i > 34 - count && i >= 0; --i) {
            const int x = i % 5, y = i / 5;
            script +=
                "place " + std::to_string(i) + " " + std::to_string((x + 2 * y) % 7 + (y % 2) * 7) + "\n";
        }
        Script(script);
        HoldStill();
    }
    void HoldStill() {
        GameManager::Instance->m_State = GameState::SHOOT;
        GameManager::Instance->downSpeed = 0;
    }
    // Times one 1/60 s frame per iteration, after `warmUp` frames that are not timed, and counts
    // the allocations a frame makes ("allocs/frame").
    void TimeFrames(benchmark::State& state, int warmUp = 30) {
        for (int i = 0; i < warmUp; ++i) app->Step(1.0f / 60.0f);
        const std::uint64_t before = AllocationCount();
        std::uint64_t frames = 0;
        for (auto _ : state) {
            app->Step(1.0f / 60.0f);
            ++frames;
        }
        state.counters["allocs/frame"] =
            static_cast<double>(AllocationCount() - before) / static_cast<double>(frames ? frames : 1);
    }
    std::ostringstream out;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<ScriptRunner> runner;
};

}  // namespace numivo::bench
