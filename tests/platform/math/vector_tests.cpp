/*
 * Checks vector, bounds, rectangle and ray arithmetic against values worked out by hand. Results
 * that involve rounding go through a tolerance compare, while exact equality is kept for results
 * that must come out bit for bit, such as the zero vector. The two angle functions are driven by
 * tables of cases, the rest by plain tests. Much of the weight lies on degenerate input: zero
 * vectors, opposite directions and a zero time step must give a defined, finite result. The tests
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/math/mathf.h"
#include "tests/support/math_expect.h"

namespace Korvane::Platform {
namespace {

using Testing::ExpectNear;

// One NaN or infinite component is enough to make the whole vector fail.
bool IsFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The cases pin the threshold between 9e-6 and 2e-5 in length: the first gives exactly zero, the
// second a full unit vector.
TEST(VectorTest, SafeNormalizeGivesZeroBelowTheThreshold) {
    EXPECT_EQ(SafeNormalize(Vector3{1e-6f, 0.f, 0.f}), kVectorZero);
    EXPECT_EQ(SafeNormalize(kVectorZero), kVectorZero);
    EXPECT_EQ(Normalized(Vector3{0.f, 9e-6f, 0.f}), kVectorZero);
    EXPECT_EQ(SafeNormalize(Vector2{0.f, 0.f}), Vector2(0.f));
    ExpectNear(SafeNormalize(Vector3{3.f, 0.f, 4.f}), {0.6f, 0.f, 0.8f});
    ExpectNear(SafeNormalize(Vector3{2e-5f, 0.f, 0.f}), kVectorRight);
}

struct AngleCase {
    Vector3 from;
    Vector3 to;
    float expected;
};

class VectorAngleTest : public testing::TestWithParam<AngleCase> {};

// The finite check stops the case first, so a NaN is reported as such and not as a wrong angle.
TEST_P(VectorAngleTest, IsInDegreesAndFinite) {
    const AngleCase c = GetParam();
    const float angle = Angle(c.from, c.to);
    ASSERT_TRUE(std::isfinite(angle));
    EXPECT_NEAR(angle, c.expected, 1e-3f);
}

// A zero vector on either side gives 0 degrees. The parallel and opposite rows with unequal or
// large components matter because rounding can push the cosine just past 1 or -1, where acos
// returns NaN.
INSTANTIATE_TEST_SUITE_P(
    Table, VectorAngleTest,
    testing::Values(AngleCase{kVectorZero, kVectorForward, 0.f}, AngleCase{kVectorForward, kVectorZero, 0.f},
                    AngleCase{kVectorZero, kVectorZero, 0.f}, AngleCase{kVectorForward, kVectorRight, 90.f},
                    AngleCase{kVectorForward, -kVectorForward, 180.f},
                    AngleCase{Vector3{1e3f, 1e3f, 1e3f}, Vector3{1e3f, 1e3f, 1e3f}, 0.f},
                    AngleCase{Vector3{0.3f, 0.3f, 0.3f}, Vector3{-3.f, -3.f, -3.f}, 180.f},
                    AngleCase{Vector3{1.f, 0.f, 0.f}, Vector3{1.f, 1.f, 0.f}, 45.f}));

struct SignedAngleCase {
    Vector3 from;
    Vector3 to;
    Vector3 axis;
    float expected;
};

class SignedAngleTest : public testing::TestWithParam<SignedAngleCase> {};

// The size is the plain angle; the sign is positive when from × to points along the axis. Forward
// × right is up, so swapping the side or flipping the axis gives -90.
TEST_P(SignedAngleTest, SignFollowsTheAxisAgainstTheCrossProduct) {
    const SignedAngleCase c = GetParam();
    EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, SignedAngleTest,
                         testing::Values(SignedAngleCase{kVectorForward, kVectorRight, kVectorUp, 90.f},
                                         SignedAngleCase{kVectorForward, -kVectorRight, kVectorUp, -90.f},
                                         SignedAngleCase{kVectorForward, kVectorRight, -kVectorUp, -90.f},
                                         // 10 degrees to the right of forward, seen from above, is positive.
                                         SignedAngleCase{
                                             kVectorForward,
                                             Vector3{std::sin(0.174532925f), 0.f, std::cos(0.174532925f)},
                                             kVectorUp, 10.f},
                                         SignedAngleCase{kVectorForward, kVectorForward, kVectorUp, 0.f},
                                         SignedAngleCase{kVectorZero, kVectorRight, kVectorUp, 0.f}));

TEST(VectorTest, IsFiniteRefusesNaNAndInfinityInAnyComponent) {
    const float inf = std::numeric_limits<float>::infinity();
    // Very large is still finite, so -1e30 has to pass.
    EXPECT_TRUE(IsFinite(Vector3(0.f, -1e30f, 3.f)));
    EXPECT_FALSE(IsFinite(Vector3(std::nanf(""), 0.f, 0.f)));
    EXPECT_FALSE(IsFinite(Vector3(0.f, inf, 0.f)));
    EXPECT_FALSE(IsFinite(Vector3(0.f, 0.f, -inf)));
}

TEST(VectorTest, ProjectionsAndReflection) {
    // The length of the second vector cancels out: 15 / 25 × 5 = 3.
    ExpectNear(Project(Vector3{2.f, 3.f, 4.f}, Vector3{0.f, 5.f, 0.f}), {0.f, 3.f, 0.f});
    EXPECT_EQ(Project(Vector3{2.f, 3.f, 4.f}, kVectorZero), kVectorZero);
    ExpectNear(ProjectOnPlane(Vector3{2.f, 3.f, 4.f}, kVectorUp), {2.f, 0.f, 4.f});
    // With a zero normal there is nothing to remove, so the input comes back whole.
    ExpectNear(ProjectOnPlane(Vector3{2.f, 3.f, 4.f}, kVectorZero), {2.f, 3.f, 4.f});
    // The dot product with the normal is -1, and taking away twice that part turns y from -1 to 1.
    ExpectNear(Reflect(Vector3{1.f, -1.f, 0.f}, kVectorUp), {1.f, 1.f, 0.f});
    ExpectNear(Scale(Vector3{1.f, 2.f, 3.f}, Vector3{2.f, 0.5f, -1.f}), {2.f, 1.f, -3.f});
    ExpectNear(Cross(kVectorUp, kVectorForward), kVectorRight);
    EXPECT_FLOAT_EQ(Distance(Vector3{1.f, 1.f, 1.f}, Vector3{1.f, 4.f, 5.f}), 5.f);
}

TEST(VectorTest, ClampMagnitudeAndMoveTowards) {
    ExpectNear(ClampMagnitude(Vector3{0.f, 0.f, 10.f}, 2.f), {0.f, 0.f, 2.f});
    ExpectNear(ClampMagnitude(Vector3{0.f, 1.f, 0.f}, 2.f), {0.f, 1.f, 0.f});
    ExpectNear(MoveTowards(kVectorZero, Vector3{10.f, 0.f, 0.f}, 3.f), {3.f, 0.f, 0.f});
    // The step of 3 is longer than the distance of 1, so the result must be the target itself,
    // exactly.
    EXPECT_EQ(MoveTowards(kVectorZero, Vector3{1.f, 0.f, 0.f}, 3.f), Vector3(1.f, 0.f, 0.f));
    // Start and target coincide here, which leaves no direction to divide out.
    EXPECT_EQ(MoveTowards(kVectorOne, kVectorOne, 3.f), kVectorOne);
}

TEST(VectorTest, ApproximatelyUsesASquaredDistanceOfOneE10) {
    // 5e-6 squared is 2.5e-11, under 1e-10; 2e-5 squared is 4e-10, over it.
    EXPECT_TRUE(Approximately(kVectorOne, kVectorOne + Vector3{5e-6f, 0.f, 0.f}));
    EXPECT_FALSE(Approximately(kVectorOne, kVectorOne + Vector3{2e-5f, 0.f, 0.f}));
}

TEST(VectorTest, LerpClampsAndUnclampedExtrapolates) {
    ExpectNear(Lerp(kVectorZero, Vector3{2.f, 4.f, 6.f}, 0.5f), {1.f, 2.f, 3.f});
    // A factor of 3 is held at 1 and, further down, -1 is held at 0; the unclamped form doubles
    // the way instead.
    ExpectNear(Lerp(kVectorZero, Vector3{2.f, 4.f, 6.f}, 3.f), {2.f, 4.f, 6.f});
    ExpectNear(LerpUnclamped(kVectorZero, Vector3{2.f, 4.f, 6.f}, 2.f), {4.f, 8.f, 12.f});
    EXPECT_EQ(Lerp(Vector2{0.f, 0.f}, Vector2{2.f, 2.f}, -1.f), Vector2(0.f, 0.f));
    EXPECT_EQ(Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.f));
}

TEST(VectorTest, SlerpFollowsTheArcAndStaysFiniteForOppositeVectors) {
    const float h = std::sqrt(0.5f);
    ExpectNear(Slerp(kVectorForward, kVectorRight, 0.5f), {h, 0.f, h});
    // Direction and length are blended apart: half of the arc, and a length halfway between 1 and
    // 2.
    ExpectNear(Slerp(kVectorForward, Vector3{2.f, 0.f, 0.f}, 0.5f), Vector3{h, 0.f, h} * 1.5f);
    ExpectNear(Slerp(kVectorForward, kVectorRight, 4.f), kVectorRight);
    // Opposite vectors have no single arc between them, so the test accepts any unit vector at
    // right angles to forward.
    const Vector3 halfway = Slerp(kVectorForward, -kVectorForward, 0.5f);
    ASSERT_TRUE(IsFinite(halfway));
    EXPECT_NEAR(Magnitude(halfway), 1.f, 1e-5f);
    EXPECT_NEAR(Dot(halfway, kVectorForward), 0.f, 1e-5f);
    // A zero vector has no direction to turn from, and the result is the straight blend.
    ExpectNear(Slerp(kVectorZero, kVectorRight, 0.5f), {0.5f, 0.f, 0.f});
}

TEST(VectorTest, SmoothDampReachesTheTargetWithoutOvershoot) {
    const Vector3 target{3.f, -4.f, 12.f};
    Vector3 position = kVectorZero;
    Vector3 velocity = kVectorZero;
    float previousDistance = Distance(position, target);
    for (int frame = 0; frame < 600; ++frame) {
        // The velocity is updated by the call and must be carried from frame to frame. 600 frames
        // make 10 s, forty times the smoothing time.
        position = SmoothDamp(position, target, velocity, 0.25f, Mathf::Infinity, 1.f / 60.f);
        ASSERT_TRUE(IsFinite(position));
        const float distance = Distance(position, target);
        ASSERT_LE(distance, previousDistance + 1e-6f) << "frame " << frame;
        // The start is the origin, so the remaining way points along the target until the target
        // is passed, when this product turns negative.
        ASSERT_GE(Dot(target - position, target), -1e-4f) << "overshot at frame " << frame;
        previousDistance = distance;
    }
    ExpectNear(position, target, 1e-3f);
    Vector3 still = kVectorZero;
    // A zero time step must leave the position where it was.
    ExpectNear(SmoothDamp(kVectorOne, target, still, 0.25f, Mathf::Infinity, 0.f), kVectorOne);
}

TEST(BoundsTest, ContainsClosestPointAndEncapsulate) {
    // The second argument is the half size, so this box runs from -1, -2, -3 to 1, 2, 3.
    Bounds b{Vector3{0.f}, Vector3{1.f, 2.f, 3.f}};
    EXPECT_TRUE(b.Contains(Vector3{1.f, -2.f, 3.f}));  // faces count as inside
    EXPECT_FALSE(b.Contains(Vector3{1.01f, 0.f, 0.f}));
    // The clamp works per axis: 5 becomes 1, 0.5 stays and -9 becomes -3.
    ExpectNear(b.ClosestPoint(Vector3{5.f, 0.5f, -9.f}), {1.f, 0.5f, -3.f});
    ExpectNear(b.ClosestPoint(Vector3{0.5f, 0.5f, 0.5f}), {0.5f, 0.5f, 0.5f});

    // Only the far x face moves, from 1 to 3, which shifts the centre to x = 1.
    b.Encapsulate(Vector3{3.f, 0.f, 0.f});
    ExpectNear(b.min(), {-1.f, -2.f, -3.f});
    ExpectNear(b.max(), {3.f, 2.f, 3.f});
    ExpectNear(b.center, {1.f, 0.f, 0.f});

    b.Encapsulate(Bounds{Vector3{0.f, 10.f, 0.f}, Vector3{1.f}});
    ExpectNear(b.max(), {3.f, 11.f, 3.f});
    // This box starts at x = 3 and just touches the face, which counts; the next starts at x = 4
    // and is clear.
    EXPECT_TRUE(b.Intersects(Bounds{Vector3{4.f, 0.f, 0.f}, Vector3{1.f}}));
    EXPECT_FALSE(b.Intersects(Bounds{Vector3{5.f, 0.f, 0.f}, Vector3{1.f}}));
}

TEST(RectTest, MinMaxRectAndCenter) {
    const Rect r = MinMaxRect(1.f, 2.f, 5.f, 10.f);
    // Two corners go in, but a position and a size are stored: 5 - 1 = 4 and 10 - 2 = 8. The extra
    // parentheses keep the macro from splitting at the commas.
    EXPECT_EQ(r, (Rect{1.f, 2.f, 4.f, 8.f}));
    EXPECT_EQ(RectCenter(r), Vector2(3.f, 6.f));
}

TEST(RayTest, MakeRayNormalisesAndKeepsZeroSafe) {
    // The direction is brought to unit length, so 2 means two units along z, giving 3 and not 11.
    ExpectNear(MakeRay(kVectorOne, Vector3{0.f, 0.f, 5.f}).GetPoint(2.f), {1.f, 1.f, 3.f});
    EXPECT_EQ(MakeRay(kVectorOne, kVectorZero).direction, kVectorZero);
}

}  // namespace
}  // namespace Korvane::Platform
