// The renderer's own text composer: plain text laid out in lines and runs of one face (the game's
// font, the fallback for the symbols it lacks), word-wrapped to a width, and drawn white into a
// picture of its own, with its outline in a second one. Depends on SDL2_ttf (measuring and drawing
// glyphs) and render_utf8.h.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace numivo::render_detail {

// Lays out plain text in lines, each a sequence of runs in one face: the game's font where it has
// the glyph, the fallback where only that has it (the font library has no fallback of its own).
// Nothing in the text is markup; control characters other than line breaks are dropped.
class TextComposer {
public:
    struct Fonts {
        TTF_Font* fill[2] = {};     // main, fallback at the text's size (either may be null)
        TTF_Font* outline[2] = {};  // the same with the outline set, when there is one
    };

    // Builds the white picture of the text (and of its outline when fonts.outline is set), lines
    // aligned within the widest (align: 0 left, 1 centre, 2 right). False when there is nothing
    // to draw; `why` says why when it is a failure rather than empty text.
    bool Compose(const std::string& text, const Fonts& fonts, int wrapWidth, int align, int outline,
                 int maxSide, SDL_Surface*& fill, SDL_Surface*& ring, std::string& why);

private:
    struct CodePoint {
        std::uint32_t cp;
        std::uint8_t face;
    };
    struct Line {
        std::size_t begin, end;  // code points
        int width;
    };

    bool Decode();
    bool IsSpace(std::size_t i) const { return codePoints_[i].cp == ' '; }
    std::size_t RunEnd(std::size_t r, std::size_t end) const;
    bool Blank(std::size_t b, std::size_t e) const;
    const std::string& RunText(std::size_t b, std::size_t e);
    int Measure(std::size_t b, std::size_t e);
    bool LayOut(int wrapWidth);
    void Wrap(std::size_t b, std::size_t e, int wrapWidth);
    static SDL_Surface* Canvas(int w, int h);
    static void Paste(TTF_Font* font, const std::string& run, SDL_Surface* canvas, int x, int y);

    const Fonts* fonts_ = nullptr;
    const std::string* text_ = nullptr;
    std::vector<CodePoint> codePoints_;
    std::vector<Line> lines_;
    std::string scratch_;
    bool used_[2] = {};
};

}  // namespace numivo::render_detail
