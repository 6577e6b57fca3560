// The renderer's own SVG rasterisation: an SVG text as a picture of a given size, through
// SDL_image's rasteriser with the gradients it misreads rewritten first. Depends on SDL2_image.
#pragma once

#include <string>
#include <string_view>

struct SDL_Surface;

namespace numivo::render_detail {

// SDL_image's SVG rasteriser takes the unitless coordinates of a gradient over the shape's
// bounding box (x2="1": the far side of the shape) as user-space pixels, so every such gradient
// would shrink to its first pixel. Written as percentages it reads them as the standard says.
// Gives false (and leaves `out` alone) when there is nothing to change.
bool GradientsAsPercentages(std::string_view svg, std::string& out);

// The picture of the SVG at width x height pixels (the caller frees it), or nullptr with
// SDL_image's error set. `scratch` holds the rewritten text, reused from one picture to the next.
SDL_Surface* RasteriseSvg(const std::string& svg, int width, int height, std::string& scratch);

}  // namespace numivo::render_detail
