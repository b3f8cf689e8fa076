// Engine-semantics math: degree-based angles, zero-safe normalising and look rotations, and the number
// formatting that UI and logs share. Nothing here returns NaN for a zero, parallel or degenerate input; a
// caller can pass whatever a designer or a physics step produced.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "platform/math/math_types.h"

namespace Korvane::Platform {

// Scalar helpers. Angles are degrees.
struct Mathf final {
    Mathf() = delete;

    static constexpr float Deg2Rad = 0.0174532924f;  // pi / 180
    static constexpr float Rad2Deg = 57.2957795f;    // 180 / pi
    static constexpr float PI = 3.14159274f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // The smallest positive float, so `x > Epsilon` means "not exactly zero".
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    // True when a and b differ by less than a millionth of the larger one, with a floor for values near zero.
    static bool Approximately(float a, float b);

    static float Clamp(float value, float min, float max);
    static int Clamp(int value, int min, int max);
    // value + add, held at the int range: saved currencies and experience never wrap.
    static int SaturatedAdd(int value, std::int64_t add);
    static float Clamp01(float value);
    static float Lerp(float a, float b, float t);  // t clamped to [0, 1]
    static float LerpUnclamped(float a, float b, float t);
    static float InverseLerp(float a, float b, float value);  // 0 when a == b
    static float Repeat(float t, float length);               // in [0, length]; 0 when length <= 0
    static float PingPong(float t, float length);
    static float DeltaAngle(float current, float target);  // shortest signed difference, in (-180, 180]
    static float LerpAngle(float a, float b, float t);     // the shortest way round, t clamped
    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Critically damped spring toward target; never overshoots it. deltaTime <= 0 leaves everything as is.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);

    static float RoundHalfEven(float value);
    static int RoundToInt(float value);  // half to even; saturates at the int range, NaN gives 0
    static int FloorToInt(float value);
    static int CeilToInt(float value);
    static float Sign(float value);  // 1 for zero and positive values, -1 for negative ones
    static float Abs(float value);
    static float Min(float a, float b);
    static float Max(float a, float b);
    static float Sqrt(float value);  // 0 for negative input
};

// --- Vectors -------------------------------------------------------------------------------------------

// Below this magnitude a vector has no direction: normalising gives zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;

// Every component is a number and not infinite: what may be written to a transform.
bool IsFinite(Vector3 v);
float Magnitude(Vector2 v);
float Magnitude(Vector3 v);
float SqrMagnitude(Vector2 v);
float SqrMagnitude(Vector3 v);
Vector2 SafeNormalize(Vector2 v);
Vector3 SafeNormalize(Vector3 v);
inline Vector2 Normalized(Vector2 v) {
    return SafeNormalize(v);
}
inline Vector3 Normalized(Vector3 v) {
    return SafeNormalize(v);
}
Vector2 ClampMagnitude(Vector2 v, float maxLength);
Vector3 ClampMagnitude(Vector3 v, float maxLength);
float Dot(Vector2 a, Vector2 b);
float Dot(Vector3 a, Vector3 b);
Vector3 Cross(Vector3 a, Vector3 b);
Vector3 Project(Vector3 v, Vector3 onNormal);  // zero for a zero normal
Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
Vector3 Reflect(Vector3 direction, Vector3 normal);
float Distance(Vector2 a, Vector2 b);
float Distance(Vector3 a, Vector3 b);
Vector3 Scale(Vector3 a, Vector3 b);  // component-wise product
// Unsigned angle in degrees, [0, 180]; 0 when either vector is zero.
float Angle(Vector2 from, Vector2 to);
float Angle(Vector3 from, Vector3 to);
// Angle(from, to) signed by dot(axis, cross(from, to)); a zero cross product counts as positive.
float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
// Squared difference below 1e-10.
bool Approximately(Vector2 a, Vector2 b);
bool Approximately(Vector3 a, Vector3 b);

