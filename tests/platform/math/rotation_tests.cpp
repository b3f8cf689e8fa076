/*
 * Fixes the rotation conventions of the math layer and its behavior on degenerate input. Rotations
 * are mostly compared by the angle between them or by where they send a known axis, because one
 * rotation can have several quaternion or Euler forms. Euler angles, look rotations, interpolation
 * and inverses come first, followed by the transform helpers, which are checked against the
 * equivalent matrices. Zero vectors, zero quaternions and zero scale must give defined, finite
 * results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/mathf.h"
#include "tests/support/math_expect.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Platform {
namespace {

using Testing::ExpectNear;

bool IsFinite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Compares by angle in degrees instead of by component, since q and -q describe the same rotation
// but differ in every nonzero component.
void ExpectSameRotation(Quaternion actual, Quaternion expected, float toleranceDegrees = 1e-2f) {
    EXPECT_LT(Angle(actual, expected), toleranceDegrees) << ToString(actual) << " vs " << ToString(expected);
}

TEST(RotationTest, ConventionsMatchTheEngineAxes) {
    ExpectNear(Euler(0.f, 90.f, 0.f) * kVectorForward, kVectorRight);  // yaw right
    ExpectNear(Euler(90.f, 0.f, 0.f) * kVectorForward, -kVectorUp);    // pitch down
    ExpectNear(Euler(0.f, 0.f, 90.f) * kVectorRight, kVectorUp);       // roll
    ExpectNear(AngleAxis(90.f, kVectorUp) * kVectorForward, kVectorRight);
}

TEST(RotationTest, EulerAppliesZThenXThenY) {
    // Pitch first turns forward down; the yaw after it leaves down alone. The other order would give right.
    ExpectNear(Euler(90.f, 90.f, 0.f) * kVectorForward, -kVectorUp);
    // Roll turns up to the left, then yaw turns left to forward.
    ExpectNear(Euler(0.f, 90.f, 90.f) * kVectorUp, kVectorForward);
}

struct EulerCase {
    Vector3 degrees;
    Vector3 expected;  // what EulerAngles reads back, each in [0, 360)
};

class EulerRoundTripTest : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTripTest, ReadsBackTheAnglesAndTheRotation) {
    const EulerCase c = GetParam();
    const Quaternion q = Euler(c.degrees);
    // The rightmost factor acts first, so this product spells out roll, then pitch, then yaw,
    // independently of how Euler builds its result.
    ExpectSameRotation(q,
                       AngleAxis(c.degrees.y, kVectorUp) * AngleAxis(c.degrees.x, kVectorRight) *
                           AngleAxis(c.degrees.z, kVectorForward),
                       1e-3f);
    const Vector3 angles = EulerAngles(q);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(angles[i], 0.f);
        EXPECT_LT(angles[i], 360.f);
        // The comparison goes through DeltaAngle so that 359.999 counts as close to 0. The two
        // checks above it still demand the half-open range, where 360 itself is not allowed.
        EXPECT_NEAR(Mathf::DeltaAngle(angles[i], c.expected[i]), 0.f, 2e-3f) << ToString(angles);
    }
    // The angles may differ from the input, as 120 pitch reads back as 60, 180, 180, but they must
    // rebuild the same rotation.
    ExpectSameRotation(Euler(angles), q);
}

// Negative input wraps upward, so -10 reads back as 350. At 90 pitch only yaw minus roll survives:
// 30 and 20 become a yaw of 10 and a roll of 0.
INSTANTIATE_TEST_SUITE_P(
    Table, EulerRoundTripTest,
    testing::Values(EulerCase{{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}},
                    EulerCase{{30.f, 45.f, 60.f}, {30.f, 45.f, 60.f}},
                    EulerCase{{-10.f, -20.f, -30.f}, {350.f, 340.f, 330.f}},
                    EulerCase{{10.f, 200.f, 300.f}, {10.f, 200.f, 300.f}},
                    EulerCase{{89.f, 10.f, 5.f}, {89.f, 10.f, 5.f}},
                    EulerCase{{90.f, 30.f, 0.f}, {90.f, 30.f, 0.f}},
                    EulerCase{{-90.f, 30.f, 0.f}, {270.f, 30.f, 0.f}},
                    // Straight down, yaw and roll turn about one axis and read back as yaw.
                    EulerCase{{90.f, 30.f, 20.f}, {90.f, 10.f, 0.f}},
                    // A pitch past vertical reads back as the equivalent flipped yaw and roll.
                    EulerCase{{120.f, 0.f, 0.f}, {60.f, 180.f, 180.f}},
                    EulerCase{{0.f, 720.f, -360.f}, {0.f, 0.f, 0.f}}),
                         CaseNames([](const EulerCase& c) { return CaseName(c.degrees); }));

TEST(RotationTest, EulerAnglesStayInRangeAndFiniteForAnyRotation) {
    for (int i = 0; i < 500; ++i) {
        // Sines and cosines at unrelated rates give varied samples that are the same on each run,
        // so a failing index can be reproduced.
        const Quaternion q = Normalize(Quaternion(std::sin(i * 1.3f), std::cos(i * 0.7f),
                                                  std::sin(i * 2.9f + 1.f), std::cos(i * 0.31f)));
        const Vector3 angles = EulerAngles(q);
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_TRUE(angles[axis] >= 0.f && angles[axis] < 360.f) << i << " " << ToString(angles);
        }
        ExpectSameRotation(Euler(angles), q, 0.05f);
    }
    EXPECT_EQ(EulerAngles(QuaternionIdentity()), kVectorZero);
    // A quaternion of zeros is not a rotation, yet it must read as zero angles instead of NaN.
    EXPECT_EQ(EulerAngles(Quaternion(0.f, 0.f, 0.f, 0.f)), kVectorZero);
}

struct LookCase {
    Vector3 forward;
    Vector3 up;
};

class LookRotationTest : public testing::TestWithParam<LookCase> {};

TEST_P(LookRotationTest, TurnsForwardOntoTheDirectionWithUpAsCloseAsItCanBe) {
    const LookCase c = GetParam();
    const Quaternion q = LookRotation(c.forward, c.up);
    ASSERT_TRUE(IsFinite(q)) << ToString(q);
    EXPECT_NEAR(glm::length(q), 1.f, 1e-5f);
    const Vector3 direction = SafeNormalize(c.forward);
    ExpectNear(q * kVectorForward, direction);
    // The best possible up is the part of the requested up that is perpendicular to the view
    // direction. For forward (0, -3, 4) and up (0, 2, 0), the direction is (0, -0.6, 0.8), the
    // projection is (0, 1.28, 0.96), and normalizing gives (0, 0.8, 0.6).
    const Vector3 wantedUp = SafeNormalize(ProjectOnPlane(c.up, direction));
    // When up is parallel to the direction or zero, nothing is left to project and the roll is
    // free, so only the direction is checked.
    if (wantedUp != kVectorZero) ExpectNear(q * kVectorUp, wantedUp);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LookRotationTest,
    testing::Values(LookCase{kVectorForward, kVectorUp}, LookCase{kVectorRight, kVectorUp},
                    LookCase{-kVectorForward, kVectorUp}, LookCase{Vector3{1.f, 1.f, 1.f}, kVectorUp},
                    LookCase{Vector3{0.f, -3.f, 4.f}, Vector3{0.f, 2.f, 0.f}},
                    LookCase{kVectorForward, kVectorRight},
                    // Parallel to up, up the other way and no up at all: the direction still holds, no NaN.
                    LookCase{kVectorUp, kVectorUp}, LookCase{Vector3{0.f, -5.f, 0.f}, kVectorUp},
                    LookCase{Vector3{0.f, 1.f, 1e-7f}, kVectorUp}, LookCase{kVectorRight, kVectorZero}),
                         CaseNames([](const LookCase& c) { return CaseName(c.forward, "up", c.up); }));

TEST(RotationTest, LookRotationOfZeroIsIdentity) {
    EXPECT_EQ(LookRotation(kVectorZero, kVectorUp), QuaternionIdentity());
    // A direction this short is treated as zero, not normalized into a real one.
    EXPECT_EQ(LookRotation(Vector3{1e-7f, 0.f, 0.f}, kVectorUp), QuaternionIdentity());
    ExpectSameRotation(LookRotation(kVectorRight, kVectorUp), Euler(0.f, 90.f, 0.f));
    ExpectSameRotation(LookRotation(Vector3{0.f, -1.f, 1.f}, kVectorUp), Euler(45.f, 0.f, 0.f));
}

TEST(RotationTest, FromToRotationIsZeroSafeAndHandlesOppositeVectors) {
    ExpectNear(FromToRotation(kVectorForward, kVectorRight) * kVectorForward, kVectorRight);
    // The inputs have lengths 3 and about 2.83, which shows that only their directions matter.
    ExpectNear(FromToRotation(Vector3{0.f, 0.f, 3.f}, Vector3{0.f, 2.f, 2.f}) * kVectorForward,
               SafeNormalize(Vector3{0.f, 1.f, 1.f}));
    // Opposite vectors have a zero cross product and so no unique turning axis. Any half turn that
    // flips the vector is accepted.
    const Quaternion opposite = FromToRotation(kVectorRight, -kVectorRight);
    ASSERT_TRUE(IsFinite(opposite));
    ExpectNear(opposite * kVectorRight, -kVectorRight);
    EXPECT_EQ(FromToRotation(kVectorZero, kVectorRight), QuaternionIdentity());
    EXPECT_EQ(FromToRotation(kVectorUp, kVectorZero), QuaternionIdentity());
}

TEST(RotationTest, AngleAxisNormalisesTheAxisAndIgnoresAZeroOne) {
    EXPECT_EQ(AngleAxis(45.f, kVectorZero), QuaternionIdentity());
    ExpectSameRotation(AngleAxis(90.f, Vector3{0.f, 7.f, 0.f}), Euler(0.f, 90.f, 0.f));
}

TEST(RotationTest, QuaternionAngleIsAccurateAndTreatsQAndMinusQAlike) {
    EXPECT_NEAR(Angle(QuaternionIdentity(), Euler(0.f, 90.f, 0.f)), 90.f, 1e-3f);
    // Yaws of 10 and 350 are 20 degrees apart by the short way, not 340.
    EXPECT_NEAR(Angle(Euler(0.f, 10.f, 0.f), Euler(0.f, 350.f, 0.f)), 20.f, 1e-3f);
    const Quaternion q = Euler(10.f, 20.f, 30.f);
    EXPECT_NEAR(Angle(q, -q), 0.f, 1e-3f);
    // The cosine of half this angle differs from 1 by about 4e-9, which a float cannot hold. An
    // angle taken from that cosine alone would come out as 0.
    EXPECT_NEAR(Angle(QuaternionIdentity(), Euler(0.f, 0.01f, 0.f)), 0.01f, 1e-4f);
    EXPECT_TRUE(Approximately(q, -q));
}

TEST(RotationTest, RotateTowardsStepsByAtMostTheDelta) {
    const Quaternion target = Euler(0.f, 90.f, 0.f);
    const Quaternion step = RotateTowards(QuaternionIdentity(), target, 30.f);
    EXPECT_NEAR(Angle(QuaternionIdentity(), step), 30.f, 1e-3f);
    // The step must also lie on the path to the target: 30 degrees done leaves 60 of the 90.
    EXPECT_NEAR(Angle(step, target), 60.f, 1e-3f);
    // A step larger than the remaining angle stops at the target, and a target already reached
    // stays put without trouble from the zero angle.
    ExpectSameRotation(RotateTowards(QuaternionIdentity(), target, 200.f), target);
    ExpectSameRotation(RotateTowards(target, target, 5.f), target);
}

TEST(RotationTest, InverseUndoesAndIsSafeForZero) {
    const Quaternion q = Euler(15.f, 70.f, -40.f);
    ExpectSameRotation(q * Inverse(q), QuaternionIdentity());
    // A zero quaternion has no length to divide by, so both functions fall back to identity.
    EXPECT_EQ(Inverse(Quaternion(0.f, 0.f, 0.f, 0.f)), QuaternionIdentity());
    EXPECT_EQ(Normalize(Quaternion(0.f, 0.f, 0.f, 0.f)), QuaternionIdentity());
}

TEST(RotationTest, QuaternionLerpAndSlerpTakeTheShortWay) {
    const Quaternion a = QuaternionIdentity();
    const Quaternion b = -Euler(0.f, 90.f, 0.f);  // same rotation, other hemisphere
    // The dot product of a and b is about -0.71. Without flipping one sign first, the blend would
    // go the long way round and miss 45 degrees.
    ExpectSameRotation(Slerp(a, b, 0.5f), Euler(0.f, 45.f, 0.f));
    ExpectSameRotation(Lerp(a, b, 0.5f), Euler(0.f, 45.f, 0.f));
    // The factor 3 is clamped to 1 and lands on b, while the unclamped form carries 1.5 on to 135
    // degrees.
    ExpectSameRotation(Slerp(a, b, 3.f), Euler(0.f, 90.f, 0.f));
    ExpectSameRotation(SlerpUnclamped(a, Euler(0.f, 90.f, 0.f), 1.5f), Euler(0.f, 135.f, 0.f));
    // The plain midpoint of these two quaternions has a length of only about 0.74, so Lerp has to
    // normalize its result.
    EXPECT_NEAR(glm::length(Lerp(a, Euler(0.f, 170.f, 0.f), 0.5f)), 1.f, 1e-5f);
}

TEST(TransformMathTest, TrsAndItsInverseAgreeWithThePointHelpers) {
    const Vector3 position{1.f, 2.f, 3.f};
    const Quaternion rotation = Euler(20.f, 40.f, 60.f);
    // Uneven scale together with a tilted rotation makes the order of scale, rotate and translate
    // visible; a uniform scale would hide a swap of the first two.
    const Vector3 scale{2.f, 0.5f, 3.f};
    const Vector3 point{-4.f, 5.f, 0.25f};
    const Matrix4x4 m = TRS(position, rotation, scale);
    const Vector3 world = TransformPoint(position, rotation, scale, point);
    ExpectNear(MultiplyPoint3x4(m, point), world, 1e-4f);
    ExpectNear(MultiplyPoint(m, point), world, 1e-4f);
    ExpectNear(InverseTransformPoint(position, rotation, scale, world), point, 1e-4f);
    ExpectNear(MultiplyPoint3x4(InverseTRS(position, rotation, scale), world), point, 1e-4f);
    // Vectors take scale and rotation but not position; the directions below ignore scale as well.
    ExpectNear(MultiplyVector(m, kVectorForward), TransformVector(rotation, scale, kVectorForward), 1e-5f);
    ExpectNear(InverseTransformVector(rotation, scale, TransformVector(rotation, scale, point)), point,
               1e-4f);
    ExpectNear(InverseTransformDirection(rotation, TransformDirection(rotation, kVectorUp)), kVectorUp);
}

TEST(TransformMathTest, ZeroScaleStaysFinite) {
    const Vector3 scale{0.f, 1.f, 1.f};
    // The x axis cannot be inverted, so its local value becomes 0 where 5 / 0 would give infinity.
    // The other axes are inverted as usual.
    const Vector3 local =
        InverseTransformPoint(kVectorZero, QuaternionIdentity(), scale, Vector3{5.f, 1.f, 1.f});
    ExpectNear(local, {0.f, 1.f, 1.f});
    const Matrix4x4 inverse = InverseTRS(kVectorOne, Euler(0.f, 30.f, 0.f), scale);
    for (int column = 0; column < 4; ++column) {
        // The matrix is indexed by column first, then row.
        for (int row = 0; row < 4; ++row) ASSERT_TRUE(std::isfinite(inverse[column][row]));
    }
}

}  // namespace
}  // namespace Korvane::Platform
