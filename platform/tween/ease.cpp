/*
 * Turns normalised time into progress with stateless closed-form curves, chosen by one switch.
 * EaseCurve clamps its input, settles the two ends, then evaluates. Bounce and elastic each have
 * one out-shaped helper: the in-curve is its reflection, 1 - f(1 - t), and the in-out curve joins
 * half-size copies at t = 0.5.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>

namespace Korvane::Platform {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2;

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The quarter-period shift s makes the sine -1 at t = 0, so the result starts at 0. At t = 1 a
// remainder scaled by 2^-10 is left, which EaseCurve's end check hides.
float Elastic(float t, float period) {  // the out-curve shape: 1 - 2^(-10t) cos-wave
    const float s = period / 4;
    return std::pow(2.f, -10 * t) * std::sin((t - s) * (2 * kPi) / period) + 1;
}
}  // namespace

float EaseCurve(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    // Without this, InExpo would start at 2^-10, about 0.001, instead of 0.
    if (t == 0 || t == 1) {
        // Exact ends for every curve (expo and elastic reach them only asymptotically in closed form).
        if (ease != Ease::Unset && ease != Ease::Linear) return t;
    }
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InQuart: return std::pow(t, 4.f);
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.f) : 1 - std::pow(-2 * t + 2, 4.f) / 2;
        case Ease::InQuint: return std::pow(t, 5.f);
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.f) : 1 - std::pow(-2 * t + 2, 5.f) / 2;
        case Ease::InExpo: return std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.f)) + 1) / 2;
        case Ease::InElastic: return 1 - Elastic(1 - t, kElasticPeriod);
        case Ease::OutElastic: return Elastic(t, kElasticPeriod);
        case Ease::InOutElastic:
            return t < 0.5f ? (1 - Elastic(1 - 2 * t, kElasticPeriod * 1.5f)) / 2
                            : (1 + Elastic(2 * t - 1, kElasticPeriod * 1.5f)) / 2;
        case Ease::InBack: return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
        // With u running from -1 to 0, the cubic starts at -1 and ends at 0; adding 1 gives 0 to
        // 1.
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
        }
        // The overshoot is enlarged because each half is drawn at half height.
        case Ease::InOutBack: {
            const float s = kBackOvershoot * 1.525f;
            const float u = 2 * t;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            const float v = u - 2;
            return 0.5f * (v * v * ((s + 1) * v + s) + 2);
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

}  // namespace Korvane::Platform
