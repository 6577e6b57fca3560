// SVG text to pictures for the renderer, and the cache folder of the big ones (see
// render_svg_raster.h). Depends on SDL2 and SDL2_image.
#include "platform/render_svg_raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/log.h"

namespace numivo::render_detail {

// Works in one pass: text is copied to `result` only in the stretches between rewritten values, so
// a text without such gradients costs a search and no copy. Values that already end in a percent
// sign are left alone, so running it over its own output changes nothing.
bool GradientsAsPercentages(std::string_view svg, std::string& out) {
    static constexpr std::string_view kAttributes[] = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"};
    bool changed = false;
    std::string result;
    std::size_t copied = 0;
    for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
        std::string_view rest = svg.substr(at + 1);
        // Matching right after the '<' leaves closing tags out, since those have a '/' there.
        if (rest.substr(0, 14) != "linearGradient" && rest.substr(0, 14) != "radialGradient") continue;
        std::size_t close = svg.find('>', at);
        if (close == std::string_view::npos) break;
        std::string_view tag = svg.substr(at, close - at);
        // Coordinates in user space are pixels already, so the whole tag is left as it stands.
        if (tag.find("userSpaceOnUse") != std::string_view::npos) continue;
        for (std::size_t i = 0; i < tag.size(); ++i) {
            // An attribute name starts after white space and is followed by =" or ='.
            if (!std::isspace(static_cast<unsigned char>(tag[i]))) continue;
            // In a run of white space only the last character gives a name that matches: for two
            // spaces before x1 the first try reads " x1", which is not in the list, and the next
            // reads "x1".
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
            // The whole value must be a plain number: "0.5" becomes "50%", while "50%" stops the
            // parse at its percent sign and stays. The empty value needs its own test, because
            // there the parse ends where the text ends and would pass as 0.
            if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(number)) continue;
            std::size_t absolute = at + valueStart;
            result.append(svg.substr(copied, absolute - copied));
            char percent[48];
            std::snprintf(percent, sizeof percent, "%g%%", number * 100.0);
            result += percent;
            // The closing quote is not copied here; it goes out with the next stretch or with the
            // tail after the loop.
            copied = at + valueEnd;
            changed = true;
            // The loop's own step then moves past the closing quote, to the white space before the
            // next attribute.
            i = valueEnd;
        }
        at = close;
    }
    if (!changed) return false;
    result.append(svg.substr(copied));
    out = std::move(result);
    return true;
}

namespace {

// ---- the cache folder ---------------------------------------------------------------------------

// Raised whenever the way pictures are made changes (the gradient rewriting above included), so
// that files of an older making are made again.
constexpr std::uint32_t kCacheVersion = 1;
constexpr char kCacheMagic[8] = {'N', 'V', 'P', 'I', 'C', 'T', '\r', '\n'};

// Written to disk and read back as raw bytes, in the machine's own byte order. A change to the
// fields changes the file's layout, so kCacheVersion has to rise with it.
struct CacheHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t format;  // SDL's pixel format of the rows that follow, 4 bytes a pixel, no padding
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t source;  // hash of the SVG text, the size and SDL_image's version
    std::uint64_t pixelBytes;
    std::uint64_t checksum;  // of the pixels
};
// 8 bytes of magic, four fields of 4 and three of 8 make 48 with no padding between them;
// ReadCached counts on this when it compares the file's size.
static_assert(sizeof(CacheHeader) == 48);

// Empty means no cache: RasteriseSvg tests this before it builds any file name.
std::string g_cacheFolder;
numivo::PictureCacheCounts g_counts;

