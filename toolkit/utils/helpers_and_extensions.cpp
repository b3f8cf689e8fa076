/*
 * Computes vector, rotation, hit, pointer and hierarchy answers from the arguments of static
 * calls. Most geometry goes straight to the platform's maths; what is added here is the handling
 * of tiny lengths, ties and empty input. The nearest-hit overloads differ just in the exclusion
 * test they hand to one shared search. The pointer-over-interface test alone keeps state between
 * calls, a reused result buffer, and it also depends on the current event system and engine.
 */
#include "toolkit/utils/helpers_and_extensions.h"

#include <cmath>
#include <deque>
#include <limits>

#include "platform/core/engine.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/ui/event_system.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

using Platform::Quaternion;
using Platform::Vector2;
using Platform::Vector3;

bool HelpersAndExtensions::FastApproximately(float a, float b, float threshold) {
    return std::fabs(a - b) <= threshold;
}
bool HelpersAndExtensions::IsZero(float value) { return std::fabs(value) < 1e-10f; }
// The limit applies to the squared length, so a vector counts as zero below a length of about
// 1e-5, while the float overload compares the value itself with 1e-10.
bool HelpersAndExtensions::IsZero(Vector2 v) { return Platform::SqrMagnitude(v) < 1e-10f; }
bool HelpersAndExtensions::IsZero(Vector3 v) { return Platform::SqrMagnitude(v) < 1e-10f; }
// The 1 % margin is on the square, which is about 0.5 % on the length: for a magnitude of 10 the
// limit is 101, so v must be longer than roughly 10.05.
bool HelpersAndExtensions::IsExceeding(Vector3 v, float magnitude) {
    return Platform::SqrMagnitude(v) > magnitude * magnitude * 1.01f;
}

// Length and direction are decided together: at 1e-5 or less both come back as zero, so a caller
// can test the magnitude instead of the vector.
Vector3 HelpersAndExtensions::Normalized(Vector3 v, float& magnitude) {
    const float length = Platform::Magnitude(v);
    if (length > 1e-5f) {
        magnitude = length;
        return v / length;
    }
    magnitude = 0;
    return Vector3(0.f);
}

float HelpersAndExtensions::Dot(Vector3 a, Vector3 b) { return Platform::Dot(a, b); }
Vector3 HelpersAndExtensions::projectedOn(Vector3 v, Vector3 direction) { return Platform::Project(v, direction); }
Vector3 HelpersAndExtensions::projectedOnPlane(Vector3 v, Vector3 planeNormal) {
    return Platform::ProjectOnPlane(v, planeNormal);
}
Vector3 HelpersAndExtensions::ClampedTo(Vector3 v, float maxLength) { return Platform::ClampMagnitude(v, maxLength); }

// Passing v as both source and result works because the source parameter is a copy.
void HelpersAndExtensions::ClampMagnitude(Vector2& v, float maxLength) { ClampMagnitudeNonAlloc(v, v, maxLength); }

void HelpersAndExtensions::ClampMagnitudeNonAlloc(Vector2 v, Vector2& result, float maxLength) {
    // Doubles keep the squares of large floats from overflowing to infinity, which would spoil
    // both the comparison and the factor.
    const double sqrMax = static_cast<double>(maxLength) * maxLength;
    const double sqrLength = static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y;
    // Comparing squares spares the root for short vectors. It also catches a zero vector, even
    // with a maximum of 0, before the division below.
    if (sqrMax >= sqrLength) {
        result = v;
        return;
    }
    // For (3, 4) and a maximum of 2 the squares are 4 and 25, the factor is 2 / 5 = 0.4, and the
    // result is (1.2, 1.6).
    const auto factor = static_cast<float>(maxLength / std::sqrt(sqrLength));
    result = Vector2(v.x * factor, v.y * factor);
}

void HelpersAndExtensions::LerpNonAlloc(Vector3 a, Vector3 b, Vector3& result, float t) {
    t = Platform::Mathf::Clamp01(t);
    result = a + (b - a) * t;
}

