// Ease curves (see tween_easing.h and tween.h). Depends on the standard library's maths only.
#include "platform/tween_easing.h"

#include <cmath>

namespace numivo {

namespace tween_detail {

namespace {

constexpr double kPiD = 3.14159265358979323846;

// Four parabolas of the same steepness, each touching 1 where it meets the next. At t = 1/2.75 the
// first gives 7.5625 / 7.5625 = 1, and the second starts there at 0.25 + 0.75 = 1. Changing n, d
// or an offset alone would make the curve jump at a join.
double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        // Measured from the middle of this arc, so the added constant is its lowest point: 0.75
        // here, then 0.9375 and 0.984375 as the bounces shrink.
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// The curve on the open interval 0 < t < 1 (the ends are fixed by EaseAt).
double Curve(Ease ease, double t) {
    // back3 is one more than back so that InBack ends at back3 - back = 1.
    constexpr double back = 1.70158, back3 = back + 1, backInOut = back * 1.525;
    constexpr double elastic = 2 * kPiD / 3, elasticInOut = 2 * kPiD / 4.5;
    const double u = 1 - t;       // time left
    // Runs from 1 at half time to 0 at the end. For InOutQuad, t = 0.75 gives w = 0.5 and progress
    // 0.875, the mirror of 0.125 at t = 0.25.
    const double w = -2 * t + 2;  // the second half of the in-out curves, mirrored
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPiD / 2);
        case Ease::OutSine:
            return std::sin(t * kPiD / 2);
        case Ease::InOutSine:
            return -(std::cos(kPiD * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - u * u;
        case Ease::InOutQuad:
            return t < 0.5 ? 2 * t * t : 1 - w * w / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5 ? 4 * t * t * t : 1 - w * w * w / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5 ? 8 * t * t * t * t : 1 - w * w * w * w / 2;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1 - u * u * u * u * u;
        case Ease::InOutQuint:
            return t < 0.5 ? 16 * t * t * t * t * t : 1 - w * w * w * w * w / 2;
        case Ease::InExpo:
            // Only approaches 0: near the start it is about 2^-10 = 0.00098, so the exact end
            // values have to come from EaseAt.
            return std::pow(2.0, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? std::pow(2.0, 20 * t - 10) / 2 : (2 - std::pow(2.0, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - u * u);
        case Ease::InOutCirc:
            // The bounds of t keep both roots real; at t = 0.5 both halves give 0.5.
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - w * w) + 1) / 2;
        case Ease::InBack:
            return back3 * t * t * t - back * t * t;
        case Ease::OutBack:
            return 1 - back3 * u * u * u + back * u * u;
        case Ease::InOutBack:
            return t < 0.5 ? (4 * t * t * ((backInOut + 1) * 2 * t - backInOut)) / 2
                           : (w * w * ((backInOut + 1) * -w + backInOut) + 2) / 2;
        case Ease::InElastic:
            // The offset 10.75 puts the sine at -1 when t = 1, so the product ends at 1; the 0.75
            // of OutElastic does the same for its start at 0.
            return -std::pow(2.0, 10 * t - 10) * std::sin((10 * t - 10.75) * elastic);
        case Ease::OutElastic:
            return std::pow(2.0, -10 * t) * std::sin((10 * t - 0.75) * elastic) + 1;
        case Ease::InOutElastic:
            return t < 0.5 ? -(std::pow(2.0, 20 * t - 10) * std::sin((20 * t - 11.125) * elasticInOut)) / 2
                           : std::pow(2.0, -20 * t + 10) * std::sin((20 * t - 11.125) * elasticInOut) / 2 + 1;
        case Ease::InBounce:
            return 1 - OutBounce(u);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half runs OutBounce over its full range at half height, the first one reversed
            // in time and value; both meet at 0.5.
            return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enumerators, which then moves linearly.
    return t;
}

}  // namespace

double EaseAt(Ease ease, double t) {
    if (!(t > 0)) return 0;  // NaN too
    if (t >= 1) return 1;
    return Curve(ease, t);
}

}  // namespace tween_detail

float ApplyEase(Ease ease, float t) {
    // Widening to double loses nothing, so EaseAt's clamping and exact ends hold for the game's
    // calls too.
    return static_cast<float>(tween_detail::EaseAt(ease, t));
}

}  // namespace numivo
