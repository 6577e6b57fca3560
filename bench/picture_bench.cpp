// The backdrop of the first picture, made two ways: rasterised from its SVG (what every start did
// before the first frame), and read back from the data folder's kept pictures (what a start does
// once it has been made). The first picture's goal is 100 ms from exec, of which the window alone
// takes some 30 ms: the kept picture must be a small part of what is left.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "app/scene.h"
#include "platform/render_svg_raster.h"
#include "platform/sprite.h"

namespace numivo {
namespace {

const Sprite* Backdrop() {
    if (!SpriteLibrary::Instance().Has("background")) SpriteLibrary::Instance().LoadFolder(AssetFolder());
    return SpriteLibrary::Instance().Get("background");
}

void Draw(benchmark::State& state, bool kept) {
    const Sprite* backdrop = Backdrop();
    if (!backdrop) {
        state.SkipWithError("no backdrop picture");
        return;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "numivo-bench-pictures";
    std::filesystem::remove_all(folder);
    SetPictureCacheFolder(kept ? folder.string() : std::string());
    std::string scratch;
    // The 540 x 960 window's view.
    if (kept) SDL_FreeSurface(render_detail::RasteriseSvg(backdrop->svg, 540, 960, scratch));
    for (auto _ : state) {
        SDL_Surface* picture = render_detail::RasteriseSvg(backdrop->svg, 540, 960, scratch);
        benchmark::DoNotOptimize(picture);
        SDL_FreeSurface(picture);
    }
    SetPictureCacheFolder("");
    std::filesystem::remove_all(folder);
}

void BM_BackdropRasterised(benchmark::State& state) {
    Draw(state, false);
    state.SetLabel("540x960, made from its SVG");
}
BENCHMARK(BM_BackdropRasterised)->Unit(benchmark::kMillisecond);

void BM_BackdropKept(benchmark::State& state) {
    Draw(state, true);
    state.SetLabel("540x960, read back; goal <= 5 ms");
}
BENCHMARK(BM_BackdropKept)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace numivo
