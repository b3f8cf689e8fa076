// Colliders into Bullet: one shape per collider, joined to the compound of the body it moves with or standing
// alone, and the way back from a Bullet object to its collider and body.
#include <algorithm>
#include <new>

#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace Korvane::Platform {

// Build finds the nearest body above a collider, has BuildShape make the shape, then either hangs
// it in that body's compound or gives it a collision object of its own. Unbuild undoes this and
// must run before the next Build. What was built is recorded in the collider's native part, and
// ShapeEdited compares that record with the live collider to decide on a rebuild. Shapes and
// objects released by Unbuild wait as spares for the next build. User indices and pointers on the
// Bullet objects let ColliderOf, BodyFollowed and BodyOf find the way back.
void PhysicsWorld::BuildShape(Collider& collider) {
    ColliderNative& n = *collider._native;
    const Vector3 scale = glm::abs(collider.transform().lossyScale());
    const ShapeSignature signature = collider.Signature();
    const Vector4 p = signature.params;
    // Recorded before the shape is made, so a collider that yields no shape still matches and
    // ShapeEdited does not ask for a rebuild at every sync.
    n.builtScale = scale;
    n.builtCenter = collider.center;
    n.builtSignature = signature;
    n.shape.reset();
    // Scale is baked into the shape, so the spare fits only when parameters and scale both match;
    // a mismatch frees it below.
    if (n.spareShape && signature.kind != ShapeSignature::Kind::Mesh && signature == n.spareSignature &&
        scale == n.spareScale) {
        n.shape = std::move(n.spareShape);
        n.shape->setUserPointer(&collider);
        return;
    }
    n.spareShape.reset();
    switch (signature.kind) {
        case ShapeSignature::Kind::None:
            break;
        case ShapeSignature::Kind::Box: {
            // Bullet takes half extents, and neither a negative size nor a mirrored scale may turn
            // them negative: size (2, 1, 4) under scale (1, -3, 0.5) gives (1, 1.5, 1). A flat
            // axis is raised to kMinExtent.
            const Vector3 half = glm::max(glm::abs(Vector3(p) * scale) * 0.5f, Vector3(kMinExtent));
            n.shape = std::make_unique<btBoxShape>(ToBt(half));
            break;
        }
        case ShapeSignature::Kind::Sphere: {
            const float s = std::max({scale.x, scale.y, scale.z});
            n.shape = std::make_unique<btSphereShape>(std::max(std::abs(p.x) * s, kMinExtent));
            break;
        }
        case ShapeSignature::Kind::Capsule: {
            const int axis = std::clamp(static_cast<int>(p.z), 0, 2);
            const float radialScale = axis == 0 ? std::max(scale.y, scale.z)
                                      : axis == 1 ? std::max(scale.x, scale.z)
                                                  : std::max(scale.x, scale.y);
            const float r = std::max(std::abs(p.x) * radialScale, kMinExtent);
            const float h = std::abs(p.y) * scale[axis];
            // Bullet's capsule height is the part between the caps. Radius 0.5, height 2, axis 1
            // and scale (1, 2, 3) give r = 1.5, h = 4 and a cylinder of 1; where the caps use up
            // the height it is 0, in effect a sphere.
            const float cylinder = std::max(h - 2.f * r, 0.f);
            if (axis == 0) n.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 1) n.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            if (axis == 2) n.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        case ShapeSignature::Kind::Mesh:
            BuildMeshShape(static_cast<MeshCollider&>(collider));
            break;
    }
    if (n.shape) n.shape->setUserPointer(&collider);
}

