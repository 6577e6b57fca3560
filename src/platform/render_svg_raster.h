// The renderer's own SVG rasterisation: an SVG text as a picture of a given size, through
// SDL_image's rasteriser with the gradients it misreads rewritten first. Big pictures (a backdrop
// takes tens of milliseconds) can be kept in a cache folder once made, so that the next start shows
// its first picture without making them again: each file holds its picture's size, the version of
// its making and a hash of its SVG text, and a checksum of its pixels; a stale or damaged one is
// said so in one line and made again. Depends on SDL2 and SDL2_image.
#pragma once

#include <string>
#include <string_view>

struct SDL_Surface;

namespace numivo {

// Keeps the big pictures rasterised in `folder` (made when first needed); empty, the default, keeps
// none, so that the headless runner and the tests always rasterise.
void SetPictureCacheFolder(std::string folder);

// What the cache did since the program started: pictures read from it, and pictures (re)written to
// it, of which those replaced a stale or damaged file.
struct PictureCacheCounts {
    int read = 0;
    int written = 0;
    int replaced = 0;
};
PictureCacheCounts PictureCacheCountsSoFar();

}  // namespace numivo

namespace numivo::render_detail {

// Pictures of fewer pixels than this are made every time: they take well under a millisecond.
inline constexpr int kSmallestCachedPixels = 256 * 256;

// SDL_image's SVG rasteriser takes the unitless coordinates of a gradient over the shape's
// bounding box (x2="1": the far side of the shape) as user-space pixels, so every such gradient
// would shrink to its first pixel. Written as percentages it reads them as the standard says.
// Gives false (and leaves `out` alone) when there is nothing to change.
bool GradientsAsPercentages(std::string_view svg, std::string& out);

// The picture of the SVG at width x height pixels (the caller frees it), or nullptr with
// SDL_image's error set. `scratch` holds the rewritten text, reused from one picture to the next.
// A big picture is read from the cache folder where it is there and sound, and written there
// when it was made.
SDL_Surface* RasteriseSvg(const std::string& svg, int width, int height, std::string& scratch);

}  // namespace numivo::render_detail
