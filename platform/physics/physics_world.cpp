/*
 * Keeps a Bullet dynamics world in step with the scene: it mirrors colliders and rigid bodies as
 * Bullet objects, steps them, writes the poses back to transforms, reports contact changes and
 * answers ray, sweep and overlap queries. Adding or marking a collider just queues it, and Sync
 * builds the queued shapes before a step or a query looks at the world. A step runs Sync, the
 * per-body settings, Bullet's solver and the write-back, in that order; the contacts phase then
 * compares the touching pairs with the set stored last time. Solid non-mesh colliders under a body
 * become children of its compound shape, while triggers and meshes stay separate objects that
 * follow it. User pointers and indices on the Bullet objects lead contacts and hits back to their
 * Collider.
 */
#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_dispatch.h"
#include "platform/physics/rigidbody.h"

namespace Korvane::Platform {

namespace {

// What a collision object's user index says about its user pointer.
constexpr int kStaticKind = 1;  // a standalone collider: the pointer is the Collider
constexpr int kBodyKind = 2;    // a rigid body: the pointer is the Rigidbody, children carry their Collider

// Contact points further apart than this are the manifold's look-ahead, not a touch.
constexpr float kContactOffset = 0.01f;
// Smallest half extent or radius given to a scene shape, so a zero size or zero scale still yields
// a shape with some volume.
constexpr float kMinExtent = 1e-4f;

// Objects without one of the two kinds keep Bullet's default user index, and their user pointer
// must not be read as a Collider or Rigidbody.
bool IsOurs(const btCollisionObject* o) { return o->getUserIndex() == kStaticKind || o->getUserIndex() == kBodyKind; }

// Simulation pairs: the layer matrix, no pair inside one body, and among non-dynamic objects only the trigger
// pairs that can raise a notice.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const std::array<std::uint32_t, kLayerCount>& matrix) : _matrix(matrix) {}

    // Bullet asks this when two boxes start to overlap, and RefilterPairs and the continuous sweep
    // ask it again later. A refused pair is not stored, so a rule that becomes looser has no
    // effect until the objects re-enter the broadphase.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (o0 == nullptr || o1 == nullptr || !IsOurs(o0) || !IsOurs(o1)) {
            // Foreign objects carry no layer, so Bullet's usual two-way group and mask test
            // decides for them.
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
        }
        // User index 2 holds the layer set at build or sync time. For a compound this is the
        // body's layer, so in the simulation all its children collide by the body's layer, while
        // queries judge each child by its own.
        const int l0 = o0->getUserIndex2() & 31;
        const int l1 = o1->getUserIndex2() & 31;
        if ((_matrix[static_cast<std::size_t>(l0)] & (1u << l1)) == 0) return false;
        // A trigger or mesh that follows a body resolves to that body here, which stops it from
        // colliding with the compound it belongs to. Two plain statics both give null, and the
        // null check keeps them from counting as one body.
        const Rigidbody* b0 = PhysicsWorld::BodyFollowed(o0);
        const Rigidbody* b1 = PhysicsWorld::BodyFollowed(o1);
        if (b0 != nullptr && b0 == b1) return false;
        // One dynamic side is enough. Two static or kinematic objects go on only if one is a
        // trigger and one belongs to a body: a kinematic body entering a static trigger passes, a
        // static trigger on static ground does not.
        if (!o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject()) return true;
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        return trigger && (b0 != nullptr || b1 != nullptr);
    }

private:
    // A reference to the world's own matrix, so layer changes reach the filter at once; the matrix
    // has to outlive the filter.
    const std::array<std::uint32_t, kLayerCount>& _matrix;
};

// A raw hit gathered by a ray or sweep callback. The fraction runs from 0 at the start to 1 at the
// end of the cast; the ray callback leaves the point at zero and Cast works it out from the
// distance.
struct Candidate {
    Collider* collider;
    float fraction;
    Vector3 point;
    Vector3 normal;
};

// Turns NaN and infinity into 0 so that they don't reach a hit's distance, where NaN would also
// break the ordering used for sorting.
template <class T>
float Clean(T value) {
    return std::isfinite(value) ? value : 0.f;
}

// Builds the temporary probe for a query; the caller owns it and must keep it alive while Bullet
// uses it. Negative radii count as 0, and box extents may come in with any sign.
std::unique_ptr<btConvexShape> MakeQueryShape(const PhysicsWorld::QueryShape& q) {
    switch (q.kind) {
        case PhysicsWorld::ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(q.radius, 0.f));
        case PhysicsWorld::ShapeKind::Box: {
            const Vector3 h = glm::max(glm::abs(q.halfExtents), Vector3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            return box;
        }
        case PhysicsWorld::ShapeKind::Capsule:
            // Bullet's capsule height is the distance between the two cap centres, hence twice
            // halfHeight: a halfHeight of 0.5 with radius 0.3 gives a height of 1 and a total
            // length of 1.6.
            return std::make_unique<btCapsuleShape>(std::max(q.radius, 0.f), std::max(q.halfHeight * 2.f, 0.f));
        case PhysicsWorld::ShapeKind::Ray:
            break;
    }
    // A Ray has no volume, so an overlap asked with one tests a single point.
    return std::make_unique<btSphereShape>(0.f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Lifetime and settings

PhysicsWorld::PhysicsWorld() {
    // Everything collides at first; the settings read at the end of the constructor can just clear
    // bits from this.
    _layerMatrix.fill(kAllLayers);
    // Each of these Bullet objects keeps raw pointers to the ones made before it, so the order of
    // creation matters and the earlier ones must outlive the world.
    _configuration = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _configuration.get());
    _filter = std::make_unique<PairFilter>(_layerMatrix);
    _world->getPairCache()->setOverlapFilterCallback(_filter.get());
    // Static shapes update their boxes when they move, not every step.
    _world->setForceUpdateAllAabbs(false);
    // Has to come last: it sets gravity on the world and may refilter pairs, which needs both the
    // world and the filter.
    ReadSettings();
}

// Colliders go first, because Unbuild takes their shapes out of compounds that the bodies still
// own. Clearing inWorld makes later remove calls from surviving components return early instead of
// reaching into a world that is gone.
PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : std::vector<Collider*>(_colliders)) {
        Unbuild(*c);
        c->_native->inWorld = false;
    }
    for (Rigidbody* b : std::vector<Rigidbody*>(_bodies)) {
        if (b->_native->inWorld) _world->removeRigidBody(b->_native->body.get());
        b->_native->inWorld = false;
        b->_native->body.reset();
        b->_native->compound.reset();
    }
    _colliders.clear();
    _bodies.clear();
}

// From here on phases no longer step or deliver contacts; the Bullet objects stay until the
// destructor, so queries still find them.
void PhysicsWorld::OnShutdown() { _shutDown = true; }

