// The SDL2 renderer (see render_sdl.h): the view, the draw list's commands batched for SDL, the
// sprite pictures it caches, the software path, and frames read back; its state and the list of
// its parts are in render_sdl_impl.h, frames that keep what did not change in
// render_sdl_retained.cpp, text in render_sdl_text.cpp. Depends on SDL2,
// SDL2_image (PNG writing) and the renderer's own pieces: render_libraries.h (starting the
// libraries), render_gpu_probe.h (which renderer for a window), render_svg_raster.h (sprite
// pictures), render_font_set.h and render_text_composer.h (text pictures), render_picture_cache.h
// and render_lru_cache.h (the caches), render_soft_clip.h (the software path's geometry),
// render_sdl_parts.h (conversions, textures from surfaces, the view).
//
// Two drawing paths share the draw list:
//  - on a GPU, every mesh goes to SDL_RenderGeometry, consecutive meshes of one picture and one
//    clip batched into one call;
//  - on SDL's software renderer, whose triangle filler works in 32-bit fixed point and samples
//    nearest texels, upright rectangles (nearly everything the UI draws) become filtered
//    rectangle copies and fills, and the remaining triangles are cut to the clip rectangle and
//    split until the filler's arithmetic cannot overflow. Without that a full-screen picture
//    reads outside its texture and brings the program down.
#include "platform/render_sdl.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/camera.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/event_system.h"
#include "platform/log.h"
#include "platform/render_font_set.h"
#include "platform/render_gpu_probe.h"
#include "platform/render_libraries.h"
#include "platform/render_lru_cache.h"
#include "platform/render_picture_cache.h"
#include "platform/render_retained.h"
#include "platform/render_sdl_impl.h"
#include "platform/render_sdl_parts.h"
#include "platform/render_soft_clip.h"
#include "platform/render_svg_raster.h"
#include "platform/render_text_composer.h"
#include "platform/sprite.h"

namespace numivo {

using namespace render_detail;

// ---- the renderer -------------------------------------------------------------------------------

void SdlRenderer::Impl::ClearCaches() {
    stretches.Clear();
    sprites.Clear();
    texts.Clear();
    fonts.Clear();
}

// Textures go first, because SDL_DestroyRenderer frees what its renderer still holds and would
// leave these pointers dangling. The surface goes last, since a software renderer draws straight
// into it. Each pointer is tested and then nulled, so a second call does no harm. The caches are
// not emptied here; MakeHeadlessOutput clears them before it calls this.
void SdlRenderer::Impl::DestroyOutput() {
    for (SDL_Texture** t : {&snapshot, &scratch}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    // The retained bookkeeping describes pixels that lived in the snapshot and the output, so it
    // has to go with them.
    retained.Forget();
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
}

// Reads from the new renderer what the drawing paths branch on, so it runs after each creation and
// before the first frame. The software flag picks between DrawSoftware and batched meshes, and
// premultiplied decides how pictures and vertex colours are made.
void SdlRenderer::Impl::Describe() {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        backendName = info.name ? info.name : "";
        // A reported size of 0 means the renderer states no limit and leaves the side as it was.
        // Width and height share one limit, and the minimum can only lower it: 8192 by 4096 gives
        // at most 4096.
        if (info.max_texture_width > 0) maxTextureSide = std::min(maxTextureSide, info.max_texture_width);
        if (info.max_texture_height > 0) maxTextureSide = std::min(maxTextureSide, info.max_texture_height);
        accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    }
    software = backendName == "software";
    // Premultiplied pictures blend without dark fringes where the picture is scaled; SDL's
    // software renderer cannot blend that way, and samples them straight instead.
    premultiplied = false;
    // Support for the blend mode is found by trying it on a one-pixel texture, as SDL refuses a
    // custom mode the renderer cannot do.
    if (SDL_Texture* probe =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
        premultiplied = SDL_SetTextureBlendMode(probe, premulMode) == 0;
        SDL_DestroyTexture(probe);
    }
    // A refusal above is an expected answer, not an error, and must not turn up in a later message
    // that quotes SDL_GetError.
    SDL_ClearError();
    // The remembered clip may belong to another renderer, so the next SetClip has to reach SDL.
    clipKnown = false;
}

// Replaces the whole output with a surface and a software renderer on it. When either cannot be
// made, the partial result is released and renderer stays null, which PrepareOutput then meets as
// having no output.
bool SdlRenderer::Impl::MakeHeadlessOutput(int width, int height) {
    ClearCaches();  // pictures belong to the renderer being replaced
    DestroyOutput();
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        LogError("cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                 " drawing surface: " + SDL_GetError());
        DestroyOutput();
        return false;
    }
    Describe();
    return true;
}

void SdlRenderer::Impl::ReportBadCoordinates() {
    if (reportedBadCoordinates) return;
    reportedBadCoordinates = true;
    LogWarning(
        "skipping drawings with coordinates that are not numbers or far off the screen "
        "(further ones are skipped without a message)");
}

void SdlRenderer::Impl::ReportDrawFailure(const char* what) {
    if (reportedDrawFailure) return;
    reportedDrawFailure = true;
    LogError(std::string("SDL cannot draw ") + what + ": " + SDL_GetError());
}

// Settles the output and the mapping from screen units to output pixels for this frame. Everything
// drawn afterwards relies on view, so Draw gives up when this returns false.
bool SdlRenderer::Impl::PrepareOutput(Engine& engine) {
    int sw = engine.screenWidth(), sh = engine.screenHeight();
    // A following output is remade when the screen's size changes, which also drops every cached
    // picture. The result is not tested here because a failure leaves renderer null and the next
    // check catches it.
    if (followScreen && sw > 0 && sh > 0 && (!surface || surface->w != sw || surface->h != sh))
        MakeHeadlessOutput(sw, sh);
    int ow = 0, oh = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0 || sw <= 0 ||
        sh <= 0) {
        if (!reportedNoOutput) LogError("nothing to draw on: the renderer has no output");
        reportedNoOutput = true;
        return false;
    }
    SDL_Rect whole{0, 0, ow, oh};
    if (requestedViewport.w > 0 && requestedViewport.h > 0) {
        // A requested viewport may hang over the output's edge and is cut to it. One lying wholly
        // outside becomes empty, and the size test further down ends the frame.
        view.rect = Intersect(requestedViewport, whole);
    } else {
        // The screen's shape, as large as fits and centred: bars rather than a stretched game.
        float fit = std::min(static_cast<float>(ow) / static_cast<float>(sw),
                             static_cast<float>(oh) / static_cast<float>(sh));
        // A 1080 x 1920 screen on a 1920 x 1080 output has a fit of 0.5625: the width is 607.5,
        // rounded to 608, the height is 1080, and the view starts at x = (1920 - 608) / 2 = 656.
        // The clamp keeps at least one pixel and stops rounding from passing the output's edge.
        int w = std::clamp(static_cast<int>(std::lround(static_cast<float>(sw) * fit)), 1, ow);
        int h = std::clamp(static_cast<int>(std::lround(static_cast<float>(sh) * fit)), 1, oh);
        view.rect = {(ow - w) / 2, (oh - h) / 2, w, h};
    }
    if (view.rect.w <= 0 || view.rect.h <= 0) return false;
    view.wholeOutput = SameRect(view.rect, whole);
    // The two scales are kept apart because a requested viewport need not have the screen's shape,
    // and even a fitted one is rounded to whole pixels.
    view.sx = static_cast<float>(view.rect.w) / static_cast<float>(sw);
    view.sy = static_cast<float>(view.rect.h) / static_cast<float>(sh);
    view.screenHeight = static_cast<float>(sh);
    return true;
}

