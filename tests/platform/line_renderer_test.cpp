// The textured line: its picture repeats along it in pieces that each stay inside the picture
// (so no back end has to wrap), the pieces follow the scroll, and the line is really drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/camera.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/line_renderer.h"
#include "platform/render_sdl.h"
#include "platform/sprite.h"
#include "platform/ui.h"

using namespace numivo;

namespace {

// Sets up a small headless scene, a black camera and a canvas holding one line, and examines the
// line in two ways. Two tests ask for its geometry and read the picture coordinates of each piece,
// before and after stepping the engine to scroll it. The last one renders a frame and samples
// pixels. Collecting the pieces also checks that no coordinate leaves 0 to 1, so every test that
// uses them checks that as well.
struct LineScene {
    LineScene() : engine({108, 192, 1}) {
        GameObject* cam = engine.CreateObject("Main Camera");
        cam->AddComponent<Camera>()->backgroundColor = Color::Black();
        cam->transform().SetPosition({0, 0, -10});
        GameObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<Canvas>();
        line = engine.CreateObject("Line", canvas)->AddComponent<LineRenderer>();
    }
    // The pieces the line draws, as (u0, u1) of the picture, left to right.
    std::vector<std::pair<float, float>> Pieces() {
        DrawList list;
        line->Populate(list, {Affine2{}, 1});
        std::vector<std::pair<float, float>> out;
        // Each piece is four vertices in a row, the first on its left edge and the fourth on its
        // right.
        for (std::size_t v = 0; v + 3 < list.vertices.size(); v += 4)
            out.emplace_back(list.vertices[v].uv.x, list.vertices[v + 3].uv.x);
        for (const DrawVertex& v : list.vertices) {
            EXPECT_GE(v.uv.x, 0);
            EXPECT_LE(v.uv.x, 1);
            EXPECT_GE(v.uv.y, 0);
            EXPECT_LE(v.uv.y, 1);
        }
        return out;
    }
    Engine engine;
    LineRenderer* line;
};

const Sprite* Stripe() {
    return SpriteLibrary::Instance().Add(
        "test_stripe",
        "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='8'><rect width='32' height='8'/></svg>");
}

}  // namespace

TEST(LineRenderer, ThePictureRepeatsInPiecesThatFollowTheScroll) {
    LineScene s;
    s.line->positions = {{0, 0, 0}, {150, 0, 0}, {250, 0, 0}};
    s.line->textureLength = 100;
    s.line->material.mainTexture = Stripe();
    using P = std::vector<std::pair<float, float>>;
    // Pieces break at every 100 units and at every corner. The first segment gives 0 to 100 and
    // 100 to 150, the second 150 to 200 and 200 to 250.
    EXPECT_EQ(s.Pieces(), (P{{0, 1}, {0, 0.5f}, {0.5f, 1}, {0, 0.5f}}));

    // A quarter of a repeat per second along: after a second every piece starts a quarter back.
    s.line->material.scrollProperty = "speed";
    s.line->material.SetVector("speed", {0.25f, 0, 0, 0});
    for (int i = 0; i < 60; ++i) s.engine.Step(1.0f / 60);
    ASSERT_NEAR(s.line->textureOffset().x, 0.25f, 1e-4f);
    P scrolled = s.Pieces();
    // The picture now starts at 0.75, so it wraps at 25, 125 and 225. With the corner at 150 that
    // makes four cuts and five pieces, the last ending at 0.25.
    ASSERT_EQ(scrolled.size(), 5u);
    EXPECT_NEAR(scrolled[0].first, 0.75f, 1e-4f);
    EXPECT_NEAR(scrolled[1].first, 0, 1e-4f);
    EXPECT_NEAR(scrolled.back().second, 0.25f, 1e-4f);
}

TEST(LineRenderer, AScrollAcrossSplitsEachPieceInTwo) {
    LineScene s;
    s.line->positions = {{0, 0, 0}, {100, 0, 0}};
    s.line->material.mainTexture = Stripe();
    s.line->material.scrollProperty = "speed";
    s.line->material.SetVector("speed", {0, 0.5f, 0, 0});
    // Half a second at half a repeat per second shifts the picture a quarter across, so its edge
    // falls inside the line's width.
    for (int i = 0; i < 30; ++i) s.engine.Step(1.0f / 60);
    EXPECT_EQ(s.Pieces().size(), 2u);
}

TEST(LineRenderer, IsDrawnWithItsWidthAndColours) {
    LineScene s;
    s.line->positions = {{-400, 0, 0}, {400, 0, 0}};
    s.line->startWidth = s.line->endWidth = 200;
    s.line->startColor = s.line->endColor = Color::Hex(0xff0000);
    auto renderer = SdlRenderer::CreateHeadless();
    ASSERT_NE(renderer, nullptr);
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->Capture(s.engine, rgb, w, h));
    auto at = [&](int x, int y) {
        // Rows run one after another with three bytes per pixel, and this returns the first, red:
        // high on the line, low on the black background.
        return rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                   3];
    };
    // The middle of the 108 by 192 frame, where the line's centre falls.
    EXPECT_GT(at(54, 96), 200) << "on the line";
    EXPECT_LT(at(54, 60), 30) << "above it";
    EXPECT_LT(at(2, 96), 30) << "past its end";
}