// Reads the optional "physics" section: gravity, queriesHitTriggers and ignoreLayerPairs. An entry
// that is absent or of the wrong type leaves the current value in place.
void PhysicsWorld::ReadSettings() {
    const nlohmann::json& raw = Engine::Current().Settings().raw;
    if (!raw.is_object() || !raw.contains("physics") || !raw["physics"].is_object()) {
        // Even without settings the member's value must be pushed, since a Bullet world starts
        // with a gravity of its own.
        SetGravity(_gravity);
        return;
    }
    const nlohmann::json& physics = raw["physics"];
    if (auto g = physics.find("gravity"); g != physics.end() && g->is_array() && g->size() == 3) {
        // A component that isn't a number stays 0: [0, "x", 2] is read as (0, 0, 2). An array of
        // any other length is ignored altogether.
        Vector3 v{0.f};
        for (int i = 0; i < 3; ++i)
            if ((*g)[static_cast<std::size_t>(i)].is_number()) v[i] = (*g)[static_cast<std::size_t>(i)].get<float>();
        _gravity = v;
    }
    if (auto q = physics.find("queriesHitTriggers"); q != physics.end() && q->is_boolean())
        _queriesHitTriggers = q->get<bool>();
    if (auto pairs = physics.find("ignoreLayerPairs"); pairs != physics.end() && pairs->is_array()) {
        // A layer may be given as an integer or by name. Any other type gives -1, which the range
        // check below drops along with numbers outside 0 to 31.
        auto layerOf = [](const nlohmann::json& v) {
            if (v.is_number_integer()) return v.get<int>();
            if (v.is_string()) return Engine::Current().Settings().NameToLayer(v.get<std::string>());
            return -1;
        };
        for (const auto& pair : *pairs) {
            if (!pair.is_array() || pair.size() != 2) continue;
            const int a = layerOf(pair[0]);
            const int b = layerOf(pair[1]);
            if (a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount) IgnoreLayerCollision(a, b, true);
        }
    }
    SetGravity(_gravity);
}

// Bodies are flagged to disregard the world's gravity, so for them it is the stored value that
// counts: ApplyBodySettings hands it out per body, and a change takes effect at the next step.
void PhysicsWorld::SetGravity(Vector3 value) {
    _gravity = value;
    _world->setGravity(ToBt(value));
}

// Keeps the matrix symmetric by editing both rows, since the pair filter reads just one of them.
// For layers 3 and 5, row 3 loses bit 5 and row 5 loses bit 3. Layers out of range are ignored
// rather than wrapped.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    if (ignore) {
        _layerMatrix[ua] &= ~(1u << b);
        _layerMatrix[ub] &= ~(1u << a);
        // Pairs already stored were accepted under the old matrix and would go on colliding unless
        // they are thrown out now.
        RefilterPairs();
    } else {
        _layerMatrix[ua] |= 1u << b;
        _layerMatrix[ub] |= 1u << a;
        // Pairs the filter refused are only found again when their objects re-enter the broadphase.
        for (Collider* c : _colliders) MarkDirty(*c);
        // Taking a body out and adding it back makes Bullet look for its overlaps again under the
        // looser matrix. Colliders get the same effect from their rebuild at the next Sync.
        for (Rigidbody* body : _bodies) {
            if (!body->_native->inWorld) continue;
            btRigidBody* rb = body->_native->body.get();
            _world->removeRigidBody(rb);
            _world->addRigidBody(rb, 1, -1);
        }
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    // One row is enough because both are kept in agreement; out-of-range layers were answered
    // above as not ignored.
    return (_layerMatrix[static_cast<std::size_t>(a)] & (1u << b)) == 0;
}

void PhysicsWorld::RefilterPairs() {
    struct Refilter final : btOverlapCallback {
        const btOverlapFilterCallback* filter;
        // Returning true tells Bullet to remove the pair and free its collision algorithm, hence
        // the negated filter result.
        bool processOverlap(btBroadphasePair& pair) override {
            return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
        }
    } refilter;
    refilter.filter = _filter.get();
    _world->getPairCache()->processAllOverlappingPairs(&refilter, _dispatcher.get());
}

// ---------------------------------------------------------------------------------------------------------
// Membership

void PhysicsWorld::AddCollider(Collider& collider) {
    ColliderNative& n = *collider._native;
    if (n.inWorld) return;
    n.inWorld = true;
    _colliders.push_back(&collider);
    MarkDirty(collider);
}

// Takes the collider out at once, without waiting for Sync. An entry may remain in the dirty list;
// Sync skips it because inWorld is false.
void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderNative& n = *collider._native;
    if (!n.inWorld) return;
    Unbuild(collider);
    n.inWorld = false;
    n.dirty = false;
    std::erase(_colliders, &collider);
    // Forgetting the pairs here means that a removed collider causes no exit notice at the next
    // delivery.
    DropPairsOf(collider.GetInstanceID());
}

// The flag keeps a collider from being queued twice before the next Sync. The queue holds weak
// references, so a collider destroyed while waiting is passed over.
void PhysicsWorld::MarkDirty(Collider& collider) {
    ColliderNative& n = *collider._native;
    if (!n.inWorld || n.dirty) return;
    n.dirty = true;
    _dirty.emplace_back(&collider);
}

// Creates the Bullet body with an empty compound; its colliders join when the next Sync rebuilds
// them.
void PhysicsWorld::AddBody(Rigidbody& body) {
    BodyNative& n = *body._native;
    if (n.inWorld) return;
    n.compound = std::make_unique<btCompoundShape>(true, 0);
    n.compound->setUserPointer(nullptr);
    // Bullet treats mass 0 as immovable, so a dynamic body is given at least 1e-7 while a
    // kinematic one gets exactly 0.
    btRigidBody::btRigidBodyConstructionInfo info(body._isKinematic ? 0.f : std::max(body.mass, 1e-7f), nullptr,
                                                  n.compound.get(), btVector3(0, 0, 0));
    // Damping is off because ApplyBodySettings applies drag and angularDrag itself; leaving it on
    // would slow the body twice.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    n.body = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *n.body;
    rb.setUserPointer(&body);
    rb.setUserIndex(kBodyKind);
    rb.setUserIndex2(body.sceneObject().layer() & 31);
    n.syncedLayer = body.sceneObject().layer() & 31;
    // Gravity is then set for each body every step, which is what lets useGravity switch it off
    // for one of them.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (body._isKinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Kinematic bodies must not fall asleep, or Bullet would stop pairing them with sleeping
        // and static objects.
        rb.setActivationState(DISABLE_DEACTIVATION);
    }
    const Transform& t = body.transform();
    const btTransform pose(ToBt(t.rotation()), ToBt(t.position()));
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    // RemoveBody stores the velocities it finds, so a body that is disabled and enabled again
    // carries on at the speed it had.
    rb.setLinearVelocity(ToBt(body._velocity));
    rb.setAngularVelocity(ToBt(body._angularVelocity));
    n.syncedVersion = t.Version();
    n.massDirty = true;
    // Values that can't match a real state: the mass is at least 0 and ~0u is no combination of
    // the freeze flags. The first RefreshMass and ApplyBodySettings therefore set everything.
    n.builtMass = -1;
    n.builtConstraints = ~0u;
    _world->addRigidBody(&rb, 1, -1);
    n.inWorld = true;
    _bodies.push_back(&body);
    // Colliders at or below the body now move with it.
    for (Collider* c : _colliders)
        if (c->transform().IsChildOf(body.transform())) MarkDirty(*c);
}

