// The benches' level generator: a fixed linear congruential sequence, so every run lays out the same level.
#pragma once

#include <cstdint>

namespace Korvane::Bench {

struct Lcg {
    std::uint32_t state = 12345;
    float Next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

}  // namespace Korvane::Bench
