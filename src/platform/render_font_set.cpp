// The renderer's open fonts (see render_font_set.h).
#include "platform/render_font_set.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/log.h"
#include "platform/render_libraries.h"

namespace numivo::render_detail {

namespace {

// Hands out open fonts by face, size and outline. Get tries the cache first; on a miss Load reads
// the face's file once, and SDL2_ttf opens the size from those bytes, which must stay unchanged
// while the font is open. A face that fails is marked and not tried again, though sizes already
// open are still served.
constexpr std::size_t kMaxOpenFonts = 32;

}  // namespace

TTF_Font* FontSet::Get(int face, int pixels, int outline, std::uint64_t frame) {
    FontKey key{face, pixels, outline};
    if (FontEntry* e = open_.Find(key)) {
        e->lastFrame = frame;
        return e->font;
    }
    if (!FontLibraryReady() || !Load(face)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data_[face].data(), static_cast<int>(data_[face].size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixels) : nullptr;
    if (!font) {
        LogError("cannot open the font " + FindFontFiles().path[face] + ": " + TTF_GetError());
        failed_[face] = true;
        return nullptr;
    }
    if (FindFontFiles().synthesiseBold[face]) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    open_.Insert(key, {font, 0, frame});
    // Entries count 0 bytes, so only the number matters: a 33rd font closes the least recently
    // used one, unless that was used in this frame.
    open_.Trim(0, kMaxOpenFonts, frame);
    return font;
}

bool FontSet::Load(int face) {
    if (failed_[face]) return false;
    if (!data_[face].empty()) return true;
    const std::string& path = FindFontFiles().path[face];
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        data_[face].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (path.empty() || data_[face].empty()) {
        LogError("cannot read a font file" + (path.empty() ? std::string(": none found") : " " + path) +
                 "; text in it is not drawn");
        failed_[face] = true;
        return false;
    }
    return true;
}

}  // namespace numivo::render_detail
