/*
 * Computes the engine's scalar, vector, rotation, matrix and bounds maths on top of glm, and
 * answers many degenerate inputs with a fixed value, such as a zero vector or the identity
 * rotation, instead of NaN. The functions keep no state; SmoothDamp carries its velocity between
 * calls in a variable the caller owns. The vector, colour and quaternion interpolators clamp t and
 * forward to their unclamped forms. Angles are taken and returned in degrees and become radians
 * only around the trigonometry.
 */
#include "platform/math/mathf.h"

#include <limits>

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Korvane::Platform {

namespace {

// A float-to-int conversion is undefined outside the int range, so saturate first.
int ToIntSaturated(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Maps degrees into [0, 360), folding the float that rounds up to 360 and -0 back to 0.
float WrapDegrees360(double degrees) {
    // fmod keeps the sign of its first argument, so -90 stays -90 here and the next line lifts it
    // to 270.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    float result = static_cast<float>(wrapped);
    if (result >= 360.f) result -= 360.f;
    return result + 0.f;
}

// Any unit vector at right angles to a unit vector.
Vector3 AnyPerpendicular(Vector3 unit) {
    Vector3 axis = glm::cross(unit, kVectorRight);
    // A unit vector almost along X has a vanishing cross product with X, so Y is used instead: (1,
    // 0, 0) gives (0, 0, 1).
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(unit, kVectorUp);
    return glm::normalize(axis);
}

}  // namespace

// --- Mathf ------------------------------------------------------------------------------------------------

bool Mathf::Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude, about 0.001 for values near 1000. The
    // FLT_EPSILON term takes over near zero, where a purely relative tolerance would shrink to
    // nothing.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.f);
}

// NaN fails both tests and comes back unchanged, so Clamp01 and the interpolators that use it pass
// NaN on.
float Mathf::Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Mathf::Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Mathf::Clamp01(float value) {
    return Clamp(value, 0.f, 1.f);
}

int Mathf::SaturatedAdd(int value, std::int64_t add) {
    // Added in 64 bits so the sum can pass the int limits before it is clamped: 2147483647 + 1
    // comes back as 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(value) + add;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float Mathf::Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float Mathf::LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float Mathf::InverseLerp(float a, float b, float value) {
    // Equal ends would divide by zero. Reversed ends work: a = 10, b = 0, value = 2.5 gives -7.5 /
    // -10 = 0.75.
    if (a == b) return 0.f;
    return Clamp01((value - a) / (b - a));
}

float Mathf::Repeat(float t, float length) {
    // Written as a negated test so that a NaN length is caught along with zero and negative ones.
    if (!(length > 0.f)) return 0.f;
    // floor rounds down, so negative input wraps upwards: t = -30 with length 360 gives -30 + 360
    // = 330. The clamp absorbs rounding that would land just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

float Mathf::PingPong(float t, float length) {
    const float wrapped = Repeat(t, length * 2.f);
    // The wrapped value is folded about length: t = 5 with length 3 wraps to 5 in a period of 6,
    // then gives 3 - 2 = 1.
    return length - std::fabs(wrapped - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.f);
    // Picks the shorter way round: 10 to 350 is 340, which becomes -20. An exact half turn stays
    // +180.
    if (delta > 180.f) delta -= 360.f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
    // The result isn't wrapped: from 350 to 10 at t = 0.5 it is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    // A negative maxDelta never satisfies the test above, so it moves the value away from the
    // target.
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aims at current + delta rather than target, so the step takes the short way: 350 towards 10
    // by 5 heads for 370 and gives 355.
    return MoveTowards(current, current + delta, maxDelta);
}

namespace {
// The critically damped spring both SmoothDamp forms step: stiffness, the decay of one step, the speed cap.
struct SmoothDampSpring {
    float omega;
    float decay;
    float maxChange;
    static SmoothDampSpring For(float smoothTime, float maxSpeed, float deltaTime) {
        // The floor keeps omega finite when the smooth time is zero or negative.
        smoothTime = std::max(0.0001f, smoothTime);
        const float omega = 2.f / smoothTime;
        const float x = omega * deltaTime;
        // decay approximates exp(-x) with a polynomial: smoothTime 1 and deltaTime 0.5 give x = 1
        // and 1 / 2.715 = 0.368. maxChange is a distance, because limiting the offset to maxSpeed
        // * smoothTime is what limits the speed.
        return {omega, 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x), std::max(0.f, maxSpeed) * smoothTime};
    }
};
}  // namespace

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // A zero, negative or NaN step leaves both the position and the caller's velocity as they
    // were.
    if (!(deltaTime > 0.f)) return current;
    const SmoothDampSpring spring = SmoothDampSpring::For(smoothTime, maxSpeed, deltaTime);
    const float omega = spring.omega;
    const float decay = spring.decay;
    const float maxChange = spring.maxChange;
    const float originalTarget = target;
    const float change = Clamp(current - target, -maxChange, maxChange);
    // The spring is pulled towards this nearer target when the offset was capped. With current 0,
    // target 100 and maxChange 10, change is -10 and the working target 10.
    target = current - change;
    // Example with current 0, target 10, no velocity, omega 2, deltaTime 0.5 and decay 0.368: temp
    // is -10, the velocity becomes about 7.37 and the output 10 - 20 * 0.368, about 2.63.
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // The spring approximation can step past the target on a long frame; land on it instead.
    if ((originalTarget - current > 0.f) == (output > originalTarget)) {
        output = originalTarget;
        // The remaining velocity would otherwise carry the next call past the target.
        currentVelocity = 0.f;
    }
    return output;
}

