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
