/*
 * Turns input, forces and gravity into a velocity, then into a swept capsule move, once per
 * physics step. Move is the hub: it folds in pending forces, runs the current mode's movement,
 * then turns the character. Walking and falling both set _velocity, hand velocity times time to
 * SlideMove, and finish with ProbeGround, which refreshes the ground fields. Those fields carry
 * over to the next step, where SlideMove reads them to decide whether a step-up may be tried.
 * EnsureCapsule must have run before any sweep, since it gives the sweeper its shape.
 */
#include "platform/motor/character_motor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/motor/motor_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

namespace Korvane::Platform {

namespace {

// The gap kept between the capsule and what it touches, so the next sweep never starts inside a surface.
constexpr float kSkin = 0.01f;
// Upper bound on sweeps in one SlideMove; motion still left after the last one is dropped for that
// step.
constexpr int kMaxSlides = 4;
// Moves shorter than this count as none, which also keeps SlideMove and TryStepUp from dividing by
// a zero length.
constexpr float kTinyMove = 1e-5f;
// How far below the capsule the air probe looks: touching ground, not snapping to it.
constexpr float kAirProbe = 3.f * kSkin;
const Vector3 kUp{0.f, 1.f, 0.f};
// The edge ray starts this far above the contact point and is twice as long, so it ends equally
// far below it.
constexpr float kEdgeRayLift = 0.1f;

}  // namespace

// The two modes are exposed as properties so that writing them runs the setters. A write to
// movementMode therefore reaches OnMovementModeChanged like a call from code.
void CharacterMotor::Reflect(TypeBuilder<CharacterMotor>& type) {
    type.Field("radius", &CharacterMotor::radius)
        .Field("height", &CharacterMotor::height)
        .Field("crouchedHeight", &CharacterMotor::crouchedHeight)
        .Field("collisionLayers", &CharacterMotor::collisionLayers)
        .Field("maxWalkSpeed", &CharacterMotor::maxWalkSpeed)
        .Field("minAnalogWalkSpeed", &CharacterMotor::minAnalogWalkSpeed)
        .Field("maxAcceleration", &CharacterMotor::maxAcceleration)
        .Field("brakingDeceleration", &CharacterMotor::brakingDeceleration)
        .Field("groundFriction", &CharacterMotor::groundFriction)
        .Field("useSeparateBrakingFriction", &CharacterMotor::useSeparateBrakingFriction)
        .Field("brakingFriction", &CharacterMotor::brakingFriction)
        .Field("airControl", &CharacterMotor::airControl)
        .Field("maxFallSpeed", &CharacterMotor::maxFallSpeed)
        .Field("slopeLimit", &CharacterMotor::slopeLimit)
        .Field("stepOffset", &CharacterMotor::stepOffset)
        .Field("rotationRate", &CharacterMotor::rotationRate)
        .Field("mass", &CharacterMotor::mass)
        .Field("gravity", &CharacterMotor::gravity)
        .Field("camera", &CharacterMotor::camera)
        .Property("movementMode", &CharacterMotor::GetMovementMode, &CharacterMotor::SetMovementModeOnly)
        .Property("rotationMode", &CharacterMotor::GetRotationMode, &CharacterMotor::SetRotationMode)
        .Method("PauseGroundConstraint", &CharacterMotor::PauseGroundConstraint);
}

// ---------------------------------------------------------------------------------------------------------
// Lifecycle

void CharacterMotor::Awake() {
    EnsureCapsule();
}

void CharacterMotor::OnEnable() {
    EnsureCapsule();
    Engine::Current().Subsystem<MotorSystem>().Add(*this);
}

void CharacterMotor::OnDisable() {
    // The engine or the motor system may already be gone when this runs, so both are checked
    // instead of assumed as in OnEnable.
    if (Engine::Exists())
        if (MotorSystem* system = Engine::Current().FindSubsystem<MotorSystem>()) system->Remove(*this);
}

void CharacterMotor::Update() {
    HandleInput();
}

void CharacterMotor::LateUpdate() {
    OnLateUpdate();
}

void CharacterMotor::EnsureCapsule() {
    // Runs again on every Move and costs little when nothing changed: components are looked up or
    // added only while the references are empty.
    if (!_capsule) {
        CapsuleCollider* capsule = GetComponent<CapsuleCollider>();
        if (capsule == nullptr) capsule = sceneObject().AddComponent<CapsuleCollider>();
        _capsule = capsule;
    }
    if (!_body) {
        Rigidbody* body = GetComponent<Rigidbody>();
        if (body == nullptr) body = sceneObject().AddComponent<Rigidbody>();
        // The motor adds gravity itself and writes the transform directly, so the physics step
        // must not also move the body.
        body->useGravity = false;
        body->SetIsKinematic(true);
        _body = body;
    }
    // The clamped values are written back to the designer fields. Radius goes first because the
    // height limit depends on it: radius 0.5 with height 0.6 becomes height 1.0, a plain sphere.
    radius = std::max(radius, 1e-3f);
    height = std::max(height, 2.f * radius);
    if (CapsuleCollider* capsule = _capsule.Get()) {
        // Raising the centre by half the height puts the capsule's bottom at the transform's
        // position, the same foot point the sweeps use.
        const Vector3 center(0.f, height * 0.5f, 0.f);
        // Assigns only on a difference, so an unchanged capsule is not rewritten at each step.
        if (capsule->radius != radius || capsule->height != height || capsule->direction != 1 ||
            capsule->center != center) {
            capsule->radius = radius;
            capsule->height = height;
            capsule->direction = 1;
            capsule->center = center;
        }
    }
    // The collider and the sweep shape must keep the same size, or the motor would stop at other
    // places than where queries find the character.
    _sweeper.SetShape(radius, height);
}

CapsuleCollider& CharacterMotor::GetCapsuleCollider() {
    EnsureCapsule();
    return *_capsule.Get();
}

SweepOwner CharacterMotor::Owner() const {
    // Naming the body as well as the object also excludes colliders on other objects that move
    // with this body.
    return SweepOwner{&sceneObject(), _body.Get()};
}

// ---------------------------------------------------------------------------------------------------------
// Modes

void CharacterMotor::SetMovementMode(MovementMode mode, int customSubMode) {
    if (mode != MovementMode::Custom) customSubMode = 0;
    // Setting the current pair again is a no-op, so the hook does not fire and the velocity is
    // left alone.
    if (mode == _movementMode && customSubMode == _customMovementMode) return;
    const MovementMode prevMode = _movementMode;
    const int prevCustom = _customMovementMode;
    _movementMode = mode;
    _customMovementMode = customSubMode;
    // Walking keeps a horizontal velocity, so the fall speed is dropped on landing. Both fields
    // and the velocity are settled before the hook runs, which lets the hook read them or switch
    // mode again.
    if (mode == MovementMode::Walking) _velocity = ProjectOnPlane(_velocity, kUp);
    OnMovementModeChanged(prevMode, prevCustom);
}

void CharacterMotor::SetMovementModeOnly(MovementMode mode) {
    SetMovementMode(mode, 0);
}

void CharacterMotor::SetRotationMode(RotationMode mode) {
    _rotationMode = mode;
}

// ---------------------------------------------------------------------------------------------------------
// Input, velocity, forces

void CharacterMotor::SetMovementDirection(Vector3 worldDirection) {
    _movementDirection = IsFinite(worldDirection) ? ClampMagnitude(worldDirection, 1.f) : Vector3(0.f);
}

// Does not change the mode. While walking, an upward part survives the next Move only if the
// ground constraint is paused; otherwise WalkingMovement flattens it.
void CharacterMotor::SetVelocity(Vector3 velocity) {
    _velocity = IsFinite(velocity) ? velocity : Vector3(0.f);
}

Vector3 CharacterMotor::GetDesiredVelocity() const {
    return _movementDirection * GetMaxSpeed();
}

float CharacterMotor::GetSpeed() const {
    return Magnitude(_velocity);
}

float CharacterMotor::GetMaxSpeed() const {
    return std::max(maxWalkSpeed, 0.f);
}

float CharacterMotor::ComputeAnalogInputModifier(Vector3 desiredVelocity) const {
    const float maxSpeed = GetMaxSpeed();
    // The negated comparison also catches a NaN speed, and a zero speed never reaches the division
    // below.
    if (!(maxSpeed > 0) || !IsFinite(desiredVelocity)) return 0.f;
    return Mathf::Clamp01(Magnitude(desiredVelocity) / maxSpeed);
}

void CharacterMotor::AddForce(Vector3 force, ForceMode mode) {
    if (!IsFinite(force)) return;
    switch (mode) {
        case ForceMode::Force:
            _pendingForce += force;
            break;
        case ForceMode::Acceleration:
            _pendingAcceleration += force;
            break;
        case ForceMode::Impulse:
            _pendingImpulse += force;
            break;
        case ForceMode::VelocityChange:
            _pendingVelocityChange += force;
            break;
    }
}

// Force and Acceleration scale with the step; Impulse and VelocityChange act at once. With mass 2
// and a step of 0.02, a Force of 10 adds 0.1 to the velocity and an Impulse of 10 adds 5. A mass
// that is not positive counts as 1.
void CharacterMotor::ApplyPendingForces(float deltaTime) {
    const float m = mass > 0 ? mass : 1.f;
    _velocity +=
        (_pendingForce / m + _pendingAcceleration) * deltaTime + _pendingImpulse / m + _pendingVelocityChange;
    // Each sum acts for one step only, so a lasting force has to be added again before every Move.
    _pendingForce = _pendingAcceleration = _pendingImpulse = _pendingVelocityChange = Vector3(0.f);
}

void CharacterMotor::PauseGroundConstraint(float seconds) {
    // Taking the larger value means a short pause cannot cut a longer one, and passing 0 does not
    // end it.
    if (std::isfinite(seconds)) _groundConstraintPause = std::max(_groundConstraintPause, seconds);
}

// ---------------------------------------------------------------------------------------------------------
// Pose

Vector3 CharacterMotor::GetPosition() const {
    return transform().position();
}

// Places the character without any sweep. Unless updateGround is set, the ground fields still
// describe the old place until the next probe.
void CharacterMotor::SetPosition(Vector3 position, bool updateGround) {
    if (!IsFinite(position)) return;
    transform().SetPosition(position);
    if (updateGround) ProbeGround(stepOffset + kSkin, false);
}

Quaternion CharacterMotor::GetRotation() const {
    return transform().rotation();
}

void CharacterMotor::SetRotation(Quaternion rotation) {
    if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
        !std::isfinite(rotation.w))
        return;
    transform().SetRotation(Normalize(rotation));
}