// Skips the SDL call when the clip is already set. Code that changes SDL's clip directly must
// reset clipKnown, as DrawBackdrop does, or a needed change would be skipped here.
void SdlRenderer::Impl::SetClip(const SDL_Rect& r) {
    if (clipKnown && SameRect(r, clip)) return;
    clip = r;
    clipKnown = true;
    SDL_RenderSetClipRect(renderer, &clip);
}

// Gives the output pixels a command may touch. An unclipped command gets the whole view, and a
// clip outside the view comes back empty, which makes DrawOne skip the command.
SDL_Rect SdlRenderer::Impl::OutputClip(const DrawCommand& cmd) const {
    if (!cmd.clipped) return view.rect;
    // Screen y goes up and output y goes down, so the clip's top edge, y + h, gives the output's
    // smaller y.
    SDL_FPoint a = view.Map({cmd.clipRect.x, cmd.clipRect.y + cmd.clipRect.h});
    SDL_FPoint b = view.Map({cmd.clipRect.x + cmd.clipRect.w, cmd.clipRect.y});
    // Converting a NaN or a huge float to an integer is not defined, so such a clip becomes empty
    // before the rounding.
    if (!SaneCoordinate(a.x) || !SaneCoordinate(a.y) || !SaneCoordinate(b.x) || !SaneCoordinate(b.y))
        return {0, 0, 0, 0};
    // The edges are rounded, not the size, so clips that meet still meet: one from 10.6 to 20.6
    // covers pixels 11 to 21, and its neighbour from 20.6 starts at 21.
    int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
    return Intersect({x0, y0, x1 - x0, y1 - y0}, view.rect);
}

// Builds the frame's draw list and draws it into the output without showing it: RenderFrame
// presents afterwards, while Capture reads the pixels back. It returns false only when there is
// nothing to draw on.
bool SdlRenderer::Impl::Draw(Engine& engine) {
    // Reset before anything can fail, so boxes left from an earlier frame do not describe this
    // one.
    presentWhole = true;
    presentBoxes.clear();
    if (!PrepareOutput(engine)) return false;
    // The number stamps cache entries as used and lets Stretched tell two frames running from a
    // gap. It moves on only for frames that have an output.
    ++frame;
    ++stats.frames;
    stats.batchesLastFrame = 0;
    Camera* camera = engine.mainCamera();
    const Color bg = camera ? camera->backgroundColor : Color::Black();

    // Without a camera the list stays empty, and the frame is just a black backdrop drawn by the
    // plain path.
    list.Clear();
    if (camera) {
        engine.events().CollectDrawItems(items);
        DrawContext context{camera->WorldToScreen(), 1};
        for (const DrawItem& item : items) {
            // The clip and alpha are set before Populate, so that what the graphic adds can take
            // them up.
            list.SetClip(item.clipped, item.clipRect);
            context.alpha = item.alpha;
            // The counts before Populate mark where this item's vertices and commands begin, so
            // Present changes only those and leaves earlier items alone.
            const std::size_t firstVertex = list.vertices.size(), firstCommand = list.commands.size();
            item.graphic->Populate(list, context);
            if (!item.present.IsIdentity()) list.Present(firstVertex, firstCommand, item.present);
        }
        list.SetClip(false);
    }
    // Converted vertices use the same indices as the list's. The array gets its full size here,
    // before drawing takes pointers into it, because a later resize could move it.
    vertices.resize(list.vertices.size());
    if (software && options.retainUnchanged && camera) {
        DrawRetained(bg);
    } else {
        DrawBackdrop(bg);
        DrawCommands(0);
    }
    stats.stretchCacheEntries = stretches.size();
    stats.stretchCacheBytes = stretches.bytes();
    stats.spriteCacheEntries = sprites.size();
    stats.spriteCacheBytes = sprites.bytes();
    stats.textCacheEntries = texts.size();
    stats.textCacheBytes = texts.bytes();
    return true;
}

