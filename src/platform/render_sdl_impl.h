// The SDL2 renderer's own state and the parts of its work (see render_sdl.h), shared by its
// source files: render_sdl.cpp (the output, a frame, meshes, the software path, sprites, read
// back), render_sdl_retained.cpp (frames that keep what did not change) and render_sdl_text.cpp
// (text pictures). Private to the renderer; depends on SDL2 and the renderer's pieces.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw_list.h"
#include "platform/event_system.h"
#include "platform/render_font_set.h"
#include "platform/render_libraries.h"
#include "platform/render_lru_cache.h"
#include "platform/render_picture_cache.h"
#include "platform/render_retained.h"
#include "platform/render_sdl.h"
#include "platform/render_sdl_parts.h"
#include "platform/render_text_composer.h"

namespace numivo {

class Engine;
struct Sprite;

struct SdlRenderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless output
    bool followScreen = false;       // headless output sized to the engine's screen
    bool premultiplied = false;
    bool accelerated = false;
    bool software = false;  // SDL's software renderer: see the top of render_sdl.cpp
    bool reportedNoOutput = false;
    bool reportedBadCoordinates = false;
    bool reportedDrawFailure = false;
    bool reportedNoSnapshot = false;
    SDL_BlendMode premulMode = render_detail::PremultipliedBlend();
    std::string backendName;
    Options options;
    SDL_Rect requestedViewport{0, 0, 0, 0};
    std::string surroundSprite;
    int maxTextureSide = render_detail::kMaxTextureSide;

    render_detail::View view;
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
    RetainedFrames retained;
    std::vector<std::uint64_t> fingerprints;  // what each command of the frame sends to SDL
    std::vector<RetainedFrames::Box> boxes;   // where each command of the frame can draw
    RetainedFrames::Trace* tracer = nullptr;  // set: commands are traced, not drawn
    bool presentWhole = true;                 // the last frame drawn must go to the window whole
    std::vector<SDL_Rect> presentBoxes;       // else only these (none: it shows the frame already)
    bool unpresented = false;                 // a capture drew a frame the window was not shown
    bool repaintBounded = false;              // set: only repaintBound of the command is needed
    SDL_Rect repaintBound{0, 0, 0, 0};
    SDL_Texture* snapshot = nullptr;         // the output after the kept commands
    SDL_Texture* scratch = nullptr;          // where repainted boxes are drawn

    render_detail::FontSet fonts;
    render_detail::TextComposer composer;
    render_detail::LruCache<render_detail::SpriteKey, render_detail::SpriteEntry,
                            render_detail::SpriteKeyHash>
        sprites;
    render_detail::LruCache<render_detail::TextKey, render_detail::TextEntry, render_detail::TextKeyHash,
                            render_detail::TextKeyEqual>
        texts;
    render_detail::LruCache<render_detail::StretchKey, render_detail::StretchEntry,
                            render_detail::StretchKeyHash>
        stretches;
    std::uint64_t pictureSerials = 0;
    std::vector<render_detail::StretchKey> stretchSeenNow, stretchSeenBefore;  // asked for, not kept
    std::uint64_t stretchSeenFrame = 0;
    std::vector<std::pair<const Sprite*, unsigned>> reportedSprites;

    Impl() { render_detail::AcquireLibraries(); }
    ~Impl() {
        ClearCaches();
        DestroyOutput();
        render_detail::ReleaseLibraries();
    }

    void ClearCaches();
    void DestroyOutput();
    void Describe();

    bool MakeHeadlessOutput(int width, int height);

    void ReportBadCoordinates();

    void ReportDrawFailure(const char* what);

    // ---- a frame

    bool PrepareOutput(Engine& engine);

    void SetClip(const SDL_Rect& r);

    // The clip rectangle of a command in output pixels; empty when nothing of it can show.
    SDL_Rect OutputClip(const DrawCommand& cmd) const;

    bool Draw(Engine& engine);

    // The output under the commands: black bars or the surround around the view, the camera's
    // background on it.
    void DrawBackdrop(Color bg);

    // The software path keeping what did not change (see render_retained.h).
    void DrawRetained(Color bg);

    // The frame drawn to the window (see presentWhole).
    void Present();
    void SetTarget(SDL_Texture* target);