Vector3 CharacterMotor::GetForwardVector() const {
    return transform().forward();
}
Vector3 CharacterMotor::GetRightVector() const {
    return transform().right();
}
Vector3 CharacterMotor::GetUpVector() const {
    return transform().up();
}

void CharacterMotor::SetGravityVector(Vector3 value) {
    if (IsFinite(value)) gravity = value;
}

void CharacterMotor::RotateTowards(Vector3 worldDirection, float deltaTime, bool isPlanar) {
    if (!(deltaTime > 0) || !IsFinite(worldDirection)) return;
    const Vector3 d = SafeNormalize(isPlanar ? ProjectOnPlane(worldDirection, kUp) : worldDirection);
    if (d == Vector3(0.f)) return;
    // Built with world up, so the target has no roll; with a planar direction the character also
    // ends upright.
    const Quaternion target = LookRotation(d, kUp);
    // The qualifier picks the quaternion function, which this method's own name would otherwise
    // hide. At 540 degrees per second a step of 0.02 turns at most 10.8 degrees.
    SetRotation(Platform::RotateTowards(GetRotation(), target, std::max(rotationRate, 0.f) * deltaTime));
}

// ---------------------------------------------------------------------------------------------------------
// Simulation

void CharacterMotor::Move(float deltaTime) {
    if (!(deltaTime > 0) || !std::isfinite(deltaTime)) return;
    // Picks up radius and height changes made since the last step before anything is swept.
    EnsureCapsule();
    ApplyPendingForces(deltaTime);
    // An upward launch must leave Walking here, because WalkingMovement would project the upward
    // speed away. Without a pause the character stays on the ground.
    if (_movementMode == MovementMode::Walking && IsGroundConstraintPaused() && Dot(_velocity, kUp) > 0)
        SetMovementMode(MovementMode::Falling);
    switch (_movementMode) {
        case MovementMode::Walking:
            WalkingMovement(deltaTime);
            break;
        case MovementMode::Falling:
            FallingMovement(deltaTime, GetDesiredVelocity());
            // The mode is tested again because the falling step is virtual and may have changed
            // it. Landing also needs a velocity that is not upward, so a jump is not cancelled
            // while the ground is still within the probe's reach.
            if (_movementMode == MovementMode::Falling && IsGrounded() && !IsGroundConstraintPaused() &&
                Dot(_velocity, kUp) <= 0) {
                // Snaps while still falling, then the mode change strips the vertical speed.
                ProbeGround(kAirProbe, true);
                SetMovementMode(MovementMode::Walking);
            }
            break;
        case MovementMode::Custom:
            CustomMovementMode(deltaTime);
            break;
        case MovementMode::None:
        case MovementMode::Swimming:
        case MovementMode::Flying:
            break;
    }
    if (_movementMode != MovementMode::None) UpdateRotation(deltaTime);
    // Counted down last, so a pause set before the step holds for all of that step, however short
    // it is.
    _groundConstraintPause = std::max(0.f, _groundConstraintPause - deltaTime);
}