// Paints everything below the commands. The clip is lifted first because the surround lies outside
// the view, and clipKnown is reset because SetClip was bypassed.
void SdlRenderer::Impl::DrawBackdrop(Color bg) {
    SDL_RenderSetClipRect(renderer, nullptr);
    clipKnown = false;
    if (!view.wholeOutput) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        DrawSurround();
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
    SDL_RenderFillRect(renderer, &view.rect);
    // Fills in DrawSoftRect and meshes without a texture set no blend mode of their own; they rely
    // on this one to blend by alpha.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::Impl::DrawSurround() {
    if (surroundSprite.empty()) return;
    const Sprite* sprite = SpriteLibrary::Instance().Get(surroundSprite);
    if (!sprite || !(sprite->size.x > 0 && sprite->size.y > 0)) return;
    const SDL_Rect& v = view.rect;
    // The larger ratio makes the picture detailed enough for the side that needs the most
    // enlarging. The copies below then stretch it to exactly the view's size.
    float scale =
        std::max(static_cast<float>(v.w) / sprite->size.x, static_cast<float>(v.h) / sprite->size.y);
    SDL_Texture* texture = SpriteTexture(*sprite, scale);
    int tw = 0, th = 0, ow = 0, oh = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 ||
        SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0)
        return;
    // The picture's outermost pixels are only partly covered by its shapes: they are left out,
    // so no dark line marks the mirror's edges.
    const SDL_Rect from = tw > 2 && th > 2 ? SDL_Rect{1, 1, tw - 2, th - 2} : SDL_Rect{0, 0, tw, th};
    // Tiles i, j of the view's size, (0, 0) being the view itself; an odd tile is mirrored.
    auto first = [](int origin, int side) { return -((origin + side - 1) / side); };
    // Both helpers give the outermost tile that still shows. With a view at x = 656, 608 wide, on
    // a 1920 wide output, first gives -(1263 / 608) = -2 and last gives 1263 / 608 = 2. Tile -2
    // spans -560 to 48 and tile 2 starts at 1872, so both are partly visible.
    auto last = [](int origin, int side, int whole) { return (whole - origin - 1) / side; };
    const int i0 = first(v.x, v.w), i1 = last(v.x, v.w, ow);
    const int j0 = first(v.y, v.h), j1 = last(v.y, v.h, oh);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            // The view's own place is left out, since DrawBackdrop fills it with the background
            // straight after.
            if (i == 0 && j == 0) continue;
            SDL_Rect to{v.x + i * v.w, v.y + j * v.h, v.w, v.h};
            int flip = SDL_FLIP_NONE;
            // The test is against zero, not one, because -1 % 2 is -1 in C++ and tiles left of or
            // above the view have negative numbers.
            if (i % 2 != 0) flip |= SDL_FLIP_HORIZONTAL;
            if (j % 2 != 0) flip |= SDL_FLIP_VERTICAL;
            SDL_RenderCopyEx(renderer, texture, &from, &to, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
}

// Sends the gathered meshes as one call and leaves the run empty. An inactive run costs nothing,
// so callers may flush without asking.
void SdlRenderer::Impl::Flush(Run& run) {
    if (run.active && !runIndices.empty()) {
        SetClip(run.clip);
        // The indices count from run.firstVertex, so the vertex pointer is moved there and only
        // the run's own range is passed.
        if (SDL_RenderGeometry(renderer, run.texture, vertices.data() + run.firstVertex,
                               static_cast<int>(run.endVertex - run.firstVertex), runIndices.data(),
                               static_cast<int>(runIndices.size())) != 0)
            ReportDrawFailure("a mesh");
        ++stats.batchesLastFrame;
    }
    runIndices.clear();
    run.active = false;
}

// Converts the command's vertices in place at their own indices; DrawOne has checked the range
// first. It stops at the first bad coordinate, and the vertices already written do not matter
// because the caller then drops the whole command.
bool SdlRenderer::Impl::ConvertVertices(const DrawCommand& cmd, bool premultiply) {
    for (std::uint32_t i = cmd.firstVertex; i < cmd.firstVertex + cmd.vertexCount; ++i) {
        const DrawVertex& v = list.vertices[i];
        SDL_FPoint p = view.Map(v.position);
        if (!SaneCoordinate(p.x) || !SaneCoordinate(p.y)) return false;
        // Screen uv has y up; SDL's texture rows go down.
        vertices[i] = {p, ToSdl(v.color, premultiply), {v.uv.x, 1.0f - v.uv.y}};
    }
    return true;
}

