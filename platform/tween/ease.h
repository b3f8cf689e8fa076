// Easing curves: maps of normalised time t in [0, 1] to progress, 0 at t = 0 and 1 at t = 1. Back and elastic
// overshoot outside [0, 1] between the ends.
#pragma once

#include <cstdint>

namespace Korvane::Platform {

enum class Ease : std::uint8_t {
    Unset,  // the tween takes the default ease (Tw::SetDefaultEase; OutQuad unless changed)
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// Back curves overshoot by this much (about 10 %).
inline constexpr float kBackOvershoot = 1.70158f;
// Elastic curves oscillate with this period, in units of the tween's duration; the in-out curve stretches it
// by 1.5 so both halves carry the same number of swings.
inline constexpr float kElasticPeriod = 0.3f;

// Unset evaluates as Linear; t outside [0, 1] is clamped.
float EaseCurve(Ease ease, float t);
// The two curves most tweens use are inlined; every other goes through EaseCurve.
inline float EaseEvaluate(Ease ease, float t) {
    if (t > 0 && t < 1) {
        if (ease == Ease::OutQuad) return t * (2 - t);
        if (ease == Ease::Linear || ease == Ease::Unset) return t;
    }
    return EaseCurve(ease, t);
}

}  // namespace Korvane::Platform
