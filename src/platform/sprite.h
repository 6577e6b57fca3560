// Sprites: pictures drawn by the UI and by particles. A sprite is SVG text (our own art, from
// assets/ or made in code) with a natural size in layout units and an optional nine-slice
// border. The renderer rasterises it at the size it is drawn and caches the result.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace numivo {

struct Sprite {
    std::string name;
    std::string svg;     // the picture, as SVG text
    Vec2 size;           // natural size in layout units (the SVG's own width and height)
    // Nine-slice border in natural units: left, bottom, right, top. Zero: not sliceable.
    Vec4 border{};
    // Bumped when the picture changes, so cached rasterisations are dropped.
    unsigned revision = 0;
};

// The game's sprites by name. Loads the SVG files of a folder (name = file name without ".svg")
// and takes sprites made in code.
class SpriteLibrary {
public:
    static SpriteLibrary& Instance();

    // Loads every *.svg of the folder; returns how many were loaded. A file that is not an SVG
    // picture is skipped with a message.
    int LoadFolder(const std::string& folder);
    // Adds or replaces a sprite made from SVG text. The natural size is read from the SVG's
    // width/height (or viewBox) unless given.
    const Sprite* Add(std::string name, std::string svg, Vec2 size = {}, Vec4 border = {});
    // The sprite of that name, or nullptr (with one message per missing name).
    const Sprite* Get(std::string_view name) const;
    bool Has(std::string_view name) const;
    void Clear();

    // Reads width/height or the viewBox of SVG text; zero size when neither is there.
    static Vec2 ParseSvgSize(std::string_view svg);

private:
    std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites_;
    mutable std::vector<std::string> reportedMissing_;
};

}  // namespace numivo