// Draws commands from up to but not including to, in list order, with to cut to the list's length.
// With a list of boxes, only commands whose own box touches one of them are drawn; boxes[i] must
// therefore belong to commands[i].
void SdlRenderer::Impl::DrawCommands(std::size_t from, std::size_t to,
                                     const std::vector<RetainedFrames::Box>* only) {
    // Pictures have one raster scale for both directions, so the view's two scales are averaged.
    const float rasterUnit = 0.5f * (view.sx + view.sy);
    Run run;
    to = std::min(to, list.commands.size());
    for (std::size_t i = from; i < to; ++i) {
        if (only) {
            // The boxes it touches, as one rectangle: what of it must be drawn again.
            RetainedFrames::Box touched;
            for (const RetainedFrames::Box& b : *only)
                if (b.Touches(boxes[i])) touched = touched.Join(b);
            if (touched.Empty()) continue;
            // DrawSoftRect reads this bound while the command is drawn. It is switched off right
            // after, so that it cannot cut a later drawing.
            repaintBounded = true;
            repaintBound = {touched.x0, touched.y0, touched.x1 - touched.x0, touched.y1 - touched.y0};
        }
        DrawOne(list.commands[i], rasterUnit, run);
        repaintBounded = false;
    }
    Flush(run);
}

// Checks one command and passes it to the text, software or batched path. A command that fails a
// check is left out whole and the rest of the frame goes on.
void SdlRenderer::Impl::DrawOne(const DrawCommand& cmd, float rasterUnit, Run& run) {
    SDL_Rect cmdClip = OutputClip(cmd);
    if (cmdClip.w <= 0 || cmdClip.h <= 0) return;
    if (cmd.kind == DrawCommand::Kind::Text) {
        // Meshes still waiting in the run come earlier in the list, so they must reach SDL before
        // the text or they would cover it.
        Flush(run);
        DrawText(cmd, cmdClip);
        return;
    }
    if (cmd.firstVertex + cmd.vertexCount > list.vertices.size() ||
        cmd.firstIndex + cmd.indexCount > list.indices.size())
        return;
    // Indices count from the command's own first vertex, so each must be below vertexCount. One
    // that is not would read another command's vertices or past the array, so the whole mesh is
    // dropped.
    bool indicesValid = true;
    for (std::uint32_t k = cmd.firstIndex; k < cmd.firstIndex + cmd.indexCount; ++k)
        indicesValid = indicesValid && list.indices[k] < cmd.vertexCount;
    if (!indicesValid) return;
    SDL_Texture* texture = nullptr;
    if (cmd.sprite) {
        texture = SpriteTexture(*cmd.sprite, cmd.rasterScale * rasterUnit);
        if (!texture) return;
        // The texture's address alone would not do as a fingerprint, since a freed address can be
        // used again. The sprite and its revision make a changed picture a changed command.
        if (tracer) {
            tracer->Word(reinterpret_cast<std::uintptr_t>(cmd.sprite));
            tracer->Word(cmd.sprite->revision);
        }
    }
    // Colours are premultiplied only for a premultiplied picture. A mesh without a texture is
    // blended by the renderer's ordinary draw mode, which expects straight colours.
    if (!ConvertVertices(cmd, texture && premultiplied)) {
        ReportBadCoordinates();
        return;
    }
    if (software) {
        DrawSoftware(texture, &vertices[cmd.firstVertex], &list.indices[cmd.firstIndex], cmd.indexCount,
                     cmdClip);
        return;
    }
    // A run has one texture, one clip and vertices in rising order. A command that starts before
    // the run's end would break that order and could need a negative offset, so it begins a new
    // run.
    if (run.active &&
        (texture != run.texture || !SameRect(cmdClip, run.clip) || cmd.firstVertex < run.endVertex))
        Flush(run);
    if (!run.active) run = {true, texture, cmdClip, cmd.firstVertex, cmd.firstVertex};
    // Moves the command's indices to count from the run's start: in a run starting at vertex 8, a
    // command starting at 12 has offset 4, and its indices 0, 1, 2 become 4, 5, 6.
    int offset = static_cast<int>(cmd.firstVertex - run.firstVertex);
    for (std::uint32_t k = cmd.firstIndex; k < cmd.firstIndex + cmd.indexCount; ++k)
        runIndices.push_back(offset + static_cast<int>(list.indices[k]));
    run.endVertex = cmd.firstVertex + cmd.vertexCount;
}

