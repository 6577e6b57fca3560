// Colour science for judging a palette as people see it: sRGB to and from linear light, CIE XYZ and
// CIE L*a*b* (D65 white), the CIE76 colour difference, WCAG 2.x relative luminance and contrast
// ratio, and simulated dichromatic vision (protanopia, deuteranopia and tritanopia, severity 1, the
// model of Machado, Oliveira and Fernandes, 2009, applied to linear RGB). Colours come in as
// 0xRRGGBB, as the game writes them. Depends on the standard library only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace numivo::colour {

// Linear-light RGB, each channel 0..1.
struct LinearRgb {
    double r = 0, g = 0, b = 0;
};

struct Xyz {
    double x = 0, y = 0, z = 0;
};

struct Lab {
    double l = 0, a = 0, b = 0;
};

enum class Vision : std::uint8_t { Normal, Protanopia, Deuteranopia, Tritanopia };
inline constexpr std::array<Vision, 4> kAllVisions = {Vision::Normal, Vision::Protanopia,
                                                      Vision::Deuteranopia, Vision::Tritanopia};
std::string_view Name(Vision v);

// One sRGB channel (0..1) to linear light and back; the way back clamps to 0..1.
double SrgbToLinear(double channel);
double LinearToSrgb(double channel);

LinearRgb ToLinear(std::uint32_t rgb);
// Back to 0xRRGGBB, each channel clamped and rounded.
std::uint32_t ToSrgb(LinearRgb c);

Xyz ToXyz(LinearRgb c);
Lab ToLab(Xyz c);
Lab ToLab(std::uint32_t rgb);

// How a colour looks to a person with the given vision, in linear RGB (clamped to 0..1).
LinearRgb Simulate(LinearRgb c, Vision v);
// The colour's L*a*b* as seen with that vision.
Lab SeenAs(std::uint32_t rgb, Vision v);

// CIE76: the straight distance in L*a*b*.
double DeltaE76(Lab a, Lab b);
// The CIE76 difference of two colours as seen with that vision.
double DeltaE76(std::uint32_t a, std::uint32_t b, Vision v);

// WCAG 2.x relative luminance (0 black .. 1 white) and the contrast ratio of two colours (1 .. 21,
// the same whichever comes first).
double RelativeLuminance(std::uint32_t rgb);
double ContrastRatio(std::uint32_t a, std::uint32_t b);

// The blend of two colours in sRGB, t = 0 giving a and 1 giving b, as drawing code mixes them.
std::uint32_t MixSrgb(std::uint32_t a, std::uint32_t b, double t);

}  // namespace numivo::colour
