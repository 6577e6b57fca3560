// The block palette as players see it, measured from the colour tables themselves: every number
// reads on its block; a number and its double are told apart at a glance, and any two of the numbers
// up to 4096 can be told apart at all, in normal vision and with each of the three dichromacies;
// in greyscale a number stays far apart in lightness from its double, and apart from its quadruple;
// each block's effects show on the backdrop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/block_art.h"
#include "app/scene_values.h"
#include "platform/colour_science.h"

using namespace numivo;
using namespace numivo::colour;
using scene_values::blockColors;
using scene_values::blockTextColors;

namespace {

// WCAG 2.x large text: the numbers are bold and at least 23 layout units high on every block.
constexpr double kMinContrast = 3.0;
// CIE76: a number and its double, and any two of the first twelve numbers (2 to 4096).
constexpr double kMinNeighbourDeltaE = 20.0;
constexpr double kMinFirstTwelveDeltaE = 8.0;
constexpr std::size_t kFirstTwelve = 12;
// Greyscale keeps a colour's lightness and nothing else: a number and its double differ in L*
// by at least this much, and a number and its quadruple (the next block of the same lightness
// class, light or dark) by at least the second.
constexpr double kMinNeighbourLightnessStep = 20.0;
constexpr double kMinQuadrupleLightnessStep = 5.0;

std::string Hex(std::uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", rgb);
    return buf;
}

// "512 (#FFE064)", the block as the player knows it.
std::string Block(std::size_t i) {
    return (i == 18 ? std::string("524288 and above") : std::to_string(2u << i)) + " (" +
           Hex(blockColors[i]) + ")";
}

}  // namespace

// The number sits across the face's gradient, so it must read on the face's light top as well
// as on the block's own colour.
TEST(Palette, EveryNumberReadsOnEveryPartOfItsBlock) {
    for (std::size_t i = 0; i < blockColors.size(); ++i) {
        const std::uint32_t ink = blockTextColors[i];
        for (std::uint32_t face : {blockColors[i], BlockFaceTop(blockColors[i])}) {
            const double ratio = ContrastRatio(ink, face);
            EXPECT_GE(ratio, kMinContrast) << "the number of block " << Block(i) << ", ink " << Hex(ink)
                                           << ", on " << Hex(face) << ": contrast " << ratio << ":1";
        }
    }
}

TEST(Palette, ANumberAndItsDoubleStandApartInEveryVision) {
    for (Vision v : kAllVisions) {
        for (std::size_t i = 0; i + 1 < blockColors.size(); ++i) {
            const double d = DeltaE76(blockColors[i], blockColors[i + 1], v);
            EXPECT_GE(d, kMinNeighbourDeltaE)
                << Block(i) << " and " << Block(i + 1) << " in " << Name(v) << ": CIE76 " << d;
        }
    }
}

TEST(Palette, AnyTwoOfTheFirstTwelveNumbersDifferInEveryVision) {
    for (Vision v : kAllVisions) {
        for (std::size_t i = 0; i < kFirstTwelve; ++i) {
            for (std::size_t j = i + 1; j < kFirstTwelve; ++j) {
                const double d = DeltaE76(blockColors[i], blockColors[j], v);
                EXPECT_GE(d, kMinFirstTwelveDeltaE)
                    << Block(i) << " and " << Block(j) << " in " << Name(v) << ": CIE76 " << d;
            }
        }
    }
}

TEST(Palette, GreyscaleKeepsANumberApartFromItsDoubleAndItsQuadruple) {
    struct Rule {
        std::size_t apart;
        double minStep;
    };
    for (const Rule& rule : {Rule{1, kMinNeighbourLightnessStep}, Rule{2, kMinQuadrupleLightnessStep}}) {
        for (std::size_t i = 0; i + rule.apart < blockColors.size(); ++i) {
            const std::size_t j = i + rule.apart;
            const double step = std::abs(ToLab(blockColors[i]).l - ToLab(blockColors[j]).l);
            EXPECT_GE(step, rule.minStep)
                << Block(i) << " and " << Block(j) << " in greyscale: L* differs by " << step;
        }
    }
}

// The aim dots, the merge rings and the sparks are drawn in the block's effect colour straight on
// the backdrop: each must stand out from it as a graphic a player relies on (WCAG's 3:1 for
// graphics), wherever the backdrop's gradient (assets/background.svg) is behind it.
TEST(Palette, EveryBlocksEffectsShowOnTheBackdrop) {
    const std::uint32_t backdrop[] = {0x2B2D6E, 0x3B2F7A, 0x17193F, MixSrgb(0x3B2F7A, 0x7F6CFF, 0.35)};
    for (int i = 0; i < static_cast<int>(blockColors.size()); ++i) {
        const Color c = scene_values::BlockEffectColor(i);
        const auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255.0f)); };
        const std::uint32_t effect = (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
        for (std::uint32_t behind : backdrop) {
            const double ratio = ContrastRatio(effect, behind);
            EXPECT_GE(ratio, kMinContrast)
                << "the effects of block " << Block(static_cast<std::size_t>(i)) << ", " << Hex(effect)
                << ", on " << Hex(behind) << ": contrast " << ratio << ":1";
        }
    }
}

// What the game writes with is what was measured above: the ink of every block's number, and an
// outline that sets the digits off the face rather than blending them into it.
TEST(Palette, BlockNumbersAreWrittenInTheMeasuredInk) {
    for (int i = 0; i < static_cast<int>(blockColors.size()); ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const BlockInk ink = scene_values::BlockNumberInk(i);
        EXPECT_EQ(ink.text, Color::Hex(blockTextColors[at])) << Block(at);
        const bool whiteDigits = blockTextColors[at] == 0xFFFFFF;
        const float outlineLightness = (ink.outline.r + ink.outline.g + ink.outline.b) / 3;
        EXPECT_EQ(outlineLightness > 0.5f, !whiteDigits)
            << Block(at) << ": a dark outline round white digits, a light one round dark digits";
    }
    EXPECT_EQ(scene_values::BlockNumberInk(25), scene_values::BlockNumberInk(18))
        << "the last ink goes on up";
    EXPECT_EQ(scene_values::BlockNumberInk(-3), scene_values::BlockNumberInk(0));
}
