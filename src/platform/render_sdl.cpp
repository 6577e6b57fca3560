#include "platform/render_sdl.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/camera.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/event_system.h"
#include "platform/log.h"
#include "platform/sprite.h"

namespace numivo {

namespace {

// Coordinates beyond this many output pixels are a broken transform, not a picture: SDL's
// triangle filler works in fixed point and would overflow on them.
constexpr float kMaxCoordinate = 1 << 20;
constexpr int kMaxTextureSide = 4096;
constexpr int kMaxFontPixels = 1024;
constexpr int kMaxOutlinePixels = 64;
constexpr std::size_t kMaxSpriteEntries = 4096;
constexpr std::size_t kMaxTextEntries = 2048;
constexpr std::size_t kMaxOpenFonts = 32;
// Sprite sizes are rounded up to steps of 2^(1/4) (about 1.19x), so a size that animates
// rasterises once per step instead of once per frame.
constexpr float kBucketsPerOctave = 4;

// ---- the libraries, started by the first renderer and stopped by the last -----------------------

int g_libraryUsers = 0;
bool g_ownsSdl = false;
bool g_fontsReady = false;

void AcquireLibraries() {
    if (g_libraryUsers++ > 0) return;
    g_ownsSdl = SDL_WasInit(SDL_INIT_EVERYTHING) == 0;
    if (SDL_Init(0) != 0) LogError(std::string("cannot start SDL: ") + SDL_GetError());
    g_fontsReady = TTF_Init() == 0;
    if (!g_fontsReady) LogError(std::string("cannot start the font library, text is not drawn: ") + TTF_GetError());
    // Without libpng SDL_image writes PNG files with its own encoder: a failure here is not one.
    IMG_Init(IMG_INIT_PNG);
}

void ReleaseLibraries() {
    if (--g_libraryUsers > 0) return;
    IMG_Quit();
    if (g_fontsReady) TTF_Quit();
    g_fontsReady = false;
    // Only when nobody else started a part of SDL meanwhile (the shell's window, the sound).
    if (g_ownsSdl && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    g_ownsSdl = false;
}

// ---- small conversions --------------------------------------------------------------------------

Uint8 ToByte(float v) {
    // Written so that NaN gives 0.
    float c = v > 0 ? (v < 1 ? v : 1) : 0;
    return static_cast<Uint8>(std::lround(c * 255.0f));
}

SDL_Color ToSdl(Color c, bool premultiply) {
    if (premultiply) {
        float a = c.a > 0 ? (c.a < 1 ? c.a : 1) : 0;
        return {ToByte(c.r * a), ToByte(c.g * a), ToByte(c.b * a), ToByte(a)};
    }
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

bool SaneCoordinate(float v) { return std::fabs(v) < kMaxCoordinate; }  // false for NaN too

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string Lowercase(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Decodes one code point of UTF-8 at s[i] and moves i past it; broken sequences give U+FFFD.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
    unsigned char lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra = (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xe ? 2 : (lead >> 3) == 0x1e ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xfffd;
    }
    std::uint32_t cp = lead & (0x3fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xc0) != 0x80) {
            ++i;
            return 0xfffd;
        }
        cp = (cp << 6) | (b & 0x3fu);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// A picture for the renderer, from any surface: 32-bit with alpha, premultiplied when the
// renderer blends that way.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface, bool premultiplied, SDL_BlendMode premulMode) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    if (premultiplied)
        SDL_PremultiplyAlpha(argb->w, argb->h, SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch,
                             SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, argb);
    SDL_FreeSurface(argb);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, premultiplied ? premulMode : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_BlendMode PremultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// ---- least-recently-used cache ------------------------------------------------------------------

// Values carry `bytes`, `lastFrame` and Release(). Entries drawn in the current frame are never
// dropped, so a frame that needs more than the budget still draws completely.
template <class Key, class Value, class Hash, class Equal = std::equal_to<>>
class LruCache {
public:
    LruCache() = default;
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;
    ~LruCache() { Clear(); }

    template <class K>
    Value* Find(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }
    Value& Insert(Key key, Value value) {
        order_.push_front({std::move(key), std::move(value)});
        index_.emplace(order_.front().key, order_.begin());
        bytes_ += order_.front().value.bytes;
        return order_.front().value;
    }
    void Trim(std::size_t budgetBytes, std::size_t maxEntries, std::uint64_t frame) {
        while (!order_.empty() && (bytes_ > budgetBytes || order_.size() > maxEntries)) {
            Node& last = order_.back();
            if (last.value.lastFrame == frame) break;
            bytes_ -= last.value.bytes;
            last.value.Release();
            index_.erase(last.key);
            order_.pop_back();
        }
    }
    void Clear() {
        for (Node& n : order_) n.value.Release();
        order_.clear();
        index_.clear();
        bytes_ = 0;
    }
    std::size_t size() const { return order_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    struct Node {
        Key key;
        Value value;
    };
    std::list<Node> order_;
    std::unordered_map<Key, typename std::list<Node>::iterator, Hash, Equal> index_;
    std::size_t bytes_ = 0;
};

std::size_t HashMix(std::size_t seed, std::size_t v) {
    return seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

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

// ---- fonts --------------------------------------------------------------------------------------

enum Face : int { kMainBold, kMainRegular, kFallbackBold, kFallbackRegular, kFaceCount };

struct FontFiles {
    std::string path[kFaceCount];
};

std::string MatchFontFile(FcConfig* config, const char* pattern, const char* family) {
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!query) return {};
    FcConfigSubstitute(config, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, query, &result);
    FcPatternDestroy(query);
    if (!match) return {};
    std::string file;
    // fontconfig always answers with its nearest font: insist on the family asked for.
    bool familyFound = family == nullptr;
    FcChar8* name = nullptr;
    for (int i = 0; !familyFound && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        familyFound = Lowercase(reinterpret_cast<const char*>(name)) == Lowercase(family);
    FcChar8* path = nullptr;
    if (familyFound && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
    return file;
}

const FontFiles& FindFontFiles() {
    static const FontFiles files = [] {
        FontFiles f;
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) {
            LogError("fontconfig cannot load its configuration: text is not drawn");
            return f;
        }
        f.path[kMainBold] = MatchFontFile(config, "Comfortaa:bold", "Comfortaa");
        f.path[kMainRegular] = MatchFontFile(config, "Comfortaa", "Comfortaa");
        f.path[kFallbackBold] = MatchFontFile(config, "DejaVu Sans:bold", "DejaVu Sans");
        f.path[kFallbackRegular] = MatchFontFile(config, "DejaVu Sans", "DejaVu Sans");
        if (f.path[kFallbackBold].empty()) f.path[kFallbackBold] = MatchFontFile(config, "sans-serif:bold", nullptr);
        if (f.path[kFallbackRegular].empty()) f.path[kFallbackRegular] = MatchFontFile(config, "sans-serif", nullptr);
        FcConfigDestroy(config);
        for (int face : {kMainBold, kMainRegular}) {
            if (!f.path[face].empty()) continue;
            LogWarning("the game's font (Comfortaa) is not installed: drawing text with DejaVu Sans");
            f.path[face] = f.path[face + 2];
        }
        return f;
    }();
    return files;
}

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
    TTF_Font* Get(int face, int pixels, int outline, std::uint64_t frame) {
        FontKey key{face, pixels, outline};
        if (FontEntry* e = open_.Find(key)) {
            e->lastFrame = frame;
            return e->font;
        }
        if (!g_fontsReady || !Load(face)) return nullptr;
        SDL_RWops* rw = SDL_RWFromConstMem(data_[face].data(), static_cast<int>(data_[face].size()));
        TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixels) : nullptr;
        if (!font) {
            LogError("cannot open the font " + FindFontFiles().path[face] + ": " + TTF_GetError());
            failed_[face] = true;
            return nullptr;
        }
        if (outline > 0) TTF_SetFontOutline(font, outline);
        open_.Insert(key, {font, 0, frame});
        open_.Trim(0, kMaxOpenFonts, frame);
        return font;
    }
    void Clear() { open_.Clear(); }

private:
    bool Load(int face) {
        if (failed_[face]) return false;
        if (!data_[face].empty()) return true;
        const std::string& path = FindFontFiles().path[face];
        std::ifstream in(path, std::ios::binary);
        data_[face].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (path.empty() || data_[face].empty()) {
            LogError("cannot read a font file" + (path.empty() ? std::string(": none found") : " " + path) +
                     "; text in it is not drawn");
            failed_[face] = true;
            return false;
        }
        return true;
    }
    // The data outlives the open fonts that read from it (members end in reverse order).
    std::vector<char> data_[kFaceCount];
    bool failed_[kFaceCount] = {};
    LruCache<FontKey, FontEntry, FontKeyHash> open_;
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
inline TextKeyView ViewOf(const TextKeyView& k) { return k; }
inline TextKeyView ViewOf(const TextKey& k) { return k.View(); }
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

bool FontHasAllGlyphs(TTF_Font* font, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = NextCodePoint(text, i);
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(font, cp)) return false;
    }
    return true;
}

SDL_Surface* RenderString(TTF_Font* font, const std::string& text, bool multiLine, int wrapWidth, int align) {
    const SDL_Color white{255, 255, 255, 255};
    if (!multiLine) return TTF_RenderUTF8_Blended(font, text.c_str(), white);
    TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                               : TTF_WRAPPED_ALIGN_RIGHT);
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth));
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

}  // namespace

