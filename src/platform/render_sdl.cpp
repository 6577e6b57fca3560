// The SDL2 renderer (see render_sdl.h): the view, the draw list's commands batched for SDL, the
// sprite and text pictures it caches, the software path, and frames read back. Depends on SDL2,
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
#include "platform/render_sdl_parts.h"
#include "platform/render_soft_clip.h"
#include "platform/render_svg_raster.h"
#include "platform/render_text_composer.h"
#include "platform/sprite.h"

namespace numivo {

using namespace render_detail;

// ---- the renderer -------------------------------------------------------------------------------

struct SdlRenderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless output
    bool followScreen = false;       // headless output sized to the engine's screen
    bool premultiplied = false;
    bool accelerated = false;
    bool software = false;  // SDL's software renderer: see the top of this file
    bool reportedNoOutput = false;
    bool reportedBadCoordinates = false;
    bool reportedDrawFailure = false;
    SDL_BlendMode premulMode = PremultipliedBlend();
    std::string backendName;
    Options options;
    SDL_Rect requestedViewport{0, 0, 0, 0};
    std::string surroundSprite;
    int maxTextureSide = kMaxTextureSide;

    View view;
    SDL_Rect clip{0, 0, 0, 0};
    bool clipKnown = false;
    std::uint64_t frame = 0;
    Stats stats;

    DrawList list;
    std::vector<DrawItem> items;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> runIndices;
    std::vector<SDL_Vertex> softVertices;
    std::vector<int> softIndices;
    std::vector<std::uint8_t> captureRgb;
    std::string svgScratch;

    FontSet fonts;
    TextComposer composer;
    LruCache<SpriteKey, SpriteEntry, SpriteKeyHash> sprites;
    LruCache<TextKey, TextEntry, TextKeyHash, TextKeyEqual> texts;
    std::vector<std::pair<const Sprite*, unsigned>> reportedSprites;

    Impl() { AcquireLibraries(); }
    ~Impl() {
        ClearCaches();
        DestroyOutput();
        ReleaseLibraries();
    }