// Reverses AddBody. Attached colliders must be unbuilt while the compound still exists, and they
// are queued so that Sync finds them a body further up or makes them static.
void PhysicsWorld::RemoveBody(Rigidbody& body) {
    BodyNative& n = *body._native;
    if (!n.inWorld) return;
    btRigidBody& rb = *n.body;
    body._velocity = FromBt(rb.getLinearVelocity());
    body._angularVelocity = FromBt(rb.getAngularVelocity());
    // Walks a copy, because Unbuild erases the collider from the attached list.
    for (Collider* c : std::vector<Collider*>(n.attached)) {
        Unbuild(*c);
        // The touch belonged to the old body, so no exit follows it. If the rebuilt collider still
        // touches and the pair still qualifies, an enter is delivered anew.
        DropPairsOf(c->GetInstanceID());
        MarkDirty(*c);
    }
    _world->removeRigidBody(&rb);
    n.inWorld = false;
    n.body.reset();
    n.compound.reset();
    n.attached.clear();
    n.hasMovePosition = n.hasMoveRotation = false;
    std::erase(_bodies, &body);
}

// Acts just on a change of the kinematic flag. Mass, drag, constraints and the like need no call,
// as they are read again on each step.
void PhysicsWorld::MarkDirty(Rigidbody& body) {
    BodyNative& n = *body._native;
    if (!n.inWorld) return;
    btRigidBody& rb = *n.body;
    const bool kinematic = rb.isKinematicObject();
    if (kinematic == body._isKinematic) return;
    // The body is out of the world while its flags and mass change, because Bullet files a body as
    // static or non-static when it is added, and setMassProps changes that standing.
    _world->removeRigidBody(&rb);
    if (body._isKinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setActivationState(DISABLE_DEACTIVATION);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet ignores an ordinary state change on a body whose deactivation is disabled, so
        // leaving the kinematic state needs the forced call.
        rb.forceActivationState(ACTIVE_TAG);
    }
    n.massDirty = true;
    RefreshMass(body);
    _world->addRigidBody(&rb, 1, -1);
    // Triggers that follow the body flip between kinematic and static standing.
    for (Collider* c : n.attached) MarkDirty(*c);
}

// ---------------------------------------------------------------------------------------------------------
// Building shapes

void PhysicsWorld::BuildShape(Collider& collider) {
    // Makes the Bullet shape with the world scale baked in and records the inputs in the built
    // fields, which Sync compares to notice edits made without a MarkDirty call. Shape types it
    // doesn't recognise leave the shape null.
    ColliderNative& n = *collider._native;
    // Mirrored objects have negative scale, while Bullet needs positive extents.
    const Vector3 scale = glm::abs(collider.transform().lossyScale());
    n.builtScale = scale;
    n.builtCenter = collider.center;
    n.shape.reset();
    if (auto* box = dynamic_cast<BoxCollider*>(&collider)) {
        n.builtParams = Vector4(box->size, 0.f);
        // Size is the full width and Bullet wants half: size 1 at scale 3 gives a half extent of
        // 1.5.
        const Vector3 half = glm::max(glm::abs(box->size * scale) * 0.5f, Vector3(kMinExtent));
        n.shape = std::make_unique<btBoxShape>(ToBt(half));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&collider)) {
        n.builtParams = Vector4(sphere->radius, 0.f, 0.f, 0.f);
        // A Bullet sphere can't be stretched, so the largest axis decides: scale (1, 2, 1) doubles
        // the radius all round.
        const float s = std::max({scale.x, scale.y, scale.z});
        n.shape = std::make_unique<btSphereShape>(std::max(std::abs(sphere->radius) * s, kMinExtent));
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&collider)) {
        n.builtParams = Vector4(capsule->radius, capsule->height, static_cast<float>(capsule->direction), 0.f);
        // Directions 0, 1 and 2 mean x, y and z; other numbers are clamped to the nearest, so
        // exactly one of the three shape lines below runs.
        const int axis = std::clamp(capsule->direction, 0, 2);
        const float radialScale = axis == 0 ? std::max(scale.y, scale.z)
                                  : axis == 1 ? std::max(scale.x, scale.z)
                                              : std::max(scale.x, scale.y);
        const float r = std::max(std::abs(capsule->radius) * radialScale, kMinExtent);
        const float h = std::abs(capsule->height) * scale[axis];
        // The collider's height includes both caps, Bullet's does not. Radius 0.5 and height 2 at
        // scale (1, 3, 1) along y give r 0.5, h 6 and a cylinder of 5. If h is less than both caps
        // the cylinder is 0 and the shape is a sphere.
        const float cylinder = std::max(h - 2.f * r, 0.f);
        if (axis == 0) n.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        if (axis == 1) n.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        if (axis == 2) n.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&collider)) {
        n.builtParams = Vector4(0.f);
        n.builtMeshRevision = mesh->MeshRevision();
        n.meshVertices.clear();
        n.meshIndices.clear();
        n.meshArray.reset();
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        // Steps through whole triangles, so one or two leftover indices are ignored. A triangle
        // with a negative or too large index is dropped, since Bullet reads the vertices without
        // checking.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            bool ok = true;
            for (std::size_t k = 0; k < 3; ++k) ok = ok && idx[i + k] >= 0 && static_cast<std::size_t>(idx[i + k]) < v.size();
            if (!ok) continue;
            for (std::size_t k = 0; k < 3; ++k) n.meshIndices.push_back(idx[i + k]);
        }
        if (n.meshIndices.empty()) return;  // nothing to collide with
        n.meshVertices.reserve(v.size());
        // Uses the signed scale, unlike the other shapes, so a mirrored mesh keeps its mirrored
        // form.
        for (const Vector3& p : v) n.meshVertices.push_back(ToBt(Scale(p, mesh->transform().lossyScale())));
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(n.meshIndices.size() / 3);
        // Bullet stores these pointers instead of copying the data. Both arrays must stay
        // unchanged as long as the shape exists, which is why the old shape is released before
        // they are cleared.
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
    // Lets ColliderOf get from a compound's child shape to its collider.
    if (n.shape) n.shape->setUserPointer(&collider);
}

// Pose of the collider's centre relative to the body. Scale needs no handling here because the
// shape already contains it. With an unrotated body at (10, 0, 0) and a collider centre at (12, 1,
// 0) in the world, the result is (2, 1, 0).
btTransform PhysicsWorld::CompoundChildTransform(Collider& collider, const Rigidbody& body) const {
    const Transform& ct = collider.transform();
    const Transform& bt = body.transform();
    const Quaternion inv = Inverse(bt.rotation());
    const Vector3 local = Rotate(inv, ct.TransformPoint(collider.center) - bt.position());
    return btTransform(ToBt(Normalize(inv * ct.rotation())), ToBt(local));
}

// Moves a standalone object to its transform. The explicit box update is needed because the world
// is told not to refresh the boxes of resting objects on each step; without it queries and pairs
// would use the old place.
void PhysicsWorld::PlaceStandalone(Collider& collider) {
    ColliderNative& n = *collider._native;
    if (!n.object) return;
    const Transform& t = collider.transform();
    n.object->setWorldTransform(btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(collider.center))));
    _world->updateSingleAabb(n.object.get());
    n.syncedVersion = t.Version();
}