float Mathf::RoundHalfEven(float value) {
    // Infinity minus its own floor is NaN, so non-finite input returns before the fraction is
    // taken.
    if (!std::isfinite(value)) return value;
    const float floor = std::floor(value);
    const float fraction = value - floor;  // exact: both share the exponent range of value
    if (fraction < 0.5f) return floor;
    if (fraction > 0.5f) return floor + 1.f;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3,
    // which is odd, so it gives -2.
    return std::fmod(floor, 2.f) == 0.f ? floor : floor + 1.f;
}

int Mathf::RoundToInt(float value) {
    // Through ToIntSaturated, NaN becomes 0 and values beyond the int range stop at its ends;
    // FloorToInt and CeilToInt share this.
    return ToIntSaturated(RoundHalfEven(value));
}

int Mathf::FloorToInt(float value) {
    return ToIntSaturated(std::floor(value));
}

int Mathf::CeilToInt(float value) {
    return ToIntSaturated(std::ceil(value));
}

float Mathf::Sign(float value) {
    // Zero counts as positive, so the result is never 0. SignedAngle relies on this to keep its
    // angle when the cross product vanishes.
    return value >= 0.f ? 1.f : -1.f;
}

float Mathf::Abs(float value) {
    return std::fabs(value);
}

float Mathf::Min(float a, float b) {
    // A comparison with NaN is false, so b is returned when either argument is NaN; Max behaves
    // the same way.
    return a < b ? a : b;
}

float Mathf::Max(float a, float b) {
    return a > b ? a : b;
}

float Mathf::Sqrt(float value) {
    // Negative and NaN input both give 0.
    return value > 0.f ? std::sqrt(value) : 0.f;
}

// --- Vectors ----------------------------------------------------------------------------------------------

float Magnitude(Vector2 v) {
    return std::sqrt(glm::dot(v, v));
}
bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float Magnitude(Vector3 v) {
    return std::sqrt(glm::dot(v, v));
}
float SqrMagnitude(Vector2 v) {
    return glm::dot(v, v);
}
float SqrMagnitude(Vector3 v) {
    return glm::dot(v, v);
}

Vector2 SafeNormalize(Vector2 v) {
    const float magnitude = Magnitude(v);
    return magnitude > kNormalizeEpsilon ? v / magnitude : Vector2{0.f};
}

Vector3 SafeNormalize(Vector3 v) {
    const float magnitude = Magnitude(v);
    // A vector too short to have a reliable direction becomes exactly kVectorZero. AngleAxis,
    // LookRotation and FromToRotation compare against that value to detect it.
    return magnitude > kNormalizeEpsilon ? v / magnitude : kVectorZero;
}

Vector2 ClampMagnitude(Vector2 v, float maxLength) {
    // Comparing squares spares vectors already within the limit a square root. (3, 4) limited to 2
    // has 25 > 4 and becomes (1.2, 1.6).
    if (SqrMagnitude(v) > maxLength * maxLength) return SafeNormalize(v) * maxLength;
    return v;
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    if (SqrMagnitude(v) > maxLength * maxLength) return SafeNormalize(v) * maxLength;
    return v;
}