    void CopyBoxes(SDL_Texture* from, const std::vector<RetainedFrames::Box>& list);

    // Every command of the frame traced (what it would send to SDL) into fingerprints and boxes.
    void TraceCommands();
    void Trace(const SDL_Rect& r);

    // A texture the size and format of the output, to draw kept commands on.
    bool EnsureTarget(SDL_Texture*& texture, int w, int h);

    // The surround picture over the output around the view: the picture at the view's size on
    // the view, repeated outwards and mirrored at every edge, so it runs on without a seam.
    void DrawSurround();

    // ---- meshes

    struct Run {
        bool active = false;
        SDL_Texture* texture = nullptr;
        SDL_Rect clip{};
        std::uint32_t firstVertex = 0, endVertex = 0;
    };

    void Flush(Run& run);

    bool ConvertVertices(const DrawCommand& cmd, bool premultiply);

    // Commands [from, to) of the list; with `only`, those of them that touch one of its boxes.
    void DrawCommands(std::size_t from, std::size_t to = SIZE_MAX,
                      const std::vector<RetainedFrames::Box>* only = nullptr);
    void DrawOne(const DrawCommand& cmd, float rasterUnit, Run& run);

    // ---- the software path

    // One mesh on the software renderer: upright rectangles (a pair of triangles a-b-c, a-c-d
    // around an axis-aligned rectangle whose picture is upright too) become rectangle copies or
    // fills, the other triangles go to the triangle filler, in the mesh's order.
    void DrawSoftware(SDL_Texture* texture, const SDL_Vertex* v, const std::uint32_t* indices,
                      std::uint32_t count, const SDL_Rect& clipRect);

    void DrawSoftRect(SDL_Texture* texture, int tw, int th, const SDL_Vertex* const q[4],
                      const SDL_Rect& clipRect);

    void FlushSoftTriangles(SDL_Texture* texture);

    // The source rectangle of a readable picture stretched to w x h, made once and kept (the same
    // pixels SDL's software renderer makes for every scaled copy it blends); nullptr for a picture
    // that cannot be read, or a stretch that cannot be made: SDL then stretches it as before.
    SDL_Texture* Stretched(SDL_Texture* texture, const SDL_Rect& from, int w, int h);
    // The serial number of a picture about to be made: readable ones on the software path.
    std::uint64_t PictureSerial() { return software && options.keepStretches ? ++pictureSerials : 0; }

    // ---- sprites

    void ReportSprite(const Sprite& sprite, const std::string& why);

    SDL_Texture* SpriteTexture(const Sprite& sprite, float scale);

    SDL_Texture* Rasterise(const Sprite& sprite, float scale, std::size_t& bytes);

    // ---- text

    const render_detail::TextEntry* TextPicture(const DrawCommand& cmd, int pixels, int wrapWidth,
                                                int outline, int align);

    void RenderText(const std::string& text, FontStyle style, int pixels, int wrapWidth, int outline,
                    int align, render_detail::TextEntry& entry);

    bool MeasureText(const std::string& text, FontStyle style, int pixels, int& width, int& height);

    // A picture on the rectangle [x, x + w] x [y, y + h] of a frame whose origin is `origin`, with
    // axes `right` and `down` (unit length, output pixels).
    void DrawPicture(SDL_Texture* texture, SDL_FPoint origin, SDL_FPoint right, SDL_FPoint down, float x,
                     float y, float w, float h, Color color, const SDL_Rect& clipRect);

    // Where a text's pictures go: the fill's rectangle [x, x + w] x [y, y + h] in the frame of
    // `origin`, `right` and `down` (output pixels); the outline's reaches `outline` further.
    struct PlacedText {
        const render_detail::TextEntry* entry = nullptr;
        SDL_FPoint origin{}, right{}, down{};
        float x = 0, y = 0, w = 0, h = 0;
        int outline = 0;
    };

    bool PlaceText(const DrawCommand& cmd, PlacedText& t);

    void DrawText(const DrawCommand& cmd, const SDL_Rect& cmdClip);

    // ---- read back

    bool Capture(Engine& engine, std::vector<std::uint8_t>& rgb, int& width, int& height);

    bool CaptureToPng(Engine& engine, const std::string& path);
};

}  // namespace numivo