// Expects a collider that isn't built, so its callers run Unbuild first. Without a usable shape it
// still records layer and version but leaves built false, and the collider stays out of the world
// until an edit leads to another try.
void PhysicsWorld::Build(Collider& collider) {
    ColliderNative& n = *collider._native;
    // The nearest enabled body at or above the collider.
    Rigidbody* body = nullptr;
    // The search starts at the collider's own object and stops at the first body that is in the
    // world, so a disabled body is passed over and one higher up can take the collider.
    for (Transform* t = &collider.transform(); t != nullptr && body == nullptr; t = t->parent()) {
        for (Component* comp : t->sceneObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp); rb != nullptr && rb->_native->inWorld) {
                body = rb;
                break;
            }
    }
    BuildShape(collider);
    n.syncedLayer = collider.sceneObject().layer() & 31;
    n.syncedVersion = collider.transform().Version();
    n.body = body;
    if (!n.shape) return;
    n.built = true;
    const bool mesh = dynamic_cast<MeshCollider*>(&collider) != nullptr;
    // Contact response is a flag of the whole Bullet object, so a trigger inside the compound
    // would make the entire body pass through things. Triangle meshes stay apart as well, because
    // Bullet supports them just for static or kinematic objects.
    if (body != nullptr && !collider.isTrigger() && !mesh) {
        BodyNative& bn = *body->_native;
        bn.compound->addChildShape(CompoundChildTransform(collider, *body), n.shape.get());
        bn.attached.push_back(&collider);
        // A new child changes the inertia; Sync recomputes it once at its end, after all children
        // are in place.
        bn.massDirty = true;
        n.inCompound = true;
        _world->updateSingleAabb(bn.body.get());
        return;
    }
    n.inCompound = false;
    n.object = std::make_unique<btCollisionObject>();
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
        // Marked kinematic because its pose is dictated by the body it follows; WriteBack moves it
        // along after each step.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->_native->attached.push_back(&collider);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    o.setCollisionFlags(flags);
    const Transform& t = collider.transform();
    o.setWorldTransform(btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(collider.center))));
    _world->addCollisionObject(&o, 1, -1);
    // Followers of a body stay awake so they meet static shapes; plain statics sleep like Bullet's own.
    o.forceActivationState(body != nullptr ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

// Undoes Build and can be called on a collider that was never built. The shape is released last,
// after the compound or the world has let go of it. The inWorld and dirty flags are left to the
// caller.
void PhysicsWorld::Unbuild(Collider& collider) {
    ColliderNative& n = *collider._native;
    if (n.body != nullptr) {
        BodyNative& bn = *n.body->_native;
        std::erase(bn.attached, &collider);
        if (n.inCompound && bn.compound && n.shape) {
            bn.compound->removeChildShape(n.shape.get());
            bn.massDirty = true;
            if (bn.inWorld) _world->updateSingleAabb(bn.body.get());
        }
    }
    if (n.object) {
        _world->removeCollisionObject(n.object.get());
        n.object.reset();
    }
    n.shape.reset();
    n.meshArray.reset();
    n.body = nullptr;
    n.inCompound = false;
    n.built = false;
}

// Recomputes mass and inertia when the mass value or the compound's children have changed. The
// body's transform origin serves as centre of mass, as the children are placed relative to it.
void PhysicsWorld::RefreshMass(Rigidbody& body) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    const float mass = body._isKinematic ? 0.f : std::max(body.mass, 1e-7f);
    if (!n.massDirty && mass == n.builtMass) return;
    btVector3 inertia(0, 0, 0);
    // With no children or with mass 0 the inertia stays zero, which Bullet takes as infinite: the
    // body then can't be turned by torques.
    if (mass > 0 && n.compound->getNumChildShapes() > 0) n.compound->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
    rb.updateInertiaTensor();
    n.builtMass = mass;
    n.massDirty = false;
}

// ---------------------------------------------------------------------------------------------------------
// Sync, step, write back

void PhysicsWorld::Sync(bool force) {
    // The queue is emptied on every call, even when the scan below is skipped, so a collider added
    // just before a query is found by it. Swapping first means that anything marked during the
    // rebuild lands in a fresh queue.
    if (!_dirty.empty()) {
        std::vector<Ref<Collider>> dirty;
        dirty.swap(_dirty);
        for (const Ref<Collider>& ref : dirty) {
            Collider* c = ref.Get();
            if (c == nullptr || !c->_native->inWorld) continue;
            c->_native->dirty = false;
            Unbuild(*c);
            Build(*c);
        }
    }
    // The scan over all objects runs once per phase, which keeps repeated queries cheap. Within
    // one phase, a transform written after the first scan is not seen by unforced calls until the
    // next phase; Step forces the scan.
    if (!force && _syncedEpoch == _phaseEpoch) return;
    _syncedEpoch = _phaseEpoch;
    for (Rigidbody* body : _bodies) SyncBodyPose(*body);
    for (Collider* c : _colliders) {
        ColliderNative& n = *c->_native;
        if (n.dirty) continue;
        const int layer = c->sceneObject().layer() & 31;
        // Public fields can be written directly, so the current values are compared with those the
        // shape was built from.
        bool edited = layer != n.syncedLayer || c->center != n.builtCenter;
        if (auto* box = dynamic_cast<BoxCollider*>(c)) edited = edited || Vector4(box->size, 0.f) != n.builtParams;
        else if (auto* s = dynamic_cast<SphereCollider*>(c)) edited = edited || s->radius != n.builtParams.x;
        else if (auto* cap = dynamic_cast<CapsuleCollider*>(c))
            edited = edited || Vector4(cap->radius, cap->height, static_cast<float>(cap->direction), 0.f) != n.builtParams;
        else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) edited = edited || mesh->MeshRevision() != n.builtMeshRevision;
        const std::uint64_t version = c->transform().Version();
        // Scale is worth computing just when the transform has changed; a pure move or turn keeps
        // the shape and goes on to the cheaper update below.
        if (!edited && version != n.syncedVersion && glm::abs(c->transform().lossyScale()) != n.builtScale) edited = true;
        if (edited) {
            Unbuild(*c);
            Build(*c);
            continue;
        }
        // Colliders without a shape stop here as well, since there is nothing to place.
        if (version == n.syncedVersion || !n.built) continue;
        if (n.inCompound) {
            BodyNative& bn = *n.body->_native;
            const btTransform local = CompoundChildTransform(*c, *n.body);
            for (int i = 0; i < bn.compound->getNumChildShapes(); ++i) {
                if (bn.compound->getChildShape(i) != n.shape.get()) continue;
                const btTransform& old = bn.compound->getChildTransform(i);
                const btQuaternion dq = old.getRotation() - local.getRotation();
                // If the collider moved together with its body, the local pose is the same.
                // Skipping the update then avoids a needless recalculation of mass and inertia.
                if (!(old.getOrigin() - local.getOrigin()).fuzzyZero() || dq.length2() > SIMD_EPSILON) {
                    bn.compound->updateChildTransform(i, local, true);
                    bn.massDirty = true;
                    _world->updateSingleAabb(bn.body.get());
                }
                break;
            }
            n.syncedVersion = version;
        } else {
            PlaceStandalone(*c);
        }
    }
    // Done after all colliders, so a body with several changed children is recomputed once.
    for (Rigidbody* body : _bodies) RefreshMass(*body);
}