float Dot(Vector2 a, Vector2 b) {
    return glm::dot(a, b);
}
float Dot(Vector3 a, Vector3 b) {
    return glm::dot(a, b);
}
Vector3 Cross(Vector3 a, Vector3 b) {
    return glm::cross(a, b);
}

Vector3 Project(Vector3 v, Vector3 onNormal) {
    const float sqrMagnitude = SqrMagnitude(onNormal);
    if (sqrMagnitude < FLT_EPSILON * FLT_EPSILON) return kVectorZero;
    // Dividing by the squared length means onNormal needn't be a unit vector: (3, 4, 0) on (2, 0,
    // 0) is (2, 0, 0) * 6 / 4 = (3, 0, 0).
    return onNormal * (glm::dot(v, onNormal) / sqrMagnitude);
}

Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    // A zero normal projects to zero, so v comes back unchanged.
    return v - Project(v, planeNormal);
}

Vector3 Reflect(Vector3 direction, Vector3 normal) {
    // normal must have unit length, because its length enters the result squared. (1, -1, 0)
    // against (0, 1, 0) gives (1, 1, 0).
    return direction - 2.f * glm::dot(normal, direction) * normal;
}

float Distance(Vector2 a, Vector2 b) {
    return Magnitude(a - b);
}
float Distance(Vector3 a, Vector3 b) {
    return Magnitude(a - b);
}
Vector3 Scale(Vector3 a, Vector3 b) {
    return a * b;
}

float Angle(Vector2 from, Vector2 to) {
    return Angle(Vector3{from, 0.f}, Vector3{to, 0.f});
}

float Angle(Vector3 from, Vector3 to) {
    // atan2 of |cross| and dot stays accurate near 0 and 180 degrees, where acos of a rounded dot
    // would lose precision or leave [-1, 1]; atan2(0, 0) is 0, which covers a zero vector.
    return std::atan2(Magnitude(glm::cross(from, to)), glm::dot(from, to)) * Mathf::Rad2Deg;
}

float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    // Angle alone is 0 to 180; the side of axis on which the cross product lies gives the sign.
    // From forward to right about up is +90, and the reverse is -90.
    return Angle(from, to) * Mathf::Sign(glm::dot(axis, glm::cross(from, to)));
}

bool Approximately(Vector2 a, Vector2 b) {
    return SqrMagnitude(a - b) < 1e-10f;
}
bool Approximately(Vector3 a, Vector3 b) {
    // The limit is on the squared distance, so points closer than 0.00001 match, whatever their
    // size.
    return SqrMagnitude(a - b) < 1e-10f;
}

Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Color Lerp(Color a, Color b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Quaternion Lerp(Quaternion a, Quaternion b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}

Color LerpUnclamped(Color a, Color b, float t) {
    return {Mathf::LerpUnclamped(a.r, b.r, t), Mathf::LerpUnclamped(a.g, b.g, t),
            Mathf::LerpUnclamped(a.b, b.b, t), Mathf::LerpUnclamped(a.a, b.a, t)};
}

Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t) {
    // q and -q are the same rotation; flipping one when the dot product is negative makes the
    // blend take the shorter arc.
    if (glm::dot(a, b) < 0.f) b = -b;
    // Blending components shortens the quaternion, so it is normalised back to a rotation.
    return Normalize(Quaternion(Mathf::LerpUnclamped(a.w, b.w, t), Mathf::LerpUnclamped(a.x, b.x, t),
                                Mathf::LerpUnclamped(a.y, b.y, t), Mathf::LerpUnclamped(a.z, b.z, t)));
}

