/*
 * Turns 0xRRGGBB colours into numbers that can be compared as a viewer would see them. A colour
 * runs one way through the chain: bytes to linear light, optionally through a vision matrix, then
 * to XYZ and L*a*b*, where DeltaE76 measures distance. Contrast branches off after linear light,
 * while MixSrgb stays on the encoded bytes. The functions share only constants, so they can be
 * called in any order.
 */
#include "platform/colour_science.h"

#include <algorithm>
#include <cmath>

namespace numivo::colour {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira and Fernandes (2009), severity 1.0, for linear RGB.
// clang-format off
constexpr Matrix kProtanopia = {{{ 0.152286, 1.052583, -0.204868},
                                 { 0.114503, 0.786281,  0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};
// Each row of these matrices sums to 1 within rounding, so greys and white come through unchanged.
constexpr Matrix kDeuteranopia = {{{ 0.367322, 0.860646, -0.227968},
                                   { 0.280085, 0.672501,  0.047413},
                                   {-0.011820, 0.042940,  0.968881}}};
constexpr Matrix kTritanopia = {{{ 1.255528, -0.076749, -0.178779},
                                 {-0.078411,  0.930809,  0.147602},
                                 { 0.004733,  0.691367,  0.303900}}};
// clang-format on

// The D65 white of sRGB, in XYZ with Y = 1.
constexpr Xyz kWhite = {0.95047, 1.0, 1.08883};

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// The clamp matters: full green under kProtanopia gives red 1.052583 and blue -0.048116, which
// become 1 and 0.
LinearRgb Apply(const Matrix& m, LinearRgb c) {
    auto row = [&](int i) {
        const auto& r = m[static_cast<std::size_t>(i)];
        return Clamp01(r[0] * c.r + r[1] * c.g + r[2] * c.b);
    };
    return {row(0), row(1), row(2)};
}

double LabF(double t) {
    // The two branches meet at e: the cube root of 216/24389 is 6/29, and (8 + 16) / 116 is the
    // same number. The straight part keeps the slope finite near black.
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double Channel(std::uint32_t rgb, int shift) {
    return static_cast<double>((rgb >> shift) & 0xFFu) / 255.0;
}

}  // namespace

std::string_view Name(Vision v) {
    switch (v) {
        case Vision::Normal:
            return "normal vision";
        case Vision::Protanopia:
            return "protanopia";
        case Vision::Deuteranopia:
            return "deuteranopia";
        case Vision::Tritanopia:
            return "tritanopia";
    }
    return "normal vision";
}

double SrgbToLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double c) {
    c = Clamp01(c);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

LinearRgb ToLinear(std::uint32_t rgb) {
    return {SrgbToLinear(Channel(rgb, 16)), SrgbToLinear(Channel(rgb, 8)), SrgbToLinear(Channel(rgb, 0))};
}

std::uint32_t ToSrgb(LinearRgb c) {
    // LinearToSrgb clamps first, so the rounded value fits 0..255 and cannot spill into the
    // neighbouring channel when shifted.
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(LinearToSrgb(v) * 255.0)); };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

Xyz ToXyz(LinearRgb c) {
    // Each row adds up to the matching part of kWhite, so white comes out with L near 100 and a
    // and b near 0. Changing one without the other would tint the greys.
    return {0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b,
            0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b,
            0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b};
}

Lab ToLab(Xyz c) {
    const double fx = LabF(c.x / kWhite.x), fy = LabF(c.y / kWhite.y), fz = LabF(c.z / kWhite.z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Lab ToLab(std::uint32_t rgb) {
    return ToLab(ToXyz(ToLinear(rgb)));
}

LinearRgb Simulate(LinearRgb c, Vision v) {
    switch (v) {
        case Vision::Normal:
            return c;
        case Vision::Protanopia:
            return Apply(kProtanopia, c);
        case Vision::Deuteranopia:
            return Apply(kDeuteranopia, c);
        case Vision::Tritanopia:
            return Apply(kTritanopia, c);
    }
    return c;
}

Lab SeenAs(std::uint32_t rgb, Vision v) {
    // The matrices are meant for linear light, so the simulation has to come after ToLinear and
    // before ToXyz.
    return ToLab(ToXyz(Simulate(ToLinear(rgb), v)));
}

double DeltaE76(Lab a, Lab b) {
    return std::hypot(a.l - b.l, a.a - b.a, a.b - b.b);
}

double DeltaE76(std::uint32_t a, std::uint32_t b, Vision v) {
    return DeltaE76(SeenAs(a, v), SeenAs(b, v));
}

double RelativeLuminance(std::uint32_t rgb) {
    const LinearRgb c = ToLinear(rgb);
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

double ContrastRatio(std::uint32_t a, std::uint32_t b) {
    double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The lighter colour goes on top, which keeps the ratio at 1 or more: white on black is 1.05 /
    // 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

std::uint32_t MixSrgb(std::uint32_t a, std::uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double x = static_cast<double>((a >> shift) & 0xFFu),
                     y = static_cast<double>((b >> shift) & 0xFFu);
        // A t outside 0..1 runs past the end colours and is clamped per channel. Halfway from 0 to
        // 255 is 127.5, which rounds to 128.
        return static_cast<std::uint32_t>(std::lround(std::clamp(x + (y - x) * t, 0.0, 255.0))) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

}  // namespace numivo::colour