void CharacterMotor::WalkingMovement(float deltaTime) {
    const Vector3 desired = ProjectOnPlane(GetDesiredVelocity(), kUp);
    const float modifier = ComputeAnalogInputModifier(desired);
    Vector3 v = ProjectOnPlane(_velocity, kUp);
    if (modifier > 0) {
        // Partial input scales the speed, but not below minAnalogWalkSpeed or above the maximum.
        // With a maximum of 5 and a minimum of 2, input of 0.1 gives 0.5, raised to 2.
        const float speed = std::min(std::max(GetMaxSpeed() * modifier, minAnalogWalkSpeed), GetMaxSpeed());
        v = MoveTowards(v, SafeNormalize(desired) * speed, std::max(maxAcceleration, 0.f) * deltaTime);
    } else {
        const float friction = useSeparateBrakingFriction ? brakingFriction : groundFriction;
        // Friction grows with speed while braking is constant, so the character still comes to a
        // full stop. At speed 5 the defaults give 20 + 8 * 5 = 60, which takes 1.2 off in a step
        // of 0.02.
        const float decel = std::max(brakingDeceleration, 0.f) + std::max(friction, 0.f) * Magnitude(v);
        v = MoveTowards(v, Vector3(0.f), decel * deltaTime);
    }
    _velocity = v;
    SlideMove(v * deltaTime, true);
    if (IsGroundConstraintPaused()) {
        ProbeGround(kAirProbe, false);
    } else {
        // Reaches as deep as a step can be high, so walking down stairs or slopes stays glued to
        // the ground instead of starting a fall on each edge.
        ProbeGround(std::max(stepOffset, kAirProbe) + kSkin, true);
    }
    if (_movementMode == MovementMode::Walking && !IsGrounded()) SetMovementMode(MovementMode::Falling);
}