Vector3 HelpersAndExtensions::PerpendicularTo(Vector3 self, Vector3 other) {
    return Platform::SafeNormalize(Platform::Cross(self, other));
}

// The inner cross product gives the sideways direction; crossing the normal with it gives a
// direction in the surface, scaled back to the length of self. With normal and up both (0, 1, 0),
// self (2, 0, 0) gives sideways (0, 0, 1) and returns (2, 0, 0). A self parallel to up has no
// sideways direction and yields zero.
Vector3 HelpersAndExtensions::TangentTo(Vector3 self, Vector3 normal, Vector3 up) {
    return PerpendicularTo(normal, PerpendicularTo(self, up)) * Platform::Magnitude(self);
}

Vector3 HelpersAndExtensions::RelativeTo(Vector3 v, const Platform::Transform& transform, bool isPlanar) {
    return RelativeTo(v, transform, Platform::kVectorUp, isPlanar);
}

// Turns v from the transform's heading frame into world space by rotation alone, so its length is
// kept. With isPlanar the forward direction is first flattened onto the plane of upAxis, so pitch
// does not tilt the result.
Vector3 HelpersAndExtensions::RelativeTo(Vector3 v, const Platform::Transform& transform, Vector3 upAxis,
                                         bool isPlanar) {
    Vector3 forward = transform.forward();
    if (isPlanar) {
        forward = Platform::ProjectOnPlane(forward, upAxis);
        // Looking straight up or down: the transform's up direction carries the heading.
        if (Platform::SqrMagnitude(forward) < 1e-10f) forward = Platform::ProjectOnPlane(transform.up(), upAxis);
    }
    return Platform::Rotate(Platform::LookRotation(forward, upAxis), v);
}

// Snaps v to the signed unit axis of its largest component: (0.2, -0.9, 0.5) becomes (0, -1, 0).
// With a transform the axes are that transform's own, and the answer is turned back to world
// space.
Vector3 HelpersAndExtensions::AxisRound(Vector3 v, const Platform::Transform* transform) {
    if (transform != nullptr) v = transform->InverseTransformDirection(v);
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(v[i]) > std::fabs(v[axis])) axis = i;
    Vector3 result(0.f);
    result[axis] = v[axis] > 0 ? 1.f : -1.f;
    return transform != nullptr ? transform->TransformDirection(result) : result;
}

Quaternion HelpersAndExtensions::ClampPitch(Quaternion q, float minPitch, float maxPitch) {
    if (std::fabs(q.w) < 1e-6f) return q;
    // Dividing by w turns x into the tangent of half the pitch, which the arctangent below can
    // undo.
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1;
    // The factor is 2 * 180 / pi: it doubles the half angle and converts it to degrees, the unit
    // of the limits. An x of 1 gives 90 degrees; with a maximum of 60, x is then written back as
    // tan(30 degrees), about 0.577.
    float angle = 114.59156f * std::atan(q.x);
    angle = Platform::Mathf::Clamp(angle, minPitch, maxPitch);
    q.x = std::tan(0.5f * Platform::Mathf::Deg2Rad * angle);
    return q;
}

namespace {

// Ranks hits by the distance from origin to the hit point, not by the distance stored in the hit,
// so origin need not be where the ray began.
template <class Excluded>
Platform::RaycastHit NearestHit(std::span<const Platform::RaycastHit> hits, Vector3 origin, Excluded&& excluded) {
    if (hits.empty()) return Platform::RaycastHit{};
    float best = std::numeric_limits<float>::infinity();
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const Platform::RaycastHit& hit = hits[i];
        const Platform::Collider* collider = hit.collider.Get();
        if (collider == nullptr) continue;
        const float distance = Platform::Distance(hit.point, origin);
        // The negated comparison also rejects a NaN distance, which would otherwise pass as a
        // candidate.
        if (!(distance < best) || std::isinf(hit.distance)) continue;
        // Tested last, so the tag lookup runs just for hits that would beat the best so far.
        if (excluded(collider->sceneObject())) continue;
        best = distance;
        chosen = i;
    }
    return hits[chosen];
}

}  // namespace