Vector3 Slerp(Vector3 a, Vector3 b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    const float magnitudeA = Magnitude(a);
    const float magnitudeB = Magnitude(b);
    // A zero vector has no direction to turn from or to, so the blend is a straight line.
    if (magnitudeA <= kNormalizeEpsilon || magnitudeB <= kNormalizeEpsilon) return LerpUnclamped(a, b, t);
    const Vector3 directionA = a / magnitudeA;
    const Vector3 directionB = b / magnitudeB;
    const float radians = Angle(directionA, directionB) * Mathf::Deg2Rad;
    if (radians < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 axis = glm::cross(directionA, directionB);
    // Opposite directions have no cross product to turn about, so any perpendicular axis serves
    // for the half turn.
    axis = Magnitude(axis) > 1e-6f ? glm::normalize(axis) : AnyPerpendicular(directionA);
    const Vector3 direction = glm::angleAxis(radians * t, axis) * directionA;
    // Direction and length are blended separately: (1, 0, 0) to (0, 3, 0) at t = 0.5 turns 45
    // degrees and has length 2.
    return direction * Mathf::LerpUnclamped(magnitudeA, magnitudeB, t);
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    // glm goes the shortest way and falls back to an unnormalised lerp for nearly equal inputs.
    return Normalize(glm::slerp(Normalize(a), Normalize(b), t));
}

namespace {
template <class V>
V MoveTowardsImpl(V current, V target, float maxDistanceDelta) {
    const V toTarget = target - current;
    const float sqrDistance = SqrMagnitude(toTarget);
    // The zero-distance case returns before the division below. The sign test matters because
    // squaring hides a negative step: distance 3 and step -5 would compare 9 <= 25 and jump to the
    // target instead of moving away.
    if (sqrDistance == 0.f ||
        (maxDistanceDelta >= 0.f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}
}  // namespace

Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                   float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.f)) return current;
    const SmoothDampSpring spring = SmoothDampSpring::For(smoothTime, maxSpeed, deltaTime);
    const float omega = spring.omega;
    const float decay = spring.decay;
    const float maxChange = spring.maxChange;
    const Vector3 originalTarget = target;
    // Caps the length of the offset rather than each axis, so the pull keeps its direction.
    const Vector3 change = ClampMagnitude(current - target, maxChange);
    target = current - change;
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // A positive dot product means the output lies beyond the target as seen from the start.
    // Unlike the scalar form, starting exactly on the target gives 0 here and keeps the velocity.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.f) {
        output = originalTarget;
        currentVelocity = kVectorZero;
    }
    return output;
}

// --- Rotations --------------------------------------------------------------------------------------------

Quaternion Euler(float x, float y, float z) {
    // The product applies from right to left: z first, then x, then y. EulerAngles takes the
    // rotation apart on the same assumption.
    return AngleAxis(y, kVectorUp) * AngleAxis(x, kVectorRight) * AngleAxis(z, kVectorForward);
}

Quaternion Euler(Vector3 degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

Vector3 EulerAngles(Quaternion q) {
    // Read the angles off the rotation matrix of Ry * Rx * Rz, in double so that round trips hold to
    // float precision. Row 1, column 2 is -sin(x); row 0 and 2 of column 2 carry y, row 1 of 0 and 1 carry z.
    const glm::dquat unit = glm::normalize(glm::dquat(Normalize(q)));
    const glm::dmat3 m = glm::mat3_cast(unit);  // m[column][row]
    const double cosX = std::hypot(m[2][0], m[2][2]);
    // cosX is never negative, so x is found between -90 and 90 and then wrapped: -30 is returned
    // as 330.
    const double x = std::atan2(-m[2][1], cosX);
    double y;
    double z;
    if (cosX > 1e-6) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: y and z turn about the same axis, so put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        // Euler(90, 30, 10) therefore reads back as about (90, 20, 0): different numbers for the
        // same rotation.
        z = 0.0;
    }
    constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
    return {WrapDegrees360(x * kToDegrees), WrapDegrees360(y * kToDegrees), WrapDegrees360(z * kToDegrees)};
}

Quaternion AngleAxis(float angleDegrees, Vector3 axis) {
    const Vector3 unit = SafeNormalize(axis);
    if (unit == kVectorZero) return QuaternionIdentity();
    return glm::angleAxis(angleDegrees * Mathf::Deg2Rad, unit);
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = SafeNormalize(forward);
    if (f == kVectorZero) return QuaternionIdentity();
    const Vector3 right = glm::cross(SafeNormalize(up), f);
    const float rightLength = Magnitude(right);
    // With up along forward, or zero, there is no right vector, so the shortest turn from +Z to
    // the direction is used.
    if (rightLength < kNormalizeEpsilon) return FromToRotation(kVectorForward, f);
    const Vector3 r = right / rightLength;
    // f and r are perpendicular unit vectors, so u is a unit vector too; it is the given up tilted
    // to be square to forward.
    const Vector3 u = glm::cross(f, r);
    return Normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = SafeNormalize(from);
    const Vector3 b = SafeNormalize(to);
    if (a == kVectorZero || b == kVectorZero) return QuaternionIdentity();
    const float cosine = glm::dot(a, b);
    // Directions within about 0.08 degrees of each other count as equal.
    if (cosine >= 1.f - 1e-6f) return QuaternionIdentity();
    if (cosine <= -1.f + 1e-6f) {
        const Vector3 axis = AnyPerpendicular(a);
        // w = 0 is a half turn about the axis. The formula below would give an all-zero quaternion
        // for exactly opposite vectors.
        return Quaternion(0.f, axis.x, axis.y, axis.z);
    }
    // Half-way quaternion: (1 + cos, sin * axis) normalised is the rotation by the angle between them.
    const Vector3 c = glm::cross(a, b);
    // From +Z to +X the cosine is 0 and c is (0, 1, 0), so (1, 0, 1, 0) normalises to 90 degrees
    // about Y.
    return Normalize(Quaternion(1.f + cosine, c.x, c.y, c.z));
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.f) return Normalize(to);
    // The step becomes a fraction of the whole angle, 30 of 90 degrees being t = 1/3, and the cap
    // at 1 prevents overshoot. The zero angle has already returned, so the division is defined.
    return SlerpUnclamped(from, to, std::min(1.f, maxDegreesDelta / angle));
}

