/*
 * Gives game code one interface to a rigid body, whether or not it is in the physics world.
 * Enabling adds it to the world and disabling removes it; while it is in, reads and forces go to
 * the Bullet body, otherwise velocities come from cached members and poses from the transform.
 * Forces and torques are dropped for a body that is kinematic or out of the world. Pose moves and
 * angular accelerations are only recorded in the native part, for a later step to use.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"

namespace Korvane::Platform {

namespace {
// Null once the engine is gone, so a body can be destroyed or disabled after it.
PhysicsWorld* ExistingWorld() {
    return Engine::Exists() ? Engine::Current().FindSubsystem<PhysicsWorld>() : nullptr;
}
// One NaN or infinite component zeroes the whole vector: (1, NaN, 2) becomes (0, 0, 0). Inside
// Bullet it would spread through the solver to touching bodies.
btVector3 Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? ToBt(v) : btVector3(0, 0, 0);
}
}  // namespace

Rigidbody::Rigidbody() : _native(std::make_unique<BodyNative>()) {}

Rigidbody::~Rigidbody() {
    if (_native->inWorld)
        if (PhysicsWorld* world = ExistingWorld()) world->RemoveBody(*this);
}

void Rigidbody::OnEnable() { Engine::Current().Subsystem<PhysicsWorld>().AddBody(*this); }

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = ExistingWorld()) world->RemoveBody(*this);
}

bool Rigidbody::IsInWorld() const { return _native->inWorld; }

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (_isKinematic == kinematic) return;
    _isKinematic = kinematic;
    if (PhysicsWorld* world = ExistingWorld()) world->MarkDirty(*this);
}

Vector3 Rigidbody::velocity() const {
    return _native->inWorld ? FromBt(_native->body->getLinearVelocity()) : _velocity;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    // Cached even when the Bullet body is left alone, so a velocity set before enabling is what
    // velocity() returns until then.
    _velocity = FromBt(Finite(velocity));
    if (!_native->inWorld || _isKinematic) return;
    _native->body->setLinearVelocity(Finite(velocity));
    _native->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return _native->inWorld ? FromBt(_native->body->getAngularVelocity()) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    _angularVelocity = FromBt(Finite(velocity));
    if (!_native->inWorld || _isKinematic) return;
    _native->body->setAngularVelocity(Finite(velocity));
    _native->body->activate(true);
}

Vector3 Rigidbody::position() const {
    return _native->inWorld ? FromBt(_native->body->getWorldTransform().getOrigin()) : transform().position();
}

Quaternion Rigidbody::rotation() const {
    return _native->inWorld ? Normalize(FromBt(_native->body->getWorldTransform().getRotation()))
                            : transform().rotation();
}

void Rigidbody::MovePosition(Vector3 position) {
    if (!_native->inWorld) {
        transform().SetPosition(position);
        return;
    }
    // A second call before the step replaces the first. The flag tells a requested move from no
    // request, which the position alone could not.
    _native->movePosition = position;
    _native->hasMovePosition = true;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    if (!_native->inWorld) {
        transform().SetRotation(rotation);
        return;
    }
    _native->moveRotation = Normalize(rotation);
    _native->hasMoveRotation = true;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!_native->inWorld || _isKinematic) return;
    btRigidBody& rb = *_native->body;
    const btVector3 f = Finite(force);
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        // Bullet divides by mass, so multiplying first cancels it: 3 with mass 2 is passed as 6
        // and accelerates by 3. The floor keeps the factor positive when mass is zero.
        case ForceMode::Acceleration: rb.applyCentralForce(f * std::max(mass, 1e-7f)); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        // Writing the velocity directly bypasses the linear factor, so it is applied by hand; an
        // axis with factor 0 stays unchanged.
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor()); break;
    }
    rb.activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
    if (!_native->inWorld || _isKinematic) return;
    btRigidBody& rb = *_native->body;
    const btVector3 f = Finite(force);
    // Bullet takes the point as an offset from the centre of mass, in world axes; a zero offset
    // gives no spin.
    const btVector3 rel = Finite(worldPoint) - rb.getCenterOfMassPosition();
    const float m = std::max(mass, 1e-7f);
    switch (mode) {
        case ForceMode::Force: rb.applyForce(f, rel); break;
        case ForceMode::Acceleration: rb.applyForce(f * m, rel); break;
        case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: rb.applyImpulse(f * m, rel); break;
    }
    rb.activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!_native->inWorld || _isKinematic) return;
    btRigidBody& rb = *_native->body;
    const btVector3 t = Finite(torque);
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        // Angular acceleration regardless of inertia: applied with the step's length before it runs.
        case ForceMode::Acceleration: _native->pendingAngularAcceleration += FromBt(t); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor()); break;
    }
    rb.activate(true);
}

bool Rigidbody::IsSleeping() const { return _native->inWorld && !_native->body->isActive(); }

void Rigidbody::WakeUp() {
    if (_native->inWorld) _native->body->activate(true);
}

}  // namespace Korvane::Platform
