// A rigid body: moves its object by simulation (dynamic) or by code (kinematic). The colliders on its object
// and on descendants without a nearer body form its shape; triggers among them move with it but never push.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

struct BodyNative;
class PhysicsWorld;

class Rigidbody final : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Read before every step.
    float mass = 1.f;
    bool useGravity = true;
    float drag = 0.f;         // per second: v *= 1 / (1 + drag * dt) each step
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7.f;  // radians per second, clamped after each step
    std::uint32_t constraints = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    static void Reflect(TypeBuilder<Rigidbody>& type) {
        type.Field("mass", &Rigidbody::mass)
            .Field("useGravity", &Rigidbody::useGravity)
            .Field("drag", &Rigidbody::drag)
            .Field("angularDrag", &Rigidbody::angularDrag)
            .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
            .Field("constraints", &Rigidbody::constraints)
            .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
            .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic);
    }

    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic);

    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 velocity);

    // The body's pose in the simulation (the transform's until the body is in the world).
    Vector3 position() const;
    Quaternion rotation() const;

    // The pose the body takes at the next step; a kinematic body sweeps there and pushes what it meets.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    bool IsInWorld() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool _isKinematic = false;
    Vector3 _velocity{0.f};  // kept while out of the world
    Vector3 _angularVelocity{0.f};
    std::unique_ptr<BodyNative> _native;
};

}  // namespace Korvane::Platform
