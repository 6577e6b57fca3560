// The SDL2 renderer (see render_sdl.h). Depends on SDL2, SDL2_image (SVG rasterisation, PNG
// writing), SDL2_ttf and fontconfig.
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
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// Coordinates beyond this many output pixels are a broken transform, not a picture.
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
// The software triangle filler multiplies eight times a triangle's area (its fixed point has one
// fractional bit) by texel coordinates and colour channels in 32-bit integers: triangles are
// cut until that product stays below this, with a factor of two to spare.
constexpr double kSoftwareTriangleBudget = double(1 << 30);

// ---- the libraries, started by the first renderer and stopped by the last -----------------------

int g_libraryUsers = 0;
bool g_ownsSdl = false;
bool g_fontsReady = false;

void AcquireLibraries() {
    if (g_libraryUsers++ > 0) return;
    g_ownsSdl = SDL_WasInit(SDL_INIT_EVERYTHING) == 0;
    if (SDL_Init(0) != 0) LogError(std::string("cannot start SDL: ") + SDL_GetError());
    g_fontsReady = TTF_Init() == 0;
    if (!g_fontsReady)
        LogError(std::string("cannot start the font library, text is not drawn: ") + TTF_GetError());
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

bool SaneCoordinate(float v) {
    return std::fabs(v) < kMaxCoordinate;
}  // false for NaN too

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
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

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// A picture for the renderer, from any surface: 32-bit with alpha, premultiplied when the
// renderer blends that way.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface, bool premultiplied,
                         SDL_BlendMode premulMode) {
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

// ---- SVG text for the rasteriser -----------------------------------------------------------------

// SDL_image's SVG rasteriser takes the unitless coordinates of a gradient over the shape's
// bounding box (x2="1": the far side of the shape) as user-space pixels, so every such gradient
// would shrink to its first pixel. Written as percentages it reads them as the standard says.
// Gives false (and leaves `out` alone) when there is nothing to change.
bool GradientsAsPercentages(std::string_view svg, std::string& out) {
    static constexpr std::string_view kAttributes[] = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"};
    bool changed = false;
    std::string result;
    std::size_t copied = 0;
    for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
        std::string_view rest = svg.substr(at + 1);
        if (rest.substr(0, 14) != "linearGradient" && rest.substr(0, 14) != "radialGradient") continue;
        std::size_t close = svg.find('>', at);
        if (close == std::string_view::npos) break;
        std::string_view tag = svg.substr(at, close - at);
        if (tag.find("userSpaceOnUse") != std::string_view::npos) continue;
        for (std::size_t i = 0; i < tag.size(); ++i) {
            // An attribute name starts after white space and is followed by =" or ='.
            if (!std::isspace(static_cast<unsigned char>(tag[i]))) continue;
            std::size_t nameStart = i + 1;
            std::size_t eq = tag.find('=', nameStart);
            if (eq == std::string_view::npos || eq + 1 >= tag.size()) break;
            std::string_view name = tag.substr(nameStart, eq - nameStart);
            if (std::find(std::begin(kAttributes), std::end(kAttributes), name) == std::end(kAttributes))
                continue;
            char quote = tag[eq + 1];
            if (quote != '"' && quote != '\'') continue;
            std::size_t valueStart = eq + 2;
            std::size_t valueEnd = tag.find(quote, valueStart);
            if (valueEnd == std::string_view::npos) break;
            std::string value(tag.substr(valueStart, valueEnd - valueStart));
            char* end = nullptr;
            double number = std::strtod(value.c_str(), &end);
            if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(number)) continue;
            std::size_t absolute = at + valueStart;
            result.append(svg.substr(copied, absolute - copied));
            char percent[48];
            std::snprintf(percent, sizeof percent, "%g%%", number * 100.0);
            result += percent;
            copied = at + valueEnd;
            changed = true;
            i = valueEnd;
        }
        at = close;
    }
    if (!changed) return false;
    result.append(svg.substr(copied));
    out = std::move(result);
    return true;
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

// The game's font first; the fallback draws the symbols it lacks.
enum Face : int { kMainBold, kMainRegular, kFallbackBold, kFallbackRegular, kFaceCount };

