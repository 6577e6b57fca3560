// The kept pictures: a big picture rasterised once is kept in the cache folder and read back the
// same, pixel for pixel; a small one is never kept; a stale or damaged file, or something else in
// its place, is said so in one line and made again; a folder that cannot be written costs only the
// keeping.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/render_svg_raster.h"

using namespace numivo;
namespace fs = std::filesystem;

namespace {

// Big enough to be kept (300 x 300 pixels), with a gradient the rasteriser's rewriting touches.
const std::string kBig =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"300\">"
    "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
    "<stop offset=\"0\" stop-color=\"#2b2d6e\"/><stop offset=\"1\" "
    "stop-color=\"#ff6e8a\"/></linearGradient></defs>"
    "<rect width=\"300\" height=\"300\" fill=\"url(#g)\"/><circle cx=\"150\" cy=\"120\" r=\"60\" "
    "fill=\"#fff\" "
    "fill-opacity=\"0.5\"/></svg>";

// Takes ownership of the surface and frees it. A row in memory may be longer than its pixels
// (pitch), so each is copied by its width times the bytes per pixel and the padding stays out of
// comparisons. A null surface gives an empty vector, which cannot equal the reference.
std::vector<unsigned char> Pixels(SDL_Surface* s) {
    std::vector<unsigned char> bytes;
    if (!s) return bytes;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
        bytes.insert(bytes.end(), row, row + s->w * s->format->BytesPerPixel);
    }
    SDL_FreeSurface(s);
    return bytes;
}

class PictureCache : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("numivo-pictures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        SetPictureCacheFolder("");
        // Drawn before the cache is pointed at this test's folder, so the reference comes from the
        // rasteriser and not from a file the tests later read back. Its size is 300 x 300 x 4 =
        // 360000 bytes.
        reference = Pixels(render_detail::RasteriseSvg(kBig, 300, 300, scratch));  // made, not kept
        ASSERT_EQ(reference.size(), 300u * 300u * 4u);
        SetPictureCacheFolder(folder.string());
    }
    void TearDown() override {
        SetPictureCacheFolder("");
        fs::remove_all(folder);
    }
    std::vector<unsigned char> Draw(const std::string& svg = kBig, int w = 300, int h = 300) {
        return Pixels(render_detail::RasteriseSvg(svg, w, h, scratch));
    }
    // A folder that does not exist yet gives an empty list: with an error code passed, a failed
    // open makes the iterator the end one instead of throwing.
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
        return files;
    }

    fs::path folder;
    std::string scratch;
    std::vector<unsigned char> reference;
};

}  // namespace

TEST_F(PictureCache, ABigPictureIsKeptOnceAndReadBackPixelForPixelASmallOneNever) {
    // The counters run on from test to test in one process, so the checks compare differences with
    // this snapshot, not absolute numbers.
    const PictureCacheCounts before = PictureCacheCountsSoFar();
    EXPECT_EQ(Draw(), reference);
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_EQ(PictureCacheCountsSoFar().written, before.written + 1);
    EXPECT_EQ(Draw(), reference) << "read back";
    EXPECT_EQ(PictureCacheCountsSoFar().read, before.read + 1);
    EXPECT_EQ(PictureCacheCountsSoFar().written, before.written + 1);

    // Another size, or another picture, is another file: never the first one's pixels.
    EXPECT_EQ(Draw(kBig, 400, 400).size(), 400u * 400u * 4u);
    std::string changed = kBig;
    // The first "#fff" is the circle's fill, since "#ff6e8a" does not match it. The text keeps its
    // length and size on screen, so only its content can tell the two pictures apart.
    changed.replace(changed.find("#fff"), 4, "#000");
    EXPECT_NE(Draw(changed), reference);
    // One file each for the first picture, its 400 x 400 drawing and the changed one.
    EXPECT_EQ(Files().size(), 3u);
    EXPECT_EQ(PictureCacheCountsSoFar().read, before.read + 1);

    const std::size_t kept = Files().size();
    EXPECT_EQ(Draw(kBig, 100, 100).size(), 100u * 100u * 4u);  // under a millisecond to make: not kept
    EXPECT_EQ(Files().size(), kept);
}

TEST_F(PictureCache, AStaleOrDamagedFileIsSaidSoInOneLineAndMadeAgain) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* said;
    };
    // One byte of the file, changed.
    auto flip = [](std::size_t at) {
        // Xor with a value that is not zero is sure to change the byte. Reading has moved the
        // position on by one, so it is set back before the write, which a file stream also needs
        // between reading and writing.
        return [at](const fs::path& file) {
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(static_cast<std::streamoff>(at));
            const char byte = static_cast<char>(f.get() ^ 0x5a);
            f.seekp(static_cast<std::streamoff>(at));
            f.put(byte);
        };
    };
    // Each spoiling is meant to be caught by a different check, and the expected words show which
    // one answered. The offsets matter: byte 0, byte 8 and byte 1048 each lead to another message.
    const Case cases[] = {
        {"cut short", [](const fs::path& f) { fs::resize_file(f, 20); }, "too short"},
        {"emptied", [](const fs::path& f) { fs::resize_file(f, 0); }, "too short"},
        {"a pixel changed", flip(48 + 1000), "pixels are damaged"},
        {"an older making", flip(8), "older making"},
        {"another program's file", flip(0), "not a picture of the game's"},
        {"longer than its pixels", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more"; },
         "size is wrong"},
        {"a folder in its place",
         [](const fs::path& f) {
             // The new folder is given something inside, so that neither a plain remove nor a
             // rename over it can clear the way.
             fs::remove(f);
             fs::create_directories(f / "inside");
         },
         "not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty cache, so that the one file found below is this drawing's
        // own and sound until it is spoilt.
        fs::remove_all(folder);
        Draw();
        ASSERT_EQ(Files().size(), 1u);
        const fs::path file = Files().front();
        c.spoil(file);
        // Taken after the first drawing, so only the replacing and the reading back that follow
        // are counted.
        const PictureCacheCounts before = PictureCacheCountsSoFar();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Draw(), reference);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        EXPECT_NE(log.find(file.filename().string()), std::string::npos) << "names the file: " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(PictureCacheCountsSoFar().replaced, before.replaced + 1);
        EXPECT_EQ(Draw(), reference);
        EXPECT_EQ(PictureCacheCountsSoFar().read, before.read + 1) << "made again, and sound";
    }
}

TEST_F(PictureCache, AFolderThatCannotBeWrittenCostsOnlyTheKeeping) {
    fs::create_directories(folder.parent_path());
    // A plain file now has the folder's name, so no folder can be made there and nothing kept in
    // it. Both drawings must still match.
    std::ofstream(folder) << "a file where the folder would be";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Draw(), reference);
    EXPECT_EQ(Draw(), reference);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("cannot keep pictures"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "said once: " << log;
    fs::remove(folder);
}
