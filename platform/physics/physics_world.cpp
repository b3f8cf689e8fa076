// The world's lifetime, settings, membership, sync and step.
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <new>

#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace Korvane::Platform {

namespace {

// Drives the Bullet world one step at a time: OnPhase calls Step, which brings Bullet up to date
// through Sync, pushes each body's settings, simulates and writes poses back to the transforms.
// Adding a collider only queues it for Sync to build; a body enters Bullet at once and queues the
// colliders beneath it. Remembered version numbers tell a transform moved by code from one the
// step wrote. One filter reading the layer matrix admits pairs, so a matrix change must also drop
// or find again the pairs Bullet holds.
bool IsOurs(const btCollisionObject* o) {
    return o->getUserIndex() == PhysicsWorld::kStaticKind || o->getUserIndex() == PhysicsWorld::kBodyKind;
}

// Simulation pairs: the layer matrix, no pair inside one body, and among non-dynamic objects only the trigger
// pairs that can raise a notice.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const std::array<std::uint32_t, kLayerCount>& matrix) : _matrix(matrix) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // Objects that carry neither of our kinds fall back to Bullet's usual group and mask test,
        // since their user pointer and layer mean nothing here.
        if (o0 == nullptr || o1 == nullptr || !IsOurs(o0) || !IsOurs(o1)) {
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
        }
        const int l0 = LayerIndex(o0->getUserIndex2());
        // One row is enough because IgnoreLayerCollision writes both rows alike. For layers 3 and
        // 5 this tests bit 5, value 32, of row 3.
        if ((_matrix[static_cast<std::size_t>(l0)] & LayerBit(o1->getUserIndex2())) == 0) return false;
        const Rigidbody* b0 = PhysicsWorld::BodyFollowed(o0);
        const Rigidbody* b1 = PhysicsWorld::BodyFollowed(o1);
        if (b0 != nullptr && b0 == b1) return false;
        if (!o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject()) return true;
        // Both sides are static or kinematic here. A fixed trigger pairs with a kinematic body,
        // but two walls, or a wall and a trigger that follows no body, do not.
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        return trigger && (b0 != nullptr || b1 != nullptr);
    }

private:
    const std::array<std::uint32_t, kLayerCount>& _matrix;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Lifetime and settings

PhysicsWorld::PhysicsWorld() : _engine(&Engine::Current()) {
    s_newest = this;
    _layerMatrix.fill(kAllLayers);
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
    // Comes last because it sets gravity on the world and filters the pair cache, so world and
    // filter must already exist.
    ReadSettings();
}

// Colliders go first, because Unbuild reaches into the body and compound they were built on. Each
// body then leaves the world before it is freed, and is freed before the compound it points to.
PhysicsWorld::~PhysicsWorld() {
    if (s_newest == this) s_newest = nullptr;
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

// The newest world is a shortcut around the subsystem lookup, taken only when it belongs to the
// current engine; with two engines alive, the other one's world is refused.
PhysicsWorld& PhysicsWorld::Current() {
    Engine& engine = Engine::Current();
    if (s_newest != nullptr && s_newest->_engine == &engine) return *s_newest;
    return engine.Subsystem<PhysicsWorld>();
}

void PhysicsWorld::OnShutdown() { _shutDown = true; }

void PhysicsWorld::ReadSettings() {
    const PhysicsSettings& settings = Engine::Current().Settings().physics;
    _queriesHitTriggers = settings.queriesHitTriggers;
    for (const auto& [a, b] : settings.ignoreLayerPairs) IgnoreLayerCollision(a, b, true);
    SetGravity(settings.gravity);
}

// ApplyBodySettings reads the stored copy, because bodies are created with Bullet's world gravity
// switched off.
void PhysicsWorld::SetGravity(Vector3 value) {
    _gravity = value;
    _world->setGravity(ToBt(value));
}

// Both rows change together to keep the matrix symmetric: ignoring 2 and 5 clears bit 5 in row 2
// and bit 2 in row 5. Layers outside 0 to 31 are refused, not wrapped as LayerIndex would.
// Ignoring drops existing pairs at once, while allowing waits for the next Sync to rebuild the
// colliders.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    if (ignore) {
        _layerMatrix[ua] &= ~(1u << b);
        _layerMatrix[ub] &= ~(1u << a);
        RefilterPairs();
    } else {
        _layerMatrix[ua] |= 1u << b;
        _layerMatrix[ub] |= 1u << a;
        // Pairs the filter refused are only found again when their objects re-enter the broadphase.
        for (Collider* c : _colliders) MarkDirty(*c);
        for (Rigidbody* body : _bodies) {
            if (!body->_native->inWorld) continue;
            btRigidBody* rb = body->_native->body.get();
            _world->removeRigidBody(rb);
            _world->addRigidBody(rb, kBodyGroup, -1);
        }
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (_layerMatrix[static_cast<std::size_t>(a)] & (1u << b)) == 0;
}

