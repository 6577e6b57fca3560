// The colour science the palette is judged by: sRGB and linear light, L*a*b*, the CIE76
// difference, WCAG contrast and the simulated dichromacies, against published reference figures.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/colour_science.h"

using namespace numivo::colour;

namespace {

void ExpectLab(Lab got, Lab want, double tolerance, const char* what) {
    EXPECT_NEAR(got.l, want.l, tolerance) << what << ": L*";
    EXPECT_NEAR(got.a, want.a, tolerance) << what << ": a*";
    EXPECT_NEAR(got.b, want.b, tolerance) << what << ": b*";
}

}  // namespace

TEST(ColourScience, EverySrgbLevelComesBackFromLinearLight) {
    for (std::uint32_t level = 0; level < 256; ++level) {
        const std::uint32_t rgb = (level << 16) | ((255 - level) << 8) | (level ^ 0x5A);
        EXPECT_EQ(ToSrgb(ToLinear(rgb)), rgb) << std::hex << rgb;
    }
    // The two pieces of the sRGB curve meet where the standard puts the break.
    EXPECT_NEAR(SrgbToLinear(0.04045), 0.04045 / 12.92, 1e-9);
    EXPECT_NEAR(SrgbToLinear(0.5), 0.21404, 1e-5);
    EXPECT_DOUBLE_EQ(LinearToSrgb(1.7), 1.0) << "out of range light is clamped";
}

TEST(ColourScience, LabMatchesReferenceValues) {
    struct Case {
        std::uint32_t rgb;
        Lab lab;
        const char* what;
    };
    // CIE L*a*b* (D65) of the sRGB primaries, white, black and a mid grey.
    const Case cases[] = {
        {0xFFFFFF, {100.0, 0.0, 0.0}, "white"},      {0x000000, {0.0, 0.0, 0.0}, "black"},
        {0xFF0000, {53.24, 80.09, 67.20}, "red"},    {0x00FF00, {87.73, -86.18, 83.18}, "green"},
        {0x0000FF, {32.30, 79.19, -107.86}, "blue"}, {0x777777, {50.03, 0.0, 0.0}, "grey 119"},
    };
    for (const Case& c : cases) ExpectLab(ToLab(c.rgb), c.lab, 0.05, c.what);
}

TEST(ColourScience, DeltaE76IsTheDistanceInLab) {
    EXPECT_DOUBLE_EQ(DeltaE76(Lab{50, 10, -10}, Lab{53, 14, -10}), 5.0);
    EXPECT_NEAR(DeltaE76(0xFFFFFF, 0x000000, Vision::Normal), 100.0, 1e-4);
    EXPECT_NEAR(DeltaE76(0xFF0000, 0x00FF00, Vision::Normal), DeltaE76(ToLab(0xFF0000), ToLab(0x00FF00)),
                1e-12);
}

TEST(ColourScience, ContrastRatioFollowsWcag) {
    struct Case {
        std::uint32_t a, b;
        double ratio;
    };
    const Case cases[] = {
        {0xFFFFFF, 0x000000, 21.0},   // the largest there is
        {0x777777, 0xFFFFFF, 4.478},  // the grey that just misses 4.5 on white
        {0x0000FF, 0xFFFFFF, 8.592}, {0xFF0000, 0xFFFFFF, 3.998}, {0x123456, 0x123456, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.001) << std::hex << c.a << " on " << c.b;
        EXPECT_DOUBLE_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a)) << "either order";
    }
    EXPECT_NEAR(RelativeLuminance(0x808080), 0.2158605, 1e-6);
}

// The matrices act on linear light, row by row: pure primaries show each matrix's columns, and
// grey, whose rows each add up to one, stays itself.
TEST(ColourScience, DichromaciesUseTheirMatricesInLinearLight) {
    struct Case {
        Vision vision;
        LinearRgb in, out;
    };
    const Case cases[] = {
        {Vision::Protanopia, {1, 0, 0}, {0.152286, 0.114503, 0.0}},  // -0.003882 clamps to 0
        {Vision::Protanopia, {0, 1, 0}, {1.0, 0.786281, 0.0}},       // 1.052583 clamps to 1
        {Vision::Deuteranopia, {0, 0, 1}, {0.0, 0.047413, 0.968881}},
        {Vision::Tritanopia, {0, 1, 0}, {0.0, 0.930809, 0.691367}},
        {Vision::Tritanopia, {0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}},
        {Vision::Normal, {0.3, 0.6, 0.9}, {0.3, 0.6, 0.9}},
    };
    for (const Case& c : cases) {
        const LinearRgb got = Simulate(c.in, c.vision);
        EXPECT_NEAR(got.r, c.out.r, 1e-6) << Name(c.vision);
        EXPECT_NEAR(got.g, c.out.g, 1e-6) << Name(c.vision);
        EXPECT_NEAR(got.b, c.out.b, 1e-6) << Name(c.vision);
    }
    // Red and green, far apart to most eyes, nearly meet for a protanope; blue and yellow stay apart.
    EXPECT_GT(DeltaE76(0xD62728, 0x2CA02C, Vision::Normal), 80.0);
    EXPECT_LT(DeltaE76(0xD62728, 0x2CA02C, Vision::Protanopia), 40.0);
    EXPECT_GT(DeltaE76(0x1F77B4, 0xFFD700, Vision::Protanopia), 60.0);
}

TEST(ColourScience, MixingBlendsEachChannelInSrgb) {
    EXPECT_EQ(MixSrgb(0x000000, 0xFFFFFF, 0.5), 0x808080u);
    EXPECT_EQ(MixSrgb(0x102030, 0x102030, 0.7), 0x102030u);
    EXPECT_EQ(MixSrgb(0xFF0000, 0x0000FF, 0.0), 0xFF0000u);
    EXPECT_EQ(MixSrgb(0xFF0000, 0x0000FF, 1.0), 0x0000FFu);
    EXPECT_EQ(MixSrgb(0x6CCBFF, 0xFFFFFF, 0.28), 0x95DAFFu);
}
