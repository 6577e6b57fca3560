// The keys and entries of the renderer's own picture caches (kept in render_lru_cache.h's cache):
// sprite pictures by sprite, revision and size step; text pictures by text, size, wrap width,
// outline, style and alignment, found by a view of the text without copying it. Depends on SDL2
// (the textures the entries hold).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/render_lru_cache.h"

namespace numivo {
struct Sprite;
}

namespace numivo::render_detail {

// ---- sprites ------------------------------------------------------------------------------------

struct SpriteKey {
    const Sprite* sprite;
    unsigned revision;
    int bucket;
    bool operator==(const SpriteKey&) const = default;
};
struct SpriteKeyHash {
    std::size_t operator()(const SpriteKey& k) const {
        std::size_t h = std::hash<const void*>()(k.sprite);
        h = HashMix(h, k.revision);
        return HashMix(h, static_cast<std::size_t>(k.bucket));
    }
};
struct SpriteEntry {
    SDL_Texture* texture = nullptr;  // null: the picture could not be rasterised
    std::size_t bytes = 0;
    std::uint64_t lastFrame = 0;
    void Release() {
        if (texture) SDL_DestroyTexture(texture);
        texture = nullptr;
    }
};

// ---- text pictures ------------------------------------------------------------------------------

struct TextKeyView {
    std::string_view text;
    int pixels, wrapWidth, outline;
    std::uint8_t style, align;
    bool operator==(const TextKeyView&) const = default;
};
struct TextKey {
    std::string text;
    int pixels, wrapWidth, outline;
    std::uint8_t style, align;
    TextKeyView View() const { return {text, pixels, wrapWidth, outline, style, align}; }
};
inline TextKeyView ViewOf(const TextKeyView& k) {
    return k;
}
inline TextKeyView ViewOf(const TextKey& k) {
    return k.View();
}
struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(const TextKeyView& k) const {
        std::size_t h = std::hash<std::string_view>()(k.text);
        h = HashMix(h, static_cast<std::size_t>(k.pixels));
        h = HashMix(h, static_cast<std::size_t>(k.wrapWidth));
        h = HashMix(h, static_cast<std::size_t>(k.outline));
        return HashMix(h, static_cast<std::size_t>(k.style) * 16u + k.align);
    }
    std::size_t operator()(const TextKey& k) const { return (*this)(k.View()); }
};
struct TextKeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return ViewOf(a) == ViewOf(b);
    }
};
struct TextEntry {
    SDL_Texture* fill = nullptr;  // null: nothing to draw (the text could not be rendered)
    SDL_Texture* outline = nullptr;
    int fillW = 0, fillH = 0, outlineW = 0, outlineH = 0;
    std::size_t bytes = 0;
    std::uint64_t lastFrame = 0;
    void Release() {
        if (fill) SDL_DestroyTexture(fill);
        if (outline) SDL_DestroyTexture(outline);
        fill = outline = nullptr;
    }
};

// ---- pictures stretched to the size they are drawn at (the software path) --------------------

// A picture's source rectangle stretched to a size: SDL's software renderer makes that stretch
// afresh for every scaled copy it blends; kept, the copy is the blend alone. `picture` is the
// serial number the renderer gives each picture it makes (never reused, unlike an address).
struct StretchKey {
    std::uint64_t picture;
    int x, y, w, h;  // the source rectangle
    int toW, toH;    // the size drawn
    bool operator==(const StretchKey&) const = default;
};
struct StretchKeyHash {
    std::size_t operator()(const StretchKey& k) const {
        std::size_t h = std::hash<std::uint64_t>()(k.picture);
        for (int v : {k.x, k.y, k.w, k.h, k.toW, k.toH}) h = HashMix(h, static_cast<std::size_t>(v));
        return h;
    }
};
struct StretchEntry {
    SDL_Texture* texture = nullptr;
    std::size_t bytes = 0;
    std::uint64_t lastFrame = 0;
    void Release() {
        if (texture) SDL_DestroyTexture(texture);
        texture = nullptr;
    }
};

}  // namespace numivo::render_detail
