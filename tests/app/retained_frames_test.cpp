// The software renderer keeps what did not change between frames and draws only the rest, and keeps
// its pictures stretched to the sizes they are drawn at: every frame of a visit (the intro, the
// title under its motes, a boost offer, a game sinking, a merge and its effects, a dialog) must
// come out exactly as a renderer that draws everything every frame, stretching as SDL does, draws
// it, and most frames must really have been spared work.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/engine.h"
#include "platform/render_sdl.h"

namespace numivo::testing {
namespace {

class RetainedFrames : public GameFixture {
protected:
    // Letterboxed (the view is narrower than the output), so the surround is kept too.
    static std::unique_ptr<SdlRenderer> Make(bool retain) {
        SdlRenderer::Options options;
        options.retainUnchanged = retain;
        options.keepStretches = retain;
        options.captureWholeOutput = true;
        auto r = SdlRenderer::CreateHeadless(320, 500, options);
        if (r) r->SetSurroundSprite("background");
        return r;
    }

    // `frames` frames, each drawn by both renderers and compared.
    void Frames(int frames, const std::string& phase) {
        for (int i = 0; i < frames; ++i) {
            Run("frames 1");
            int wa = 0, ha = 0, wb = 0, hb = 0;
            ASSERT_TRUE(retained->Capture(app->engine(), a, wa, ha));
            ASSERT_TRUE(whole->Capture(app->engine(), b, wb, hb));
            ASSERT_EQ(wa, wb);
            ASSERT_EQ(ha, hb);
            ASSERT_TRUE(a == b) << phase << ", frame " << i << ": " << Differing() << " pixels differ";
            ++compared;
            if (retained->stats().batchesLastFrame < whole->stats().batchesLastFrame) ++spared;
            printf("%s %d: %u vs %u\n", phase.c_str(), i, retained->stats().batchesLastFrame,
                   whole->stats().batchesLastFrame);
        }
    }
    std::size_t Differing() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 2 < a.size(); i += 3)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    }

    std::unique_ptr<SdlRenderer> retained = Make(true), whole = Make(false);
    std::vector<std::uint8_t> a, b;
    int compared = 0, spared = 0;
};

TEST_F(RetainedFrames, EveryFrameOfAVisitIsTheWholeRedrawsPicture) {
    ASSERT_TRUE(retained && whole);
    Run("pref-set tutorial True\nrestart");
    Frames(70, "the intro");
    Frames(100, "the title");
    Run("press TitleUI/Play\nframes 2\nad close");
    Frames(20, "the boost offer");
    Run("press BoostUI/Play");
    Frames(60, "a new game sinking");
    Run("place 30 0\nplace 31 1\nplace 32 2\nplace 25 3\nplace 26 4\nfire 24 1");
    Frames(60, "a shot and its merge");
    Run("press GameUI/Pause");
    Frames(30, "the pause dialog");
    EXPECT_GT(spared, compared / 2) << "the kept frames drew as much as whole ones";
    EXPECT_GT(retained->stats().stretchCacheEntries, 10u) << "no picture was kept stretched";
    EXPECT_EQ(whole->stats().stretchCacheEntries, 0u);
}

}  // namespace
}  // namespace numivo::testing
