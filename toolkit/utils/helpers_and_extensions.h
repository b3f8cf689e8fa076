// Small vector, hit, interface and hierarchy helpers used throughout the game. Main thread only: the
// pointer-over-interface test reuses one buffer. Nothing here returns NaN for a zero or parallel input.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

struct HelpersAndExtensions final {
    HelpersAndExtensions() = delete;

    static bool FastApproximately(float a, float b, float threshold);
    static int Square(int value) { return value * value; }
    static float Square(float value) { return value * value; }
    static bool IsZero(float value);
    static bool IsZero(Platform::Vector2 v);
    static bool IsZero(Platform::Vector3 v);
    static Platform::Vector3 OnlyX(Platform::Vector3 v) { return {v.x, 0, 0}; }
    static Platform::Vector3 OnlyY(Platform::Vector3 v) { return {0, v.y, 0}; }
    static Platform::Vector3 OnlyZ(Platform::Vector3 v) { return {0, 0, v.z}; }
    static Platform::Vector3 OnlyXZ(Platform::Vector3 v) { return {v.x, 0, v.z}; }
    static void ToZero(Platform::Vector2& v) { v = Platform::Vector2(0.f); }
    static void ToZero(Platform::Vector3& v) { v = Platform::Vector3(0.f); }
    // Squared length above magnitude squared, with a 1 % margin.
    static bool IsExceeding(Platform::Vector3 v, float magnitude);
    static Platform::Vector3 Normalized(Platform::Vector3 v, float& magnitude);
    static float Dot(Platform::Vector3 a, Platform::Vector3 b);
    static Platform::Vector3 projectedOn(Platform::Vector3 v, Platform::Vector3 direction);
    static Platform::Vector3 projectedOnPlane(Platform::Vector3 v, Platform::Vector3 planeNormal);
    static Platform::Vector3 ClampedTo(Platform::Vector3 v, float maxLength);
    static void ClampMagnitude(Platform::Vector2& v, float maxLength);
    static void ClampMagnitudeNonAlloc(Platform::Vector2 v, Platform::Vector2& result, float maxLength);
    static void LerpNonAlloc(Platform::Vector3 a, Platform::Vector3 b, Platform::Vector3& result, float t);
    static Platform::Vector3 PerpendicularTo(Platform::Vector3 self, Platform::Vector3 other);
    static Platform::Vector3 TangentTo(Platform::Vector3 self, Platform::Vector3 normal, Platform::Vector3 up);
    static Platform::Vector3 RelativeTo(Platform::Vector3 v, const Platform::Transform& transform, bool isPlanar);
    static Platform::Vector3 RelativeTo(Platform::Vector3 v, const Platform::Transform& transform,
                                        Platform::Vector3 upAxis, bool isPlanar);
    static Platform::Vector3 AxisRound(Platform::Vector3 v, const Platform::Transform* transform = nullptr);
    // A rotation with |w| too small to divide by comes back unchanged.
    static Platform::Quaternion ClampPitch(Platform::Quaternion q, float minPitch, float maxPitch);

    // The nearest usable hit; the first slot when none qualifies (callers test its collider), an empty hit
    // for an empty array. Empty slots of a preallocated buffer (distance +infinity) are skipped.
    static Platform::RaycastHit GetNearestHit(std::span<const Platform::RaycastHit> hits, Platform::Vector3 origin);
    static Platform::RaycastHit GetNearestHit(std::span<const Platform::RaycastHit> hits, Platform::Vector3 origin,
                                              std::span<const Tags::Tag* const> tagsNotToInclude);
    static Platform::RaycastHit GetNearestHit(std::span<const Platform::RaycastHit> hits, Platform::Vector3 origin,
                                              std::span<const std::string> tagNamesNotToInclude);
    // False with the output untouched for an empty array; the first of equal distances wins.
    static bool GetNearestPoint(std::span<const Platform::Vector3> points, Platform::Vector3 origin,
                                Platform::Vector3& point);

    static bool IsOverUI(Platform::Vector2 screenPosition);
    // Breadth-first, the parent itself first; null when absent.
    static Platform::Transform* FindDeepChild(Platform::Transform& parent, std::string_view aName);
    // Sum of the distances between consecutive corners; 0 for an invalid path or fewer than 2 corners.
    static float GetPathLength(std::span<const Platform::Vector3> corners, bool isValid = true);
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
