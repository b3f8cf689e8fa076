/*
 * Ties collider components to the physics world: enabling adds one, disabling removes it, and a
 * changed trigger flag or mesh only marks it dirty for the world to pick up. What the world knows
 * about a collider sits in the ColliderNative it owns. The body and bounds getters answer from
 * that once the shape is built, and from the transform before then.
 */
#include "platform/physics/collider.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace Korvane::Platform {

namespace {
PhysicsWorld* ExistingWorld() {
    return Engine::Exists() ? Engine::Current().FindSubsystem<PhysicsWorld>() : nullptr;
}
}  // namespace

Collider::Collider() : _native(std::make_unique<ColliderNative>()) {}

// Covers a collider destroyed while it is still in the world; with no engine or world left there
// is nothing to remove it from.
Collider::~Collider() {
    if (_native->inWorld)
        if (PhysicsWorld* world = ExistingWorld()) world->RemoveCollider(*this);
}

void Collider::OnEnable() { Engine::Current().Subsystem<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
    if (PhysicsWorld* world = ExistingWorld()) world->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    if (PhysicsWorld* world = ExistingWorld()) world->MarkDirty(*this);
}

bool Collider::IsInWorld() const { return _native->inWorld; }

Ref<Rigidbody> Collider::attachedRigidbody() const {
    if (_native->built) return _native->body;
    return PhysicsWorld::NearestBody(transform());
}

Bounds Collider::bounds() const {
    Bounds b;
    const ColliderNative& n = *_native;
    if (!n.built || !n.shape) {
        b.center = transform().TransformPoint(center);
        return b;
    }
    btTransform pose;
    if (n.object) {
        pose = n.object->getWorldTransform();
    } else {
        // A shape without a collision object of its own is placed from the transform, with center
        // as the local offset.
        const Transform& t = transform();
        pose = btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(center)));
    }
    btVector3 lo, hi;
    n.shape->getAabb(pose, lo, hi);
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

Vector3 Collider::ClosestPointOnBounds(Vector3 point) const { return bounds().ClosestPoint(point); }

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<std::int32_t> indices) {
    _vertices = std::move(vertices);
    _indices = std::move(indices);
    // Signature carries this number, so a new mesh with equal counts still compares as changed.
    ++_revision;
    if (Engine::Exists())
        if (auto* world = Engine::Current().FindSubsystem<PhysicsWorld>()) world->MarkDirty(*this);
}

}  // namespace Korvane::Platform
