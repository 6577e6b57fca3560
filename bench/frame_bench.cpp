// What a frame costs when nothing happens, with the engine's own bookkeeping only: the update
// calls, the delayed-call and routine queues, the UI layout, the tween and physics phases. Each
// benchmark reports allocs/frame, the heap allocations of one frame in steady state.
#include <benchmark/benchmark.h>

#include <memory>

#include "alloc_counter.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render_sdl.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace numivo {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Idle : public Component {
public:
    void Update() override { benchmark::DoNotOptimize(this); }
};

// A camera and a root canvas on the reference screen, as the game's scene has.
GameObject* MakeCanvas(Engine& engine) {
    engine.CreateObject("Main Camera")->AddComponent<Camera>();
    GameObject* canvasObject = engine.CreateObject("Canvas");
    canvasObject->AddComponent<CanvasScaler>();
    canvasObject->AddComponent<Canvas>();
    return canvasObject;
}

// Steps the engine for the benchmark's iterations and reports the allocations per frame, after a
// few frames of warming up (first Start calls, first layouts).
void RunFrames(benchmark::State& state, Engine& engine) {
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);
    std::uint64_t before = bench::AllocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine.Step(kFrame);
        ++frames;
    }
    std::uint64_t allocations = bench::AllocationCount() - before;
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

// 500 scene objects, 20 parents of 24 children each plus their parents, each with a component
// whose Update does nothing.
void BM_IdleFrame500Objects(benchmark::State& state) {
    SetLogQuiet(true);
    Engine engine(EngineConfig{1080, 1920, 1});
    int made = 0;
    for (int p = 0; p < 20; ++p) {
        GameObject* parent = engine.CreateObject("Group" + std::to_string(p));
        parent->AddComponent<Idle>();
        ++made;
        for (int c = 0; c < 24 && made < 500; ++c, ++made)
            engine.CreateObject("Item" + std::to_string(c), parent)->AddComponent<Idle>();
    }
    RunFrames(state, engine);
}
BENCHMARK(BM_IdleFrame500Objects);

// The same count as pictures on a canvas: the layout and drawing-order bookkeeping of a full
// screen of UI, without a renderer.
void BM_IdleFrame500Images(benchmark::State& state) {
    SetLogQuiet(true);
    Engine engine(EngineConfig{1080, 1920, 1});
    GameObject* canvasObject = MakeCanvas(engine);
    for (int p = 0; p < 20; ++p) {
        GameObject* panel = engine.CreateObject("Panel" + std::to_string(p), canvasObject);
        panel->AddComponent<Image>();
        for (int c = 0; c < 24; ++c) {
            GameObject* go = engine.CreateObject("Cell" + std::to_string(c), panel);
            go->transform().SetSizeDelta({40, 40});
            go->transform().SetAnchoredPosition({c * 42.0f, p * -42.0f});
            go->AddComponent<Image>();
        }
    }
    RunFrames(state, engine);
}
BENCHMARK(BM_IdleFrame500Images);

// The same screen of pictures drawn each frame by the software renderer on its own surface: the
// drawing list, the batching and the cached pictures, in steady state.
void BM_DrawnFrame500Images(benchmark::State& state) {
    SetLogQuiet(true);
    Engine engine(EngineConfig{270, 480, 1});
    GameObject* canvasObject = MakeCanvas(engine);
    for (int i = 0; i < 500; ++i) {
        GameObject* go = engine.CreateObject("Cell" + std::to_string(i), canvasObject);
        go->transform().SetSizeDelta({40, 40});
        go->transform().SetAnchoredPosition({(i % 25) * 42.0f - 500, (i / 25) * -42.0f + 400});
        go->AddComponent<Image>()->color = {0.3f + (i % 7) * 0.1f, 0.4f, 0.8f, 1};
    }
    engine.SetRenderer(SdlRenderer::CreateHeadless(270, 480));
    engine.SetRenderEachFrame(true);
    RunFrames(state, engine);
}
BENCHMARK(BM_DrawnFrame500Images);

// 200 tweens that never end, of the kinds the game runs at once: moves at constant speed, pulsing
// scales, colour fades and fill bars, some inside looping sequences.
void BM_Frame200Tweens(benchmark::State& state) {
    SetLogQuiet(true);
    Engine engine(EngineConfig{1080, 1920, 1});
    GameObject* canvasObject = MakeCanvas(engine);
    engine.MakeCurrent();
    for (int i = 0; i < 200; ++i) {
        GameObject* go = engine.CreateObject("Tweened" + std::to_string(i), canvasObject);
        auto* image = go->AddComponent<Image>();
        switch (i % 5) {
            case 0:
                Tweens::DoAnchorPos(go, {500, -900}, 300).SetSpeedBased().SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
                break;
            case 1: Tweens::DoScale(go, 1.2f, 0.25f).SetLoops(-1, LoopType::Yoyo); break;
            case 2: Tweens::DoColor(image, {1, 0.5f, 0.2f, 1}, 0.7f).SetLoops(-1, LoopType::Yoyo); break;
            case 3: Tweens::DoFillAmount(image, 0, 1.019f).SetLoops(-1, LoopType::Restart); break;
            case 4: {
                Sequence s = Tweens::CreateSequence();
                s.Append(Tweens::DoScale(go, 1.3f, 0.1f)).Append(Tweens::DoScale(go, 1.0f, 0.1f)).AppendInterval(0.3f);
                s.SetLoops(-1);
                break;
            }
        }
    }
    RunFrames(state, engine);
    state.counters["tweens"] = static_cast<double>(engine.tweens().ActiveCount());
}
BENCHMARK(BM_Frame200Tweens);

}  // namespace
}  // namespace numivo

BENCHMARK_MAIN();