void CharacterMotor::FallingMovement(float deltaTime, Vector3 desiredVelocity) {
    if (!(deltaTime > 0)) return;
    const Vector3 vertical = kUp * Dot(_velocity, kUp);
    Vector3 horizontal = _velocity - vertical;
    const Vector3 desired = IsFinite(desiredVelocity) ? ProjectOnPlane(desiredVelocity, kUp) : Vector3(0.f);
    // Without input the horizontal speed is kept, so there is no braking in the air. With input
    // the defaults change it by at most 20 * 0.2 * 0.02 = 0.08 per step of 0.02.
    if (SqrMagnitude(desired) > 0)
        horizontal = MoveTowards(horizontal, desired,
                                 std::max(maxAcceleration, 0.f) * Mathf::Clamp01(airControl) * deltaTime);
    Vector3 v = horizontal + vertical + gravity * deltaTime;
    const Vector3 down = SafeNormalize(gravity);
    const float along = Dot(v, down);
    // Only the part along gravity is capped: at 45 with a limit of 40, 5 is removed and sideways
    // speed stays.
    if (down != Vector3(0.f) && along > maxFallSpeed) v -= down * (along - std::max(maxFallSpeed, 0.f));
    _velocity = v;
    SlideMove(v * deltaTime, false);
    // Records the ground without moving onto it; Move decides whether this is a landing.
    ProbeGround(kAirProbe, false);
}