Vector2 Lerp(Vector2 a, Vector2 b, float t);  // t clamped to [0, 1]
Vector3 Lerp(Vector3 a, Vector3 b, float t);
Color Lerp(Color a, Color b, float t);
Quaternion Lerp(Quaternion a, Quaternion b, float t);  // normalised, the shortest way
Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
Color LerpUnclamped(Color a, Color b, float t);
Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
// Direction interpolated along the arc, magnitude linearly; t clamped.
Vector3 Slerp(Vector3 a, Vector3 b, float t);
Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
Quaternion Slerp(Quaternion a, Quaternion b, float t);  // the shortest way, t clamped
Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);

Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                   float maxSpeed, float deltaTime);

// --- Rotations ------------------------------------------------------------------------------------------
// A rotation by (x, y, z) degrees turns about Z first, then X, then Y:
// Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).

Quaternion Euler(float x, float y, float z);
Quaternion Euler(Vector3 degrees);
Vector3 EulerAngles(Quaternion q);                       // each component in [0, 360)
Quaternion AngleAxis(float angleDegrees, Vector3 axis);  // identity for a zero axis
// Turns +Z onto forward with +Y as close to up as it can be. Identity for a zero forward; when forward is
// parallel to up (or up is zero) the shortest rotation from +Z is used, so the result is always finite.
Quaternion LookRotation(Vector3 forward, Vector3 up = kVectorUp);
// The shortest rotation turning from's direction onto to's. Identity when either is zero.
Quaternion FromToRotation(Vector3 from, Vector3 to);
// Turns from toward to by at most maxDegreesDelta.
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
Quaternion Inverse(Quaternion q);    // identity for a zero quaternion
Quaternion Normalize(Quaternion q);  // identity for a zero quaternion
float Dot(Quaternion a, Quaternion b);
float Angle(Quaternion a, Quaternion b);  // degrees, [0, 180]
Vector3 Rotate(Quaternion q, Vector3 v);
bool Approximately(Quaternion a, Quaternion b);  // same rotation (q and -q are equal)

// --- Matrices and transforms ------------------------------------------------------------------------------

Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
// The inverse of TRS; a zero scale component maps to zero instead of infinity.
Matrix4x4 InverseTRS(Vector3 position, Quaternion rotation, Vector3 scale);
Vector3 MultiplyPoint3x4(const Matrix4x4& m, Vector3 point);    // affine: ignores the projective row
Vector3 MultiplyPoint(const Matrix4x4& m, Vector3 point);       // divides by w unless w is about zero
Vector3 MultiplyVector(const Matrix4x4& m, Vector3 direction);  // no translation

// What a transform does with its local position, rotation and scale.
Vector3 TransformPoint(Vector3 position, Quaternion rotation, Vector3 scale, Vector3 point);
Vector3 InverseTransformPoint(Vector3 position, Quaternion rotation, Vector3 scale, Vector3 point);
Vector3 TransformVector(Quaternion rotation, Vector3 scale, Vector3 vector);
Vector3 InverseTransformVector(Quaternion rotation, Vector3 scale, Vector3 vector);
Vector3 TransformDirection(Quaternion rotation, Vector3 direction);
Vector3 InverseTransformDirection(Quaternion rotation, Vector3 direction);
// Component-wise 1/scale with 0 for a zero component.
Vector3 SafeReciprocal(Vector3 scale);

// A ray whose direction is normalised (zero stays zero).
Ray MakeRay(Vector3 origin, Vector3 direction);
Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax);
Vector2 RectCenter(const Rect& rect);

// --- Text -----------------------------------------------------------------------------------------------

std::string FormatGrouped(std::int64_t value);    // "12,500", "-1,000"
std::string FormatInvariant(std::int64_t value);  // "12500", whatever the process locale
// Shortest text that reads back as the same float, locale-free; whole values print without ".0".
std::string FormatShortest(float value);
std::string ToString(Vector2 v);     // "(1.00, 2.00)"
std::string ToString(Vector3 v);     // "(1.00, 2.00, 3.00)"
std::string ToString(Quaternion q);  // "(x, y, z, w)" with five decimals
std::string ToString(Color c);       // "RGBA(1.000, 0.500, 0.000, 1.000)"

}  // namespace Korvane::Platform
