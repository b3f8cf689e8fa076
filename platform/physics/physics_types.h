// Value types of the physics module: force modes, query options, layer masks, hits and contacts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/field_types.h"

namespace Korvane::Platform {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// UseGlobal follows the project's "queries hit triggers" setting.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

enum RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// What a query's layer mask accepts: raw bits (1 << layer) or a designer LayerMask field.
struct LayerFilter {
    std::uint32_t bits = ~0u;
    constexpr LayerFilter(std::uint32_t maskBits) : bits(maskBits) {}  // NOLINT(google-explicit-constructor)
    constexpr LayerFilter(int maskBits) : bits(static_cast<std::uint32_t>(maskBits)) {}  // NOLINT
    constexpr LayerFilter(LayerMask mask) : bits(static_cast<std::uint32_t>(mask.value)) {}  // NOLINT
};

inline constexpr std::uint32_t kAllLayers = ~0u;
inline constexpr int kLayerCount = 32;

// The slot of an object layer in masks and the layer matrix: any int maps into [0, kLayerCount).
constexpr int LayerIndex(int layer) { return layer & (kLayerCount - 1); }
constexpr std::uint32_t LayerBit(int layer) { return 1u << LayerIndex(layer); }

// What a buffered query found in all, so a full buffer can be told from a complete answer.
struct BufferReport {
    int total = 0;                // hits found (one per collider), whether they fitted or not
    bool bufferTooSmall = false;  // total exceeded the buffer: the buffer holds the nearest (or lowest-id) ones
};

// One query hit. The collider is held weakly, so a stored hit reads as empty once its collider is gone.
struct RaycastHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float distance = std::numeric_limits<float>::infinity();

    Transform* transform() const;  // the collider's transform, null for an empty hit
    bool IsEmpty() const { return collider.IsEmpty(); }
    void Reset() { *this = RaycastHit{}; }
};

struct ContactPoint {
    Vector3 point{0.f};
    Vector3 normal{0.f};  // points from the other collider toward the receiver's
    float separation = 0;
};

// What a collision notice tells one side about the other.
struct Collision {
    Ref<Collider> collider;     // the other collider
    Ref<Rigidbody> rigidbody;   // the other collider's body, when it has one
    Ref<SceneObject> sceneObject;
    Vector3 relativeVelocity{0.f};  // the other side's velocity minus the receiver's
    Vector3 impulse{0.f};           // total impulse the solver applied in the step, receiver's side
    std::vector<ContactPoint> contacts;
};

}  // namespace Korvane::Platform