void CharacterMotor::UpdateRotation(float deltaTime) {
    switch (_rotationMode) {
        case RotationMode::OrientToMovement:
            RotateTowards(_velocity, deltaTime, true);
            break;
        case RotationMode::OrientToCameraViewDirection:
            if (Camera* cam = camera.Get()) RotateTowards(cam->transform().forward(), deltaTime, true);
            break;
        case RotationMode::Custom:
            CustomRotationMode(deltaTime);
            break;
        case RotationMode::None:
        case RotationMode::OrientWithRootMotion:
            break;
    }
}

bool CharacterMotor::IsWalkableNormal(Vector3 normal) const {
    // The small tolerance, in degrees, keeps a slope exactly at the limit walkable despite
    // rounding.
    return Angle(normal, kUp) <= slopeLimit + 1e-3f;
}

void CharacterMotor::SlideMove(Vector3 delta, bool walking) {
    if (!IsFinite(delta)) return;
    PhysicsWorld& world = Engine::Current().Subsystem<PhysicsWorld>();
    const std::uint32_t mask = static_cast<std::uint32_t>(collisionLayers.value);
    Vector3 foot = GetPosition();
    // Overlaps are cleared first because the sweeps do not report them. This happens even for a
    // zero delta, so a standing character is still pushed out.
    foot += _sweeper.Depenetration(world, foot, mask, Owner());
    Vector3 remaining = delta;
    Vector3 previousNormal(0.f);
    for (int i = 0; i < kMaxSlides; ++i) {
        const float length = Magnitude(remaining);
        if (length < kTinyMove) break;
        const Vector3 dir = remaining / length;
        // Looks one skin beyond the move, so a surface just past its end also stops the capsule at
        // the right gap.
        const CapsuleHit hit = _sweeper.Sweep(world, foot, dir, length + kSkin, mask, Owner());
        if (!hit.hit) {
            foot += remaining;
            break;
        }
        // Stops a skin short of the contact, never backwards and never beyond the move. With
        // length 0.1 and a hit at 0.105 it advances 0.095 and leaves 0.005 to slide.
        const float advance = std::min(std::max(hit.distance - kSkin, 0.f), length);
        foot += dir * advance;
        remaining = dir * (length - advance);
        Vector3 normal = hit.normal;
        if (walking && !IsWalkableNormal(normal)) {
            // A successful step has already moved foot, and the rest of this move is dropped. On
            // failure foot is unchanged and the surface is treated as a wall.
            if (_onGround && TryStepUp(foot, ProjectOnPlane(remaining, kUp))) break;
            // Walls stop walking without lifting it: slide along their upright plane only.
            const Vector3 upright = SafeNormalize(ProjectOnPlane(normal, kUp));
            // A surface facing straight down has no upright plane, so its own normal is kept.
            if (upright != Vector3(0.f)) normal = upright;
        }
        remaining = ProjectOnPlane(remaining, normal);
        // Sliding along the second surface would lead back into the first, so only motion along
        // the line where they meet is kept. Between two upright walls at a sharp angle that line
        // is vertical, and a horizontal move ends there.
        if (i > 0 && Dot(remaining, previousNormal) < 0) {
            const Vector3 crease = SafeNormalize(Cross(previousNormal, normal));
            remaining = crease * Dot(remaining, crease);
        }
        // Walkable ground takes no speed while walking, so climbing a slope does not slow the
        // character. The min leaves a velocity already pointing away from the surface untouched.
        if (!walking || !IsWalkableNormal(normal))
            _velocity -= normal * std::min(0.f, Dot(_velocity, normal));
        previousNormal = normal;
    }
    // Written once after all slides and straight to the transform, so an override of SetPosition
    // is not called.
    if (IsFinite(foot)) transform().SetPosition(foot);
}

