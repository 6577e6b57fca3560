// Frames of the real scene drawn on the processor at the default window's size (540 x 960), as a
// player without a GPU sees them: the title under its motes, and a game sinking while the player
// aims. Each with the frames kept (only what changed is drawn, pictures kept stretched) and drawn
// whole as before, so the two stand side by side.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "platform/engine.h"
#include "platform/render_sdl.h"
#include "scene_game.h"

namespace numivo {
namespace {

// The scene (on the title, or in a game) and a renderer of its own at the window's size.
struct DrawnGame : bench::SceneGame {
    DrawnGame(bool kept, bool startGame) : SceneGame(startGame) {
        SdlRenderer::Options options;
        options.retainUnchanged = options.keepStretches = kept;
        renderer = SdlRenderer::CreateHeadless(540, 960, options);
        renderer->SetSurroundSprite("background");
    }
    void Frame() {
        app->Step(1.0f / 60.0f);
        renderer->RenderFrame(app->engine());
    }
    std::unique_ptr<SdlRenderer> renderer;
};

void Label(benchmark::State& state, bool kept) {
    state.SetLabel(kept ? "kept frames (goal: well under the whole redraw)" : "drawn whole, as before");
}

void BM_TitleFrameDrawn(benchmark::State& state) {
    const bool kept = state.range(0) != 0;
    DrawnGame game(kept, false);
    game.Script("wait 3\n");  // past the intro and the title's entrance
    for (int i = 0; i < 120; ++i) game.Frame();
    for (auto _ : state) game.Frame();
    Label(state, kept);
}
BENCHMARK(BM_TitleFrameDrawn)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A game sinking under a busy board while the aim sweeps back and forth (the aim line redrawn).
void BM_PlayFrameDrawn(benchmark::State& state) {
    const bool kept = state.range(0) != 0;
    DrawnGame game(kept, true);
    std::string board;
    for (int i = 10; i <= 34; ++i) board += "place " + std::to_string(i) + " " + std::to_string(i % 9) + "\n";
    game.Script(board + "down 540 1500\n");
    for (int i = 0; i < 60; ++i) game.Frame();
    int frame = 0;
    for (auto _ : state) {
        // Across the board and back every four seconds, as a player lines up a shot.
        const double x = 540 + 400 * std::sin(static_cast<double>(frame++) * 3.14159265 / 120.0);
        game.Script("move " + std::to_string(static_cast<int>(x)) + " 1200\n");
        game.Frame();
    }
    Label(state, kept);
}
BENCHMARK(BM_PlayFrameDrawn)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace numivo
