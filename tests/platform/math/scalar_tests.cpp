/*
 * Checks the scalar helpers in Mathf, from rounding and tolerant comparison to angles, wrapping,
 * interpolation and damping. Parameterized tables hold the cases where many inputs share one rule,
 * and single tests pin the edges. SmoothDamp is the one helper here with state carried between
 * calls, so it is run as a frame loop and judged by how the whole motion behaves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/math/mathf.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Platform {
namespace {

struct RoundCase {
    float value;
    int expected;
};

class RoundToIntTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundToIntTest, RoundsHalfToEvenAndSaturates) {
    const RoundCase c = GetParam();
    EXPECT_EQ(Mathf::RoundToInt(c.value), c.expected) << c.value;
}

// Ties go to the even neighbor, so 0.5 gives 0 but 1.5 gives 2. Values outside the int range stop
// at its limits and NaN gives 0, because a direct cast of either is undefined in C++.
INSTANTIATE_TEST_SUITE_P(Table, RoundToIntTest,
                         testing::Values(RoundCase{0.5f, 0}, RoundCase{1.5f, 2}, RoundCase{2.5f, 2},
                                         RoundCase{-0.5f, 0}, RoundCase{-1.5f, -2}, RoundCase{-2.5f, -2},
                                         RoundCase{3.5f, 4}, RoundCase{0.49f, 0}, RoundCase{2.51f, 3},
                                         RoundCase{-2.51f, -3}, RoundCase{1e20f, INT_MAX},
                                         RoundCase{-1e20f, INT_MIN},
                                         RoundCase{std::numeric_limits<float>::quiet_NaN(), 0}),
                         CaseNames([](const RoundCase& c) { return CaseName(c.value); }));

TEST(MathfTest, RoundHalfEvenKeepsFloatsAndFloorCeilSaturate) {
    EXPECT_EQ(Mathf::RoundHalfEven(2.5f), 2.f);
    EXPECT_EQ(Mathf::RoundHalfEven(-3.5f), -4.f);
    EXPECT_EQ(Mathf::FloorToInt(-0.1f), -1);
    // Ceiling moves toward positive infinity, so -0.9 becomes 0, just as the floor of -0.1 becomes
    // -1.
    EXPECT_EQ(Mathf::CeilToInt(-0.9f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
    EXPECT_EQ(Mathf::FloorToInt(Mathf::Infinity), INT_MAX);
    EXPECT_EQ(Mathf::CeilToInt(-Mathf::Infinity), INT_MIN);
}

TEST(MathfTest, ApproximatelyScalesWithMagnitudeAndHasAFloorNearZero) {
    EXPECT_TRUE(Mathf::Approximately(1.f, 1.f + 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.f, 1.001f));
    // The tolerance grows with the values: a gap of 0.5 passes at one million, while a gap of
    // 0.001 fails at one.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.f));
    EXPECT_TRUE(Mathf::Approximately(0.f, 1e-7f));  // the FLT_EPSILON * 8 floor
    // The floor is about 9.5e-7, so 1e-7 lies under it and 1e-5 well above.
    EXPECT_FALSE(Mathf::Approximately(0.f, 1e-5f));
}

struct AngleCase {
    float current;
    float target;
    float expectedDelta;
};

class DeltaAngleTest : public testing::TestWithParam<AngleCase> {};

TEST_P(DeltaAngleTest, TakesTheShortestWayRound) {
    const AngleCase c = GetParam();
    EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expectedDelta, 1e-4f);
    // LerpAngle halfway lands on the middle of that same short arc.
    const float half = Mathf::LerpAngle(c.current, c.target, 0.5f);
    // Comparing through DeltaAngle ignores whole turns. From 350 to 10 the delta is 20, so the
    // midpoint is 360, and a result of 0 would pass too.
    EXPECT_NEAR(Mathf::DeltaAngle(c.current + c.expectedDelta * 0.5f, half), 0.f, 1e-3f);
}

// An exact half turn is reported as +180 whichever side the target is on, so 0 to -180 gives 180.
// Whole turns drop out, as in 720 to 10, which gives 10.
INSTANTIATE_TEST_SUITE_P(Table, DeltaAngleTest,
                         testing::Values(AngleCase{10, 350, -20}, AngleCase{350, 10, 20},
                                         AngleCase{0, 180, 180}, AngleCase{0, -180, 180},
                                         AngleCase{0, 540, 180}, AngleCase{720, 10, 10},
                                         AngleCase{-90, 90, 180}, AngleCase{170, -170, 20},
                                         AngleCase{0, 0, 0}),
                         CaseNames([](const AngleCase& c) { return CaseName(c.current, "to", c.target); }));

TEST(MathfTest, LerpAngleClampsT) {
    // The factor is clamped to 1 but the result is not wrapped: 350 plus the short arc of 20 is
    // 370, not 10.
    EXPECT_NEAR(Mathf::LerpAngle(350.f, 10.f, 2.f), 370.f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(350.f, 10.f, -1.f), 350.f, 1e-4f);
}

TEST(MathfTest, MoveTowardsAngleCrossesZeroAndStopsOnTarget) {
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.f, 10.f, 5.f), 355.f, 1e-4f);
    // The step of 30 exceeds the remaining 20, so the target itself is returned, which is why
    // exact equality holds.
    EXPECT_EQ(Mathf::MoveTowardsAngle(350.f, 10.f, 30.f), 10.f);
    EXPECT_EQ(Mathf::MoveTowards(0.f, 1.f, 5.f), 1.f);
    EXPECT_EQ(Mathf::MoveTowards(0.f, -10.f, 3.f), -3.f);
}

TEST(MathfTest, RepeatAndPingPongWrapAndNeverDivideByZero) {
    EXPECT_NEAR(Mathf::Repeat(7.f, 3.f), 1.f, 1e-6f);
    // Negative input wraps up into the range, where a plain floating-point remainder would give
    // -1.
    EXPECT_NEAR(Mathf::Repeat(-1.f, 3.f), 2.f, 1e-6f);
    // A length of zero gives 0, not the NaN of a remainder by zero.
    EXPECT_EQ(Mathf::Repeat(5.f, 0.f), 0.f);
    // The value climbs to 2 and comes back, so 3 reads as 1. A full cycle is 4 long, so 5 reads as
    // 1 again.
    EXPECT_NEAR(Mathf::PingPong(3.f, 2.f), 1.f, 1e-6f);
    EXPECT_NEAR(Mathf::PingPong(5.f, 2.f), 1.f, 1e-6f);
    EXPECT_NEAR(Mathf::PingPong(1.5f, 2.f), 1.5f, 1e-6f);
}

TEST(MathfTest, LerpFamily) {
    EXPECT_EQ(Mathf::Lerp(0.f, 10.f, 1.5f), 10.f);
    EXPECT_EQ(Mathf::LerpUnclamped(0.f, 10.f, 1.5f), 15.f);
    // Equal ends leave no range to divide by, and the answer is 0 by rule.
    EXPECT_EQ(Mathf::InverseLerp(2.f, 2.f, 5.f), 0.f);
    EXPECT_EQ(Mathf::InverseLerp(0.f, 10.f, 2.5f), 0.25f);
    EXPECT_EQ(Mathf::InverseLerp(0.f, 10.f, 20.f), 1.f);
    EXPECT_EQ(Mathf::Clamp01(-3.f), 0.f);
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
}

TEST(MathfTest, SignIsPositiveForZero) {
    EXPECT_EQ(Mathf::Sign(0.f), 1.f);
    // Negative zero compares equal to zero, so it counts as positive too.
    EXPECT_EQ(Mathf::Sign(-0.f), 1.f);
    EXPECT_EQ(Mathf::Sign(-2.f), -1.f);
    EXPECT_EQ(Mathf::Sign(3.f), 1.f);
}

TEST(MathfTest, AngleConstantsRoundTrip) {
    EXPECT_NEAR(180.f * Mathf::Deg2Rad, 3.14159265f, 1e-6f);
    EXPECT_NEAR(Mathf::PI * Mathf::Rad2Deg, 180.f, 1e-4f);
    EXPECT_GT(Mathf::Epsilon, 0.f);
    EXPECT_TRUE(std::isinf(Mathf::Infinity));
}

struct SmoothDampCase {
    float start;
    float target;
    float smoothTime;
    float maxSpeed;
    float deltaTime;
};

class SmoothDampTest : public testing::TestWithParam<SmoothDampCase> {};

TEST_P(SmoothDampTest, ConvergesMonotonicallyWithoutOvershoot) {
    const SmoothDampCase c = GetParam();
    // The sign lets the same checks serve rising and falling motion: multiplied by it, progress
    // toward the target is positive in both cases.
    const float direction = Mathf::Sign(c.target - c.start);
    float value = c.start;
    float velocity = 0.f;
    for (int frame = 0; frame < 2000; ++frame) {
        // The velocity is passed by reference and must be kept from frame to frame; resetting it
        // would restart the motion on each call.
        const float next =
            Mathf::SmoothDamp(value, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
        ASSERT_TRUE(std::isfinite(next));
        ASSERT_GE((next - value) * direction, -1e-6f) << "moved backwards at frame " << frame;
        ASSERT_LE((next - c.target) * direction, 1e-6f) << "overshot at frame " << frame;
        // With an infinite speed limit this bound is infinite too, so it only constrains the
        // capped case.
        ASSERT_LE(std::fabs(next - value), c.maxSpeed * c.deltaTime + 1e-4f) << "too fast at frame " << frame;
        value = next;
    }
    EXPECT_NEAR(value, c.target, 1e-3f);
}

// The capped case covers 100 units at no more than 20 per second, which takes at least 5 seconds
// or 300 frames, well within the 2000 run. The last case has a smooth time of zero and must still
// stay finite.
INSTANTIATE_TEST_SUITE_P(Table, SmoothDampTest,
                         testing::Values(SmoothDampCase{0.f, 10.f, 0.3f, Mathf::Infinity, 1.f / 60.f},
                                         SmoothDampCase{10.f, -5.f, 0.5f, Mathf::Infinity, 1.f / 30.f},
                                         SmoothDampCase{0.f, 10.f, 0.1f, Mathf::Infinity,
                                                        1.f},                                 // long frames
                                         SmoothDampCase{0.f, 100.f, 0.2f, 20.f, 1.f / 60.f},  // capped speed
                                         SmoothDampCase{0.f, 5.f, 0.f, Mathf::Infinity, 1.f / 60.f}),
                         CaseNames([](const SmoothDampCase& c) { return CaseName(c.start, "to", c.target, "in", c.smoothTime); }, true));

TEST(MathfTest, SmoothDampWithZeroDeltaTimeChangesNothing) {
    float velocity = 3.f;
    // No time passes, so both value and velocity must stay as they were. A velocity worked out as
    // distance over time would be 0 / 0 here.
    EXPECT_EQ(Mathf::SmoothDamp(1.f, 10.f, velocity, 0.3f, Mathf::Infinity, 0.f), 1.f);
    EXPECT_EQ(velocity, 3.f);
}

}  // namespace
}  // namespace Korvane::Platform