// Vertices, indices and the Bullet array stay in the collider's native part, because Bullet reads
// them through raw pointers while the shape lives. Only whole triangles with indices in range are
// kept: with 4 vertices, the indices 0 1 2 2 3 9 leave one triangle.
void PhysicsWorld::BuildMeshShape(MeshCollider& mesh) {
    ColliderNative& n = *mesh._native;
    n.meshVertices.clear();
    n.meshIndices.clear();
    n.meshArray.reset();
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        bool ok = true;
        for (std::size_t k = 0; k < 3; ++k) ok = ok && idx[i + k] >= 0 && static_cast<std::size_t>(idx[i + k]) < v.size();
        if (!ok) continue;
        for (std::size_t k = 0; k < 3; ++k) n.meshIndices.push_back(idx[i + k]);
    }
    if (n.meshIndices.empty()) return;  // nothing to collide with
    n.meshVertices.reserve(v.size());
    // Every vertex is copied, used or not, so the kept indices still fit.
    for (const Vector3& p : v) n.meshVertices.push_back(ToBt(Scale(p, mesh.transform().lossyScale())));
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(n.meshIndices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(n.meshIndices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(n.meshVertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(n.meshVertices.data());
    part.m_vertexStride = sizeof(btVector3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    n.meshArray = std::make_unique<btTriangleIndexVertexArray>();
    n.meshArray->addIndexedMesh(part, PHY_INTEGER);
    n.shape = std::make_unique<btBvhTriangleMeshShape>(n.meshArray.get(), true);
}

bool PhysicsWorld::ShapeEdited(const Collider& collider) const {
    const ColliderNative& n = *collider._native;
    if (LayerIndex(collider.sceneObject().layer()) != n.syncedLayer || collider.center != n.builtCenter) return true;
    if (collider.Signature() != n.builtSignature) return true;
    // A moved transform may carry a new scale; an unmoved one cannot.
    return collider.transform().Version() != n.syncedVersion &&
           glm::abs(collider.transform().lossyScale()) != n.builtScale;
}

// The pose is relative to the body's position and rotation only, as the shape already carries the
// scale. With the body at (10, 0, 0) turned 90 degrees about Z, a centre at world (10, 2, 0)
// becomes local (2, 0, 0).
btTransform PhysicsWorld::CompoundChildTransform(Collider& collider, const Rigidbody& body) const {
    const Transform& ct = collider.transform();
    const Transform& bt = body.transform();
    const Quaternion inv = Inverse(bt.rotation());
    const Vector3 local = Rotate(inv, ct.TransformPoint(collider.center) - bt.position());
    return btTransform(ToBt(Normalize(inv * ct.rotation())), ToBt(local));
}

void PhysicsWorld::PlaceStandalone(Collider& collider) {
    ColliderNative& n = *collider._native;
    if (!n.object) return;
    const Transform& t = collider.transform();
    n.object->setWorldTransform(btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(collider.center))));
    // The world does not refresh the boxes of sleeping objects by itself, so a moved static would
    // still be found at its old place.
    _world->updateSingleAabb(n.object.get());
    n.syncedVersion = t.Version();
}

// The climb starts at the transform itself, so a body on the same object wins over one on a
// parent. A body that is not in the world is passed over for the next one up.
Rigidbody* PhysicsWorld::NearestBody(const Transform& from) {
    for (const Transform* t = &from; t != nullptr; t = t->parent())
        for (Component* comp : t->sceneObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp); rb != nullptr && rb->_native->inWorld) return rb;
    return nullptr;
}