struct FontFiles {
    std::string path[kFaceCount];
    bool synthesiseBold[kFaceCount] = {};  // the family has no bold face of its own
};

struct FontMatch {
    std::string file;
    bool bold = false;
};

FontMatch MatchFontFile(FcConfig* config, const char* pattern, const char* family) {
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!query) return {};
    FcConfigSubstitute(config, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, query, &result);
    FcPatternDestroy(query);
    if (!match) return {};
    FontMatch found;
    // fontconfig always answers with its nearest font: insist on the family asked for.
    bool familyFound = family == nullptr;
    FcChar8* name = nullptr;
    for (int i = 0; !familyFound && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        familyFound = Lowercase(reinterpret_cast<const char*>(name)) == Lowercase(family);
    FcChar8* path = nullptr;
    if (familyFound && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        found.file = reinterpret_cast<const char*>(path);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    found.bold = weight >= FC_WEIGHT_DEMIBOLD;
    FcPatternDestroy(match);
    return found;
}

const FontFiles& FindFontFiles() {
    static const FontFiles files = [] {
        FontFiles f;
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) {
            LogError("fontconfig cannot load its configuration: text is not drawn");
            return f;
        }
        struct Wanted {
            int face;
            const char* pattern;
            const char* family;
            const char* anyPattern;  // when the family is not installed
        };
        static const Wanted kWanted[] = {
            {kMainBold, "Comfortaa:bold", "Comfortaa", nullptr},
            {kMainRegular, "Comfortaa", "Comfortaa", nullptr},
            {kFallbackBold, "DejaVu Sans:bold", "DejaVu Sans", "sans-serif:bold"},
            {kFallbackRegular, "DejaVu Sans", "DejaVu Sans", "sans-serif"}};
        for (const Wanted& w : kWanted) {
            FontMatch m = MatchFontFile(config, w.pattern, w.family);
            if (m.file.empty() && w.anyPattern) m = MatchFontFile(config, w.anyPattern, nullptr);
            f.path[w.face] = m.file;
            f.synthesiseBold[w.face] =
                !m.file.empty() && !m.bold && (w.face == kMainBold || w.face == kFallbackBold);
        }
        FcConfigDestroy(config);
        if (f.path[kMainBold].empty() || f.path[kMainRegular].empty()) {
            LogWarning("the game's font (Comfortaa) is not installed: drawing text with DejaVu Sans");
            for (int face : {kMainBold, kMainRegular}) {
                if (!f.path[face].empty()) continue;
                f.path[face] = f.path[face + 2];
                f.synthesiseBold[face] = f.synthesiseBold[face + 2];
            }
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
        if (FindFontFiles().synthesiseBold[face]) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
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

private:
    struct CodePoint {
        std::uint32_t cp;
        std::uint8_t face;
    };
    struct Line {
        std::size_t begin, end;  // code points
        int width;
    };

    bool Decode() {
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

    bool IsSpace(std::size_t i) const { return codePoints_[i].cp == ' '; }

    // The end of the run of one face starting at r (spaces join the run they are in).
    std::size_t RunEnd(std::size_t r, std::size_t end) const {
        std::uint8_t face = codePoints_[r].face;
        std::size_t e = r + 1;
        while (e < end && (codePoints_[e].face == face || IsSpace(e))) ++e;
        return e;
    }

    bool Blank(std::size_t b, std::size_t e) const {
        for (std::size_t i = b; i < e; ++i)
            if (!IsSpace(i)) return false;
        return true;
    }

    const std::string& RunText(std::size_t b, std::size_t e) {
        scratch_.clear();
        for (std::size_t i = b; i < e; ++i) AppendUtf8(scratch_, codePoints_[i].cp);
        return scratch_;
    }

    // Spaces take the face of the run they are in; a space starting a run measures in the main
    // face, which always has one.
    int Measure(std::size_t b, std::size_t e) {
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

    bool LayOut(int wrapWidth) {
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
    void Wrap(std::size_t b, std::size_t e, int wrapWidth) {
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

    static SDL_Surface* Canvas(int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        // Transparent white, so blending white glyphs onto it leaves no dark edges.
        if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
        return s;
    }

    static void Paste(TTF_Font* font, const std::string& run, SDL_Surface* canvas, int x, int y) {
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, run.c_str(), SDL_Color{255, 255, 255, 255});
        if (!glyphs) return;
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
        SDL_Rect at{x, y, glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs, nullptr, canvas, &at);
        SDL_FreeSurface(glyphs);
    }

    const Fonts* fonts_ = nullptr;
    const std::string* text_ = nullptr;
    std::vector<CodePoint> codePoints_;
    std::vector<Line> lines_;
    std::string scratch_;
    bool used_[2] = {};
};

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

// A vertex of the software path, with its colour in floats so cut and split triangles blend
// their corners' colours.
struct SoftVertex {
    float x, y, u, v;
    float r, g, b, a;
};

SoftVertex ToSoft(const SDL_Vertex& v) {
    return {v.position.x,     v.position.y,     v.tex_coord.x,    v.tex_coord.y,
            float(v.color.r), float(v.color.g), float(v.color.b), float(v.color.a)};
}

SoftVertex Mix(const SoftVertex& a, const SoftVertex& b, float t) {
    auto l = [t](float p, float q) { return p + (q - p) * t; };
    return {l(a.x, b.x), l(a.y, b.y), l(a.u, b.u), l(a.v, b.v),
            l(a.r, b.r), l(a.g, b.g), l(a.b, b.b), l(a.a, b.a)};
}

}  // namespace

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
            AddSoftTriangle(ToSoft(a), ToSoft(b), ToSoft(c), clipRect, texture ? std::max(tw, th) : 0);
        }
        FlushSoftTriangles(texture);
    }

    static bool Near(float p, float q) { return std::fabs(p - q) < 1e-3f; }

    // Whether the four corners (in order around) are an axis-aligned rectangle of one colour
    // whose texture coordinates vary with x and y alone, the way a rectangle copy draws.
    static bool IsUprightRect(const SDL_Vertex* const q[4], bool textured) {
        for (int i = 1; i < 4; ++i)
            if (!SameColor(q[i]->color, q[0]->color)) return false;
        // Edges alternate horizontal and vertical, starting with either.
        for (int start = 0; start < 2; ++start) {
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i) {
                const SDL_Vertex& p = *q[i];
                const SDL_Vertex& n = *q[(i + 1) % 4];
                bool vertical = (i + start) % 2 == 0;
                if (vertical)
                    ok =
                        Near(p.position.x, n.position.x) && (!textured || Near(p.tex_coord.x, n.tex_coord.x));
                else
                    ok =
                        Near(p.position.y, n.position.y) && (!textured || Near(p.tex_coord.y, n.tex_coord.y));
            }
            if (ok) return true;
        }
        return false;
    }

    void DrawSoftRect(SDL_Texture* texture, int tw, int th, const SDL_Vertex* const q[4],
                      const SDL_Rect& clipRect) {
        // The corners with the smallest and largest x and y, and the picture along each edge.
        float xmin = q[0]->position.x, xmax = xmin, ymin = q[0]->position.y, ymax = ymin;
        for (int i = 1; i < 4; ++i) {
            xmin = std::min(xmin, q[i]->position.x);
            xmax = std::max(xmax, q[i]->position.x);
            ymin = std::min(ymin, q[i]->position.y);
            ymax = std::max(ymax, q[i]->position.y);
        }
        float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
        for (int i = 0; i < 4; ++i) {
            (Near(q[i]->position.x, xmin) ? uLeft : uRight) = q[i]->tex_coord.x;
            (Near(q[i]->position.y, ymin) ? vTop : vBottom) = q[i]->tex_coord.y;
        }
        // Whole pixels, so rectangles that meet (the nine parts of a sliced picture) neither gap
        // nor overlap.
        float x0 = std::round(xmin), x1 = std::round(xmax), y0 = std::round(ymin), y1 = std::round(ymax);
        if (x1 <= x0 || y1 <= y0) return;
        float cx0 = std::max(x0, static_cast<float>(clipRect.x));
        float cx1 = std::min(x1, static_cast<float>(clipRect.x + clipRect.w));
        float cy0 = std::max(y0, static_cast<float>(clipRect.y));
        float cy1 = std::min(y1, static_cast<float>(clipRect.y + clipRect.h));
        if (cx1 <= cx0 || cy1 <= cy0) return;
        SDL_Rect dst{static_cast<int>(cx0), static_cast<int>(cy0), static_cast<int>(cx1 - cx0),
                     static_cast<int>(cy1 - cy0)};
        const SDL_Color& c = q[0]->color;
        if (!texture) {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            if (SDL_RenderFillRect(renderer, &dst) != 0) ReportDrawFailure("a rectangle");
            ++stats.batchesLastFrame;
            return;
        }
        // The part of the picture that shows after the clip, cut by the same proportions (the
        // software blitter would otherwise scale through a picture as large as the whole rectangle).
        auto along = [](float lo, float hi, float p0, float p1, float at) {
            return lo + (hi - lo) * (at - p0) / (p1 - p0);
        };
        float u0 = along(uLeft, uRight, x0, x1, cx0), u1 = along(uLeft, uRight, x0, x1, cx1);
        float v0 = along(vTop, vBottom, y0, y1, cy0), v1 = along(vTop, vBottom, y0, y1, cy1);
        int flip = SDL_FLIP_NONE;
        if (u0 > u1) {
            std::swap(u0, u1);
            flip |= SDL_FLIP_HORIZONTAL;
        }
        if (v0 > v1) {
            std::swap(v0, v1);
            flip |= SDL_FLIP_VERTICAL;
        }
        auto texel = [](float t, int size) {
            return std::clamp(
                static_cast<int>(std::lround(std::clamp(t, 0.0f, 1.0f) * static_cast<float>(size))), 0, size);
        };
        // At least one texel, inside the picture.
        auto span = [&](float t0, float t1, int size, int& start, int& length) {
            int s0 = texel(t0, size), s1 = texel(t1, size);
            if (s1 <= s0) {
                s1 = std::min(size, s0 + 1);
                s0 = std::max(0, s1 - 1);
            }
            start = s0;
            length = s1 - s0;
        };
        SDL_Rect src;
        span(u0, u1, tw, src.x, src.w);
        span(v0, v1, th, src.y, src.h);
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        int rc = flip == SDL_FLIP_NONE ? SDL_RenderCopy(renderer, texture, &src, &dst)
                                       : SDL_RenderCopyEx(renderer, texture, &src, &dst, 0, nullptr,
                                                          static_cast<SDL_RendererFlip>(flip));
        if (rc != 0) ReportDrawFailure("a picture");
        // The modulation is taken when the copy is queued; meshes of the same picture carry
        // their own colours.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        ++stats.batchesLastFrame;
    }

    // Cuts the triangle into the cells of a grid fixed on the output, each cell small enough for
    // the triangle filler's products (texSide: the picture's longer side, 0 without one), and
    // fans each piece. Pieces of neighbouring triangles meet at the same points on the cell lines
    // and on shared edges, so no seam opens between them.
    void AddSoftTriangle(const SoftVertex& a, const SoftVertex& b, const SoftVertex& c,
                         const SDL_Rect& clipRect, int texSide) {
        bool uniform = a.r == b.r && a.r == c.r && a.g == b.g && a.g == c.g && a.b == b.b && a.b == c.b &&
                       a.a == b.a && a.a == c.a;
        double factor = std::max(texSide, uniform ? 0 : 256);
        float x0 = std::max(std::min({a.x, b.x, c.x}), static_cast<float>(clipRect.x));
        float x1 = std::min(std::max({a.x, b.x, c.x}), static_cast<float>(clipRect.x + clipRect.w));
        float y0 = std::max(std::min({a.y, b.y, c.y}), static_cast<float>(clipRect.y));
        float y1 = std::min(std::max({a.y, b.y, c.y}), static_cast<float>(clipRect.y + clipRect.h));
        if (!(x1 > x0 && y1 > y0)) return;
        int cell = 1 << 20;
        if (factor > 0)
            cell = std::clamp(static_cast<int>(std::sqrt(kSoftwareTriangleBudget / (8.0 * factor))), 16,
                              1 << 20);
        int cx0 = static_cast<int>(std::floor(x0 / static_cast<float>(cell)));
        int cx1 = static_cast<int>(std::floor(x1 / static_cast<float>(cell)));
        int cy0 = static_cast<int>(std::floor(y0 / static_cast<float>(cell)));
        int cy1 = static_cast<int>(std::floor(y1 / static_cast<float>(cell)));
        const SoftVertex corners[3] = {a, b, c};
        for (int cy = cy0; cy <= cy1; ++cy) {
            for (int cx = cx0; cx <= cx1; ++cx) {
                SDL_Rect box = Intersect({cx * cell, cy * cell, cell, cell}, clipRect);
                if (box.w <= 0 || box.h <= 0) continue;
                SoftVertex piece[9];
                int n = ClipToRect(corners, piece, box);
                for (int i = 1; i + 1 < n; ++i) EmitSoftTriangle(piece[0], piece[i], piece[i + 1]);
            }
        }
    }

    // The part of the triangle inside the rectangle, as a convex polygon of up to 7 corners.
    static int ClipToRect(const SoftVertex (&triangle)[3], SoftVertex (&out)[9], const SDL_Rect& box) {
        SoftVertex buffer[2][9];
        std::copy(std::begin(triangle), std::end(triangle), buffer[0]);
        int n = 3, cur = 0;
        const float edges[4] = {static_cast<float>(box.x), static_cast<float>(box.x + box.w),
                                static_cast<float>(box.y), static_cast<float>(box.y + box.h)};
        for (int e = 0; e < 4 && n > 0; ++e) {
            auto value = [e](const SoftVertex& p) { return e < 2 ? p.x : p.y; };
            auto inside = [&](const SoftVertex& p) {
                return e % 2 == 0 ? value(p) >= edges[e] : value(p) <= edges[e];
            };
            const SoftVertex* in = buffer[cur];
            SoftVertex* next = buffer[1 - cur];
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const SoftVertex& p = in[i];
                const SoftVertex& q = in[(i + 1) % n];
                bool pin = inside(p), qin = inside(q);
                if (pin) next[m++] = p;
                if (pin != qin) {
                    // From the same end whichever way the edge is walked, so both triangles on
                    // an edge get the very same point.
                    bool forward = p.x < q.x || (p.x == q.x && p.y < q.y);
                    const SoftVertex& s = forward ? p : q;
                    const SoftVertex& t = forward ? q : p;
                    next[m++] = Mix(s, t, (edges[e] - value(s)) / (value(t) - value(s)));
                }
            }
            n = m;
            cur = 1 - cur;
        }
        std::copy(buffer[cur], buffer[cur] + n, out);
        return n;
    }

    void EmitSoftTriangle(const SoftVertex& a, const SoftVertex& b, const SoftVertex& c) {
        for (const SoftVertex* p : {&a, &b, &c}) {
            // Whole pixels (the filler drops the fraction), texture coordinates inside the
            // picture (the filler reads texels unchecked).
            SDL_Vertex out{{std::round(p->x), std::round(p->y)},
                           {ToChannel(p->r), ToChannel(p->g), ToChannel(p->b), ToChannel(p->a)},
                           {std::clamp(p->u, 0.0f, 1.0f), std::clamp(p->v, 0.0f, 1.0f)}};
            softIndices.push_back(static_cast<int>(softVertices.size()));
            softVertices.push_back(out);
        }
    }

    static Uint8 ToChannel(float v) { return static_cast<Uint8>(std::clamp(std::lround(v), 0l, 255l)); }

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
        const std::string* svg = &sprite.svg;
        if (GradientsAsPercentages(sprite.svg, svgScratch)) svg = &svgScratch;
        SDL_RWops* rw = SDL_RWFromConstMem(svg->data(), static_cast<int>(svg->size()));
        SDL_Surface* picture = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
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
        bool upright = std::fabs(right.y) < 1e-4f && std::fabs(down.x) < 1e-4f && right.x > 0 && down.y > 0;
        if (upright) {
            // Whole pixels, so glyphs are copied one to one rather than resampled.
            origin = {std::round(topLeft.x + x), std::round(topLeft.y + y)};
            x = y = 0;
        }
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
// On a desktop Linux without any GPU device node, an accelerated renderer could only be Mesa's
// processor-drawn OpenGL: not worth loading (it costs some 90 MiB and a thread per core) just to
// find that out and throw it away.
bool MayHaveGpu() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    return std::filesystem::exists("/dev/dri", ec);
#else
    return true;
#endif
}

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