void PhysicsWorld::RefilterPairs() {
    struct Refilter final : btOverlapCallback {
        const btOverlapFilterCallback* filter;
        // Bullet removes a pair when this returns true, hence the negation.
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

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderNative& n = *collider._native;
    if (!n.inWorld) return;
    Unbuild(collider);
    n.inWorld = false;
    // An old queue entry may remain, which Sync skips while inWorld is false. Clearing the flag
    // lets a collider that is added again be queued again.
    n.dirty = false;
    std::erase(_colliders, &collider);
    DropPairsOf(collider.GetInstanceID());
}

void PhysicsWorld::MarkDirty(Collider& collider) {
    ColliderNative& n = *collider._native;
    if (!n.inWorld || n.dirty) return;
    n.dirty = true;
    _dirty.emplace_back(&collider);
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    BodyNative& n = *body._native;
    if (n.inWorld) return;
    // A body that was in the world before (a pooled object's) takes back its compound, emptied when it left,
    // and its Bullet body, made new in place: the same state as fresh ones, without the allocations.
    if (n.spareCompound && n.spareCompound->getNumChildShapes() == 0) {
        n.compound = std::move(n.spareCompound);
    } else {
        n.compound = std::make_unique<btCompoundShape>(true, 0);
    }
    n.spareCompound.reset();
    n.compound->setUserPointer(nullptr);
    // Bullet reads a mass of 0 as immovable, which suits kinematic bodies; a dynamic body with
    // mass 0 or less gets 1e-7 so it still moves. Damping is 0 because ApplyBodySettings applies
    // drag itself.
    btRigidBody::btRigidBodyConstructionInfo info(body._isKinematic ? 0.f : std::max(body.mass, 1e-7f), nullptr,
                                                  n.compound.get(), btVector3(0, 0, 0));
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    if (n.spareBody) {
        n.body = std::move(n.spareBody);
        n.body->~btRigidBody();
        new (n.body.get()) btRigidBody(info);
    } else {
        n.body = std::make_unique<btRigidBody>(info);
    }
    btRigidBody& rb = *n.body;
    rb.setUserPointer(&body);
    rb.setUserIndex(kBodyKind);
    n.syncedLayer = LayerIndex(body.sceneObject().layer());
    rb.setUserIndex2(n.syncedLayer);
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (body._isKinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setActivationState(DISABLE_DEACTIVATION);
    }
    const Transform& t = body.transform();
    const btTransform pose(ToBt(t.rotation()), ToBt(t.position()));
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    rb.setLinearVelocity(ToBt(body._velocity));
    rb.setAngularVelocity(ToBt(body._angularVelocity));
    n.syncedVersion = t.Version();
    n.massDirty = true;
    // Neither value can match a real one, as no mass used is below 0 and the freeze flags together
    // make only 126, so the first pass applies both settings.
    n.builtMass = -1;
    n.builtConstraints = ~0u;
    _world->addRigidBody(&rb, kBodyGroup, -1);
    n.inWorld = true;
    _bodies.push_back(&body);
    // Colliders at or below the body now move with it: only its own subtree is looked at, so a body joining
    // costs the same among ten colliders or ten thousand.
    MarkSubtreeDirty(body.sceneObject());
}

// The walk goes on through nested bodies too; their colliders are rebuilt, but NearestBody gives
// them back to the nested body while that is in the world.
void PhysicsWorld::MarkSubtreeDirty(SceneObject& root) {
    for (Component* component : root.components())
        if (auto* collider = dynamic_cast<Collider*>(component)) MarkDirty(*collider);
    for (Transform* child : root.transform().children()) MarkSubtreeDirty(child->sceneObject());
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    BodyNative& n = *body._native;
    if (!n.inWorld) return;
    btRigidBody& rb = *n.body;
    // Saved on the component, from where AddBody restores them if the body comes back.
    body._velocity = FromBt(rb.getLinearVelocity());
    body._angularVelocity = FromBt(rb.getAngularVelocity());
    // In order, each leaving the list as it is unbuilt (no copy of the list: a pool's return allocates nothing).
    while (!n.attached.empty()) {
        Collider* c = n.attached.front();
        Unbuild(*c);
        // Unbuild takes the collider off this list through its recorded body; this covers the case
        // where it did not, as the loop would otherwise not end.
        if (!n.attached.empty() && n.attached.front() == c) n.attached.erase(n.attached.begin());
        DropPairsOf(c->GetInstanceID());
        // Queued, not built here: by the next Sync this body is out of the world, so the collider
        // joins a body further up or stands alone.
        MarkDirty(*c);
    }
    _world->removeRigidBody(&rb);
    n.inWorld = false;
    n.spareBody = std::move(n.body);
    n.spareCompound = std::move(n.compound);
    n.attached.clear();
    n.hasMovePosition = n.hasMoveRotation = false;
    std::erase(_bodies, &body);
}

// Acts only on a switch between kinematic and dynamic. The body is taken out and put back because
// Bullet sorts it into its lists on entry, by flags that the mass also changes: a mass of 0 marks
// it static, so RefreshMass must run before addRigidBody.
void PhysicsWorld::MarkDirty(Rigidbody& body) {
    BodyNative& n = *body._native;
    if (!n.inWorld) return;
    btRigidBody& rb = *n.body;
    const bool kinematic = rb.isKinematicObject();
    if (kinematic == body._isKinematic) return;
    _world->removeRigidBody(&rb);
    if (body._isKinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setActivationState(DISABLE_DEACTIVATION);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // The plain setter does not leave DISABLE_DEACTIVATION, so the state has to be forced.
        rb.forceActivationState(ACTIVE_TAG);
    }
    n.massDirty = true;
    RefreshMass(body);
    _world->addRigidBody(&rb, kBodyGroup, -1);
    // Triggers that follow the body flip between kinematic and static standing.
    for (Collider* c : n.attached) MarkDirty(*c);
}

void PhysicsWorld::RefreshMass(Rigidbody& body) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    const float mass = body._isKinematic ? 0.f : std::max(body.mass, 1e-7f);
    if (!n.massDirty && mass == n.builtMass) return;
    btVector3 inertia(0, 0, 0);
    // With no shapes the inertia stays 0, which Bullet takes as infinite: the body can move, but
    // torque does not turn it.
    if (mass > 0 && n.compound->getNumChildShapes() > 0) n.compound->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
    rb.updateInertiaTensor();
    n.builtMass = mass;
    n.massDirty = false;
}

