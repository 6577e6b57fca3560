// The SDL renderer's small pieces (render_sdl.cpp): its bounds, colour and rectangle conversions,
// the making of a texture from a surface, and the view (where the game's picture lies in the
// output). Private to the renderer. Depends on SDL2.
#pragma once

#include <SDL.h>

#include <cmath>
#include <cstddef>

#include "platform/math.h"

namespace numivo::render_detail {

// Coordinates beyond this many output pixels are a broken transform, not a picture.
inline constexpr float kMaxCoordinate = 1 << 20;
inline constexpr int kMaxTextureSide = 4096;
inline constexpr int kMaxFontPixels = 1024;
inline constexpr int kMaxOutlinePixels = 64;
inline constexpr std::size_t kMaxSpriteEntries = 4096;
inline constexpr std::size_t kMaxTextEntries = 2048;
// Sprite sizes are rounded up to steps of 2^(1/4) (about 1.19x), so a size that animates
// rasterises once per step instead of once per frame.
inline constexpr float kBucketsPerOctave = 4;

// ---- small conversions --------------------------------------------------------------------------

inline Uint8 ToByte(float v) {
    // Written so that NaN gives 0.
    float c = v > 0 ? (v < 1 ? v : 1) : 0;
    return static_cast<Uint8>(std::lround(c * 255.0f));
}

inline SDL_Color ToSdl(Color c, bool premultiply) {
    if (premultiply) {
        float a = c.a > 0 ? (c.a < 1 ? c.a : 1) : 0;
        return {ToByte(c.r * a), ToByte(c.g * a), ToByte(c.b * a), ToByte(a)};
    }
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

inline bool SaneCoordinate(float v) {
    return std::fabs(v) < kMaxCoordinate;
}  // false for NaN too

inline bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// A picture for the renderer, from any surface: 32-bit with alpha, premultiplied when the
// renderer blends that way. A readable one (`serial` above 0: the software path) can be read back
// to be stretched, and carries the serial as its user data.
inline SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface, bool premultiplied,
                                SDL_BlendMode premulMode, std::uint64_t serial = 0) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    if (premultiplied)
        SDL_PremultiplyAlpha(argb->w, argb->h, SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch,
                             SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch);
    SDL_Texture* texture = nullptr;
    if (serial > 0) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w,
                                    argb->h);
        if (texture && SDL_UpdateTexture(texture, nullptr, argb->pixels, argb->pitch) != 0) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
        if (texture)
            SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<std::uintptr_t>(serial)));
    }
    if (!texture) texture = SDL_CreateTextureFromSurface(renderer, argb);
    SDL_FreeSurface(argb);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, premultiplied ? premulMode : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

inline SDL_BlendMode PremultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Where the view lies in the output and how screen pixels (origin bottom-left, y up) map to it.
struct View {
    SDL_Rect rect{0, 0, 0, 0};
    bool wholeOutput = true;
    float sx = 1, sy = 1;
    float screenHeight = 0;
    SDL_FPoint Map(Vec2 p) const {
        return {static_cast<float>(rect.x) + p.x * sx,
                static_cast<float>(rect.y) + (screenHeight - p.y) * sy};
    }
};

}  // namespace numivo::render_detail