// A fast 64-bit hash, 8 bytes at a step (a checksum over megabytes costs well under a millisecond).
std::uint64_t Hash64(const void* data, std::size_t size, std::uint64_t seed) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The size goes into the start value because the tail is filled up with zeros: without it, a
    // text and the same text with a zero byte added could give the same hash. The + 1 keeps the
    // factor from being zero for empty data.
    std::uint64_t h = seed ^ (0x9E3779B97F4A7C15ull * (size + 1));
    auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    };
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, as the data need not be aligned to 8
        // bytes.
        std::memcpy(&word, bytes + i, 8);
        mix(word);
    }
    // The last 0 to 7 bytes, zero-filled: 11 bytes make one whole word and a tail of 3.
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + i, size - i);
    mix(tail);
    h ^= h >> 29;
    return h * 0x94D049BB133111EBull;
}

// The hash of the making (cache version, size, SDL_image version) seeds the hash of the text, so
// one SVG at two sizes has two files. SDL_image 2.6.3 counts as 20603; another version leads to
// another file name, and the old file is simply not looked up.
std::uint64_t SourceHash(const std::string& svg, int width, int height) {
    const SDL_version* image = IMG_Linked_Version();
    const std::uint32_t made[] = {kCacheVersion, static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height),
                                  image ? image->major * 10000u + image->minor * 100u + image->patch : 0u};
    return Hash64(svg.data(), svg.size(), Hash64(made, sizeof made, 0));
}

std::string CacheFile(std::uint64_t source) {
    char name[32];
    std::snprintf(name, sizeof name, "/%016llx.pict", static_cast<unsigned long long>(source));
    return g_cacheFolder + name;
}

// The picture of the file, or nullptr: none there (nothing said), or one that does not serve (said
// in `problem`).
SDL_Surface* ReadCached(const std::string& file, std::uint64_t source, int width, int height,
                        std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The link itself is examined, not what it points to, so a symbolic link counts as present and
    // is then turned down as not a plain file.
    if (!fs::exists(fs::symlink_status(file, ec))) return nullptr;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) {
        problem = "it is not a plain file";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    CacheHeader h{};
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!in || ec || !in.read(reinterpret_cast<char*>(&h), sizeof h)) {
        problem = "it is too short to be a picture";
        return nullptr;
    }
    if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0) {
        problem = "it is not a picture of the game's";
        return nullptr;
    }
    if (h.version != kCacheVersion || h.source != source) {
        problem = "it is of an older making";
        return nullptr;
    }
    // Widened to 64 bits before multiplying. A 256 x 256 picture has 262144 bytes of pixels, so
    // its file must be exactly 262192 bytes long.
    const std::uint64_t expected = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    if (h.width != static_cast<std::uint32_t>(width) || h.height != static_cast<std::uint32_t>(height) ||
        h.pixelBytes != expected || size != sizeof h + expected) {
        problem = "its size is wrong";
        return nullptr;
    }
    // The size comes from the caller and was matched above, but the format is the file's word, so
    // SDL may refuse it. The pitch and pixel size are tested because the read below fills the
    // surface in one go and must fit its rows exactly.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, h.format);
    if (!picture || picture->pitch != width * 4 || picture->format->BytesPerPixel != 4) {
        problem = "its pixel format is not one of SDL's";
        if (picture) SDL_FreeSurface(picture);
        return nullptr;
    }
    // The seed has to be the one WriteCached uses for the checksum, or every file would seem
    // damaged.
    if (!in.read(static_cast<char*>(picture->pixels), static_cast<std::streamsize>(expected)) ||
        Hash64(picture->pixels, expected, h.version) != h.checksum) {
        problem = "its pixels are damaged";
        SDL_FreeSurface(picture);
        return nullptr;
    }
    return picture;
}