// ---------------------------------------------------------------------------------------------------------
// Sync, step, write back

void PhysicsWorld::Sync(bool force) {
    if (!_dirty.empty()) {
        // Swapped out so a build that marks more colliders dirty adds to a list nobody walks.
        _dirtyBeingBuilt.swap(_dirty);
        for (const Ref<Collider>& ref : _dirtyBeingBuilt) {
            Collider* c = ref.Get();
            if (c == nullptr || !c->_native->inWorld) continue;
            c->_native->dirty = false;
            Unbuild(*c);
            Build(*c);
        }
        _dirtyBeingBuilt.clear();
    }
    // Queued builds above run at every call, but the full walk below happens once per phase unless
    // forced, so repeated calls in one phase stay cheap. OnPhase moves the epoch on.
    if (!force && _syncedEpoch == _phaseEpoch) return;
    _syncedEpoch = _phaseEpoch;
    for (Rigidbody* body : _bodies) SyncBodyPose(*body);
    for (Collider* c : _colliders) {
        ColliderNative& n = *c->_native;
        if (n.dirty) continue;
        if (ShapeEdited(*c)) {
            Unbuild(*c);
            Build(*c);
            continue;
        }
        const std::uint64_t version = c->transform().Version();
        if (version == n.syncedVersion || !n.built) continue;
        if (n.inCompound) {
            BodyNative& bn = *n.body->_native;
            const btTransform local = CompoundChildTransform(*c, *n.body);
            // Looked up by pointer because Bullet moves the last child into the gap when one is
            // removed, so a stored index would go stale.
            for (int i = 0; i < bn.compound->getNumChildShapes(); ++i) {
                if (bn.compound->getChildShape(i) != n.shape.get()) continue;
                const btTransform& old = bn.compound->getChildTransform(i);
                const btQuaternion dq = old.getRotation() - local.getRotation();
                // When body and child moved together their relative pose is unchanged, and
                // skipping the update spares the compound's box and the mass from being
                // recomputed.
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
    // Last, since the builds and child moves above set massDirty.
    for (Rigidbody* body : _bodies) RefreshMass(*body);
}

void PhysicsWorld::SyncBodyPose(Rigidbody& body) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    const int layer = LayerIndex(body.sceneObject().layer());
    if (layer != n.syncedLayer) {
        n.syncedLayer = layer;
        rb.setUserIndex2(layer);
        // Pairs were filtered under the old layer, so the body re-enters the broadphase to be
        // filtered anew.
        _world->removeRigidBody(&rb);
        _world->addRigidBody(&rb, kBodyGroup, -1);
    }
    const Transform& t = body.transform();
    const std::uint64_t version = t.Version();
    if (version == n.syncedVersion) return;
    // A transform written by code teleports the body, keeping its velocity.
    const btTransform pose(ToBt(t.rotation()), ToBt(t.position()));
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    rb.activate(true);
    _world->updateSingleAabb(&rb);
    n.syncedVersion = version;
}

void PhysicsWorld::ApplyBodySettings(Rigidbody& body, float dt) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    RefreshMass(body);
    const std::uint32_t c = body.constraints;
    if (c != n.builtConstraints) {
        // A factor of 0 locks an axis: constraints 66, which is 2 + 64, give linear (0, 1, 1) and
        // angular (1, 1, 0).
        rb.setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1,
                                     (c & FreezePositionZ) ? 0 : 1));
        rb.setAngularFactor(btVector3((c & FreezeRotationX) ? 0 : 1, (c & FreezeRotationY) ? 0 : 1,
                                      (c & FreezeRotationZ) ? 0 : 1));
        n.builtConstraints = c;
    }
    n.ccdRadius = 0;
    if (body.collisionDetectionMode != CollisionDetectionMode::Discrete && n.compound->getNumChildShapes() > 0) {
        btVector3 lo, hi;
        n.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 ext = (hi - lo) * 0.5f;
        // The probe is thinner than the compound's thinnest side: a 2 x 1 x 4 box has half extents
        // 1, 0.5 and 2, so the radius is 0.45. WriteBack skips the sweep when it is 0.
        n.ccdRadius = std::max(std::min({ext.x(), ext.y(), ext.z()}), kMinExtent) * 0.9f;
    }
    // Taken before a requested move is applied, so for a dynamic body the sweep covers that move
    // as well.
    n.preStepOrigin = rb.getWorldTransform().getOrigin();
    if (rb.isKinematicObject()) {
        if (n.hasMovePosition || n.hasMoveRotation) {
            btTransform target = rb.getWorldTransform();
            if (n.hasMovePosition) target.setOrigin(ToBt(n.movePosition));
            if (n.hasMoveRotation) target.setRotation(ToBt(Normalize(n.moveRotation)));
            // Only the current pose moves: Bullet derives the sweep velocity from the last one.
            rb.setWorldTransform(target);
        }
        // The move flags stay set, as WriteBack reads them to see that a kinematic body has a new
        // pose to write.
        return;
    }
    if (n.hasMovePosition || n.hasMoveRotation) {
        btTransform target = rb.getWorldTransform();
        if (n.hasMovePosition) target.setOrigin(ToBt(n.movePosition));
        if (n.hasMoveRotation) target.setRotation(ToBt(Normalize(n.moveRotation)));
        rb.setWorldTransform(target);
        rb.setInterpolationWorldTransform(target);
        n.hasMovePosition = n.hasMoveRotation = false;
        rb.activate(true);
    }
    rb.setGravity(body.useGravity ? ToBt(_gravity) : btVector3(0, 0, 0));
    if (n.pendingAngularAcceleration != Vector3(0.f)) {
        // The angular factor keeps frozen axes still. An acceleration of 10 over 0.02 s adds 0.2
        // to the spin, once, since the request is then cleared.
        rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(n.pendingAngularAcceleration * dt) * rb.getAngularFactor());
        n.pendingAngularAcceleration = Vector3(0.f);
    }
    // Dividing by 1 + drag * dt slows the body without reversing it: drag 5 and dt 0.02 turn a
    // speed of 10 into about 9.09.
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

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == _me || other == nullptr || !other->hasContactResponse()) return false;
        // The simulation's own filter is asked, so the sweep is not stopped by layers the body
        // ignores or by its own followers.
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

