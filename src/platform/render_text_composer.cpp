// Text laid out and drawn into pictures (see render_text_composer.h).
#include "platform/render_text_composer.h"

#include <algorithm>

#include "platform/render_utf8.h"

namespace numivo::render_detail {

bool TextComposer::Compose(const std::string& text, const Fonts& fonts, int wrapWidth, int align, int outline,
                           int maxSide, SDL_Surface*& fill, SDL_Surface*& ring, std::string& why) {
    fill = ring = nullptr;
    fonts_ = &fonts;
    text_ = &text;
    if (!Decode() || !LayOut(wrapWidth)) return false;

    int ascent = 0, descent = 0, skip = 0;
    for (int f = 0; f < 2; ++f) {
        if (!used_[f]) continue;
        ascent = std::max(ascent, TTF_FontAscent(fonts.fill[f]));
        descent = std::min(descent, TTF_FontDescent(fonts.fill[f]));
        skip = std::max(skip, TTF_FontLineSkip(fonts.fill[f]));
    }
    int width = 1;
    for (const Line& l : lines_) width = std::max(width, l.width);
    int height = std::max(1, static_cast<int>(lines_.size() - 1) * skip + ascent - descent);
    if (width + 2 * outline > maxSide || height + 2 * outline > maxSide) {
        why = "it is " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels, larger than a picture can be";
        return false;
    }
    // An outline only when every face in use has its outlined twin, never a partial one.
    bool outlined = outline > 0;
    for (int f = 0; f < 2; ++f) outlined = outlined && (!used_[f] || fonts.outline[f]);
    fill = Canvas(width, height);
    if (fill && outlined) ring = Canvas(width + 2 * outline, height + 2 * outline);
    if (!fill) {
        why = SDL_GetError();
        return false;
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        int x = align == 0 ? 0 : align == 1 ? (width - l.width) / 2 : width - l.width;
        int baseline = static_cast<int>(i) * skip + ascent;
        for (std::size_t r = l.begin; r < l.end;) {
            std::size_t e = RunEnd(r, l.end);
            int face = codePoints_[r].face;
            const std::string& run = RunText(r, e);
            int advance = 0;
            TTF_SizeUTF8(fonts.fill[face], run.c_str(), &advance, nullptr);
            if (!Blank(r, e)) {
                // The outline picture is larger by the outline on every side, and so is each
                // outlined run: both go to the same place.
                int y = baseline - TTF_FontAscent(fonts.fill[face]);
                Paste(fonts.fill[face], run, fill, x, y);
                if (ring) Paste(fonts.outline[face], run, ring, x, y);
            }
            x += advance;
            r = e;
        }
    }
    return true;
}

bool TextComposer::Decode() {
    codePoints_.clear();
    used_[0] = used_[1] = false;
    const std::string& s = *text_;
    TTF_Font* main = fonts_->fill[0];
    TTF_Font* fallback = fonts_->fill[1];
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp = NextCodePoint(s, i);
        if (cp == '\t') cp = ' ';
        if (cp != '\n' && (cp < 0x20 || cp == 0x7f)) continue;
        std::uint8_t face = 0;
        if (cp != '\n' && cp != ' ') {
            bool inMain = main && TTF_GlyphIsProvided32(main, cp);
            if (!inMain && fallback && (!main || TTF_GlyphIsProvided32(fallback, cp))) face = 1;
        }
        if (!main) face = 1;
        codePoints_.push_back({cp, face});
        if (cp != '\n') used_[face] = true;
    }
    if (!used_[0] && !used_[1]) return false;
    return true;
}

// The end of the run of one face starting at r (spaces join the run they are in).
std::size_t TextComposer::RunEnd(std::size_t r, std::size_t end) const {
    std::uint8_t face = codePoints_[r].face;
    std::size_t e = r + 1;
    while (e < end && (codePoints_[e].face == face || IsSpace(e))) ++e;
    return e;
}

bool TextComposer::Blank(std::size_t b, std::size_t e) const {
    for (std::size_t i = b; i < e; ++i)
        if (!IsSpace(i)) return false;
    return true;
}

const std::string& TextComposer::RunText(std::size_t b, std::size_t e) {
    scratch_.clear();
    for (std::size_t i = b; i < e; ++i) AppendUtf8(scratch_, codePoints_[i].cp);
    return scratch_;
}

// Spaces take the face of the run they are in; a space starting a run measures in the main
// face, which always has one.
int TextComposer::Measure(std::size_t b, std::size_t e) {
    int total = 0;
    for (std::size_t r = b; r < e;) {
        std::size_t re = RunEnd(r, e);
        int w = 0;
        TTF_SizeUTF8(fonts_->fill[codePoints_[r].face], RunText(r, re).c_str(), &w, nullptr);
        total += w;
        r = re;
    }
    return total;
}

bool TextComposer::LayOut(int wrapWidth) {
    lines_.clear();
    std::size_t n = codePoints_.size();
    std::size_t p = 0;
    while (p <= n) {
        std::size_t pe = p;
        while (pe < n && codePoints_[pe].cp != '\n') ++pe;
        if (wrapWidth <= 0)
            lines_.push_back({p, pe, Measure(p, pe)});
        else
            Wrap(p, pe, wrapWidth);
        if (pe == n) break;
        p = pe + 1;
    }
    return !lines_.empty();
}

// Greedy word wrap of one paragraph; a word wider than the line is broken between letters.
void TextComposer::Wrap(std::size_t b, std::size_t e, int wrapWidth) {
    if (b == e) {
        lines_.push_back({b, e, 0});
        return;
    }
    std::size_t start = b;
    while (start < e) {
        std::size_t lineEnd = start;
        int lineWidth = 0;
        std::size_t cursor = start;
        while (cursor < e) {
            std::size_t wordEnd = cursor;
            while (wordEnd < e && IsSpace(wordEnd)) ++wordEnd;
            while (wordEnd < e && !IsSpace(wordEnd)) ++wordEnd;
            int w = Measure(start, wordEnd);
            if (w > wrapWidth && lineEnd > start) break;
            if (w > wrapWidth) {
                // A single word too long for the line: as many letters as fit, at least one.
                std::size_t cut = start + 1;
                while (cut < wordEnd && Measure(start, cut + 1) <= wrapWidth) ++cut;
                lineEnd = cut;
                lineWidth = Measure(start, cut);
                break;
            }
            lineEnd = wordEnd;
            lineWidth = w;
            cursor = wordEnd;
        }
        std::size_t trimmed = lineEnd;
        while (trimmed > start && IsSpace(trimmed - 1)) --trimmed;
        if (trimmed != lineEnd) lineWidth = Measure(start, trimmed);
        lines_.push_back({start, trimmed, lineWidth});
        start = lineEnd;
        while (start < e && IsSpace(start)) ++start;
    }
}

SDL_Surface* TextComposer::Canvas(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Transparent white, so blending white glyphs onto it leaves no dark edges.
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
    return s;
}

void TextComposer::Paste(TTF_Font* font, const std::string& run, SDL_Surface* canvas, int x, int y) {
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, run.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return;
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
    SDL_Rect at{x, y, glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, canvas, &at);
    SDL_FreeSurface(glyphs);
}

}  // namespace numivo::render_detail