    void ClearCaches() {
        sprites.Clear();
        texts.Clear();
        fonts.Clear();
    }
    void DestroyOutput() {
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        if (surface) SDL_FreeSurface(surface);
        surface = nullptr;
    }
    void Describe() {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0) {
            backendName = info.name ? info.name : "";
            if (info.max_texture_width > 0) maxTextureSide = std::min(maxTextureSide, info.max_texture_width);
            if (info.max_texture_height > 0)
                maxTextureSide = std::min(maxTextureSide, info.max_texture_height);
            accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        }
        software = backendName == "software";
        // Premultiplied pictures blend without dark fringes where the picture is scaled; SDL's
        // software renderer cannot blend that way, and samples them straight instead.
        premultiplied = false;
        if (SDL_Texture* probe =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
            premultiplied = SDL_SetTextureBlendMode(probe, premulMode) == 0;
            SDL_DestroyTexture(probe);
        }
        SDL_ClearError();
        clipKnown = false;
    }

    bool MakeHeadlessOutput(int width, int height) {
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

    void ReportBadCoordinates() {
        if (reportedBadCoordinates) return;
        reportedBadCoordinates = true;
        LogWarning(
            "skipping drawings with coordinates that are not numbers or far off the screen "
            "(further ones are skipped without a message)");
    }

    void ReportDrawFailure(const char* what) {
        if (reportedDrawFailure) return;
        reportedDrawFailure = true;
        LogError(std::string("SDL cannot draw ") + what + ": " + SDL_GetError());
    }

    // ---- a frame

    bool PrepareOutput(Engine& engine) {
        int sw = engine.screenWidth(), sh = engine.screenHeight();
        if (followScreen && sw > 0 && sh > 0 && (!surface || surface->w != sw || surface->h != sh))
            MakeHeadlessOutput(sw, sh);
        int ow = 0, oh = 0;
        if (!renderer || SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0 ||
            sw <= 0 || sh <= 0) {
            if (!reportedNoOutput) LogError("nothing to draw on: the renderer has no output");
            reportedNoOutput = true;
            return false;
        }
        SDL_Rect whole{0, 0, ow, oh};
        if (requestedViewport.w > 0 && requestedViewport.h > 0) {
            view.rect = Intersect(requestedViewport, whole);
        } else {
            // The screen's shape, as large as fits and centred: bars rather than a stretched game.
            float fit = std::min(static_cast<float>(ow) / static_cast<float>(sw),
                                 static_cast<float>(oh) / static_cast<float>(sh));
            int w = std::clamp(static_cast<int>(std::lround(static_cast<float>(sw) * fit)), 1, ow);
            int h = std::clamp(static_cast<int>(std::lround(static_cast<float>(sh) * fit)), 1, oh);
            view.rect = {(ow - w) / 2, (oh - h) / 2, w, h};
        }
        if (view.rect.w <= 0 || view.rect.h <= 0) return false;
        view.wholeOutput = SameRect(view.rect, whole);
        view.sx = static_cast<float>(view.rect.w) / static_cast<float>(sw);
        view.sy = static_cast<float>(view.rect.h) / static_cast<float>(sh);
        view.screenHeight = static_cast<float>(sh);
        return true;
    }

    void SetClip(const SDL_Rect& r) {
        if (clipKnown && SameRect(r, clip)) return;
        clip = r;
        clipKnown = true;
        SDL_RenderSetClipRect(renderer, &clip);
    }

    // The clip rectangle of a command in output pixels; empty when nothing of it can show.
    SDL_Rect OutputClip(const DrawCommand& cmd) const {
        if (!cmd.clipped) return view.rect;
        SDL_FPoint a = view.Map({cmd.clipRect.x, cmd.clipRect.y + cmd.clipRect.h});
        SDL_FPoint b = view.Map({cmd.clipRect.x + cmd.clipRect.w, cmd.clipRect.y});
        if (!SaneCoordinate(a.x) || !SaneCoordinate(a.y) || !SaneCoordinate(b.x) || !SaneCoordinate(b.y))
            return {0, 0, 0, 0};
        int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
        int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
        return Intersect({x0, y0, x1 - x0, y1 - y0}, view.rect);
    }

    bool Draw(Engine& engine) {
        if (!PrepareOutput(engine)) return false;
        ++frame;
        ++stats.frames;
        stats.batchesLastFrame = 0;
        Camera* camera = engine.mainCamera();
        Color bg = camera ? camera->backgroundColor : Color::Black();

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
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        if (!camera) return true;

        list.Clear();
        engine.events().CollectDrawItems(items);
        DrawContext context{camera->WorldToScreen(), 1};
        for (const DrawItem& item : items) {
            list.SetClip(item.clipped, item.clipRect);
            context.alpha = item.alpha;
            const std::size_t firstVertex = list.vertices.size(), firstCommand = list.commands.size();
            item.graphic->Populate(list, context);
            if (!item.present.IsIdentity()) list.Present(firstVertex, firstCommand, item.present);
        }
        list.SetClip(false);
        DrawCommands();
        stats.spriteCacheEntries = sprites.size();
        stats.spriteCacheBytes = sprites.bytes();
        stats.textCacheEntries = texts.size();
        stats.textCacheBytes = texts.bytes();
        return true;
    }

    // The surround picture over the output around the view: the picture at the view's size on
    // the view, repeated outwards and mirrored at every edge, so it runs on without a seam.
    void DrawSurround() {
        if (surroundSprite.empty()) return;
        const Sprite* sprite = SpriteLibrary::Instance().Get(surroundSprite);
        if (!sprite || !(sprite->size.x > 0 && sprite->size.y > 0)) return;
        const SDL_Rect& v = view.rect;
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
        auto last = [](int origin, int side, int whole) { return (whole - origin - 1) / side; };
        const int i0 = first(v.x, v.w), i1 = last(v.x, v.w, ow);
        const int j0 = first(v.y, v.h), j1 = last(v.y, v.h, oh);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                if (i == 0 && j == 0) continue;
                SDL_Rect to{v.x + i * v.w, v.y + j * v.h, v.w, v.h};
                int flip = SDL_FLIP_NONE;
                if (i % 2 != 0) flip |= SDL_FLIP_HORIZONTAL;
                if (j % 2 != 0) flip |= SDL_FLIP_VERTICAL;
                SDL_RenderCopyEx(renderer, texture, &from, &to, 0, nullptr,
                                 static_cast<SDL_RendererFlip>(flip));
            }
    }

    // ---- meshes

    struct Run {
        bool active = false;
        SDL_Texture* texture = nullptr;
        SDL_Rect clip{};
        std::uint32_t firstVertex = 0, endVertex = 0;
    };

    void Flush(Run& run) {
        if (run.active && !runIndices.empty()) {
            SetClip(run.clip);
            if (SDL_RenderGeometry(renderer, run.texture, vertices.data() + run.firstVertex,
                                   static_cast<int>(run.endVertex - run.firstVertex), runIndices.data(),
                                   static_cast<int>(runIndices.size())) != 0)
                ReportDrawFailure("a mesh");
            ++stats.batchesLastFrame;
        }
        runIndices.clear();
        run.active = false;
    }

    bool ConvertVertices(const DrawCommand& cmd, bool premultiply) {
        for (std::uint32_t i = cmd.firstVertex; i < cmd.firstVertex + cmd.vertexCount; ++i) {
            const DrawVertex& v = list.vertices[i];
            SDL_FPoint p = view.Map(v.position);
            if (!SaneCoordinate(p.x) || !SaneCoordinate(p.y)) return false;
            // Screen uv has y up; SDL's texture rows go down.
            vertices[i] = {p, ToSdl(v.color, premultiply), {v.uv.x, 1.0f - v.uv.y}};
        }
        return true;
    }

    void DrawCommands() {
        vertices.resize(list.vertices.size());
        float rasterUnit = 0.5f * (view.sx + view.sy);
        Run run;
        for (const DrawCommand& cmd : list.commands) {
            SDL_Rect cmdClip = OutputClip(cmd);
            if (cmdClip.w <= 0 || cmdClip.h <= 0) continue;
            if (cmd.kind == DrawCommand::Kind::Text) {
                Flush(run);
                DrawText(cmd, cmdClip);
                continue;
            }
            if (cmd.firstVertex + cmd.vertexCount > list.vertices.size() ||
                cmd.firstIndex + cmd.indexCount > list.indices.size())
                continue;
            bool indicesValid = true;
            for (std::uint32_t k = cmd.firstIndex; k < cmd.firstIndex + cmd.indexCount; ++k)
                indicesValid = indicesValid && list.indices[k] < cmd.vertexCount;
            if (!indicesValid) continue;
            SDL_Texture* texture = nullptr;
            if (cmd.sprite) {
                texture = SpriteTexture(*cmd.sprite, cmd.rasterScale * rasterUnit);
                if (!texture) continue;
            }
            if (!ConvertVertices(cmd, texture && premultiplied)) {
                ReportBadCoordinates();
                continue;
            }
            if (software) {
                DrawSoftware(texture, &vertices[cmd.firstVertex], &list.indices[cmd.firstIndex],
                             cmd.indexCount, cmdClip);
                continue;
            }
            if (run.active &&
                (texture != run.texture || !SameRect(cmdClip, run.clip) || cmd.firstVertex < run.endVertex))
                Flush(run);
            if (!run.active) run = {true, texture, cmdClip, cmd.firstVertex, cmd.firstVertex};
            int offset = static_cast<int>(cmd.firstVertex - run.firstVertex);
            for (std::uint32_t k = cmd.firstIndex; k < cmd.firstIndex + cmd.indexCount; ++k)
                runIndices.push_back(offset + static_cast<int>(list.indices[k]));
            run.endVertex = cmd.firstVertex + cmd.vertexCount;
        }
        Flush(run);
    }

    // ---- the software path

    // One mesh on the software renderer: upright rectangles (a pair of triangles a-b-c, a-c-d
    // around an axis-aligned rectangle whose picture is upright too) become rectangle copies or
    // fills, the other triangles go to the triangle filler, in the mesh's order.
    void DrawSoftware(SDL_Texture* texture, const SDL_Vertex* v, const std::uint32_t* indices,
                      std::uint32_t count, const SDL_Rect& clipRect) {
        SetClip(clipRect);
        int tw = 0, th = 0;
        if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        softVertices.clear();
        softIndices.clear();
        for (std::uint32_t k = 0; k + 3 <= count; k += 3) {
            const SDL_Vertex& a = v[indices[k]];
            const SDL_Vertex& b = v[indices[k + 1]];
            const SDL_Vertex& c = v[indices[k + 2]];
            if (k + 6 <= count && indices[k + 3] == indices[k] && indices[k + 4] == indices[k + 2]) {
                const SDL_Vertex& d = v[indices[k + 5]];
                const SDL_Vertex* quad[4] = {&a, &b, &c, &d};
                if (IsUprightRect(quad, texture != nullptr)) {
                    FlushSoftTriangles(texture);
                    DrawSoftRect(texture, tw, th, quad, clipRect);
                    k += 3;
                    continue;
                }
            }
            AddSoftTriangle(ToSoft(a), ToSoft(b), ToSoft(c), clipRect, texture ? std::max(tw, th) : 0,
                            softVertices, softIndices);
        }
        FlushSoftTriangles(texture);
    }

    void DrawSoftRect(SDL_Texture* texture, int tw, int th, const SDL_Vertex* const q[4],
                      const SDL_Rect& clipRect) {
        SoftRect cut;
        if (!CutUprightRect(q, tw, th, clipRect, cut)) return;
        const SDL_Color& c = q[0]->color;
        if (!texture) {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            if (SDL_RenderFillRect(renderer, &cut.dst) != 0) ReportDrawFailure("a rectangle");
            ++stats.batchesLastFrame;
            return;
        }
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        int rc = cut.flip == SDL_FLIP_NONE
                     ? SDL_RenderCopy(renderer, texture, &cut.src, &cut.dst)
                     : SDL_RenderCopyEx(renderer, texture, &cut.src, &cut.dst, 0, nullptr,
                                        static_cast<SDL_RendererFlip>(cut.flip));
        if (rc != 0) ReportDrawFailure("a picture");
        // The modulation is taken when the copy is queued; meshes of the same picture carry
        // their own colours.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        ++stats.batchesLastFrame;
    }

    void FlushSoftTriangles(SDL_Texture* texture) {
        if (softIndices.empty()) return;
        if (SDL_RenderGeometry(renderer, texture, softVertices.data(), static_cast<int>(softVertices.size()),
                               softIndices.data(), static_cast<int>(softIndices.size())) != 0)
            ReportDrawFailure("a mesh");
        ++stats.batchesLastFrame;
        softVertices.clear();
        softIndices.clear();
    }

    // ---- sprites

    void ReportSprite(const Sprite& sprite, const std::string& why) {
        std::pair<const Sprite*, unsigned> id{&sprite, sprite.revision};
        if (std::find(reportedSprites.begin(), reportedSprites.end(), id) != reportedSprites.end()) return;
        reportedSprites.push_back(id);
        LogError("cannot draw the picture \"" + sprite.name + "\": " + why);
    }

    SDL_Texture* SpriteTexture(const Sprite& sprite, float scale) {
        if (!(scale > 0) || !std::isfinite(scale)) return nullptr;
        int bucket = static_cast<int>(std::ceil(kBucketsPerOctave * std::log2(scale) - 1e-3f));
        bucket = std::clamp(bucket, -64, 64);
        SpriteKey key{&sprite, sprite.revision, bucket};
        if (SpriteEntry* e = sprites.Find(key)) {
            e->lastFrame = frame;
            return e->texture;
        }
        SpriteEntry entry;
        entry.lastFrame = frame;
        entry.texture =
            Rasterise(sprite, std::exp2(static_cast<float>(bucket) / kBucketsPerOctave), entry.bytes);
        SDL_Texture* texture = entry.texture;
        sprites.Insert(key, entry);
        sprites.Trim(options.spriteBudgetBytes, kMaxSpriteEntries, frame);
        return texture;
    }

    SDL_Texture* Rasterise(const Sprite& sprite, float scale, std::size_t& bytes) {
        if (!(sprite.size.x > 0 && sprite.size.y > 0) || !std::isfinite(sprite.size.x) ||
            !std::isfinite(sprite.size.y)) {
            ReportSprite(sprite, "it has no size");
            return nullptr;
        }
        // The rasteriser sizes the picture by the SVG's own frame (and keeps what it parsed when
        // there is none).
        if (sprite.svg.find("<svg") == std::string::npos ||
            SpriteLibrary::ParseSvgSize(sprite.svg) == Vec2{}) {
            ReportSprite(sprite, "its SVG has no <svg> element with a width and height or a viewBox");
            return nullptr;
        }
        float longest = std::max(sprite.size.x, sprite.size.y);
        scale = std::min(scale, static_cast<float>(maxTextureSide) / longest);
        int w = std::clamp(static_cast<int>(std::ceil(sprite.size.x * scale - 1e-3f)), 1, maxTextureSide);
        int h = std::clamp(static_cast<int>(std::ceil(sprite.size.y * scale - 1e-3f)), 1, maxTextureSide);
        ++stats.spriteRasterisations;
        SDL_ClearError();
        SDL_Surface* picture = RasteriseSvg(sprite.svg, w, h, svgScratch);
        if (!picture || picture->w <= 0 || picture->h <= 0) {
            std::string error = IMG_GetError();
            ReportSprite(sprite, "its SVG cannot be rasterised" +
                                     (error.empty() ? std::string() : " (" + error + ")"));
            if (picture) SDL_FreeSurface(picture);
            return nullptr;
        }
        SDL_Texture* texture = MakeTexture(renderer, picture, premultiplied, premulMode);
        bytes = static_cast<std::size_t>(picture->w) * static_cast<std::size_t>(picture->h) * 4;
        SDL_FreeSurface(picture);
        if (!texture) {
            ReportSprite(sprite, std::string("no texture for it: ") + SDL_GetError());
            bytes = 0;
        }
        return texture;
    }

    // ---- text

    const TextEntry* TextPicture(const DrawCommand& cmd, int pixels, int wrapWidth, int outline, int align) {
        const std::string& text = *cmd.text;
        bool multiLine = cmd.wrap || text.find('\n') != std::string::npos;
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
        TextEntry& stored =
            texts.Insert({text, key.pixels, key.wrapWidth, key.outline, key.style, key.align}, entry);
        texts.Trim(options.textBudgetBytes, kMaxTextEntries, frame);
        return &stored;
    }

    void RenderText(const std::string& text, FontStyle style, int pixels, int wrapWidth, int outline,
                    int align, TextEntry& entry) {
        int main = style == FontStyle::Bold ? kMainBold : kMainRegular;
        TextComposer::Fonts set;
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
        entry.fill = MakeTexture(renderer, fill, premultiplied, premulMode);
        entry.fillW = fill->w;
        entry.fillH = fill->h;
        entry.bytes += static_cast<std::size_t>(fill->w) * static_cast<std::size_t>(fill->h) * 4;
        SDL_FreeSurface(fill);
        if (!ring) return;
        if (entry.fill) {
            entry.outline = MakeTexture(renderer, ring, premultiplied, premulMode);
            entry.outlineW = ring->w;
            entry.outlineH = ring->h;
            entry.bytes += static_cast<std::size_t>(ring->w) * static_cast<std::size_t>(ring->h) * 4;
        }
        SDL_FreeSurface(ring);
    }

    bool MeasureText(const std::string& text, FontStyle style, int pixels, int& width, int& height) {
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

    // A picture on the rectangle [x, x + w] x [y, y + h] of a frame whose origin is `origin`, with
    // axes `right` and `down` (unit length, output pixels).
    void DrawPicture(SDL_Texture* texture, SDL_FPoint origin, SDL_FPoint right, SDL_FPoint down, float x,
                     float y, float w, float h, Color color, const SDL_Rect& clipRect) {
        auto at = [&](float u, float v) {
            return SDL_FPoint{origin.x + right.x * u + down.x * v, origin.y + right.y * u + down.y * v};
        };
        SDL_Color c = ToSdl(color, premultiplied);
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

    void DrawText(const DrawCommand& cmd, const SDL_Rect& cmdClip) {
        if (!cmd.text || cmd.text->empty() || cmd.firstVertex + 4 > list.vertices.size()) return;
        const DrawVertex* corners = &list.vertices[cmd.firstVertex];
        SDL_FPoint bottomLeft = view.Map(corners[0].position), topLeft = view.Map(corners[1].position);
        SDL_FPoint topRight = view.Map(corners[2].position);
        for (SDL_FPoint p : {bottomLeft, topLeft, topRight}) {
            if (!SaneCoordinate(p.x) || !SaneCoordinate(p.y)) {
                ReportBadCoordinates();
                return;
            }
        }
        SDL_FPoint right{topRight.x - topLeft.x, topRight.y - topLeft.y};
        SDL_FPoint down{bottomLeft.x - topLeft.x, bottomLeft.y - topLeft.y};
        float boxW = std::hypot(right.x, right.y), boxH = std::hypot(down.x, down.y);
        right = boxW > 1e-4f ? SDL_FPoint{right.x / boxW, right.y / boxW} : SDL_FPoint{1, 0};
        down = boxH > 1e-4f ? SDL_FPoint{down.x / boxH, down.y / boxH} : SDL_FPoint{-right.y, right.x};
        if (boxW <= 1e-4f) right = {down.y, -down.x};
        // An entrance's growth scales the picture, not the glyphs' making: the box as laid out.
        const float grown = cmd.drawScale > 1e-3f && std::isfinite(cmd.drawScale) ? cmd.drawScale : 1.0f;
        boxW /= grown;
        boxH /= grown;

        float pixelsF = cmd.fontPixels * view.sy;
        if (!(pixelsF >= 0.5f)) return;
        int pixels = std::min(kMaxFontPixels, static_cast<int>(std::lround(pixelsF)));
        int outline = 0;
        float outlinePixels = cmd.outlinePixels * view.sy;
        if (cmd.outlineColor.a > 0 && outlinePixels > 0 && std::isfinite(outlinePixels))
            outline = std::clamp(static_cast<int>(std::lround(outlinePixels)), 1, kMaxOutlinePixels);
        int wrapWidth =
            cmd.wrap ? std::max(1, static_cast<int>(std::lround(std::min(boxW, kMaxCoordinate)))) : 0;
        int index = static_cast<int>(cmd.align);
        int hAlign = index % 3, vAlign = index / 3;

        const TextEntry* entry = TextPicture(cmd, pixels, wrapWidth, outline, hAlign);
        if (!entry || !entry->fill) return;
        float tw = static_cast<float>(entry->fillW), th = static_cast<float>(entry->fillH);
        float x = hAlign == 0 ? 0 : hAlign == 1 ? (boxW - tw) * 0.5f : boxW - tw;
        float y = vAlign == 0 ? 0 : vAlign == 1 ? (boxH - th) * 0.5f : boxH - th;
        SDL_FPoint origin = topLeft;
        bool upright = grown == 1.0f && std::fabs(right.y) < 1e-4f && std::fabs(down.x) < 1e-4f &&
                       right.x > 0 && down.y > 0;
        if (upright) {
            // Whole pixels, so glyphs are copied one to one rather than resampled.
            origin = {std::round(topLeft.x + x), std::round(topLeft.y + y)};
            x = y = 0;
        }
        right = {right.x * grown, right.y * grown};
        down = {down.x * grown, down.y * grown};
        if (entry->outline) {
            float o = static_cast<float>(outline);
            DrawPicture(entry->outline, origin, right, down, x - o, y - o,
                        static_cast<float>(entry->outlineW), static_cast<float>(entry->outlineH),
                        cmd.outlineColor, cmdClip);
        }
        DrawPicture(entry->fill, origin, right, down, x, y, tw, th, corners[0].color, cmdClip);
    }

    // ---- read back

    bool Capture(Engine& engine, std::vector<std::uint8_t>& rgb, int& width, int& height) {
        if (!Draw(engine)) {
            LogError("cannot capture the frame: nothing could be drawn");
            return false;
        }
        SDL_Rect r = view.rect;
        if (options.captureWholeOutput && SDL_GetRendererOutputSize(renderer, &r.w, &r.h) == 0) r.x = r.y = 0;
        rgb.resize(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 3);
        if (SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGB24, rgb.data(), r.w * 3) != 0) {
            LogError(std::string("cannot read the frame back: ") + SDL_GetError());
            return false;
        }
        width = r.w;
        height = r.h;
        return true;
    }

    bool CaptureToPng(Engine& engine, const std::string& path) {
        if (path.empty()) {
            LogError("cannot write a capture: no file name given");
            return false;
        }
        int w = 0, h = 0;
        if (!Capture(engine, captureRgb, w, h)) return false;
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
};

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
    if (options.allowAccelerated && (options.allowProcessorGl || MayHaveGpu())) {
        impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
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
    impl->backendName = "software";
    impl->software = true;
    // A following output is made at the first frame, when the screen size is known.
    if (!impl->followScreen && !impl->MakeHeadlessOutput(outputWidth, outputHeight)) return nullptr;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

void SdlRenderer::RenderFrame(Engine& engine) {
    if (impl_->Draw(engine)) SDL_RenderPresent(impl_->renderer);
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

void SdlRenderer::SetSurroundSprite(const std::string& name) {
    impl_->surroundSprite = name;
}

void SdlRenderer::SetViewport(int x, int y, int width, int height) {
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
    return impl_->surface;
}

SdlRenderer::Stats SdlRenderer::stats() const {
    return impl_->stats;
}

}  // namespace numivo