void PhysicsWorld::ClampContinuousMotion(Rigidbody& body) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    const btVector3 from = n.preStepOrigin;
    const btVector3 to = rb.getWorldTransform().getOrigin();
    const btVector3 motion = to - from;
    // A step of at most half the radius is left alone; with radius 0.45 that is 0.225. Squares are
    // compared to avoid a root.
    if (motion.length2() <= (n.ccdRadius * 0.5f) * (n.ccdRadius * 0.5f)) return;
    btSphereShape probe(n.ccdRadius);
    MotionSweep sweep(&rb, _world->getPairCache(), from, to);
    const btQuaternion rot = rb.getWorldTransform().getRotation();
    _world->convexSweepTest(&probe, btTransform(rot, from), btTransform(rot, to), sweep, 0.f);
    if (!sweep.hasHit()) return;
    btTransform clamped = rb.getWorldTransform();
    // Only the position is cut back: a motion of 2 with a hit at fraction 0.25 ends 0.5 from the
    // start. Rotation and velocity stay as the step left them.
    clamped.setOrigin(from + motion * sweep.m_closestHitFraction);
    rb.setWorldTransform(clamped);
    rb.setInterpolationWorldTransform(clamped);
    _world->updateSingleAabb(&rb);
}

void PhysicsWorld::WriteBack(Rigidbody& body) {
    BodyNative& n = *body._native;
    btRigidBody& rb = *n.body;
    if (rb.isKinematicObject()) {
        if (!n.hasMovePosition && !n.hasMoveRotation) return;
        n.hasMovePosition = n.hasMoveRotation = false;
    } else {
        if (!rb.isActive()) return;
        if (n.ccdRadius > 0) ClampContinuousMotion(body);
        const float maxW = std::max(body.maxAngularVelocity, 0.f);
        const btVector3 w = rb.getAngularVelocity();
        // Slows the spin without changing its axis: 14 against a limit of 7 is halved. A zero spin
        // does not get here, so the division is defined.
        if (w.length2() > maxW * maxW) rb.setAngularVelocity(w * (maxW / w.length()));
    }
    const btTransform& pose = rb.getWorldTransform();
    body.transform().SetPositionAndRotation(FromBt(pose.getOrigin()), Normalize(FromBt(pose.getRotation())));
    // Recorded after the write, or the next Sync would take this pose for one set by code and wake
    // the body.
    n.syncedVersion = body.transform().Version();
    for (Collider* c : n.attached) {
        if (c->_native->inCompound) {
            // The compound already carried the shape along, so only the version is noted; objects
            // of their own have to be moved to the new pose.
            c->_native->syncedVersion = c->transform().Version();
        } else {
            PlaceStandalone(*c);
        }
    }
}

void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    // Forced, because transforms or fields may have changed since an earlier sync in the same
    // phase.
    Sync(true);
    for (Rigidbody* body : _bodies) ApplyBodySettings(*body, dt);
    // Zero substeps makes Bullet advance by exactly dt in one go, without its own time
    // accumulator.
    _world->stepSimulation(dt, 0, dt);
    // A copy: writing a pose back may run code that adds or removes bodies.
    _bodiesWrittenBack.assign(_bodies.begin(), _bodies.end());
    for (Rigidbody* body : _bodiesWrittenBack) WriteBack(*body);
    ++_stepCount;
}

void PhysicsWorld::OnPhase(FramePhase phase) {
    // Counted even after shutdown; the new value makes the next Sync walk all bodies and colliders
    // again.
    ++_phaseEpoch;
    if (_shutDown) return;
    if (phase == FramePhase::PhysicsSimulate) {
        Step(Engine::Current().TimeData().fixedDeltaTime);
    } else if (phase == FramePhase::PhysicsContacts) {
        DeliverContacts();
    }
}

}  // namespace Korvane::Platform
