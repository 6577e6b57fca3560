// The renderer's own fonts: the font files of every face read once into memory, and the sizes
// open at a time (least recently used closed first). Depends on SDL2_ttf, render_font_lookup.h
// (which files) and render_libraries.h (whether the font library started).
#pragma once

#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render_font_lookup.h"
#include "platform/render_lru_cache.h"

namespace numivo::render_detail {

struct FontKey {
    int face, pixels, outline;
    bool operator==(const FontKey&) const = default;
};
struct FontKeyHash {
    std::size_t operator()(const FontKey& k) const {
        return HashMix(HashMix(static_cast<std::size_t>(k.face), static_cast<std::size_t>(k.pixels)),
                       static_cast<std::size_t>(k.outline));
    }
};
struct FontEntry {
    TTF_Font* font = nullptr;
    std::size_t bytes = 0;
    std::uint64_t lastFrame = 0;
    void Release() {
        if (font) TTF_CloseFont(font);
        font = nullptr;
    }
};

// The font files, read once into memory (opening a size is then cheap), and the open sizes.
class FontSet {
public:
    // The face at that size and outline, opened when it is not open; nullptr when the font
    // library did not start or the face cannot be read or opened (said once per face).
    TTF_Font* Get(int face, int pixels, int outline, std::uint64_t frame);
    void Clear() { open_.Clear(); }

private:
    bool Load(int face);
    // The data outlives the open fonts that read from it (members end in reverse order).
    std::vector<char> data_[kFaceCount];
    bool failed_[kFaceCount] = {};
    LruCache<FontKey, FontEntry, FontKeyHash> open_;
};

}  // namespace numivo::render_detail
