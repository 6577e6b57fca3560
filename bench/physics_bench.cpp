// The launcher's aim: 20 circle casts a frame (one sweep per bounce) against a full board of 40
// hexagonal cells, the two side walls, the ceiling, the dead line and a loose piece: 45 colliders.
// And the trigger contacts of the real scene: a frame of play with the board at rest, from a few
// blocks to every cell full.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics2d.h"
#include "scene_game.h"

namespace numivo {
namespace {

void BM_TwentyCircleCastsAgainst45Colliders(benchmark::State& state) {
    SetLogQuiet(true);
    Engine engine(EngineConfig{1080, 1920, 1});
    engine.MakeCurrent();
    PhysicsWorld2D& world = engine.physics();
    world.SetLayerName(8, "Ray");
    world.SetLayerName(9, "Ray2");
    int colliders = 0;
    for (int i = 0; i < 40; ++i) {
        GameObject* cell = engine.CreateObject("Cell" + std::to_string(i));
        int row = i / 5, col = i % 5;
        cell->transform().SetPosition({-2.0f + col * 1.0f, 4.0f - row * 0.87f + (col % 2) * 0.43f, 0});
        cell->SetTag("Map");
        cell->SetLayer(row < 5 ? 8 : 9);
        cell->AddComponent<PolygonCollider2D>()->SetRegular(6, 0.5f);
        ++colliders;
    }
    for (float x : {-2.8f, 2.8f}) {
        GameObject* wall = engine.CreateObject("Wall");
        wall->transform().SetPosition({x, 0, 0});
        wall->SetTag("Wall");
        wall->SetLayer(8);
        wall->AddComponent<BoxCollider2D>()->size = {0.2f, 12};
        ++colliders;
    }
    GameObject* ceiling = engine.CreateObject("Ceiling");
    ceiling->transform().SetPosition({0, 4.8f, 0});
    ceiling->SetLayer(8);
    ceiling->AddComponent<BoxCollider2D>()->size = {6, 0.2f};
    GameObject* deadLine = engine.CreateObject("DeadLine");
    deadLine->transform().SetPosition({0, -3.5f, 0});
    auto* zone = deadLine->AddComponent<BoxCollider2D>();
    zone->size = {6, 0.1f};
    zone->isTrigger = true;
    GameObject* piece = engine.CreateObject("Loose");
    piece->AddComponent<CircleCollider2D>()->radius = 0.45f;
    colliders += 3;

    const std::uint32_t mask = LayerMask::GetMask({"Ray"});
    std::vector<RaycastHit2D> hits;
    hits.reserve(64);
    for (int i = 0; i < 5; ++i) engine.Step(1.0f / 60.0f);
    world.CircleCast({0, -4}, 0.45f, {0, 1}, 20, mask);  // the world's lists grow to the scene
    std::uint64_t before = bench::AllocationCount();
    std::uint64_t frames = 0;
    float angle = 40;
    for (auto _ : state) {
        // Sweep the aim a little each frame, as a dragging finger does.
        angle = angle > 140 ? 40 : angle + 0.7f;
        Vec2 origin{0, -4};
        Vec2 dir{std::cos(angle * 3.14159265f / 180), std::sin(angle * 3.14159265f / 180)};
        for (int sweep = 0; sweep < 19; ++sweep) {
            RaycastHit2D hit = world.CircleCast(origin, 0.45f, dir, 20, mask);
            benchmark::DoNotOptimize(hit);
            if (!hit) break;
            origin = hit.centroid;
            dir = dir - hit.normal * (2 * (dir.x * hit.normal.x + dir.y * hit.normal.y));
        }
        benchmark::DoNotOptimize(world.CircleCastAll(origin, 0.45f, dir, 20, mask, hits));
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames ? frames : 1);
    state.counters["colliders"] = colliders;
}
BENCHMARK(BM_TwentyCircleCastsAgainst45Colliders);

// A frame of play between shots with `range(0)` blocks hanging from the ceiling, at rest (the
// board held still): every resting block is a trigger over its cell, the dead line one over the
// walls, and none of them moves. Everything but drawing.
void BM_RestingBoardFrame(benchmark::State& state) {
    bench::SceneGame game;
    game.HangingBlocks(static_cast<int>(state.range(0)));
    game.TimeFrames(state);
    state.counters["contacts"] = static_cast<double>(game.app->engine().physics().triggerContactCount());
    state.SetLabel("goal <= 20 us, growing less than linearly");
}
BENCHMARK(BM_RestingBoardFrame)->Arg(1)->Arg(10)->Arg(25)->Arg(35);

}  // namespace
}  // namespace numivo