// Carries layer changes and transform writes made by code into Bullet. WriteBack records the
// version it produces, so the simulation's own movement isn't mistaken for such a write.
void PhysicsWorld::SyncBodyPose(Rigidbody& body) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    const int layer = body.sceneObject().layer() & 31;
    if (layer != n.syncedLayer) {
        n.syncedLayer = layer;
        rb.setUserIndex2(layer);
        // Pairs are filtered when they form, so the body has to re-enter the broadphase for its
        // new layer to count.
        _world->removeRigidBody(&rb);
        _world->addRigidBody(&rb, 1, -1);
    }
    const Transform& t = body.transform();
    const std::uint64_t version = t.Version();
    if (version == n.syncedVersion) return;
    // A transform written by code teleports the body, keeping its velocity.
    const btTransform pose(ToBt(t.rotation()), ToBt(t.position()));
    rb.setWorldTransform(pose);
    // Moving the last pose along with the current one keeps Bullet from deriving a velocity for a
    // kinematic body out of the jump.
    rb.setInterpolationWorldTransform(pose);
    // A sleeping body would otherwise hang at its new place without being simulated.
    rb.activate(true);
    _world->updateSingleAabb(&rb);
    n.syncedVersion = version;
}

// Prepares one body for the step, after Sync and before Bullet runs. Kinematic bodies get their
// move target here; dynamic ones also get gravity, queued angular acceleration and drag.
void PhysicsWorld::ApplyBodySettings(Rigidbody& body, float dt) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    RefreshMass(body);
    const std::uint32_t c = body.constraints;
    if (c != n.builtConstraints) {
        // A factor of 0 blocks an axis and 1 frees it. FreezePosition, 14, contains the bits 2, 4
        // and 8 and so gives a linear factor of (0, 0, 0).
        rb.setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1,
                                     (c & FreezePositionZ) ? 0 : 1));
        rb.setAngularFactor(btVector3((c & FreezeRotationX) ? 0 : 1, (c & FreezeRotationY) ? 0 : 1,
                                      (c & FreezeRotationZ) ? 0 : 1));
        n.builtConstraints = c;
    }
    // Zero means no continuous check in this step; WriteBack tests for it.
    n.ccdRadius = 0;
    if (body.collisionDetectionMode != CollisionDetectionMode::Discrete && n.compound->getNumChildShapes() > 0) {
        btVector3 lo, hi;
        n.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 ext = (hi - lo) * 0.5f;
        // The probe is a little smaller than the body's thinnest half extent so that it stays
        // within its bounds. Half extents of (0.5, 0.1, 0.5) give 0.1 times 0.9, which is 0.09.
        n.ccdRadius = std::max(std::min({ext.x(), ext.y(), ext.z()}), kMinExtent) * 0.9f;
    }
    // Taken before any requested move is applied, so the continuous sweep also covers the distance
    // of a MovePosition on a dynamic body.
    n.preStepOrigin = rb.getWorldTransform().getOrigin();
    if (rb.isKinematicObject()) {
        // The move flags stay set for kinematic bodies, because WriteBack needs them to know that
        // the transform must follow.
        if (n.hasMovePosition || n.hasMoveRotation) {
            btTransform target = rb.getWorldTransform();
            if (n.hasMovePosition) target.setOrigin(ToBt(n.movePosition));
            if (n.hasMoveRotation) target.setRotation(ToBt(Normalize(n.moveRotation)));
            // Only the current pose moves: Bullet derives the sweep velocity from the last one.
            rb.setWorldTransform(target);
        }
        return;
    }
    // A dynamic body is set straight to its target. Both poses are moved, so the jump itself adds
    // no velocity, and the request is used up at once.
    if (n.hasMovePosition || n.hasMoveRotation) {
        btTransform target = rb.getWorldTransform();
        if (n.hasMovePosition) target.setOrigin(ToBt(n.movePosition));
        if (n.hasMoveRotation) target.setRotation(ToBt(Normalize(n.moveRotation)));
        rb.setWorldTransform(target);
        rb.setInterpolationWorldTransform(target);
        n.hasMovePosition = n.hasMoveRotation = false;
        rb.activate(true);
    }
    // Bullet turns this acceleration into a force using the current mass, so it has to come after
    // RefreshMass.
    rb.setGravity(body.useGravity ? ToBt(_gravity) : btVector3(0, 0, 0));
    if (n.pendingAngularAcceleration != Vector3(0.f)) {
        // An acceleration becomes a velocity change over this step, and the angular factor masks
        // out frozen axes.
        rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(n.pendingAngularAcceleration * dt) * rb.getAngularFactor());
        n.pendingAngularAcceleration = Vector3(0.f);
    }
    // Dividing by 1 + drag * dt slows the body without ever reversing it, however large the drag.
    // Speed 10 with drag 2 and dt 0.02 becomes 10 / 1.04, about 9.62.
    if (body.drag > 0) rb.setLinearVelocity(rb.getLinearVelocity() * (1.f / (1.f + body.drag * dt)));
    if (body.angularDrag > 0) rb.setAngularVelocity(rb.getAngularVelocity() * (1.f / (1.f + body.angularDrag * dt)));
}

namespace {
// Bullet's own continuous step only handles convex bodies; ours are compounds, so the step's motion is swept
// here with a sphere inside the body, the way Bullet does it, and cut at the first solid thing it meets.
struct MotionSweep final : btCollisionWorld::ClosestConvexResultCallback {
    MotionSweep(btCollisionObject* me, btOverlappingPairCache* cache, const btVector3& from,
                const btVector3& to)
        : ClosestConvexResultCallback(from, to), _me(me), _cache(cache) {}

    // Chooses what can stop the sweep: not the body itself, not triggers, and nothing that the
    // pair filter refuses, so ignored layers and the body's own followers let it through.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == _me || other == nullptr || !other->hasContactResponse()) return false;
        if (!_cache->needsBroadphaseCollision(proxy, _me->getBroadphaseHandle())) return false;
        // Already touching: the solver owns that contact.
        if (btBroadphasePair* pair = _cache->findPair(_me->getBroadphaseHandle(), proxy);
            pair != nullptr && pair->m_algorithm != nullptr) {
            btManifoldArray manifolds;
            pair->m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i)
                if (manifolds[i]->getNumContacts() > 0) return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (!r.m_hitCollisionObject->hasContactResponse()) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

private:
    btCollisionObject* _me;
    btOverlappingPairCache* _cache;
};
}  // namespace