// Tries the move as up, forward, then down, and changes foot only if all three succeed.
bool CharacterMotor::TryStepUp(Vector3& foot, Vector3 horizontal) {
    const float length = Magnitude(horizontal);
    if (length < kTinyMove || !(stepOffset > 0)) return false;
    PhysicsWorld& world = Engine::Current().Subsystem<PhysicsWorld>();
    const std::uint32_t mask = static_cast<std::uint32_t>(collisionLayers.value);
    const CapsuleHit ceiling = _sweeper.Sweep(world, foot, kUp, stepOffset + kSkin, mask, Owner());
    // A low ceiling shortens the lift: one met at 0.2 allows a rise of 0.19.
    const float rise = ceiling.hit ? std::max(ceiling.distance - kSkin, 0.f) : stepOffset;
    if (rise < kTinyMove) return false;
    const Vector3 raised = foot + kUp * rise;
    const Vector3 dir = horizontal / length;
    const CapsuleHit ahead = _sweeper.Sweep(world, raised, dir, length + kSkin, mask, Owner());
    const float advance = ahead.hit ? std::min(std::max(ahead.distance - kSkin, 0.f), length) : length;
    if (advance < kTinyMove) return false;
    const Vector3 moved = raised + dir * advance;
    // The extra two skins let the sweep reach slightly below the starting height, so level ground
    // beyond is found too.
    const CapsuleHit landing = _sweeper.Sweep(world, moved, -kUp, rise + 2.f * kSkin, mask, Owner());
    if (!landing.hit || !IsWalkableSurface(landing)) return false;
    // The point stood on decides, not the capsule's height: a rounded bottom touches a tall step's edge low.
    if (landing.point.y - (foot.y - kSkin) > stepOffset + 1e-3f) return false;
    foot = moved - kUp * std::max(landing.distance - kSkin, 0.f);
    return true;
}

bool CharacterMotor::IsWalkableSurface(const CapsuleHit& hit) const {
    if (IsWalkableNormal(hit.normal)) return true;
    // A capsule resting on an edge gets the edge's slanted normal; the face beyond the edge decides.
    const Vector3 into = -SafeNormalize(ProjectOnPlane(hit.normal, kUp));
    // Started well above the surface: a ray starting within a shape's collision margin may not report it.
    const Vector3 origin = hit.point + into * (2.f * kSkin) + kUp * kEdgeRayLift;
    std::array<RaycastHit, 4> hits;
    const int count = Physics::RaycastNonAlloc(origin, -kUp, hits, 2.f * kEdgeRayLift, collisionLayers,
                                               QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i) {
        const Collider* c = hits[static_cast<std::size_t>(i)].collider.Get();
        // The ray takes no owner, so the character's own colliders are filtered here by the same
        // object and body as in the sweeps.
        if (c == nullptr || &c->sceneObject() == &sceneObject()) continue;
        if (_body && c->attachedRigidbody().Get() == _body.Get()) continue;
        return IsWalkableNormal(hits[static_cast<std::size_t>(i)].normal);
    }
    return false;
}

void CharacterMotor::ProbeGround(float distance, bool snap) {
    PhysicsWorld& world = Engine::Current().Subsystem<PhysicsWorld>();
    const std::uint32_t mask = static_cast<std::uint32_t>(collisionLayers.value);
    const Vector3 foot = GetPosition();
    // The capsule rests a skin above the ground, so the sweep is lengthened by that gap.
    const CapsuleHit hit = _sweeper.Sweep(world, foot, -kUp, distance + kSkin, mask, Owner());
    _onGround = hit.hit;
    // Ground that is too steep still sets _onGround; only both flags together make the character
    // grounded.
    _walkable = hit.hit && IsWalkableSurface(hit);
    // The hit's pointer is good only within this call, so it is stored as a Ref.
    _groundCollider = hit.hit ? Ref<Collider>(hit.collider) : Ref<Collider>{};
    _groundNormal = hit.hit ? hit.normal : kUp;
    if (snap && _walkable) {
        // Moves down only, leaving the skin gap; a contact closer than the skin leaves the height
        // as it is.
        const Vector3 onGround = foot - kUp * std::max(hit.distance - kSkin, 0.f);
        if (IsFinite(onGround)) transform().SetPosition(onGround);
    }
}

}  // namespace Korvane::Platform
