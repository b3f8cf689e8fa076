// Vector comparisons with a tolerance that print both sides on failure.
#pragma once

#include <gtest/gtest.h>

#include "platform/math/mathf.h"

namespace Korvane::Testing {

inline void ExpectNear(Platform::Vector3 actual, Platform::Vector3 expected, float tolerance = 1e-5f) {
    using Platform::ToString;
    EXPECT_NEAR(actual.x, expected.x, tolerance) << ToString(actual) << " vs " << ToString(expected);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << ToString(actual) << " vs " << ToString(expected);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << ToString(actual) << " vs " << ToString(expected);
}

}  // namespace Korvane::Testing
