// The launcher's aim pass, which runs every frame while the player drags or turns the aim with
// keys: at its worst (twenty sweeps between the walls), and a whole frame of the real scene while
// aiming at a busy board, with a finger and with an arrow key held.
#include <benchmark/benchmark.h>

#include <cmath>

#include "alloc_counter.h"
#include "core/game_manager.h"
#include "launcher/shooter.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "scene_game.h"

namespace numivo {
namespace {

struct AimingGame : bench::SceneGame {
    // 25 blocks, held still, waiting for a shot.
    void BusyBoard() {
        std::string script;
        for (int i = 10; i <= 34; ++i)
            script += "place " + std::to_string(i) + " " + std::to_string(i % 9) + "\n";
        Script(script);
        HoldStill();
    }
    Vec2 ScreenAt(double degrees) {
        Vec3 from = Shooter::Instance->transform().position();
        double rad = degrees * 3.14159265358979 / 180.0;
        return app->engine().mainCamera()->WorldToScreen().Apply(
            {from.x + 3 * static_cast<float>(std::cos(rad)), from.y + 3 * static_cast<float>(std::sin(rad))});
    }
};

void Report(benchmark::State& state, std::uint64_t before, std::uint64_t count) {
    state.counters["allocs/iter"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(count ? count : 1);
}

Vec2 Aim(float degrees) {
    return {std::cos(degrees * 3.14159265f / 180), std::sin(degrees * 3.14159265f / 180)};
}

// The bounces of the last aim pass: every point of the path is one while the last sweep, too,
// met a wall.
int Bounces(const Shooter& shooter) {
    const int points = static_cast<int>(shooter.movePoint.size());
    return shooter.hit && !shooter.hit.CompareTag("Wall") ? points - 1 : points;
}

// The longest aim pass there is: twenty sweeps, each one a bounce off a wall. In the play area an
// accepted aim (21°, the flattest) meets the board after six bounces, so the field is made taller
// for it: the walls reach far down and the launcher stands below the board by as much as twenty
// bounces climb. The board is full, every one of its cells a collider the casts must pass.
void BM_AimPassTwentySweeps(benchmark::State& state) {
    AimingGame game;
    game.HangingBlocks(35);
    Engine& engine = game.app->engine();
    for (const char* wall : {"Canvas/GameUI/WallLeft", "Canvas/GameUI/WallRight"})
        engine.Find(wall)->transform().SetLocalScale({1, 12, 1});
    Shooter* shooter = Shooter::Instance;
    shooter->direction = Aim(21);
    RectTransform& launcher = shooter->transform();
    // Down, a bounce's climb at a time, until the pass uses all twenty sweeps on the walls.
    for (int step = 0; step < 100 && Bounces(*shooter) < Shooter::kSweeps; ++step) {
        Vec3 at = launcher.position();
        launcher.SetPosition({at.x, at.y - 0.5f, at.z});
        shooter->DrawLine();
    }
    if (Bounces(*shooter) != Shooter::kSweeps) state.SkipWithError("no aim bounces twenty times");
    std::uint64_t before = bench::AllocationCount(), n = 0;
    for (auto _ : state) {
        shooter->DrawLine();
        ++n;
    }
    Report(state, before, n);
    state.counters["bounces"] = Bounces(*shooter);
    state.counters["colliders"] = static_cast<double>(engine.physics().colliderCount());
    state.SetLabel("goal <= 5 us");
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
