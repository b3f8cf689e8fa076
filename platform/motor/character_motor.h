// A kinematic character: an upright capsule (a CapsuleCollider on a kinematic Rigidbody, made in Awake when
// the object has none) moved by collide-and-slide sweeps against its collision layers. Triggers and the
// character's own colliders never block it; it still raises trigger notices and is hit by queries on its
// object's layer, like any kinematic body.
//
// Cadence: Update runs HandleInput; Move runs once after each physics step (the motor system's place in the
// physics-step phases, after contact notices); LateUpdate runs OnLateUpdate. A step of 0 or a time scale of 0
// runs no physics step and so no Move.
//
// Overriding: every virtual below is a step of the motor; an override calls the motor's own step first
// (`CharacterMotor::Move(dt);`) unless it means to replace it.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/motor/capsule_sweeper.h"
#include "platform/motor/movement_modes.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class Camera;
class CapsuleCollider;
class Rigidbody;

class CharacterMotor : public Behaviour {
public:
    // ---- designer fields ----
    float radius = 0.5f;
    float height = 2.f;  // includes both caps; the transform's position is the capsule's bottom point
    float crouchedHeight = 1.25f;  // stored for content; crouching is not simulated
    LayerMask collisionLayers{-1};
    float maxWalkSpeed = 5.f;
    float minAnalogWalkSpeed = 0.f;
    float maxAcceleration = 20.f;
    float brakingDeceleration = 20.f;  // units/s² toward rest on the ground without input
    float groundFriction = 8.f;        // per second, added to braking in proportion to the speed
    bool useSeparateBrakingFriction = false;
    float brakingFriction = 0.f;  // replaces groundFriction while braking when the flag above is set
    float airControl = 0.2f;      // share of maxAcceleration available in the air
    float maxFallSpeed = 40.f;
    float slopeLimit = 45.f;  // degrees from up; steeper ground is not walkable
    float stepOffset = 0.45f;
    float rotationRate = 540.f;  // degrees per second
    float mass = 1.f;            // for Force and Impulse modes
    Vector3 gravity{0.f, -9.81f, 0.f};
    Ref<Camera> camera;

    static void Reflect(TypeBuilder<CharacterMotor>& type);

    // ---- modes ----
    MovementMode GetMovementMode() const { return _movementMode; }
    int GetCustomMovementMode() const { return _customMovementMode; }
    // Calls OnMovementModeChanged inside the call when the (mode, sub-mode) pair changes; the hook may change
    // the mode again. The sub-mode is 0 unless the mode is Custom.
    void SetMovementMode(MovementMode mode, int customSubMode = 0);
    RotationMode GetRotationMode() const { return _rotationMode; }
    virtual void SetRotationMode(RotationMode mode);

    // ---- input and velocity ----
    Vector3 GetMovementDirection() const { return _movementDirection; }
    // World direction; longer than 1 is cut to 1 (an analog stick gives less). Non-finite input counts as
    // zero.
    void SetMovementDirection(Vector3 worldDirection);
    Vector3 GetVelocity() const { return _velocity; }
    void SetVelocity(Vector3 velocity);
    Vector3 GetDesiredVelocity() const;  // movement direction × max speed
    float GetSpeed() const;
    float GetMaxSpeed() const;
    float GetMaxAcceleration() const { return maxAcceleration; }
    // |desiredVelocity| / max speed, in [0, 1]; 0 when the max speed is 0.
    float ComputeAnalogInputModifier(Vector3 desiredVelocity) const;

    // ---- ground ----
    bool IsOnGround() const { return _onGround; }               // any ground under the capsule
    bool IsGrounded() const { return _onGround && _walkable; }  // walkable ground
    Ref<Collider> GetGroundCollider() const { return _groundCollider; }
    Vector3 GetGroundNormal() const { return _groundNormal; }
    // For the next `seconds` the motor neither snaps to the ground nor lands, so an upward force lifts it.
    void PauseGroundConstraint(float seconds = 0.1f);
    bool IsGroundConstraintPaused() const { return _groundConstraintPause > 0; }

    // Forces are summed and applied at the start of the next Move.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);

    // ---- pose ----
    Vector3 GetPosition() const;
    virtual void SetPosition(Vector3 position, bool updateGround = false);
    Quaternion GetRotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 GetForwardVector() const;
    Vector3 GetRightVector() const;
    Vector3 GetUpVector() const;
    Vector3 GetGravityVector() const { return gravity; }
    void SetGravityVector(Vector3 value);
    // Turns toward a direction at rotationRate; the horizontal part only when planar. A zero (or, planar,
    // vertical) direction leaves the rotation as it is.
    void RotateTowards(Vector3 worldDirection, float deltaTime, bool isPlanar = true);

    CapsuleCollider& GetCapsuleCollider();
    float GetRadius() const { return radius; }
    float GetHeight() const { return height; }
    bool IsCrouched() const { return false; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    virtual void HandleInput() {}
    virtual void OnMovementModeChanged(MovementMode /*prevMode*/, int /*prevCustomMode*/) {}
    // One simulation step: pending forces, the mode's movement, rotation, the ground constraint's timer.
    virtual void Move(float deltaTime);
    virtual void CustomMovementMode(float /*deltaTime*/) {}
    // Gravity, air control toward desiredVelocity, the fall-speed cap and the slide; lands nowhere by itself.
    virtual void FallingMovement(float deltaTime, Vector3 desiredVelocity);
    virtual void WalkingMovement(float deltaTime);
    virtual void UpdateRotation(float deltaTime);
    virtual void CustomRotationMode(float /*deltaTime*/) {}
    virtual void OnLateUpdate() {}

    // Moves the capsule by `delta` with collide-and-slide (stepping up when walking); velocity loses what
    // pointed into the surfaces met.
    void SlideMove(Vector3 delta, bool walking);
    // Looks for ground under the capsule within `distance` and, when `snap` is set and it is walkable, moves
    // the capsule onto it.
    void ProbeGround(float distance, bool snap);

private:
    friend class MotorSystem;
    void EnsureCapsule();
    void ApplyPendingForces(float deltaTime);
    bool TryStepUp(Vector3& foot, Vector3 horizontal);
    bool IsWalkableNormal(Vector3 normal) const;
    bool IsWalkableSurface(const CapsuleHit& hit) const;
    void SetMovementModeOnly(MovementMode mode);  // the designer field's setter
    SweepOwner Owner() const;

    MovementMode _movementMode = MovementMode::Walking;
    int _customMovementMode = 0;
    RotationMode _rotationMode = RotationMode::OrientToMovement;
    Vector3 _movementDirection{0.f};
    Vector3 _velocity{0.f};
    Vector3 _pendingForce{0.f};  // Force: per unit mass and second after the divide
    Vector3 _pendingAcceleration{0.f};
    Vector3 _pendingImpulse{0.f};
    Vector3 _pendingVelocityChange{0.f};
    float _groundConstraintPause = 0;
    bool _onGround = false;
    bool _walkable = false;
    Ref<Collider> _groundCollider;
    Vector3 _groundNormal{0.f, 1.f, 0.f};
    Ref<CapsuleCollider> _capsule;
    Ref<Rigidbody> _body;
    CapsuleSweeper _sweeper;
};

}  // namespace Korvane::Platform
