// The motor's view of the physics world: sweeps and overlaps of an upright capsule against solid colliders on
// a layer mask, skipping triggers and one scene object's own colliders. Unlike the public sweeps these report
// no "initial overlap" hits: the motor resolves overlaps itself, by pushing out along the contact normals.
#pragma once

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>

#include "platform/core/ref.h"
#include "platform/math/math_types.h"

namespace Korvane::Platform {

class Collider;
class PhysicsWorld;
class Rigidbody;
class SceneObject;

// Whose colliders a query skips: those on `object` and those moving with `body` (either may be null).
struct SweepOwner {
    const SceneObject* object = nullptr;
    const Rigidbody* body = nullptr;
};

struct CapsuleHit {
    bool hit = false;
    float distance = 0;  // along the sweep
    Vector3 point{0.f};
    Vector3 normal{0.f};           // from the surface toward the capsule
    Collider* collider = nullptr;  // valid inside the current call only
};

class CapsuleSweeper {
public:
    // radius and height as the capsule collider takes them (the height includes both caps).
    void SetShape(float radius, float height);
    float radius() const { return _radius; }
    float height() const { return _height; }

    // Sweeps the capsule whose bottom point is at `foot` by `distance` along the unit `direction`.
    // The nearest surface the capsule moves into; surfaces it only touches while moving away are ignored.
    CapsuleHit Sweep(PhysicsWorld& world, Vector3 foot, Vector3 direction, float distance, std::uint32_t mask,
                     SweepOwner self) const;
    // The smallest push that takes the capsule out of every solid it overlaps, found by a few passes; zero
    // when it overlaps nothing.
    Vector3 Depenetration(PhysicsWorld& world, Vector3 foot, std::uint32_t mask, SweepOwner self) const;

private:
    Vector3 Centre(Vector3 foot) const { return foot + Vector3(0.f, _height * 0.5f, 0.f); }

    float _radius = -1;
    float _height = -1;
    std::unique_ptr<btCapsuleShape> _shape;
    std::unique_ptr<btCollisionObject> _probe;  // the capsule at rest, for overlap tests
};

}  // namespace Korvane::Platform