// Runs after Bullet's step for a body that asked for continuous detection. It cuts just the
// position; the velocity is kept, so the next step can resolve the contact with the solver.
void PhysicsWorld::ClampContinuousMotion(Rigidbody& body) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    const btVector3 from = n.preStepOrigin;
    const btVector3 to = rb.getWorldTransform().getOrigin();
    const btVector3 motion = to - from;
    // Short motions can't skip past anything and need no sweep. With a probe radius of 0.09 the
    // limit is 0.045 units in one step.
    if (motion.length2() <= (n.ccdRadius * 0.5f) * (n.ccdRadius * 0.5f)) return;
    btSphereShape probe(n.ccdRadius);
    MotionSweep sweep(&rb, _world->getPairCache(), from, to);
    const btQuaternion rot = rb.getWorldTransform().getRotation();
    _world->convexSweepTest(&probe, btTransform(rot, from), btTransform(rot, to), sweep, 0.f);
    if (!sweep.hasHit()) return;
    btTransform clamped = rb.getWorldTransform();
    // A hit at fraction 0.25 of a 4 unit motion leaves the body 1 unit from where it began.
    clamped.setOrigin(from + motion * sweep.m_closestHitFraction);
    rb.setWorldTransform(clamped);
    rb.setInterpolationWorldTransform(clamped);
    _world->updateSingleAabb(&rb);
}

// Copies the result of the step to the transform and takes attached colliders along.
void PhysicsWorld::WriteBack(Rigidbody& body) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    if (rb.isKinematicObject()) {
        // A kinematic body moves in a step just when a move was requested; otherwise its transform
        // is already right.
        if (!n.hasMovePosition && !n.hasMoveRotation) return;
        n.hasMovePosition = n.hasMoveRotation = false;
    } else {
        // A sleeping body hasn't moved, so its transform and version can stay untouched.
        if (!rb.isActive()) return;
        if (n.ccdRadius > 0) ClampContinuousMotion(body);
        const float maxW = std::max(body.maxAngularVelocity, 0.f);
        const btVector3 w = rb.getAngularVelocity();
        // Scales the spin down and keeps its axis: with a limit of 7, a speed of 14 is halved. The
        // length can't be zero here, as its square exceeds the square of a limit that is at least
        // 0.
        if (w.length2() > maxW * maxW) rb.setAngularVelocity(w * (maxW / w.length()));
    }
    const btTransform& pose = rb.getWorldTransform();
    body.transform().SetPositionAndRotation(FromBt(pose.getOrigin()), Normalize(FromBt(pose.getRotation())));
    // Must be read after the write, or the next Sync would take this movement for a teleport by
    // code.
    n.syncedVersion = body.transform().Version();
    for (Collider* c : n.attached) {
        if (c->_native->inCompound) {
            // Children of the compound moved with it in Bullet, so noting the version is enough;
            // separate followers have to be placed by hand.
            c->_native->syncedVersion = c->transform().Version();
        } else {
            PlaceStandalone(*c);
        }
    }
}

// Advances the simulation by dt; zero or negative time does nothing, not even a Sync.
void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    Sync(true);
    for (Rigidbody* body : _bodies) ApplyBodySettings(*body, dt);
    // With 0 substeps Bullet takes one step of exactly dt and neither splits nor accumulates time.
    _world->stepSimulation(dt, 0, dt);
    for (Rigidbody* body : std::vector<Rigidbody*>(_bodies)) WriteBack(*body);
    ++_stepCount;
}

void PhysicsWorld::OnPhase(FramePhase phase) {
    // Counted even after shutdown, so queries still pick up moved transforms once per phase.
    ++_phaseEpoch;
    if (_shutDown) return;
    // Contact delivery depends on the manifolds that the last step left in the dispatcher, so the
    // simulate phase has to run before the contacts phase.
    if (phase == FramePhase::PhysicsSimulate) {
        Step(Engine::Current().TimeData().fixedDeltaTime);
    } else if (phase == FramePhase::PhysicsContacts) {
        DeliverContacts();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Contacts

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, const btCollisionShape* leaf, int childIndex) {
    // Finds the collider behind a Bullet object. A standalone object names it directly; for a body
    // it is the child shape, given either as the leaf itself or by its index in the compound. Null
    // means a foreign object or an unknown child.
    if (object == nullptr) return nullptr;
    if (object->getUserIndex() == kStaticKind) return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyKind) return nullptr;
    // The cast holds because AddBody gives each body a compound as its shape.
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    if (leaf != nullptr && leaf != compound && leaf->getUserPointer() != nullptr)
        return static_cast<Collider*>(leaf->getUserPointer());
    if (childIndex >= 0 && childIndex < compound->getNumChildShapes())
        return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
    return nullptr;
}

// The body an object belongs to, including the one that a separate trigger or mesh follows; BodyOf
// answers just for the body's own object.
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

// Removes a collider from the stored pairs on either side, so the next delivery sees these touches
// as if they had not existed.
void PhysicsWorld::DropPairsOf(InstanceId id) {
    std::erase_if(_pairs, [id](const auto& entry) { return entry.first.low == id || entry.first.high == id; });
}

// Gathers what touches now, one entry per pair of colliders, however many manifolds and points the
// two share.
void PhysicsWorld::CollectPairs(std::map<PairKey, PairState>& out) {
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet creates points shortly before shapes meet. A distance of 0.02 is left out;
            // 0.005 and any negative value, meaning penetration, count as a touch.
            if (pt.getDistance() > kContactOffset) continue;
            Collider* c0 = ColliderOf(o0, nullptr, pt.m_index0);
            Collider* c1 = ColliderOf(o1, nullptr, pt.m_index1);
            if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
            const Rigidbody* b0 = c0->_native->body;
            const Rigidbody* b1 = c1->_native->body;
            const bool trigger = c0->isTrigger() || c1->isTrigger();
            if (trigger) {
                // A trigger needs a body on one side, kinematic or not, while solid pairs need a
                // dynamic one.
                if (b0 == nullptr && b1 == nullptr) continue;
            } else {
                const bool dynamic = (b0 != nullptr && !b0->_isKinematic) || (b1 != nullptr && !b1->_isKinematic);
                if (!dynamic) continue;
            }
            // The lower instance id becomes side a, so a pair has the same key whichever way round
            // Bullet reports it. If c0 has id 9 and c1 id 4, the key is (4, 9) and the normal is
            // flipped to point toward c1.
            const bool swap = c1->GetInstanceID() < c0->GetInstanceID();
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            PairState& state = out[PairKey{a->GetInstanceID(), b->GetInstanceID()}];
            state.a = a;
            state.b = b;
            state.trigger = trigger;
            if (!trigger) {
                // The manifold's normal points from body1 toward body0.
                const Vector3 normalToward0 = FromBt(pt.m_normalWorldOnB);
                const Vector3 normal = swap ? -normalToward0 : normalToward0;
                const Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                state.contacts.push_back(ContactPoint{point, normal, pt.getDistance()});
                // Adds up over all points of the pair, seen from side a; Deliver negates it for
                // side b.
                state.impulse += normal * pt.getAppliedImpulse();
            }
        }
    }
}