Platform::RaycastHit HelpersAndExtensions::GetNearestHit(std::span<const Platform::RaycastHit> hits, Vector3 origin) {
    return NearestHit(hits, origin, [](const Platform::SceneObject&) { return false; });
}
Platform::RaycastHit HelpersAndExtensions::GetNearestHit(std::span<const Platform::RaycastHit> hits, Vector3 origin,
                                                         std::span<const Tags::Tag* const> tagsNotToInclude) {
    return NearestHit(hits, origin, [&](const Platform::SceneObject& o) {
        return Tags::TagExtensions::HasAnyTag(&o, tagsNotToInclude);
    });
}
Platform::RaycastHit HelpersAndExtensions::GetNearestHit(std::span<const Platform::RaycastHit> hits, Vector3 origin,
                                                         std::span<const std::string> tagNamesNotToInclude) {
    return NearestHit(hits, origin, [&](const Platform::SceneObject& o) {
        return Tags::TagExtensions::HasAnyTag(&o, tagNamesNotToInclude);
    });
}

bool HelpersAndExtensions::GetNearestPoint(std::span<const Vector3> points, Vector3 origin, Vector3& point) {
    if (points.empty()) return false;
    std::size_t chosen = 0;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Squared distances order points as true distances do, without a root for each point.
        const float distance = Platform::SqrMagnitude(points[i] - origin);
        if (distance < best) {
            best = distance;
            chosen = i;
        }
    }
    point = points[chosen];
    return true;
}

bool HelpersAndExtensions::IsOverUI(Vector2 screenPosition) {
    // The buffer outlives the call to save allocations, so it has to be emptied before each use.
    static std::vector<Platform::RaycastResult> tempRaycastResults;
    tempRaycastResults.clear();
    if (Platform::EventSystem::current() == nullptr) {
        Platform::Debug::LogError(
            "Failed to RaycastGui because your scene doesn't have an event system! To add one, go to: "
            "SceneObject/UI/EventSystem");
        return false;
    }
    Platform::UiSystem::Get().RaycastAll(screenPosition, tempRaycastResults);
    const int uiLayer = Platform::Engine::Current().Settings().NameToLayer("UI");
    // Walking backwards keeps the indices still to be visited valid after an erase. The test
    // happens before the decrement, so the unsigned index stops at 0 without wrapping.
    for (std::size_t i = tempRaycastResults.size(); i-- > 0;) {
        const Platform::SceneObject* object = tempRaycastResults[i].sceneObject.Get();
        if (object == nullptr || object->layer() != uiLayer)
            tempRaycastResults.erase(tempRaycastResults.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return !tempRaycastResults.empty();
}

Platform::Transform* HelpersAndExtensions::FindDeepChild(Platform::Transform& parent, std::string_view aName) {
    // Children join at the back and are taken from the front, so a shallower match beats a deeper
    // one, and among equals at one depth the earlier in child order wins.
    std::deque<Platform::Transform*> queue{&parent};
    while (!queue.empty()) {
        Platform::Transform* current = queue.front();
        queue.pop_front();
        if (current->sceneObject().name() == aName) return current;
        for (Platform::Transform* child : current->children()) queue.push_back(child);
    }
    return nullptr;
}

float HelpersAndExtensions::GetPathLength(std::span<const Vector3> corners, bool isValid) {
    if (!isValid || corners.size() < 2) return 0;
    float length = 0;
    // Each corner is paired with the one before it: (0, 0, 0), (3, 0, 0), (3, 0, 4) adds 3 and 4
    // to give 7.
    for (std::size_t i = 1; i < corners.size(); ++i) length += Platform::Distance(corners[i - 1], corners[i]);
    return length;
}

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