// Walks the triangles in order, drawing upright rectangles at once and gathering the others until
// a rectangle or the end comes. While tracing, the same walk is made but its results go to the
// tracer, so the fingerprint follows exactly what would be drawn.
void SdlRenderer::Impl::DrawSoftware(SDL_Texture* texture, const SDL_Vertex* v, const std::uint32_t* indices,
                                     std::uint32_t count, const SDL_Rect& clipRect) {
    if (tracer)
        Trace(clipRect);
    else
        SetClip(clipRect);
    int tw = 0, th = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    softVertices.clear();
    softIndices.clear();
    // One or two indices left over at the end do not make a triangle and are ignored.
    for (std::uint32_t k = 0; k + 3 <= count; k += 3) {
        const SDL_Vertex& a = v[indices[k]];
        const SDL_Vertex& b = v[indices[k + 1]];
        const SDL_Vertex& c = v[indices[k + 2]];
        // Looks for a quad written as a, b, c, a, c, d, such as indices 0, 1, 2, 0, 2, 3. Two
        // triangles in another order are still drawn, only as triangles.
        if (k + 6 <= count && indices[k + 3] == indices[k] && indices[k + 4] == indices[k + 2]) {
            const SDL_Vertex& d = v[indices[k + 5]];
            const SDL_Vertex* quad[4] = {&a, &b, &c, &d};
            if (IsUprightRect(quad, texture != nullptr)) {
                // Triangles gathered so far lie under this rectangle and have to be drawn first.
                FlushSoftTriangles(texture);
                DrawSoftRect(texture, tw, th, quad, clipRect);
                // Together with the loop's own step this passes over both triangles of the quad.
                k += 3;
                continue;
            }
        }
        AddSoftTriangle(ToSoft(a), ToSoft(b), ToSoft(c), clipRect, texture ? std::max(tw, th) : 0,
                        softVertices, softIndices);
    }
    FlushSoftTriangles(texture);
}

// Draws one upright quad as a fill or a picture copy, after cutting it to the clip and to whole
// pixels. The first corner's colour is used for all of it, so the quad must have a single colour.
void SdlRenderer::Impl::DrawSoftRect(SDL_Texture* texture, int tw, int th, const SDL_Vertex* const q[4],
                                     const SDL_Rect& clipRect) {
    SoftRect cut;
    if (!CutUprightRect(q, tw, th, clipRect, cut)) return;
    const SDL_Color& c = q[0]->color;
    // The fingerprint is taken from the cut, rounded rectangles, so a move that rounds to the same
    // pixels counts as no change.
    if (tracer) {
        tracer->Word(reinterpret_cast<std::uintptr_t>(texture));
        tracer->Word((std::uint64_t{c.r} << 24) | (std::uint64_t{c.g} << 16) | (std::uint64_t{c.b} << 8) |
                     c.a);
        tracer->Word(static_cast<std::uint64_t>(cut.flip));
        Trace(cut.src);
        Trace(cut.dst);
        tracer->Cover(cut.dst.x, cut.dst.y, cut.dst.x + cut.dst.w, cut.dst.y + cut.dst.h);
        return;
    }
    // Repainting boxes, a fill or an unscaled copy needs drawing only over them (and gives the
    // same pixels there); a scaled, flipped or triangle drawing is drawn whole.
    auto bound = [&](SDL_Rect* src) {
        // Returns false when nothing is left to draw. The source moves by as much as the target: a
        // target starting at x = 100, 50 wide, bounded from 120, becomes 30 wide and the source
        // starts 20 further in. That holds only at one source pixel for each target pixel.
        if (!repaintBounded) return true;
        SDL_Rect to;
        if (!SDL_IntersectRect(&cut.dst, &repaintBound, &to)) return false;
        if (src) *src = {src->x + (to.x - cut.dst.x), src->y + (to.y - cut.dst.y), to.w, to.h};
        cut.dst = to;
        return true;
    };
    if (!texture) {
        if (!bound(nullptr)) return;
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        if (SDL_RenderFillRect(renderer, &cut.dst) != 0) ReportDrawFailure("a rectangle");
        ++stats.batchesLastFrame;
        return;
    }
    // A picture already stretched to the target's size turns the scaled copy into an unscaled one,
    // which can then be bounded below. When there is none, texture and source stay as they are and
    // SDL does the scaling.
    if (cut.flip == SDL_FLIP_NONE && (cut.src.w != cut.dst.w || cut.src.h != cut.dst.h))
        if (SDL_Texture* stretched = Stretched(texture, cut.src, cut.dst.w, cut.dst.h)) {
            texture = stretched;
            cut.src = {0, 0, cut.dst.w, cut.dst.h};
        }
    // Tested after the swap above, so a stretched picture counts as unscaled. Cutting a scaled
    // copy would change how its texels fall, so that one is drawn whole.
    if (cut.flip == SDL_FLIP_NONE && cut.src.w == cut.dst.w && cut.src.h == cut.dst.h && !bound(&cut.src))
        return;
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    int rc = cut.flip == SDL_FLIP_NONE ? SDL_RenderCopy(renderer, texture, &cut.src, &cut.dst)
                                       : SDL_RenderCopyEx(renderer, texture, &cut.src, &cut.dst, 0, nullptr,
                                                          static_cast<SDL_RendererFlip>(cut.flip));
    if (rc != 0) ReportDrawFailure("a picture");
    // The modulation is taken when the copy is queued; meshes of the same picture carry
    // their own colours.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    ++stats.batchesLastFrame;
}

