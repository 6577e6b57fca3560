// The renderer's text (see render_sdl.h): pictures of strings made by the font library and cached,
// measured as drawn, placed in their boxes and drawn.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/render_sdl_impl.h"

namespace numivo {

using namespace render_detail;

// Turns strings into cached textures and puts them on the screen. DrawText asks PlaceText for a
// position, which works out the box's axes and pixel sizes and gets the picture from TextPicture;
// that calls RenderText only when the cache has no match. DrawPicture then draws the outline and
// the fill as textured quads. MeasureText uses the same fonts and composer but bypasses the cache,
// so its sizes agree with unwrapped text as drawn.
const TextEntry* SdlRenderer::Impl::TextPicture(const DrawCommand& cmd, int pixels, int wrapWidth,
                                                int outline, int align) {
    const std::string& text = *cmd.text;
    bool multiLine = cmd.wrap || text.find('\n') != std::string::npos;
    // Alignment only matters between lines, so a single line is keyed with 0 and its left-aligned
    // and centred uses share one picture.
    TextKeyView key{text,
                    pixels,
                    wrapWidth,
                    outline,
                    static_cast<std::uint8_t>(cmd.style),
                    static_cast<std::uint8_t>(multiLine ? align : 0)};
    if (TextEntry* e = texts.Find(key)) {
        e->lastFrame = frame;
        return e;
    }
    TextEntry entry;
    entry.lastFrame = frame;
    RenderText(text, cmd.style, pixels, wrapWidth, outline, align, entry);
    // A failed render is stored too, with no fill, so the same text is not composed and warned
    // about again while its entry stays cached. The returned pointer relies on Trim leaving the
    // entry just inserted.
    TextEntry& stored =
        texts.Insert({text, key.pixels, key.wrapWidth, key.outline, key.style, key.align}, entry);
    texts.Trim(options.textBudgetBytes, kMaxTextEntries, frame);
    return &stored;
}

void SdlRenderer::Impl::RenderText(const std::string& text, FontStyle style, int pixels, int wrapWidth,
                                   int outline, int align, TextEntry& entry) {
    int main = style == FontStyle::Bold ? kMainBold : kMainRegular;
    TextComposer::Fonts set;
    // Slot 0 is the main font and slot 1 its companion of the same style, two places further on.
    // Either alone is enough to go on.
    set.fill[0] = fonts.Get(main, pixels, 0, frame);
    set.fill[1] = fonts.Get(main + 2, pixels, 0, frame);
    if (!set.fill[0] && !set.fill[1]) return;
    if (outline > 0) {
        set.outline[0] = set.fill[0] ? fonts.Get(main, pixels, outline, frame) : nullptr;
        set.outline[1] = set.fill[1] ? fonts.Get(main + 2, pixels, outline, frame) : nullptr;
    }
    ++stats.textRenders;
    SDL_Surface* fill = nullptr;
    SDL_Surface* ring = nullptr;
    std::string why;
    if (!composer.Compose(text, set, wrapWidth, align, outline, maxTextureSide, fill, ring, why)) {
        if (!why.empty()) LogWarning("cannot draw the text \"" + text + "\": " + why);
        return;
    }
    entry.fill = MakeTexture(renderer, fill, premultiplied, premulMode, PictureSerial());
    entry.fillW = fill->w;
    entry.fillH = fill->h;
    // Four bytes a pixel: a 200 x 50 fill counts 40000 bytes towards the text budget.
    entry.bytes += static_cast<std::size_t>(fill->w) * static_cast<std::size_t>(fill->h) * 4;
    SDL_FreeSurface(fill);
    if (!ring) return;
    // PlaceText refuses an entry without a fill, so an outline alone would never be drawn; its
    // surface is freed either way.
    if (entry.fill) {
        entry.outline = MakeTexture(renderer, ring, premultiplied, premulMode, PictureSerial());
        entry.outlineW = ring->w;
        entry.outlineH = ring->h;
        entry.bytes += static_cast<std::size_t>(ring->w) * static_cast<std::size_t>(ring->h) * 4;
    }
    SDL_FreeSurface(ring);
}

bool SdlRenderer::Impl::MeasureText(const std::string& text, FontStyle style, int pixels, int& width,
                                    int& height) {
    // Zeroed first, so every failing return leaves a size of zero.
    width = height = 0;
    if (text.empty() || pixels <= 0) return false;
    int main = style == FontStyle::Bold ? kMainBold : kMainRegular;
    TextComposer::Fonts set;
    set.fill[0] = fonts.Get(main, pixels, 0, frame);
    set.fill[1] = fonts.Get(main + 2, pixels, 0, frame);
    if (!set.fill[0] && !set.fill[1]) return false;
    SDL_Surface* fill = nullptr;
    SDL_Surface* ring = nullptr;
    std::string why;
    if (!composer.Compose(text, set, 0, 0, 0, maxTextureSide, fill, ring, why)) return false;
    width = fill->w;
    height = fill->h;
    SDL_FreeSurface(fill);
    if (ring) SDL_FreeSurface(ring);
    return true;
}

// The axes' length scales the picture, and PlaceText uses this for growth. With origin (100, 50),
// right (2, 0), down (0, 2), x 5, y 0, w 20 and h 10, the quad spans (110, 50) to (150, 70).
void SdlRenderer::Impl::DrawPicture(SDL_Texture* texture, SDL_FPoint origin, SDL_FPoint right,
                                    SDL_FPoint down, float x, float y, float w, float h, Color color,
                                    const SDL_Rect& clipRect) {
    auto at = [&](float u, float v) {
        return SDL_FPoint{origin.x + right.x * u + down.x * v, origin.y + right.y * u + down.y * v};
    };
    SDL_Color c = ToSdl(color, premultiplied);
    // Bottom-left, top-left, top-right, bottom-right: with the indices below this forms the a-b-c,
    // a-c-d pair that DrawSoftware turns into a rectangle copy.
    SDL_Vertex quad[4] = {{at(x, y + h), c, {0, 1}},
                          {at(x, y), c, {0, 0}},
                          {at(x + w, y), c, {1, 0}},
                          {at(x + w, y + h), c, {1, 1}}};
    static const std::uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (software) {
        DrawSoftware(texture, quad, kQuad, 6, clipRect);
        return;
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SetClip(clipRect);
    if (SDL_RenderGeometry(renderer, texture, quad, 4, kIndices, 6) != 0) ReportDrawFailure("a text");
    ++stats.batchesLastFrame;
}

bool SdlRenderer::Impl::PlaceText(const DrawCommand& cmd, PlacedText& t) {
    // The box takes four vertices in the list, though only the first three corners are needed to
    // find its axes.
    if (!cmd.text || cmd.text->empty() || cmd.firstVertex + 4 > list.vertices.size()) return false;
    const DrawVertex* corners = &list.vertices[cmd.firstVertex];
    SDL_FPoint bottomLeft = view.Map(corners[0].position), topLeft = view.Map(corners[1].position);
    SDL_FPoint topRight = view.Map(corners[2].position);
    for (SDL_FPoint p : {bottomLeft, topLeft, topRight}) {
        if (!SaneCoordinate(p.x) || !SaneCoordinate(p.y)) {
            ReportBadCoordinates();
            return false;
        }
    }
    SDL_FPoint right{topRight.x - topLeft.x, topRight.y - topLeft.y};
    SDL_FPoint down{bottomLeft.x - topLeft.x, bottomLeft.y - topLeft.y};
    float boxW = std::hypot(right.x, right.y), boxH = std::hypot(down.x, down.y);
    // A side of almost no length has no direction, so it is taken at a right angle to the other
    // one. If both are missing, right is (1, 0) and down is (0, 1).
    right = boxW > 1e-4f ? SDL_FPoint{right.x / boxW, right.y / boxW} : SDL_FPoint{1, 0};
    down = boxH > 1e-4f ? SDL_FPoint{down.x / boxH, down.y / boxH} : SDL_FPoint{-right.y, right.x};
    if (boxW <= 1e-4f) right = {down.y, -down.x};
    // An entrance's growth scales the picture, not the glyphs' making: the box as laid out.
    const float grown = cmd.drawScale > 1e-3f && std::isfinite(cmd.drawScale) ? cmd.drawScale : 1.0f;
    // A box 300 wide on screen at a growth of 1.5 is laid out as 200. The wrap width, and with it
    // the cached picture, therefore stays the same while the text grows; the axes put the factor
    // back at the end.
    boxW /= grown;
    boxH /= grown;

    float pixelsF = cmd.fontPixels * view.sy;
    // Written so that NaN is refused along with sizes below half a pixel.
    if (!(pixelsF >= 0.5f)) return false;
    int pixels = std::min(kMaxFontPixels, static_cast<int>(std::lround(pixelsF)));
    float outlinePixels = cmd.outlinePixels * view.sy;
    t.outline = 0;
    // A visible outline is at least one pixel: a width of 0.3 rounds to 0 and is raised to 1.
    if (cmd.outlineColor.a > 0 && outlinePixels > 0 && std::isfinite(outlinePixels))
        t.outline = std::clamp(static_cast<int>(std::lround(outlinePixels)), 1, kMaxOutlinePixels);
    int wrapWidth = cmd.wrap ? std::max(1, static_cast<int>(std::lround(std::min(boxW, kMaxCoordinate)))) : 0;
    int index = static_cast<int>(cmd.align);
    // Rows of three: index 7 gives column 1 (centred) and row 2 (bottom).
    int hAlign = index % 3, vAlign = index / 3;

    t.entry = TextPicture(cmd, pixels, wrapWidth, t.outline, hAlign);
    if (!t.entry || !t.entry->fill) return false;
    t.w = static_cast<float>(t.entry->fillW), t.h = static_cast<float>(t.entry->fillH);
    // A text 120 wide centred in a box of 200 starts at 40; one 240 wide starts at -20 and sticks
    // out equally on both sides.
    t.x = hAlign == 0 ? 0 : hAlign == 1 ? (boxW - t.w) * 0.5f : boxW - t.w;
    t.y = vAlign == 0 ? 0 : vAlign == 1 ? (boxH - t.h) * 0.5f : boxH - t.h;
    t.origin = topLeft;
    bool upright =
        grown == 1.0f && std::fabs(right.y) < 1e-4f && std::fabs(down.x) < 1e-4f && right.x > 0 && down.y > 0;
    if (upright) {
        // Whole pixels, so glyphs are copied one to one rather than resampled.
        t.origin = {std::round(topLeft.x + t.x), std::round(topLeft.y + t.y)};
        t.x = t.y = 0;
    }
    t.right = {right.x * grown, right.y * grown};
    t.down = {down.x * grown, down.y * grown};
    return true;
}

void SdlRenderer::Impl::DrawText(const DrawCommand& cmd, const SDL_Rect& cmdClip) {
    PlacedText t;
    if (!PlaceText(cmd, t)) return;
    if (tracer) {
        // The pictures' textures stand for their text only while cached: the text itself too.
        tracer->Bytes(cmd.text->data(), cmd.text->size());
        tracer->Ints(static_cast<int>(cmd.style), static_cast<int>(cmd.align), cmd.wrap, t.outline);
        tracer->Float(cmd.fontPixels);
    }
    // Drawn before the fill, which must lie on top. Its picture starts `outline` pixels further up
    // and left, so an outline of 3 shifts it by (-3, -3) from the fill.
    if (t.entry->outline) {
        float o = static_cast<float>(t.outline);
        DrawPicture(t.entry->outline, t.origin, t.right, t.down, t.x - o, t.y - o,
                    static_cast<float>(t.entry->outlineW), static_cast<float>(t.entry->outlineH),
                    cmd.outlineColor, cmdClip);
    }
    DrawPicture(t.entry->fill, t.origin, t.right, t.down, t.x, t.y, t.w, t.h,
                list.vertices[cmd.firstVertex].color, cmdClip);
}

}  // namespace numivo