void PhysicsWorld::Build(Collider& collider) {
    ColliderNative& n = *collider._native;
    Rigidbody* body = NearestBody(collider.transform());
    BuildShape(collider);
    n.syncedLayer = LayerIndex(collider.sceneObject().layer());
    n.syncedVersion = collider.transform().Version();
    n.body = body;
    if (!n.shape) return;
    n.built = true;
    const bool mesh = n.builtSignature.kind == ShapeSignature::Kind::Mesh;
    // Triggers and meshes stay out of the compound: a trigger needs a no-response flag of its own,
    // and Bullet's triangle mesh shape is meant for objects that are not dynamic. Under a body
    // they follow it as kinematic objects.
    if (body != nullptr && !collider.isTrigger() && !mesh) {
        BodyNative& bn = *body->_native;
        bn.compound->addChildShape(CompoundChildTransform(collider, *body), n.shape.get());
        bn.attached.push_back(&collider);
        bn.massDirty = true;
        n.inCompound = true;
        _world->updateSingleAabb(bn.body.get());
        return;
    }
    n.inCompound = false;
    if (n.spareObject) {
        // Made new in its old storage: the same state as a fresh object, without the allocation.
        n.object = std::move(n.spareObject);
        n.object->~btCollisionObject();
        new (n.object.get()) btCollisionObject();
    } else {
        n.object = std::make_unique<btCollisionObject>();
    }
    btCollisionObject& o = *n.object;
    o.setCollisionShape(n.shape.get());
    o.setUserPointer(&collider);
    o.setUserIndex(kStaticKind);
    o.setUserIndex2(n.syncedLayer);
    o.setFriction(collider.friction);
    o.setRestitution(collider.bounciness);
    int flags = o.getCollisionFlags();
    if (collider.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (body != nullptr) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->_native->attached.push_back(&collider);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    o.setCollisionFlags(flags);
    const Transform& t = collider.transform();
    // Pose, kind, layer and user pointer must be set before the object is added, since Bullet
    // computes its box and runs the pair filter while adding it.
    o.setWorldTransform(btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(collider.center))));
    _world->addCollisionObject(&o, collider.isTrigger() ? kColliderGroup | kTriggerGroup : kColliderGroup, -1);
    // Followers of a body stay awake so they meet static shapes; plain statics sleep like Bullet's own.
    o.forceActivationState(body != nullptr ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void PhysicsWorld::Unbuild(Collider& collider) {
    ColliderNative& n = *collider._native;
    if (n.body != nullptr) {
        BodyNative& bn = *n.body->_native;
        std::erase(bn.attached, &collider);
        // The compound holds the shape by raw pointer, so the child must leave before the shape is
        // freed or spared.
        if (n.inCompound && bn.compound && n.shape) {
            bn.compound->removeChildShape(n.shape.get());
            bn.massDirty = true;
            if (bn.inWorld) _world->updateSingleAabb(bn.body.get());
        }
    }
    if (n.object) {
        _world->removeCollisionObject(n.object.get());
        n.spareObject = std::move(n.object);
    }
    if (n.shape && n.builtSignature.kind != ShapeSignature::Kind::Mesh) {
        n.spareShape = std::move(n.shape);
        n.spareSignature = n.builtSignature;
        n.spareScale = n.builtScale;
    }
    // What is left here is a mesh shape, freed before the array it reads.
    n.shape.reset();
    n.meshArray.reset();
    n.body = nullptr;
    n.inCompound = false;
    n.built = false;
}


// A standalone object leads straight to its collider. For a body, the leaf shape's user pointer is
// tried first, then the child index; when neither names a child the result is null.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, const btCollisionShape* leaf, int childIndex) {
    if (object == nullptr) return nullptr;
    if (object->getUserIndex() == kStaticKind) return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyKind) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    if (leaf != nullptr && leaf != compound && leaf->getUserPointer() != nullptr)
        return static_cast<Collider*>(leaf->getUserPointer());
    if (childIndex >= 0 && childIndex < compound->getNumChildShapes())
        return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
    return nullptr;
}

// Unlike BodyOf, this also answers for triggers and meshes that follow a body, which is how
// PairFilter keeps a body from pairing with its own followers.
Rigidbody* PhysicsWorld::BodyFollowed(const btCollisionObject* object) {
    if (object == nullptr) return nullptr;
    if (object->getUserIndex() == kBodyKind) return static_cast<Rigidbody*>(object->getUserPointer());
    if (object->getUserIndex() != kStaticKind) return nullptr;
    const auto* c = static_cast<const Collider*>(object->getUserPointer());
    return c != nullptr ? c->_native->body : nullptr;
}

Rigidbody* PhysicsWorld::BodyOf(const btCollisionObject* object) {
    return object != nullptr && object->getUserIndex() == kBodyKind ? static_cast<Rigidbody*>(object->getUserPointer())
                                                                  : nullptr;
}

}  // namespace Korvane::Platform