// Returns a cached copy of the source rectangle at exactly w x h, or null when the caller should
// let SDL scale. The cache keeps ownership of the texture.
SDL_Texture* SdlRenderer::Impl::Stretched(SDL_Texture* texture, const SDL_Rect& from, int w, int h) {
    const auto serial =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(texture)));
    // The key uses the serial stored with the texture, not its address, which a later texture
    // could take over. A texture without a serial cannot be told apart that way and is not cached.
    if (serial == 0 || w <= 0 || h <= 0) return nullptr;
    StretchKey key{serial, from.x, from.y, from.w, from.h, w, h};
    // An entry may hold a null texture from a stretch that failed; returning it sends the caller
    // to SDL's scaling without another try.
    if (StretchEntry* e = stretches.Find(key)) {
        e->lastFrame = frame;
        return e->texture;
    }
    // Kept only once drawn in two frames running: a picture growing or shrinking frame by frame
    // (a merge's swell) is stretched by SDL as before, rather than filling the cache.
    if (stretchSeenFrame != frame) {
        // The first request of a new frame turns the last list into the earlier one. If that list
        // is from frame 6 and this is frame 8, a frame was missed, so it is emptied and nothing in
        // it counts as seen just before.
        stretchSeenBefore.swap(stretchSeenNow);
        if (stretchSeenFrame + 1 != frame) stretchSeenBefore.clear();
        stretchSeenNow.clear();
        stretchSeenFrame = frame;
    }
    if (std::find(stretchSeenBefore.begin(), stretchSeenBefore.end(), key) == stretchSeenBefore.end()) {
        // A first sighting is only noted. Asking again within the same frame still gives null,
        // because the search looks at the previous frame's list.
        stretchSeenNow.push_back(key);
        return nullptr;
    }
    // What SDL does for a scaled copy it blends: the source rectangle stretched, filtered, into a
    // picture of the drawn size in the source's format, which is then blended unscaled.
    Uint32 format = 0;
    int tw = 0, th = 0;
    void* pixels = nullptr;
    int pitch = 0;
    StretchEntry entry;
    entry.lastFrame = frame;
    // Only streaming textures can be locked. SDL's software renderer then hands out the texture's
    // own pixels, so source wraps them without a copy and must not be used after the unlock.
    if (SDL_QueryTexture(texture, &format, nullptr, &tw, &th) == 0 &&
        SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels, tw, th, 32, pitch, format);
        SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(texture, &blend);
        if (source && drawn && SDL_SoftStretchLinear(source, &from, drawn, nullptr) == 0) {
            entry.texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, w, h);
            if (entry.texture &&
                SDL_UpdateTexture(entry.texture, nullptr, drawn->pixels, drawn->pitch) == 0) {
                SDL_SetTextureBlendMode(entry.texture, blend);
            } else if (entry.texture) {
                // A texture whose pixels could not be filled in must not be drawn, so it is
                // destroyed and the entry keeps null.
                SDL_DestroyTexture(entry.texture);
                entry.texture = nullptr;
            }
        }
        if (source) SDL_FreeSurface(source);
        if (drawn) SDL_FreeSurface(drawn);
        SDL_UnlockTexture(texture);
    }
    SDL_ClearError();
    // A stretch that cannot be made is left to SDL, as before (and not tried again while kept).
    entry.bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    SDL_Texture* made = entry.texture;
    stretches.Insert(key, entry);
    stretches.Trim(options.stretchBudgetBytes, kMaxSpriteEntries, frame);
    return made;
}

// Draws the gathered triangles under the clip DrawSoftware has set, then empties both arrays. It
// must run before the texture changes, as one call carries one texture.
void SdlRenderer::Impl::FlushSoftTriangles(SDL_Texture* texture) {
    if (softIndices.empty()) return;
    if (tracer) {
        // The triangle filler places by the exact coordinates: a pixel to spare around them.
        tracer->Word(reinterpret_cast<std::uintptr_t>(texture));
        // Positions go in as exact floats, unlike those of rectangles, so even a move of less than
        // a pixel changes the fingerprint.
        for (const SDL_Vertex& v : softVertices) {
            tracer->Float(v.position.x);
            tracer->Float(v.position.y);
            tracer->Float(v.tex_coord.x);
            tracer->Float(v.tex_coord.y);
            tracer->Word((std::uint64_t{v.color.r} << 24) | (std::uint64_t{v.color.g} << 16) |
                         (std::uint64_t{v.color.b} << 8) | v.color.a);
            // A vertex at x = 10.3 covers pixels from 9 up to 12: floor gives 10 less one, ceil
            // gives 11 plus one.
            tracer->Cover(static_cast<int>(std::floor(v.position.x)) - 1,
                          static_cast<int>(std::floor(v.position.y)) - 1,
                          static_cast<int>(std::ceil(v.position.x)) + 1,
                          static_cast<int>(std::ceil(v.position.y)) + 1);
        }
        // The same vertices joined in another way make other triangles, so the indices belong in
        // the fingerprint too.
        for (int i : softIndices) tracer->Word(static_cast<std::uint64_t>(i));
        // Emptied here as well, or the next flush would trace these triangles again.
        softVertices.clear();
        softIndices.clear();
        return;
    }
    if (SDL_RenderGeometry(renderer, texture, softVertices.data(), static_cast<int>(softVertices.size()),
                           softIndices.data(), static_cast<int>(softIndices.size())) != 0)
        ReportDrawFailure("a mesh");
    ++stats.batchesLastFrame;
    softVertices.clear();
    softIndices.clear();
}

