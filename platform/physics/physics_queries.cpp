// The query core behind Physics: rays, sweeps and overlaps. The probe shapes and the candidate lists are the
// world's own and reused, so a query allocates nothing once its lists have grown to the scene's size.
#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace Korvane::Platform {

namespace {

template <class T>
float Clean(T value) {
    return std::isfinite(value) ? value : 0.f;
}


}  // namespace

bool PhysicsWorld::HitsTriggers(QueryTriggerInteraction query) const {
    return query == QueryTriggerInteraction::Collide ||
           (query == QueryTriggerInteraction::UseGlobal && _queriesHitTriggers);
}

bool PhysicsWorld::Accepts(const Collider& collider, std::uint32_t mask, QueryTriggerInteraction query) const {
    if (!collider._native->inWorld) return false;
    if ((mask & LayerBit(collider.sceneObject().layer())) == 0) return false;
    return !collider.isTrigger() || HitsTriggers(query);
}

bool PhysicsWorld::AcceptsProxy(const btCollisionObject* o, std::uint32_t mask, QueryTriggerInteraction query) const {
    if (o == nullptr) return false;
    if (o->getUserIndex() == kStaticKind) return Accepts(*static_cast<const Collider*>(o->getUserPointer()), mask, query);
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

using Candidate = PhysicsWorld::Candidate;

// Proxy-level filter shared by the query callbacks: standalone colliders are judged here, bodies per child.
struct QueryFilter {
    const PhysicsWorld* world;
    std::uint32_t mask;
    QueryTriggerInteraction query;
    bool hitTriggers;
    // What the proxy itself can tell is judged without touching the collider: a standalone object is in
    // Bullet's world only while its collider is, and its trigger bit is the collider's as of the sync every
    // query starts with. Only a layer mask needs the object's live layer.
    bool Proxy(const btBroadphaseProxy* proxy) const {
        const int group = proxy->m_collisionFilterGroup;
        if ((group & PhysicsWorld::kColliderGroup) != PhysicsWorld::kColliderGroup)
            return (group & PhysicsWorld::kBodyGroup) == PhysicsWorld::kBodyGroup;
        if (!hitTriggers && (group & PhysicsWorld::kTriggerGroup) != 0) return false;
        if (mask == kAllLayers) return true;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return world->Accepts(*static_cast<const Collider*>(o->getUserPointer()), mask, query);
    }
    // The collider behind one narrow-phase result. Bullet asks Proxy before it tests an object, so a
    // standalone collider has been judged already; a body's children are judged here.
    Collider* Resolve(const btCollisionObject* o, const btCollisionShape* leaf, int child) const {
        if (o->getUserIndex() == PhysicsWorld::kStaticKind) return static_cast<Collider*>(o->getUserPointer());
        Collider* c = PhysicsWorld::ColliderOf(o, leaf, child);
        return c != nullptr && world->Accepts(*c, mask, query) ? c : nullptr;
    }
};

// Keeps `best` the nearest of the candidates offered, ties to the lower instance id, and returns the fraction
// beyond which Bullet need not report: equal fractions still come through, so ties can be decided.
btScalar KeepNearest(std::vector<Candidate>& out, const Candidate& cand) {
    if (out.empty()) {
        out.push_back(cand);
    } else {
        Candidate& best = out.front();
        if (cand.fraction < best.fraction ||
            (cand.fraction == best.fraction && cand.collider->GetInstanceID() < best.collider->GetInstanceID()))
            best = cand;
    }
    return std::min<btScalar>(1.f, out.front().fraction * (1.f + 1e-6f) + 1e-9f);
}

// What the ray and the sweep callbacks share: the filter, and keeping the candidates Bullet reports.
struct Collector {
    QueryFilter filter;
    bool nearestOnly = false;
    std::vector<Candidate>* out = nullptr;

    // True when the result is one of ours and accepted; `closest` becomes the fraction beyond which Bullet
    // need not report any more (unchanged when every hit counts).
    bool Offer(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info, btScalar fraction,
               const btVector3& normal, bool normalInWorldSpace, Vector3 point, btScalar& closest) {
        Collider* c = filter.Resolve(o, nullptr, info != nullptr ? info->m_triangleIndex : -1);
        if (c == nullptr) return false;
        // The hit is built from the collider after the walk: fetch its first line while Bullet walks on.
        __builtin_prefetch(c);
        const btVector3 n = normalInWorldSpace ? normal : o->getWorldTransform().getBasis() * normal;
        const Candidate cand{c, o, fraction, point, FromBt(n)};
        if (nearestOnly) closest = KeepNearest(*out, cand);
        else out->push_back(cand);
        return true;
    }
};

struct RayCallback final : btCollisionWorld::RayResultCallback {
    Collector collect;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return collect.filter.Proxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (collect.Offer(r.m_collisionObject, r.m_localShapeInfo, r.m_hitFraction, r.m_hitNormalLocal,
                          normalInWorldSpace, Vector3(0.f), m_closestHitFraction))
            m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;
    }
};

// Without nearestOnly the fraction stays 1: every collider along the sweep reports.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    Collector collect;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return collect.filter.Proxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        collect.Offer(r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitFraction, r.m_hitNormalLocal,
                      normalInWorldSpace, FromBt(r.m_hitPointLocal), m_closestHitFraction);
        return m_closestHitFraction;
    }
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    bool anyOnly = false;
    std::vector<Collider*>* out = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (anyOnly && !out->empty()) return false;  // the answer is known: skip every remaining object
        return filter.Proxy(proxy);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0 || (anyOnly && !out->empty())) return 0;
        const bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = firstIsSelf ? w1 : w0;
        Collider* c = filter.Resolve(other->getCollisionObject(), other->getCollisionShape(),
                                     firstIsSelf ? index1 : index0);
        if (c != nullptr) out->push_back(c);
        return 0;
    }
};

