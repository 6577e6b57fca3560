// The window's letterbox and the mapping of mouse points into the game's view.
#include <gtest/gtest.h>

#include "app/view_fit.h"

using namespace numivo;

TEST(ViewFit, KeepsNineBySixteenCentredInAnyWindow) {
    struct Case {
        int w, h;
        ViewRect expected;
    };
    for (Case c : {Case{540, 960, {0, 0, 540, 960}},      // exact shape: no bars
                   Case{1920, 1080, {656, 0, 607, 1080}},  // wide: bars left and right
                   Case{540, 1200, {0, 120, 540, 960}},    // tall: bars above and below
                   Case{1080, 1920, {0, 0, 1080, 1920}},   // high-DPI output of 540 x 960 points
                   Case{0, 0, {0, 0, 1, 1}}}) {             // minimised: never an empty view
        EXPECT_EQ(FitPortraitView(c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}

TEST(ViewFit, WindowPointsMapToViewPixelsWithTheOriginBottomLeft) {
    ViewRect wide = FitPortraitView(1920, 1080);
    Vec2 topLeft = WindowPointToView(656, 0, 1, wide);
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 1080);
    Vec2 bottomRight = WindowPointToView(656 + 607, 1080, 1, wide);
    EXPECT_FLOAT_EQ(bottomRight.x, 607);
    EXPECT_FLOAT_EQ(bottomRight.y, 0);
    // On a high-DPI screen a point is two pixels: the window's centre is the view's centre.
    ViewRect dpi = FitPortraitView(1080, 1920);
    Vec2 centre = WindowPointToView(270, 480, 2, dpi);
    EXPECT_FLOAT_EQ(centre.x, 540);
    EXPECT_FLOAT_EQ(centre.y, 960);
}

// The view is decided from the window's real size alone, whatever SDL believes about it.
TEST(ViewFit, FollowsTheWindowsRealSizeWhateverSdlReports) {
    struct Case {
        const char* what;
        WindowSizes sizes;  // SDL's window (points), the output (pixels), the real window (points), OpenGL
        ViewRect shown, view;
        bool sdlBehind;
    };
    for (const Case& c : {
             Case{"all agree",
                  {540, 960, 540, 960, 540, 960, false},
                  {0, 0, 540, 960},
                  {0, 0, 540, 960},
                  false},
             Case{"real fullscreen",
                  {1280, 1024, 1280, 1024, 1280, 1024, false},
                  {0, 0, 1280, 1024},
                  {352, 0, 576, 1024},
                  false},
             Case{"a resized window",
                  {800, 600, 800, 600, 800, 600, false},
                  {0, 0, 800, 600},
                  {231, 0, 337, 600},
                  false},
             // No window manager: SDL takes the fullscreen request as done; the window never changed.
             Case{"unanswered fullscreen, software surface",
                  {1280, 1024, 1280, 1024, 540, 960, false},
                  {0, 0, 540, 960},
                  {0, 0, 540, 960},
                  true},
             Case{"unanswered fullscreen, OpenGL",
                  {1280, 1024, 1280, 1024, 540, 960, true},
                  {0, 64, 540, 960},
                  {0, 64, 540, 960},
                  true},
             Case{"unanswered fullscreen, then resized",
                  {1280, 1024, 1280, 1024, 800, 600, false},
                  {0, 0, 800, 600},
                  {231, 0, 337, 600},
                  true},
             // A window manager has made the window fullscreen before SDL's output caught up.
             Case{"window larger than the output",
                  {540, 960, 540, 960, 1280, 1024, false},
                  {0, 0, 540, 960},
                  {0, 0, 540, 960},
                  true},
             Case{"high-DPI, all agree",
                  {540, 960, 1080, 1920, 540, 960, false},
                  {0, 0, 1080, 1920},
                  {0, 0, 1080, 1920},
                  false},
             Case{"high-DPI, unanswered fullscreen",
                  {1280, 1024, 2560, 2048, 800, 600, false},
                  {0, 0, 1600, 1200},
                  {462, 0, 675, 1200},
                  true},
             Case{"the window system cannot be asked",
                  {1920, 1080, 1920, 1080, 0, 0, false},
                  {0, 0, 1920, 1080},
                  {656, 0, 607, 1080},
                  false},
             Case{"minimised", {0, 0, 0, 0, 0, 0, false}, {0, 0, 1, 1}, {0, 0, 1, 1}, false},
         }) {
        WindowView v = FitWindowView(c.sizes);
        EXPECT_EQ(v.shown, c.shown) << c.what;
        EXPECT_EQ(v.view, c.view) << c.what;
        EXPECT_EQ(v.sdlBehind, c.sdlBehind) << c.what;
    }
}

TEST(ViewFit, TheWindowsCornersAreTheViewsCornersWhateverSdlReports) {
    struct Case {
        const char* what;
        WindowSizes sizes;
        float right, bottom;  // the window's real bottom-right corner, in points
        float viewW, viewH;
    };
    for (const Case& c :
         {Case{"software surface", {1280, 1024, 1280, 1024, 540, 960, false}, 540, 960, 540, 960},
          Case{"OpenGL", {1280, 1024, 1280, 1024, 540, 960, true}, 540, 960, 540, 960},
          Case{"high-DPI", {1280, 1024, 2560, 2048, 540, 960, false}, 540, 960, 1080, 1920}}) {
        WindowView v = FitWindowView(c.sizes);
        Vec2 topLeft = v.PointToView(0, 0);
        Vec2 bottomRight = v.PointToView(c.right, c.bottom);
        EXPECT_FLOAT_EQ(topLeft.x, 0) << c.what;
        EXPECT_FLOAT_EQ(topLeft.y, c.viewH) << c.what;
        EXPECT_FLOAT_EQ(bottomRight.x, c.viewW) << c.what;
        EXPECT_FLOAT_EQ(bottomRight.y, 0) << c.what;
    }
    // Letterboxed: the bar left of the view is outside it, the window's middle is the view's.
    WindowView wide = FitWindowView({1280, 1024, 1280, 1024, 1280, 1024, false});
    EXPECT_FLOAT_EQ(wide.PointToView(352, 0).x, 0);
    EXPECT_FLOAT_EQ(wide.PointToView(640, 512).x, 288);
    EXPECT_FLOAT_EQ(wide.PointToView(640, 512).y, 512);
}
