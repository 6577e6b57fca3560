// The renderer's own pieces on their own, where a behaviour shows no further than the piece: the
// picture cache's budget (no frame of the render tests fills it), broken UTF-8 in a text, and the
// texels a clipped rectangle copy takes from its picture on the software path.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render_lru_cache.h"
#include "platform/render_soft_clip.h"
#include "platform/render_utf8.h"

using namespace numivo::render_detail;

namespace {

// A cached value that notes its key when it is released.
struct Noted {
    std::string key;
    // The list belongs to the test and has to outlive the cache, whose destructor still writes to
    // it through this pointer.
    std::vector<std::string>* released = nullptr;
    std::size_t bytes = 0;
    // Trim compares this with the frame number it is given, and a value whose number matches stays
    // even over budget.
    std::uint64_t lastFrame = 0;
    void Release() {
        if (released) released->push_back(key);
        // Clearing the pointer lets one object note its key once, so a second Release on it adds
        // nothing.
        released = nullptr;
    }
};
using NotedCache = LruCache<std::string, Noted, std::hash<std::string>>;

}  // namespace

// Each case starts from the same four values, marks some as drawn in frame 2, trims in frame 2 and
// checks which keys went and in what order. With 25 bytes allowed, 40 falls to 30 and then 20, so
// a and b go; finding a again first makes b and c the oldest instead.
TEST(RenderCache, TrimDropsTheLeastRecentlyDrawnFirstAndNeverWhatThisFrameDraws) {
    struct Case {
        const char* name;
        std::size_t budgetBytes, maxEntries;
        std::vector<std::string> drawnThisFrame;  // found again, in this order, before the trim
        std::vector<std::string> released;
    };
    // a, b, c and d (10 bytes each) were drawn in frame 1, in that order; the trim is in frame 2.
    const Case cases[] = {
        {"within the budget", 40, 4, {}, {}},
        {"over the bytes", 25, 100, {}, {"a", "b"}},
        {"over the bytes, the oldest drawn again", 25, 100, {"a"}, {"b", "c"}},
        {"over the count", 1000, 1, {}, {"a", "b", "c"}},
        {"everything drawn this frame", 0, 0, {"d", "c", "b", "a"}, {}},
        {"one drawn this frame", 0, 0, {"b"}, {"a", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> released;
        {
            // The inner scope ends the cache while the list is still alive, so the releases made
            // by its destructor can be counted afterwards.
            NotedCache cache;
            for (const char* key : {"a", "b", "c", "d"}) cache.Insert(key, {key, &released, 10, 1});
            for (const std::string& key : c.drawnThisFrame) {
                Noted* found = cache.Find(key);
                // A null here would be written through two lines down, so the test stops instead.
                ASSERT_NE(found, nullptr);
                // Find hands back the stored value itself, so this write is what Trim sees. With a
                // budget of zero it alone keeps b while a, c and d go.
                found->lastFrame = 2;
            }
            cache.Trim(c.budgetBytes, c.maxEntries, 2);
            EXPECT_EQ(released, c.released);
            EXPECT_EQ(cache.size(), 4 - c.released.size());
            EXPECT_EQ(cache.bytes(), 10 * cache.size());
            for (const std::string& key : c.released) EXPECT_EQ(cache.Find(key), nullptr) << key;
            // Emptied while the cache still lives, so that what is counted after the scope is only
            // what the destructor released.
            released.clear();
        }
        EXPECT_EQ(released.size(), 4 - c.released.size()) << "the cache releases what it holds when it ends";
    }
}

TEST(RenderUtf8, BrokenSequencesReadAsReplacementCharactersAndTheRestReadsOn) {
    constexpr std::uint32_t kBad = 0xfffd;
    struct Case {
        const char* name;
        std::string_view bytes;
        std::vector<std::uint32_t> codePoints;
        bool wellFormed;  // writing the code points back gives the bytes
    };
    // A hex escape swallows every hex digit after it, so the plain letter following one must lie
    // outside a to f; z does. Each byte that can't be read gives one replacement character and
    // reading resumes at the next byte: f0 9f 98 before z gives three, then z.
    const Case cases[] = {
        {"one byte", "A", {'A'}, true},
        {"two bytes", "\xc3\xa9", {0xe9}, true},
        {"three bytes", "\xe2\x82\xac", {0x20ac}, true},
        {"four bytes", "\xf0\x9f\x98\x80", {0x1f600}, true},
        {"a symbol between digits", "2\xe2\x98\x85!", {'2', 0x2605, '!'}, true},
        {"a continuation byte without its lead", "\x80z", {kBad, 'z'}, false},
        {"a lead without its continuation", "\xc3z", {kBad, 'z'}, false},
        {"cut short at the end of the text", "\xe2\x82", {kBad, kBad}, false},
        {"bytes that never lead", "\xff\xfez", {kBad, kBad, 'z'}, false},
        {"a broken four-byte sequence", "\xf0\x9f\x98z", {kBad, kBad, kBad, 'z'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> read;
        // The loop has no step of its own: NextCodePoint moves i on, and must do so for a broken
        // byte too or the loop would never end.
        for (std::size_t i = 0; i < c.bytes.size();) read.push_back(NextCodePoint(c.bytes, i));
        EXPECT_EQ(read, c.codePoints);
        // A replacement character is written as its own three bytes, not as the broken ones it
        // stood for, so only well-formed text can make the round trip.
        if (!c.wellFormed) continue;
        std::string written;
        for (std::uint32_t cp : c.codePoints) AppendUtf8(written, cp);
        EXPECT_EQ(written, c.bytes);
    }
}

TEST(RenderSoftClip, AClippedRectangleCopyTakesTheTexelsOfItsPictureThatShow) {
    struct Rectangle {
        float x0, y0, x1, y1;                // output pixels
        // A mirrored picture has uLeft above uRight, and an upside-down one has vTop above
        // vBottom.
        float uLeft, uRight, vTop, vBottom;  // the picture along the edges
    };
    struct Copy {
        SDL_Rect dst, src;
        int flip;
    };
    struct Case {
        const char* name;
        Rectangle rect;
        int texels;  // the picture's side
        SDL_Rect clip;
        bool shows;
        Copy copy;
    };
    // Clips are x, y, width, height. In the mirrored case the rectangle shows from x 30 to 50,
    // where u runs from 0.5 down to 0, so texels 0 to 50 are taken. Corners round to the nearest
    // pixel: 10.4 and 49.6 become 10 and 50, while 10.2 and 10.4 both become 10 and leave no
    // width.
    const Case cases[] = {
        {"inside the clip",
         {10, 20, 50, 60, 0, 1, 0, 1},
         100,
         {0, 0, 100, 100},
         true,
         {{10, 20, 40, 40}, {0, 0, 100, 100}, SDL_FLIP_NONE}},
        {"its left half clipped",
         {10, 20, 50, 60, 0, 1, 0, 1},
         100,
         {30, 0, 100, 100},
         true,
         {{30, 20, 20, 40}, {50, 0, 50, 100}, SDL_FLIP_NONE}},
        {"mirrored, its left half clipped",
         {10, 20, 50, 60, 1, 0, 0, 1},
         100,
         {30, 0, 100, 100},
         true,
         {{30, 20, 20, 40}, {0, 0, 50, 100}, SDL_FLIP_HORIZONTAL}},
        {"upside down, its top quarter clipped",
         {10, 20, 50, 60, 0, 1, 1, 0},
         100,
         {0, 30, 100, 100},
         true,
         {{10, 30, 40, 30}, {0, 0, 100, 75}, SDL_FLIP_VERTICAL}},
        {"corners between pixels",
         {10.4f, 19.6f, 49.6f, 60.4f, 0, 1, 0, 1},
         100,
         {0, 0, 100, 100},
         true,
         {{10, 20, 40, 40}, {0, 0, 100, 100}, SDL_FLIP_NONE}},
        {"a sliver still takes one texel",
         {0, 0, 400, 400, 0, 1, 0, 1},
         4,
         {0, 0, 1, 400},
         true,
         {{0, 0, 1, 400}, {0, 0, 1, 4}, SDL_FLIP_NONE}},
        {"outside the clip", {10, 20, 50, 60, 0, 1, 0, 1}, 100, {60, 0, 40, 100}, false, {}},
        {"narrower than a pixel", {10.2f, 20, 10.4f, 60, 0, 1, 0, 1}, 100, {0, 0, 100, 100}, false, {}},
    };
    // SDL_Rect has no equality or printing of its own, so rectangles are compared as text, which
    // also shows the four numbers on failure.
    auto text = [](const SDL_Rect& r) {
        return testing::PrintToString(std::vector<int>{r.x, r.y, r.w, r.h});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Around the rectangle from its bottom-left corner, as the renderer lays out a quad.
        const Rectangle& r = c.rect;
        const SDL_Color white{255, 255, 255, 255};
        const SDL_Vertex corners[4] = {{{r.x0, r.y1}, white, {r.uLeft, r.vBottom}},
                                       {{r.x0, r.y0}, white, {r.uLeft, r.vTop}},
                                       {{r.x1, r.y0}, white, {r.uRight, r.vTop}},
                                       {{r.x1, r.y1}, white, {r.uRight, r.vBottom}}};
        const SDL_Vertex* quad[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
        ASSERT_TRUE(IsUprightRect(quad, true));
        SoftRect cut{};
        ASSERT_EQ(CutUprightRect(quad, c.texels, c.texels, c.clip, cut), c.shows);
        // A case that shows nothing leaves its expected copy blank, so there is nothing to
        // compare.
        if (!c.shows) continue;
        EXPECT_EQ(text(cut.dst), text(c.copy.dst));
        EXPECT_EQ(text(cut.src), text(c.copy.src));
        EXPECT_EQ(cut.flip, c.copy.flip);
    }
}