bool ByDistanceThenId(const RaycastHit& x, const RaycastHit& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return x.collider.Id() < y.collider.Id();
}

bool ById(const Collider* x, const Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); }

// The body a hit collider moves with, read from the Bullet object Bullet has just touched where it can: a
// standalone object follows a body exactly when it is kinematic, and plain statics are most of what is hit.
Rigidbody* BodyOfHit(const Candidate& cand) {
    if (cand.object->getUserIndex() == PhysicsWorld::kBodyKind) return PhysicsWorld::BodyOf(cand.object);
    return cand.object->isKinematicObject() ? PhysicsWorld::BodyFollowed(cand.object) : nullptr;
}

}  // namespace

btConvexShape& PhysicsWorld::Probe(const QueryShape& q) {
    QueryScratch& s = _queryScratch;
    switch (q.kind) {
        case ShapeKind::Sphere:
            s.sphere.setUnscaledRadius(std::max(q.radius, 0.f));
            return s.sphere;
        case ShapeKind::Box:
            // Assigned from a fresh one: Bullet derives the box's margin from its size at construction.
            s.box = btBoxShape(ToBt(glm::max(glm::abs(q.halfExtents), Vector3(kMinExtent))));
            return s.box;
        case ShapeKind::Capsule:
            s.capsule = btCapsuleShape(std::max(q.radius, 0.f), std::max(q.halfHeight * 2.f, 0.f));
            return s.capsule;
        case ShapeKind::Ray:
            break;
    }
    s.sphere.setUnscaledRadius(0.f);
    return s.sphere;
}

void PhysicsWorld::Overlap(const QueryShape& shape, std::uint32_t mask, QueryTriggerInteraction query, bool anyOnly,
                           std::vector<Collider*>& out) {
    out.clear();
    Sync();
    if (!IsFinite(shape.center)) return;
    btCollisionObject& object = _queryScratch.probe;
    object.setCollisionShape(&Probe(shape));
    object.setWorldTransform(btTransform(ToBt(Normalize(shape.orientation)), ToBt(shape.center)));
    OverlapCallback cb;
    cb.filter = QueryFilter{this, mask, query, HitsTriggers(query)};
    cb.self = &object;
    cb.anyOnly = anyOnly;
    cb.out = &out;
    _world->contactTest(&object, cb);
    std::sort(out.begin(), out.end(), ById);
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PhysicsWorld::Cast(const QueryShape& shape, Vector3 direction, float maxDistance, std::uint32_t mask,
                        QueryTriggerInteraction query, bool nearestOnly, std::vector<RaycastHit>& out) {
    out.clear();
    Sync();
    std::vector<Candidate>& candidates = _queryScratch.candidates;
    std::vector<Collider*>& initial = _queryScratch.initial;
    candidates.clear();
    initial.clear();
    const Vector3 origin = shape.center;
    if (!IsFinite(origin)) return;
    const Vector3 dir = SafeNormalize(direction);
    const bool moving = dir != Vector3(0.f) && !std::isnan(maxDistance) && maxDistance != 0.f;
    const float length =
        !moving ? 0.f : (maxDistance < 0 || std::isinf(maxDistance)) ? UnlimitedLength(origin) : maxDistance;
    const QueryFilter filter{this, mask, query, HitsTriggers(query)};

    if (shape.kind == ShapeKind::Ray) {
        if (!moving) return;
        RayCallback cb;
        cb.collect = Collector{filter, nearestOnly, &candidates};
        _world->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    } else {
        // What overlaps the start pose is hit at distance 0, whatever the sweep says about it.
        Overlap(shape, mask, query, false, initial);
        if (moving) {
            const btQuaternion rot = ToBt(Normalize(shape.orientation));
            SweepCallback cb;
            cb.collect = Collector{filter, nearestOnly && initial.empty(), &candidates};
            _world->convexSweepTest(&Probe(shape), btTransform(rot, ToBt(origin)),
                                    btTransform(rot, ToBt(origin + dir * length)), cb, 0.f);
        }
    }

    // One hit per collider: its nearest.
    if (candidates.size() > 1) {
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
            if (x.collider != y.collider) return x.collider->GetInstanceID() < y.collider->GetInstanceID();
            return x.fraction < y.fraction;
        });
    }
    for (Collider* c : initial) {
        RaycastHit& hit = out.emplace_back();
        hit.collider = c;
        hit.rigidbody = c->_native->body;
        hit.normal = -dir;
        hit.distance = 0.f;
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& cand = candidates[i];
        if (i > 0 && candidates[i - 1].collider == cand.collider) continue;
        if (!initial.empty() && std::binary_search(initial.begin(), initial.end(), cand.collider, ById)) continue;
        RaycastHit& hit = out.emplace_back();
        hit.collider = cand.collider;
        hit.rigidbody = BodyOfHit(cand);
        hit.distance = Clean(cand.fraction * length);
        hit.point = shape.kind == ShapeKind::Ray ? origin + dir * hit.distance : cand.point;
        hit.normal = SafeNormalize(cand.normal);
    }
    if (out.size() > 1) std::sort(out.begin(), out.end(), ByDistanceThenId);
    if (nearestOnly && out.size() > 1) out.resize(1);
}

}  // namespace Korvane::Platform