// Writes the file whole or not at all: a picture written under another name, then renamed.
void WriteCached(const std::string& file, std::uint64_t source, const SDL_Surface* picture) {
    namespace fs = std::filesystem;
    // Rows with padding or another pixel size do not fit the file's layout, so such a picture is
    // not kept, and is rasterised again each time.
    if (picture->format->BytesPerPixel != 4 || picture->pitch != picture->w * 4) return;
    // One warning for the whole run, however many pictures fail to be written.
    static bool reported = false;
    std::error_code ec;
    // An error here is not looked at: if the folder cannot be used, opening the file below fails
    // and is reported there.
    fs::create_directories(g_cacheFolder, ec);
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof kCacheMagic);
    h.version = kCacheVersion;
    h.format = picture->format->format;
    h.width = static_cast<std::uint32_t>(picture->w);
    h.height = static_cast<std::uint32_t>(picture->h);
    h.source = source;
    h.pixelBytes = static_cast<std::uint64_t>(picture->w) * static_cast<std::uint64_t>(picture->h) * 4;
    h.checksum = Hash64(picture->pixels, h.pixelBytes, h.version);
    // In the same folder as the final file, so the rename only changes a name and copies no
    // pixels.
    const std::string part = file + ".part";
    bool written = false;
    {
        // The inner block closes the stream before the rename; Windows may refuse to rename a file
        // that is still open.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        written =
            out && out.write(reinterpret_cast<const char*>(&h), sizeof h) &&
            out.write(static_cast<const char*>(picture->pixels), static_cast<std::streamsize>(h.pixelBytes));
    }
    if (written) {
        fs::remove_all(file, ec);  // a folder in its place too
        // This overwrites the error of the removal, so the rename alone decides whether the
        // picture counts as written.
        fs::rename(part, file, ec);
        written = !ec;
    }
    if (!written) {
        fs::remove(part, ec);
        if (!reported)
            LogWarning("cannot keep pictures in " + EscapeForMessage(g_cacheFolder) +
                       ": they are made again at every start");
        reported = true;
        return;
    }
    ++g_counts.written;
}

// Returns a surface the caller owns, or nullptr. The SDL stream reads the text in place without
// copying it, so `svg` and `scratch` must stay unchanged until it is closed.
SDL_Surface* Rasterise(const std::string& svg, int width, int height, std::string& scratch) {
    const std::string* text = &svg;
    if (GradientsAsPercentages(svg, scratch)) text = &scratch;
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
    SDL_Surface* picture = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    // The loader does not close the stream it is given, so it is closed here whether or not a
    // picture came out.
    if (rw) SDL_RWclose(rw);
    return picture;
}

}  // namespace

// Tries the cache, then rasterises and stores. The threshold is on the area: 256 x 256 goes
// through the cache, 255 x 257 is one pixel short and does not. The product is taken in long long
// so that large sizes cannot overflow an int.
SDL_Surface* RasteriseSvg(const std::string& svg, int width, int height, std::string& scratch) {
    if (g_cacheFolder.empty() || width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height < kSmallestCachedPixels)
        return Rasterise(svg, width, height, scratch);
    const std::uint64_t source = SourceHash(svg, width, height);
    const std::string file = CacheFile(source);
    std::string problem;
    if (SDL_Surface* cached = ReadCached(file, source, width, height, problem)) {
        ++g_counts.read;
        return cached;
    }
    // An empty `problem` with no picture means there was no file yet, which is the normal first
    // run and gives no warning.
    if (!problem.empty()) {
        LogWarning("the kept picture " + EscapeForMessage(file) + " does not serve (" + problem +
                   "): made again");
        ++g_counts.replaced;
    }
    SDL_Surface* picture = Rasterise(svg, width, height, scratch);
    // A picture that came out at another size is still returned but not kept: its header would
    // hold that other size, and ReadCached would turn it down at every start.
    if (picture && picture->w == width && picture->h == height) WriteCached(file, source, picture);
    return picture;
}

}  // namespace numivo::render_detail

namespace numivo {

// Only stores the name; the folder is created at the first write. It takes effect from the next
// RasteriseSvg call, and the counts carry on.
void SetPictureCacheFolder(std::string folder) {
    render_detail::g_cacheFolder = std::move(folder);
}

// A copy, so the caller's numbers stay as they were while the cache goes on counting.
PictureCacheCounts PictureCacheCountsSoFar() {
    return render_detail::g_counts;
}

}  // namespace numivo
