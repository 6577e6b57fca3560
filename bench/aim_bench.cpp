// The launcher's aim pass, which runs every frame while the player drags or turns the aim with
// keys: at its worst (twenty sweeps between the walls), and a whole frame of the real scene while
// aiming at a busy board, with a finger and with an arrow key held.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>

#include "alloc_counter.h"
#include "app/game_app.h"
#include "app/script_runner.h"
#include "core/game_manager.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "launcher/shooter.h"
#include "start_game.h"

namespace numivo {
namespace {

struct AimingGame {
    AimingGame() {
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
        Script(bench::kStartNewGame);
    }
    void Script(const std::string& text) {
        std::istringstream in(text);
        runner->Run(in, "bench");
    }
    // 25 blocks, held still, waiting for a shot.
    void BusyBoard() {
        std::string script;
        for (int i = 10; i <= 34; ++i)
            script += "place " + std::to_string(i) + " " + std::to_string(i % 9) + "\n";
        Script(script);
        GameManager::Instance->m_State = GameState::SHOOT;
        GameManager::Instance->downSpeed = 0;
    }
    Vec2 ScreenAt(double degrees) {
        Vec3 from = Shooter::Instance->transform().position();
        double rad = degrees * 3.14159265358979 / 180.0;
        return app->engine().mainCamera()->WorldToScreen().Apply(
            {from.x + 3 * static_cast<float>(std::cos(rad)), from.y + 3 * static_cast<float>(std::sin(rad))});
    }
    std::ostringstream out;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<ScriptRunner> runner;
};

void Report(benchmark::State& state, std::uint64_t before, std::uint64_t count) {
    state.counters["allocs/iter"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(count ? count : 1);
}

// Nearly flat, so the circle bounces between the walls all twenty times before reaching the board.
void BM_AimPassTwentySweeps(benchmark::State& state) {
    AimingGame game;
    Shooter* shooter = Shooter::Instance;
    GameManager::Instance->m_State = GameState::SHOOT;
    shooter->direction = Vec2{std::cos(21.0f * 3.14159265f / 180), std::sin(21.0f * 3.14159265f / 180)};
    shooter->DrawLine();
    std::uint64_t before = bench::AllocationCount(), n = 0;
    for (auto _ : state) {
        shooter->DrawLine();
        ++n;
    }
    Report(state, before, n);
    state.counters["bounces"] = static_cast<double>(shooter->movePoint.size());
}
BENCHMARK(BM_AimPassTwentySweeps);

// A finger held down and swinging the aim over a board of 25 blocks: input, the aim pass, the
// preview and the dots, the sinking board, everything but drawing.
void BM_AimingFrameBusyBoard(benchmark::State& state) {
    AimingGame game;
    game.BusyBoard();
    InputState& in = game.app->engine().input();
    in.QueuePointerDown(game.ScreenAt(80));
    game.app->Step(1.0f / 60.0f);
    double angle = 40;
    std::uint64_t before = bench::AllocationCount(), n = 0;
    for (auto _ : state) {
        angle = angle > 140 ? 40 : angle + 0.5;
        in.QueuePointerMove(game.ScreenAt(angle));
        game.app->Step(1.0f / 60.0f);
        ++n;
    }
    Report(state, before, n);
}
BENCHMARK(BM_AimingFrameBusyBoard);

// The same board with the aim turned by the arrow keys, swinging between the limits: the keys
// reach the same aim pass, so a frame should cost what a drag's does, and allocate nothing.
void BM_KeyAimingFrameBusyBoard(benchmark::State& state) {
    AimingGame game;
    game.BusyBoard();
    InputState& in = game.app->engine().input();
    Key turning = Key::Left;
    in.QueueKeyDown(turning);
    game.app->Step(1.0f / 60.0f);
    std::uint64_t before = bench::AllocationCount(), n = 0;
    for (auto _ : state) {
        const float aim = Shooter::Instance->degree;
        if ((turning == Key::Left && aim > 150) || (turning == Key::Right && aim < 30)) {
            in.QueueKeyUp(turning);
            turning = turning == Key::Left ? Key::Right : Key::Left;
            in.QueueKeyDown(turning);
        }
        game.app->Step(1.0f / 60.0f);
        ++n;
    }
    Report(state, before, n);
}
BENCHMARK(BM_KeyAimingFrameBusyBoard);

}  // namespace
}  // namespace numivo
