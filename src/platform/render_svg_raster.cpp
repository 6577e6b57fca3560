// SVG text to pictures for the renderer (see render_svg_raster.h). Depends on SDL2_image.
#include "platform/render_svg_raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace numivo::render_detail {

bool GradientsAsPercentages(std::string_view svg, std::string& out) {
    static constexpr std::string_view kAttributes[] = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"};
    bool changed = false;
    std::string result;
    std::size_t copied = 0;
    for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
        std::string_view rest = svg.substr(at + 1);
        if (rest.substr(0, 14) != "linearGradient" && rest.substr(0, 14) != "radialGradient") continue;
        std::size_t close = svg.find('>', at);
        if (close == std::string_view::npos) break;
        std::string_view tag = svg.substr(at, close - at);
        if (tag.find("userSpaceOnUse") != std::string_view::npos) continue;
        for (std::size_t i = 0; i < tag.size(); ++i) {
            // An attribute name starts after white space and is followed by =" or ='.
            if (!std::isspace(static_cast<unsigned char>(tag[i]))) continue;
            std::size_t nameStart = i + 1;
            std::size_t eq = tag.find('=', nameStart);
            if (eq == std::string_view::npos || eq + 1 >= tag.size()) break;
            std::string_view name = tag.substr(nameStart, eq - nameStart);
            if (std::find(std::begin(kAttributes), std::end(kAttributes), name) == std::end(kAttributes))
                continue;
            char quote = tag[eq + 1];
            if (quote != '"' && quote != '\'') continue;
            std::size_t valueStart = eq + 2;
            std::size_t valueEnd = tag.find(quote, valueStart);
            if (valueEnd == std::string_view::npos) break;
            std::string value(tag.substr(valueStart, valueEnd - valueStart));
            char* end = nullptr;
            double number = std::strtod(value.c_str(), &end);
            if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(number)) continue;
            std::size_t absolute = at + valueStart;
            result.append(svg.substr(copied, absolute - copied));
            char percent[48];
            std::snprintf(percent, sizeof percent, "%g%%", number * 100.0);
            result += percent;
            copied = at + valueEnd;
            changed = true;
            i = valueEnd;
        }
        at = close;
    }
    if (!changed) return false;
    result.append(svg.substr(copied));
    out = std::move(result);
    return true;
}

SDL_Surface* RasteriseSvg(const std::string& svg, int width, int height, std::string& scratch) {
    const std::string* text = &svg;
    if (GradientsAsPercentages(svg, scratch)) text = &scratch;
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
    SDL_Surface* picture = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    return picture;
}

}  // namespace numivo::render_detail