// Sends one enter or exit to the behaviours on both colliders' objects and on their bodies'
// objects. Receivers are listed before the first call, since a callback may change components or
// destroy objects.
void PhysicsWorld::Deliver(const PairState& pair, bool enter) {
    Collider* a = pair.a.Get();
    Collider* b = pair.b.Get();
    if (a == nullptr || b == nullptr || !a->_native->inWorld || !b->_native->inWorld) return;
    struct Target {
        Ref<Behaviour> receiver;
        bool sideA;
    };
    std::vector<Target> targets;
    std::unordered_set<InstanceId> seen;
    auto gather = [&](Collider& self, bool sideA) {
        auto addObject = [&](SceneObject& object) {
            for (Component* comp : object.components()) {
                if (!comp->IsBehaviour()) continue;
                auto* behaviour = static_cast<Behaviour*>(comp);
                if (!behaviour->isActiveAndEnabled()) continue;
                // A behaviour reachable twice, for instance through both colliders when they share
                // an object, is told once, from side a.
                if (seen.insert(behaviour->GetInstanceID()).second) targets.push_back({Ref<Behaviour>(behaviour), sideA});
            }
        };
        addObject(self.sceneObject());
        Rigidbody* body = self._native->body;
        if (body != nullptr && &body->sceneObject() != &self.sceneObject()) addObject(body->sceneObject());
    };
    gather(*a, true);
    gather(*b, false);

    auto describe = [&](Collider& self, Collider& other, bool sideA) {
        Collision c;
        c.collider = &other;
        c.rigidbody = other._native->body;
        c.sceneObject = &other.sceneObject();
        const Rigidbody* selfBody = self._native->body;
        const Rigidbody* otherBody = other._native->body;
        const Vector3 vs = selfBody != nullptr ? selfBody->velocity() : Vector3(0.f);
        const Vector3 vo = otherBody != nullptr ? otherBody->velocity() : Vector3(0.f);
        // With the receiver at (1, 0, 0) and the other at (-2, 0, 0) this is (-3, 0, 0). A side
        // without a body counts as standing still.
        c.relativeVelocity = vo - vs;
        // An exit has no current contacts, so its list stays empty and its impulse zero.
        if (enter) {
            c.contacts = pair.contacts;
            c.impulse = pair.impulse;
            if (!sideA) {
                for (ContactPoint& p : c.contacts) p.normal = -p.normal;
                c.impulse = -c.impulse;
            }
        }
        return c;
    };
    // Built when a side's first receiver is reached and then shared by the others on that side;
    // trigger pairs don't need it.
    std::optional<Collision> forA, forB;
    for (const Target& t : targets) {
        // Looked up anew for every receiver, because an earlier callback may have destroyed or
        // disabled any of the three.
        Behaviour* receiver = t.receiver.Get();
        Collider* self = t.sideA ? pair.a.Get() : pair.b.Get();
        Collider* other = t.sideA ? pair.b.Get() : pair.a.Get();
        if (receiver == nullptr || self == nullptr || other == nullptr || !receiver->isActiveAndEnabled()) continue;
        if (pair.trigger) {
            Engine::Guard(enter ? "Behaviour.OnTriggerEnter" : "Behaviour.OnTriggerExit", [&] {
                if (enter) ContactDispatch::TriggerEnter(*receiver, *other);
                else ContactDispatch::TriggerExit(*receiver, *other);
            });
        } else {
            std::optional<Collision>& slot = t.sideA ? forA : forB;
            if (!slot) slot = describe(*self, *other, t.sideA);
            Engine::Guard(enter ? "Behaviour.OnCollisionEnter" : "Behaviour.OnCollisionExit", [&] {
                if (enter) ContactDispatch::CollisionEnter(*receiver, *slot);
                else ContactDispatch::CollisionExit(*receiver, *slot);
            });
        }
    }
}

// Turns two snapshots into events. If pairs 1-2 and 1-3 touched before and 1-3 and 2-3 touch now,
// 1-2 gets an exit, 2-3 an enter, and 1-3 nothing.
void PhysicsWorld::DeliverContacts() {
    std::map<PairKey, PairState> current;
    CollectPairs(current);
    std::vector<PairState> exits, enters;
    for (const auto& [key, state] : _pairs)
        if (!current.contains(key)) exits.push_back(state);
    for (const auto& [key, state] : current)
        if (!_pairs.contains(key)) enters.push_back(state);
    // Stored before any callback runs, so a collider removed inside one is dropped from the new
    // set. The exit and enter lists are copies and are not affected by that.
    _pairs = std::move(current);
    for (const PairState& p : exits) Deliver(p, false);
    for (const PairState& p : enters) Deliver(p, true);
}

// ---------------------------------------------------------------------------------------------------------
// Queries

bool PhysicsWorld::Accepts(const Collider& collider, std::uint32_t mask, QueryTriggerInteraction query) const {
    // Decides whether a query may return this collider, by its own current layer and not its
    // body's. Layer 5 needs bit 32 in the mask. A trigger also needs Collide, or UseGlobal with
    // the project setting on.
    if (!collider._native->inWorld) return false;
    const int layer = collider.sceneObject().layer() & 31;
    if ((mask & (1u << layer)) == 0) return false;
    if (collider.isTrigger()) {
        const bool hit = query == QueryTriggerInteraction::Collide ||
                         (query == QueryTriggerInteraction::UseGlobal && _queriesHitTriggers);
        if (!hit) return false;
    }
    return true;
}

bool PhysicsWorld::AcceptsProxy(const btCollisionObject* o, std::uint32_t mask, QueryTriggerInteraction query) const {
    if (o == nullptr) return false;
    if (o->getUserIndex() == kStaticKind) return Accepts(*static_cast<const Collider*>(o->getUserPointer()), mask, query);
    // A compound may hold children on different layers, so bodies pass here and AcceptedCollider
    // judges the child that was hit.
    return o->getUserIndex() == kBodyKind;
}

Collider* PhysicsWorld::AcceptedCollider(const btCollisionObject* o, const btCollisionShape* leaf, int childIndex,
                                         std::uint32_t mask, QueryTriggerInteraction query) const {
    Collider* c = ColliderOf(o, leaf, childIndex);
    return c != nullptr && Accepts(*c, mask, query) ? c : nullptr;
}

float PhysicsWorld::UnlimitedLength(Vector3 origin) const {
    btVector3 lo, hi;
    _broadphase->getBroadphaseAabb(lo, hi);
    float far = 0;
    for (int i = 0; i < 8; ++i) {
        const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        far = std::max(far, (corner - ToBt(origin)).length());
    }
    return far + 1.f;
}

namespace {

// Proxy-level filter shared by the query callbacks: standalone colliders are judged here, bodies per child.
struct QueryFilter {
    const PhysicsWorld* world;
    std::uint32_t mask;
    QueryTriggerInteraction query;
    bool Proxy(const btBroadphaseProxy* proxy) const {
        return world->AcceptsProxy(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, query);
    }
    Collider* Resolve(const btCollisionObject* o, const btCollisionShape* leaf, int child) const {
        return world->AcceptedCollider(o, leaf, child, mask, query);
    }
};

// Collects ray hits. With nearestOnly it keeps a single best candidate and shortens the ray as it
// goes; otherwise it stores every accepted hit.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool nearestOnly = false;
    std::vector<Candidate>* out = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Proxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet passes the child's number in the triangle index. For a mesh it is
        // a real triangle, which ColliderOf disregards because the object names its collider.
        const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = filter.Resolve(r.m_collisionObject, nullptr, child);
        // Returning the fraction unchanged drops the hit without shortening the ray, so a refused
        // collider doesn't hide what lies behind it.
        if (c == nullptr) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const Candidate cand{c, r.m_hitFraction, Vector3(0.f), SafeNormalize(FromBt(n))};
        m_collisionObject = r.m_collisionObject;
        if (nearestOnly) {
            if (out->empty()) {
                out->push_back(cand);
            } else {
                Candidate& best = out->front();
                // The id breaks ties, so the result doesn't depend on the order in which Bullet
                // visits the objects.
                if (cand.fraction < best.fraction ||
                    (cand.fraction == best.fraction && c->GetInstanceID() < best.collider->GetInstanceID()))
                    best = cand;
            }
            // Equal fractions still come through, so ties go to the lower instance id.
            m_closestHitFraction = std::min<btScalar>(1.f, out->front().fraction * (1.f + 1e-6f) + 1e-9f);
        } else {
            out->push_back(cand);
        }
        return m_closestHitFraction;
    }
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    std::vector<Candidate>* out = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Proxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Collider* c = filter.Resolve(r.m_hitCollisionObject, nullptr, SweepHitChild(r));
        if (c == nullptr) return m_closestHitFraction;
        const btVector3 n = SweepHitNormal(r, normalInWorldSpace);
        out->push_back(Candidate{c, r.m_hitFraction, FromBt(r.m_hitPointLocal), SafeNormalize(FromBt(n))});
        return m_closestHitFraction;  // stays 1: every collider along the sweep reports
    }
};