Quaternion Normalize(Quaternion q) {
    const float length = std::sqrt(glm::dot(q, q));
    // The negated comparison also catches NaN, so zero, NaN and infinite lengths all give the
    // identity.
    if (!(length > 1e-12f) || !std::isfinite(length)) return QuaternionIdentity();
    return q / length;
}

Quaternion Inverse(Quaternion q) {
    const float sqrLength = glm::dot(q, q);
    if (!(sqrLength > 1e-24f) || !std::isfinite(sqrLength)) return QuaternionIdentity();
    // Dividing by the squared length makes this a true inverse for non-unit input: (2, 0, 0, 0)
    // gives (0.5, 0, 0, 0).
    return glm::conjugate(q) / sqrLength;
}

float Dot(Quaternion a, Quaternion b) {
    return glm::dot(a, b);
}

float Angle(Quaternion a, Quaternion b) {
    // The angle of the relative rotation, from atan2 so small angles do not vanish in acos.
    const Quaternion relative = Normalize(Inverse(a) * b);
    const float vectorLength =
        std::sqrt(relative.x * relative.x + relative.y * relative.y + relative.z * relative.z);
    // A quaternion holds half the angle, hence the factor 2. Taking |w| treats q and -q alike and
    // keeps the result within 0 to 180.
    return 2.f * std::atan2(vectorLength, std::fabs(relative.w)) * Mathf::Rad2Deg;
}

Vector3 Rotate(Quaternion q, Vector3 v) {
    return q * v;
}

bool Approximately(Quaternion a, Quaternion b) {
    // Expects unit quaternions. The absolute value accepts q and -q as equal, and the limit allows
    // about 0.16 degrees of difference.
    return std::fabs(glm::dot(a, b)) > 1.f - 1e-6f;
}

// --- Matrices and transforms ------------------------------------------------------------------------------

Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 m = glm::mat4_cast(Normalize(rotation));
    // Each column is the image of one local axis, so scaling columns applies the scale before the
    // rotation.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4{position, 1.f};
    return m;
}

Matrix4x4 InverseTRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    // (T R S)^-1 = S^-1 R^-1 T^-1, written out so a zero scale gives a flat axis rather than infinity.
    const Vector3 inverseScale = SafeReciprocal(scale);
    const glm::mat3 inverseRotation = glm::mat3_cast(Inverse(Normalize(rotation)));
    glm::mat3 linear = inverseRotation;
    for (int column = 0; column < 3; ++column) {
        linear[column] *= inverseScale;  // scales each row: S^-1 * R^-1
    }
    Matrix4x4 m{linear};
    // The translation is undone first, so here it has to pass through the inverse rotation and
    // scale.
    m[3] = Vector4{-(linear * position), 1.f};
    return m;
}

Vector3 MultiplyPoint3x4(const Matrix4x4& m, Vector3 point) {
    // Drops w without dividing, so it suits matrices whose last row is (0, 0, 0, 1), as TRS
    // builds; MultiplyPoint handles projections.
    return Vector3{m * Vector4{point, 1.f}};
}

Vector3 MultiplyPoint(const Matrix4x4& m, Vector3 point) {
    const Vector4 p = m * Vector4{point, 1.f};
    if (std::fabs(p.w) < 1e-12f) return Vector3{p};
    return Vector3{p} / p.w;
}