// Logs each sprite once per revision, so a broken picture drawn every frame gives one message,
// while a changed one that is still broken is reported anew.
void SdlRenderer::Impl::ReportSprite(const Sprite& sprite, const std::string& why) {
    std::pair<const Sprite*, unsigned> id{&sprite, sprite.revision};
    if (std::find(reportedSprites.begin(), reportedSprites.end(), id) != reportedSprites.end()) return;
    reportedSprites.push_back(id);
    LogError("cannot draw the picture \"" + sprite.name + "\": " + why);
}

SDL_Texture* SdlRenderer::Impl::SpriteTexture(const Sprite& sprite, float scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale)) return nullptr;
    // Nearby scales share one picture. Buckets are steps of log2, rounded up so the picture is
    // hardly ever made smaller than it is drawn: scale 1 gives bucket 0 and scale 2 gives
    // kBucketsPerOctave. The small subtraction keeps float noise just above a step from picking
    // the next larger one.
    int bucket = static_cast<int>(std::ceil(kBucketsPerOctave * std::log2(scale) - 1e-3f));
    bucket = std::clamp(bucket, -64, 64);
    SpriteKey key{&sprite, sprite.revision, bucket};
    // A picture that failed is cached as a null texture, so it is not rasterised again while its
    // entry stays.
    if (SpriteEntry* e = sprites.Find(key)) {
        e->lastFrame = frame;
        return e->texture;
    }
    SpriteEntry entry;
    entry.lastFrame = frame;
    // The picture is made at the bucket's scale, not the one asked for, so it suits every request
    // that falls in the same bucket.
    entry.texture = Rasterise(sprite, std::exp2(static_cast<float>(bucket) / kBucketsPerOctave), entry.bytes);
    SDL_Texture* texture = entry.texture;
    sprites.Insert(key, entry);
    sprites.Trim(options.spriteBudgetBytes, kMaxSpriteEntries, frame);
    return texture;
}

// Turns the sprite's SVG into a texture, or returns null after reporting why. The bytes are set
// once a picture exists; the earlier failures leave the caller's value untouched.
SDL_Texture* SdlRenderer::Impl::Rasterise(const Sprite& sprite, float scale, std::size_t& bytes) {
    if (!(sprite.size.x > 0 && sprite.size.y > 0) || !std::isfinite(sprite.size.x) ||
        !std::isfinite(sprite.size.y)) {
        ReportSprite(sprite, "it has no size");
        return nullptr;
    }
    // The rasteriser sizes the picture by the SVG's own frame (and keeps what it parsed when
    // there is none).
    if (sprite.svg.find("<svg") == std::string::npos || SpriteLibrary::ParseSvgSize(sprite.svg) == Vec2{}) {
        ReportSprite(sprite, "its SVG has no <svg> element with a width and height or a viewBox");
        return nullptr;
    }
    float longest = std::max(sprite.size.x, sprite.size.y);
    // Lowering the scale keeps the proportions, where cutting each side alone would not. With a
    // limit of 4096, a 100 x 50 sprite is held to scale 40.96 and becomes 4096 x 2048.
    scale = std::min(scale, static_cast<float>(maxTextureSide) / longest);
    int w = std::clamp(static_cast<int>(std::ceil(sprite.size.x * scale - 1e-3f)), 1, maxTextureSide);
    int h = std::clamp(static_cast<int>(std::ceil(sprite.size.y * scale - 1e-3f)), 1, maxTextureSide);
    ++stats.spriteRasterisations;
    // Old errors are cleared so that the reason reported below comes from this attempt.
    SDL_ClearError();
    SDL_Surface* picture = RasteriseSvg(sprite.svg, w, h, svgScratch);
    if (!picture || picture->w <= 0 || picture->h <= 0) {
        std::string error = IMG_GetError();
        ReportSprite(sprite,
                     "its SVG cannot be rasterised" + (error.empty() ? std::string() : " (" + error + ")"));
        if (picture) SDL_FreeSurface(picture);
        return nullptr;
    }
    SDL_Texture* texture = MakeTexture(renderer, picture, premultiplied, premulMode, PictureSerial());
    bytes = static_cast<std::size_t>(picture->w) * static_cast<std::size_t>(picture->h) * 4;
    SDL_FreeSurface(picture);
    if (!texture) {
        ReportSprite(sprite, std::string("no texture for it: ") + SDL_GetError());
        bytes = 0;
    }
    return texture;
}

// Draws the frame anew and reads it back without presenting it, because a back buffer's content
// cannot be relied on after a present. On failure width and height are left alone, though rgb may
// already have been resized.
bool SdlRenderer::Impl::Capture(Engine& engine, std::vector<std::uint8_t>& rgb, int& width, int& height) {
    if (!Draw(engine)) {
        LogError("cannot capture the frame: nothing could be drawn");
        return false;
    }
    // With a window, the output now holds a frame that was drawn but not shown.
    unpresented = window != nullptr;
    SDL_Rect r = view.rect;
    if (options.captureWholeOutput && SDL_GetRendererOutputSize(renderer, &r.w, &r.h) == 0) r.x = r.y = 0;
    // Three bytes a pixel and no padding between rows, matching the pitch of r.w * 3 given to SDL.
    rgb.resize(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 3);
    if (SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGB24, rgb.data(), r.w * 3) != 0) {
        LogError(std::string("cannot read the frame back: ") + SDL_GetError());
        return false;
    }
    width = r.w;
    height = r.h;
    return true;
}