// Collects the colliders that touch the probe, one entry per contact point; Overlap removes the
// repeats.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    std::vector<Collider*>* out = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Proxy(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Positive distance means near but not touching.
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand over the two objects in either order, so the probe has to be identified
        // first, and the index taken from the other side.
        const bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = firstIsSelf ? w1 : w0;
        Collider* c = filter.Resolve(other->getCollisionObject(), other->getCollisionShape(),
                                     firstIsSelf ? index1 : index0);
        if (c != nullptr) out->push_back(c);
        return 0;
    }
};

// Orders hits from near to far and equal distances by id, so results are repeatable.
bool ByDistanceThenId(const RaycastHit& x, const RaycastHit& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return x.collider.Id() < y.collider.Id();
}

}  // namespace

// Fills out with each accepted collider that touches the shape, in ascending instance id. A centre
// with NaN or infinity gives an empty result.
void PhysicsWorld::Overlap(const QueryShape& shape, std::uint32_t mask, QueryTriggerInteraction query, bool anyOnly,
                           std::vector<Collider*>& out) {
    (void)anyOnly;
    out.clear();
    Sync();
    if (!std::isfinite(shape.center.x) || !std::isfinite(shape.center.y) || !std::isfinite(shape.center.z)) return;
    std::unique_ptr<btConvexShape> probe = MakeQueryShape(shape);
    btCollisionObject object;
    object.setCollisionShape(probe.get());
    object.setWorldTransform(btTransform(ToBt(Normalize(shape.orientation)), ToBt(shape.center)));
    OverlapCallback cb;
    cb.filter = QueryFilter{this, mask, query};
    cb.self = &object;
    cb.out = &out;
    _world->contactTest(&object, cb);
    // Sorting brings repeats together, which the removal below needs, and Cast's binary search
    // relies on the same order.
    std::sort(out.begin(), out.end(),
              [](const Collider* x, const Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Casts a ray or sweeps a shape and returns at most one hit per collider, nearest first. Direction
// needs no particular length; distances are in world units.
void PhysicsWorld::Cast(const QueryShape& shape, Vector3 direction, float maxDistance, std::uint32_t mask,
                        QueryTriggerInteraction query, bool nearestOnly, std::vector<RaycastHit>& out) {
    out.clear();
    Sync();
    // Scratch lists that keep their memory between calls on the same thread; they are cleared on
    // entry because they still hold the previous results.
    thread_local std::vector<Candidate> candidates;
    thread_local std::vector<Collider*> initial;
    candidates.clear();
    initial.clear();
    const Vector3 origin = shape.center;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return;
    const Vector3 dir = SafeNormalize(direction);
    // A zero direction, a distance of 0 or NaN means no movement: a ray then finds nothing, and a
    // shape reports just what it overlaps at the start. A negative or infinite distance means no
    // limit.
    const bool moving = dir != Vector3(0.f) && !std::isnan(maxDistance) && maxDistance != 0.f;
    const float length =
        !moving ? 0.f : (maxDistance < 0 || std::isinf(maxDistance)) ? UnlimitedLength(origin) : maxDistance;
    const QueryFilter filter{this, mask, query};

    if (shape.kind == ShapeKind::Ray) {
        if (!moving) return;
        const btVector3 from = ToBt(origin);
        const btVector3 to = ToBt(origin + dir * length);
        RayCallback cb;
        cb.filter = filter;
        cb.nearestOnly = nearestOnly;
        cb.out = &candidates;
        _world->rayTest(from, to, cb);
    } else {
        // What overlaps the start pose is hit at distance 0, whatever the sweep says about it.
        Overlap(shape, mask, query, false, initial);
        if (moving) {
            std::unique_ptr<btConvexShape> probe = MakeQueryShape(shape);
            const btQuaternion rot = ToBt(Normalize(shape.orientation));
            SweepCallback cb;
            cb.filter = filter;
            cb.out = &candidates;
            _world->convexSweepTest(probe.get(), btTransform(rot, ToBt(origin)),
                                    btTransform(rot, ToBt(origin + dir * length)), cb, 0.f);
        }
    }

    // One hit per collider: its nearest.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        // Groups the hits by collider with the nearest first, so the loop below can keep the first
        // of each group.
        if (x.collider != y.collider) return x.collider->GetInstanceID() < y.collider->GetInstanceID();
        return x.fraction < y.fraction;
    });
    out.reserve(candidates.size() + initial.size());
    for (Collider* c : initial) {
        RaycastHit hit;
        hit.collider = c;
        hit.rigidbody = c->_native->body;
        hit.point = Vector3(0.f);
        // There is no real surface point for a shape that starts inside something, so the hit
        // faces back along the cast and its point is left at zero.
        hit.normal = -dir;
        hit.distance = 0.f;
        out.push_back(hit);
    }
    const std::size_t initialCount = out.size();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& cand = candidates[i];
        // With fractions 0.2 and 0.6 for the same collider, 0.2 comes first and 0.6 is skipped.
        if (i > 0 && candidates[i - 1].collider == cand.collider) continue;
        // A collider overlapped at the start already has its hit at distance 0, so the sweep's own
        // report of it is dropped.
        if (std::binary_search(initial.begin(), initial.end(), cand.collider, [](const Collider* x, const Collider* y) {
                return x->GetInstanceID() < y->GetInstanceID();
            }))
            continue;
        RaycastHit hit;
        hit.collider = cand.collider;
        hit.rigidbody = cand.collider->_native->body;
        // The fraction becomes a distance: 0.25 of a length of 40 is 10.
        hit.distance = Clean(cand.fraction * length);
        hit.point = shape.kind == ShapeKind::Ray ? origin + dir * hit.distance : cand.point;
        hit.normal = cand.normal;
        out.push_back(hit);
    }
    (void)initialCount;
    std::sort(out.begin(), out.end(), ByDistanceThenId);
    // Cut after sorting, because a sweep collects every collider on its way and start overlaps are
    // added as well; what remains is the nearest, or the lowest id among equals.
    if (nearestOnly && out.size() > 1) out.resize(1);
}

}  // namespace Korvane::Platform