Vector3 MultiplyVector(const Matrix4x4& m, Vector3 direction) {
    // The 3x3 part leaves out the translation, which must not move a direction.
    return glm::mat3(m) * direction;
}

Vector3 TransformPoint(Vector3 position, Quaternion rotation, Vector3 scale, Vector3 point) {
    return position + rotation * (scale * point);
}

Vector3 InverseTransformPoint(Vector3 position, Quaternion rotation, Vector3 scale, Vector3 point) {
    // Undoes TransformPoint in reverse order. With position 1 and scale 2 on X, 3 maps to 7, and
    // (7 - 1) / 2 gives 3 again. A zero scale gives 0 on that axis.
    return SafeReciprocal(scale) * (Inverse(rotation) * (point - position));
}

Vector3 TransformVector(Quaternion rotation, Vector3 scale, Vector3 vector) {
    return rotation * (scale * vector);
}

Vector3 InverseTransformVector(Quaternion rotation, Vector3 scale, Vector3 vector) {
    return SafeReciprocal(scale) * (Inverse(rotation) * vector);
}

Vector3 TransformDirection(Quaternion rotation, Vector3 direction) {
    return rotation * direction;
}

Vector3 InverseTransformDirection(Quaternion rotation, Vector3 direction) {
    return Inverse(rotation) * direction;
}

Vector3 SafeReciprocal(Vector3 scale) {
    const auto reciprocal = [](float s) { return s == 0.f ? 0.f : 1.f / s; };
    return {reciprocal(scale.x), reciprocal(scale.y), reciprocal(scale.z)};
}

Ray MakeRay(Vector3 origin, Vector3 direction) {
    return Ray{origin, SafeNormalize(direction)};
}

Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
    // Swapped corners give a negative size, and Rect::Contains is then false for every point.
    return Rect{xMin, yMin, xMax - xMin, yMax - yMin};
}

Vector2 RectCenter(const Rect& rect) {
    return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
}

// --- Bounds -----------------------------------------------------------------------------------------------

bool Bounds::Contains(Vector3 p) const {
    const Vector3 lo = min();
    const Vector3 hi = max();
    // Both faces count as inside, unlike Rect::Contains, which leaves out the far edges.
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Vector3 Bounds::ClosestPoint(Vector3 p) const {
    return glm::clamp(p, min(), max());
}

void Bounds::Encapsulate(Vector3 p) {
    // Default bounds are a point at the origin, so growing them keeps the origin inside. Centre 0
    // with extents 1 grown to (3, 0, 0) gets centre (1, 0, 0) and extents (2, 1, 1).
    SetMinMax(glm::min(min(), p), glm::max(max(), p));
}

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 lo = min();
    const Vector3 hi = max();
    const Vector3 otherLo = other.min();
    const Vector3 otherHi = other.max();
    // A gap on any one axis is enough to separate the boxes.
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
           lo.z <= otherHi.z && hi.z >= otherLo.z;
}

void Bounds::SetMinMax(Vector3 lo, Vector3 hi) {
    extents = (hi - lo) * 0.5f;
    // Uses the extents just computed, so the order of these two lines matters.
    center = lo + extents;
}

// --- Text -------------------------------------------------------------------------------------------------

std::string FormatGrouped(std::int64_t value) {
    // Work on the unsigned magnitude so the most negative value has a representable absolute value.
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = fmt::format("{}", magnitude);
    std::string text;
    // Room for the digits, the commas and a sign: -1,234,567 needs 7 + 2 + 1.
    text.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative) text.push_back('-');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits left form whole groups of three: in 1234567 before 2 and
        // 5. The i > 0 test keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}

std::string FormatInvariant(std::int64_t value) {
    return fmt::format("{}", value);
}

std::string FormatShortest(float value) {
    // fmt's default float presentation is the shortest round-trip text, ignores the locale and leaves
    // whole values without a fraction.
    return fmt::format("{}", value);
}

std::string ToString(Vector2 v) {
    return fmt::format("({:.2f}, {:.2f})", v.x, v.y);
}

std::string ToString(Vector3 v) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

std::string ToString(Quaternion q) {
    // Prints w last, while the Quaternion constructor takes it first.
    return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", q.x, q.y, q.z, q.w);
}

std::string ToString(Color c) {
    return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a);
}

}  // namespace Korvane::Platform