bool SdlRenderer::Impl::CaptureToPng(Engine& engine, const std::string& path) {
    if (path.empty()) {
        LogError("cannot write a capture: no file name given");
        return false;
    }
    int w = 0, h = 0;
    if (!Capture(engine, captureRgb, w, h)) return false;
    // The surface only points into captureRgb, so the buffer must stay unchanged until the surface
    // is freed. Its pitch of w * 3 matches the packed rows Capture writes.
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(captureRgb.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
    if (!picture) {
        LogError(std::string("cannot write the capture ") + path + ": " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(picture, path.c_str()) == 0;
    SDL_FreeSurface(picture);
    if (!ok) LogError("cannot write the capture " + path + ": " + IMG_GetError());
    return ok;
}

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlRenderer::~SdlRenderer() = default;

std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(SDL_Window* window, Options options) {
    if (!window) {
        LogError("cannot make a renderer: no window");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->options = options;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the frame loop paces itself
    // The GPU is looked for only when OpenGL run on the processor is not acceptable; otherwise an
    // accelerated renderer is tried at once.
    if (options.allowAccelerated && (options.allowProcessorGl || MayHaveGpu())) {
        impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        // An accelerated renderer may still turn out to draw on the processor, which shows only
        // once it exists. It is then destroyed and the software renderer below takes its place.
        if (impl->renderer && !options.allowProcessorGl && DrawsOnProcessor(impl->renderer)) {
            SDL_DestroyRenderer(impl->renderer);
            impl->renderer = nullptr;
        }
    }
    if (!impl->renderer) {
        // Present through the window system's shared memory, not through a software OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!impl->renderer) {
        LogError(std::string("cannot make a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    impl->Describe();
    LogInfo("drawing with SDL's " + impl->backendName + " renderer");
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

// Takes two positive sizes, or 0 x 0 to follow the screen. A single zero, as in 0 x 600, is
// refused, as are negative sizes and very large ones.
std::unique_ptr<SdlRenderer> SdlRenderer::CreateHeadless(int outputWidth, int outputHeight, Options options) {
    if (outputWidth < 0 || outputHeight < 0 || (outputWidth == 0) != (outputHeight == 0) ||
        outputWidth > kMaxTextureSide * 4 || outputHeight > kMaxTextureSide * 4) {
        LogError("cannot make a " + std::to_string(outputWidth) + " x " + std::to_string(outputHeight) +
                 " drawing surface: both sizes must be positive (and sensible), or both zero to follow the "
                 "screen");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->followScreen = outputWidth == 0;
    // A following output has no renderer for Describe to ask until its first frame, so the name
    // and path are set beforehand.
    impl->backendName = "software";
    impl->software = true;
    // A following output is made at the first frame, when the screen size is known.
    if (!impl->followScreen && !impl->MakeHeadlessOutput(outputWidth, outputHeight)) return nullptr;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

// A frame that could not be drawn is not presented, so the window keeps what it showed.
void SdlRenderer::RenderFrame(Engine& engine) {
    if (impl_->Draw(engine)) impl_->Present();
}

bool SdlRenderer::Capture(Engine& engine, std::vector<std::uint8_t>& rgb, int& width, int& height) {
    return impl_->Capture(engine, rgb, width, height);
}

bool SdlRenderer::CaptureToPng(Engine& engine, const std::string& path) {
    return impl_->CaptureToPng(engine, path);
}

bool SdlRenderer::MeasureText(const std::string& text, FontStyle style, int pixels, int& width, int& height) {
    return impl_->MeasureText(text, style, pixels, width, height);
}

// Draws nothing by itself; it makes the next frame start afresh instead of building on the last
// one.
void SdlRenderer::RedrawWhole() {
    impl_->retained.Forget();
}

void SdlRenderer::SetSurroundSprite(const std::string& name) {
    impl_->surroundSprite = name;
}

void SdlRenderer::SetViewport(int x, int y, int width, int height) {
    // A size that is not positive is stored as an empty rectangle, which PrepareOutput takes as a
    // call for the fitted, centred view.
    impl_->requestedViewport = width > 0 && height > 0 ? SDL_Rect{x, y, width, height} : SDL_Rect{0, 0, 0, 0};
}

const std::string& SdlRenderer::backendName() const {
    return impl_->backendName;
}
bool SdlRenderer::accelerated() const {
    return impl_->accelerated;
}
bool SdlRenderer::outputMeetsWindowAtBottom() const {
    // "opengl" and "opengles2" place their viewport from the bottom of the size SDL believes in.
    return impl_->window && impl_->backendName.rfind("opengl", 0) == 0;
}
const SDL_Surface* SdlRenderer::outputSurface() const {
    // Null for a window's renderer, and for a following output before its first frame. The
    // renderer owns the surface and replaces it when a following output changes size, so the
    // pointer should not be kept across frames.
    return impl_->surface;
}

SdlRenderer::Stats SdlRenderer::stats() const {
    return impl_->stats;
}

}  // namespace numivo