// ---- the renderer -------------------------------------------------------------------------------

struct SdlRenderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless output
    bool followScreen = false;       // headless output sized to the engine's screen
    bool premultiplied = false;
    bool accelerated = false;
    bool reportedNoOutput = false;
    SDL_BlendMode premulMode = PremultipliedBlend();
    std::string backendName;
    Options options;
    SDL_Rect requestedViewport{0, 0, 0, 0};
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
    std::vector<std::uint8_t> captureRgb;

    FontSet fonts;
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
            if (info.max_texture_height > 0) maxTextureSide = std::min(maxTextureSide, info.max_texture_height);
        }
        // Premultiplied pictures blend without dark fringes where the picture is scaled; SDL's
        // software renderer cannot blend that way, and samples them straight instead.
        premultiplied = false;
        if (SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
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

    // ---- a frame

    bool PrepareOutput(Engine& engine) {
        int sw = engine.screenWidth(), sh = engine.screenHeight();
        if (followScreen && (!surface || surface->w != sw || surface->h != sh)) MakeHeadlessOutput(sw, sh);
        int ow = 0, oh = 0;
        if (!renderer || SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0 || sw <= 0 ||
            sh <= 0) {
            if (!reportedNoOutput) LogError("nothing to draw on: the renderer has no output");
            reportedNoOutput = true;
            return false;
        }
        SDL_Rect whole{0, 0, ow, oh};
        view.rect = requestedViewport.w > 0 && requestedViewport.h > 0 ? Intersect(requestedViewport, whole) : whole;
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
            item.graphic->Populate(list, context);
        }
        list.SetClip(false);
        DrawCommands();
        stats.spriteCacheEntries = sprites.size();
        stats.spriteCacheBytes = sprites.bytes();
        stats.textCacheEntries = texts.size();
        stats.textCacheBytes = texts.bytes();
        return true;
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
            SDL_RenderGeometry(renderer, run.texture, vertices.data() + run.firstVertex,
                               static_cast<int>(run.endVertex - run.firstVertex), runIndices.data(),
                               static_cast<int>(runIndices.size()));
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
            SDL_Texture* texture = nullptr;
            if (cmd.sprite) {
                texture = SpriteTexture(*cmd.sprite, cmd.rasterScale * rasterUnit);
                if (!texture) continue;
            }
            if (!ConvertVertices(cmd, texture && premultiplied)) continue;
            if (run.active && (texture != run.texture || !SameRect(cmdClip, run.clip) || cmd.firstVertex < run.endVertex))
                Flush(run);
            if (!run.active) run = {true, texture, cmdClip, cmd.firstVertex, cmd.firstVertex};
            std::size_t mark = runIndices.size();
            bool valid = true;
            int offset = static_cast<int>(cmd.firstVertex - run.firstVertex);
            for (std::uint32_t k = cmd.firstIndex; k < cmd.firstIndex + cmd.indexCount; ++k) {
                std::uint32_t index = list.indices[k];
                valid = valid && index < cmd.vertexCount;
                runIndices.push_back(offset + static_cast<int>(index));
            }
            if (!valid) {
                runIndices.resize(mark);
                continue;
            }
            run.endVertex = cmd.firstVertex + cmd.vertexCount;
        }
        Flush(run);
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
        entry.texture = Rasterise(sprite, std::exp2(static_cast<float>(bucket) / kBucketsPerOctave), entry.bytes);
        SDL_Texture* texture = entry.texture;
        sprites.Insert(key, entry);
        sprites.Trim(options.spriteBudgetBytes, kMaxSpriteEntries, frame);
        return texture;
    }

    SDL_Texture* Rasterise(const Sprite& sprite, float scale, std::size_t& bytes) {
        if (!(sprite.size.x > 0 && sprite.size.y > 0)) {
            ReportSprite(sprite, "it has no size");
            return nullptr;
        }
        float longest = std::max(sprite.size.x, sprite.size.y);
        scale = std::min(scale, static_cast<float>(maxTextureSide) / longest);
        int w = std::clamp(static_cast<int>(std::ceil(sprite.size.x * scale - 1e-3f)), 1, maxTextureSide);
        int h = std::clamp(static_cast<int>(std::ceil(sprite.size.y * scale - 1e-3f)), 1, maxTextureSide);
        ++stats.spriteRasterisations;
        SDL_RWops* rw = SDL_RWFromConstMem(sprite.svg.data(), static_cast<int>(sprite.svg.size()));
        SDL_Surface* picture = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!picture || picture->w <= 0 || picture->h <= 0) {
            ReportSprite(sprite, std::string("its SVG cannot be rasterised (") + IMG_GetError() + ")");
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
        TextKeyView key{text, pixels, wrapWidth, outline, static_cast<std::uint8_t>(cmd.style),
                        static_cast<std::uint8_t>(multiLine ? align : 0)};
        if (TextEntry* e = texts.Find(key)) {
            e->lastFrame = frame;
            return e;
        }
        TextEntry entry;
        entry.lastFrame = frame;
        RenderText(text, cmd.style, multiLine, pixels, wrapWidth, outline, align, entry);
        TextEntry& stored =
            texts.Insert({text, key.pixels, key.wrapWidth, key.outline, key.style, key.align}, entry);
        texts.Trim(options.textBudgetBytes, kMaxTextEntries, frame);
        return &stored;
    }

    void RenderText(const std::string& text, FontStyle style, bool multiLine, int pixels, int wrapWidth,
                    int outline, int align, TextEntry& entry) {
        int face = style == FontStyle::Bold ? kMainBold : kMainRegular;
        TTF_Font* font = fonts.Get(face, pixels, 0, frame);
        // The game's font lacks some symbols and the font library has no fallback of its own.
        if (!font || !FontHasAllGlyphs(font, text)) {
            face += 2;
            font = fonts.Get(face, pixels, 0, frame);
        }
        if (!font) return;
        ++stats.textRenders;
        SDL_Surface* fill = RenderString(font, text, multiLine, wrapWidth, align);
        if (!fill) {
            LogWarning("cannot draw the text \"" + text + "\": " + TTF_GetError());
            return;
        }
        entry.fill = MakeTexture(renderer, fill, premultiplied, premulMode);
        entry.fillW = fill->w;
        entry.fillH = fill->h;
        entry.bytes += static_cast<std::size_t>(fill->w) * static_cast<std::size_t>(fill->h) * 4;
        SDL_FreeSurface(fill);
        if (outline <= 0 || !entry.fill) return;
        TTF_Font* outlined = fonts.Get(face, pixels, outline, frame);
        SDL_Surface* ring =
            outlined ? RenderString(outlined, text, multiLine, wrapWidth > 0 ? wrapWidth + 2 * outline : 0, align)
                     : nullptr;
        if (!ring) return;
        entry.outline = MakeTexture(renderer, ring, premultiplied, premulMode);
        entry.outlineW = ring->w;
        entry.outlineH = ring->h;
        entry.bytes += static_cast<std::size_t>(ring->w) * static_cast<std::size_t>(ring->h) * 4;
        SDL_FreeSurface(ring);
    }

    // A picture on the rectangle [x, x + w] x [y, y + h] of a frame whose origin is `origin`, with
    // axes `right` and `down` (unit length, output pixels).
    void DrawPicture(SDL_Texture* texture, SDL_FPoint origin, SDL_FPoint right, SDL_FPoint down, float x, float y,
                     float w, float h, Color color) {
        auto at = [&](float u, float v) {
            return SDL_FPoint{origin.x + right.x * u + down.x * v, origin.y + right.y * u + down.y * v};
        };
        SDL_Color c = ToSdl(color, premultiplied);
        SDL_Vertex quad[4] = {{at(x, y), c, {0, 0}},
                              {at(x + w, y), c, {1, 0}},
                              {at(x + w, y + h), c, {1, 1}},
                              {at(x, y + h), c, {0, 1}}};
        static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer, texture, quad, 4, kIndices, 6);
        ++stats.batchesLastFrame;
    }

    void DrawText(const DrawCommand& cmd, const SDL_Rect& cmdClip) {
        if (!cmd.text || cmd.text->empty() || cmd.firstVertex + 4 > list.vertices.size()) return;
        const DrawVertex* corners = &list.vertices[cmd.firstVertex];
        SDL_FPoint bottomLeft = view.Map(corners[0].position), topLeft = view.Map(corners[1].position);
        SDL_FPoint topRight = view.Map(corners[2].position);
        for (SDL_FPoint p : {bottomLeft, topLeft, topRight})
            if (!SaneCoordinate(p.x) || !SaneCoordinate(p.y)) return;
        SDL_FPoint right{topRight.x - topLeft.x, topRight.y - topLeft.y};
        SDL_FPoint down{bottomLeft.x - topLeft.x, bottomLeft.y - topLeft.y};
        float boxW = std::hypot(right.x, right.y), boxH = std::hypot(down.x, down.y);
        right = boxW > 1e-4f ? SDL_FPoint{right.x / boxW, right.y / boxW} : SDL_FPoint{1, 0};
        down = boxH > 1e-4f ? SDL_FPoint{down.x / boxH, down.y / boxH} : SDL_FPoint{-right.y, right.x};
        if (boxW <= 1e-4f) right = {down.y, -down.x};

        float pixelsF = cmd.fontPixels * view.sy;
        if (!(pixelsF >= 0.5f)) return;
        int pixels = std::min(kMaxFontPixels, static_cast<int>(std::lround(pixelsF)));
        int outline = 0;
        if (cmd.outlineColor.a > 0 && cmd.outlinePixels > 0)
            outline = std::clamp(static_cast<int>(std::lround(cmd.outlinePixels * view.sy)), 1, kMaxOutlinePixels);
        int wrapWidth = cmd.wrap ? std::max(1, static_cast<int>(std::lround(boxW))) : 0;
        int index = static_cast<int>(cmd.align);
        int hAlign = index % 3, vAlign = index / 3;

        const TextEntry* entry = TextPicture(cmd, pixels, wrapWidth, outline, hAlign);
        if (!entry || !entry->fill) return;
        float tw = static_cast<float>(entry->fillW), th = static_cast<float>(entry->fillH);
        float x = hAlign == 0 ? 0 : hAlign == 1 ? (boxW - tw) * 0.5f : boxW - tw;
        float y = vAlign == 0 ? 0 : vAlign == 1 ? (boxH - th) * 0.5f : boxH - th;
        SDL_FPoint origin = topLeft;
        bool upright = std::fabs(right.y) < 1e-4f && std::fabs(down.x) < 1e-4f && right.x > 0 && down.y > 0;
        if (upright) {
            // Whole pixels, so glyphs are copied one to one rather than resampled.
            origin = {std::round(topLeft.x + x), std::round(topLeft.y + y)};
            x = y = 0;
        }
        SetClip(cmdClip);
        if (entry->outline) {
            float o = static_cast<float>(outline);
            DrawPicture(entry->outline, origin, right, down, x - o, y - o, static_cast<float>(entry->outlineW),
                        static_cast<float>(entry->outlineH), cmd.outlineColor);
        }
        DrawPicture(entry->fill, origin, right, down, x, y, tw, th, corners[0].color);
    }

    // ---- read back

    bool Capture(Engine& engine, std::vector<std::uint8_t>& rgb, int& width, int& height) {
        if (!Draw(engine)) {
            LogError("cannot capture the frame: nothing could be drawn");
            return false;
        }
        const SDL_Rect& r = view.rect;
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

namespace {

// Mesa's llvmpipe and its kin answer as OpenGL drivers but draw on the processor, slower and
// hungrier than SDL's own software renderer.
bool DrawsOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
    using GetString = const unsigned char* (*)(unsigned int);
    void* address = SDL_GL_GetProcAddress("glGetString");
    if (!address) return false;
    GetString getString;
    std::memcpy(&getString, &address, sizeof getString);
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (!name) return false;
    std::string gpu = Lowercase(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "swiftshader"})
        if (gpu.find(soft) != std::string::npos) return true;
    return false;
}

}  // namespace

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
    if (options.allowAccelerated) {
        impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (impl->renderer && DrawsOnProcessor(impl->renderer)) {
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
    SDL_RendererInfo info;
    impl->accelerated = SDL_GetRendererInfo(impl->renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED);
    LogInfo("drawing with SDL's " + impl->backendName + " renderer");
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateHeadless(int outputWidth, int outputHeight, Options options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (outputWidth < 0 || outputHeight < 0 || (outputWidth == 0) != (outputHeight == 0)) {
        LogError("cannot make a " + std::to_string(outputWidth) + " x " + std::to_string(outputHeight) +
                 " drawing surface: both sizes must be positive, or both zero to follow the screen");
        return nullptr;
    }
    impl->followScreen = outputWidth == 0;
    impl->backendName = "software";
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

bool SdlRenderer::CaptureToPng(Engine& engine, const std::string& path) { return impl_->CaptureToPng(engine, path); }

void SdlRenderer::SetViewport(int x, int y, int width, int height) {
    impl_->requestedViewport = width > 0 && height > 0 ? SDL_Rect{x, y, width, height} : SDL_Rect{0, 0, 0, 0};
}

const std::string& SdlRenderer::backendName() const { return impl_->backendName; }
bool SdlRenderer::accelerated() const { return impl_->accelerated; }
const SDL_Surface* SdlRenderer::outputSurface() const { return impl_->surface; }

SdlRenderer::Stats SdlRenderer::stats() const { return impl_->stats; }

}  // namespace numivo
