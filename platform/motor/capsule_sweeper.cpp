#include "platform/motor/capsule_sweeper.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace Korvane::Platform {

namespace {

// The sweep's skin: surfaces the capsule touches while moving along or away from them do not stop it.
constexpr float kTangentDot = -1e-4f;
constexpr int kDepenetrationPasses = 4;
constexpr float kDepenetrationSlack = 1e-3f;
// What the reach cull keeps beyond the sum of the radii: five times the narrow phase's contact tolerance, and
// below the 0.01 gap motors keep to what they touch, so a neighbour resting that gap away is skipped by the
// sweeps that go up, down or away from it.
constexpr float kReachMargin = 5e-3f;

// Where the upright capsule goes during one query, seen from above: its centre's path is a segment on the
// ground plane (a point for an overlap test), and the capsule's shadow never leaves `radius` of that path.
//
// Bullet culls a query's candidates by boxes only (the broadphase's, then a compound's children's), so
// crowded capsules reach its narrow phase at the corners of each other's boxes, where round shapes are still
// apart. Round shapes are judged here from above instead: two points lie at least as far apart as their
// shadows, so a round shape whose shadow keeps more than the two radii plus `kReachMargin` from the path
// cannot be touched at any time of the query. The narrow phase reports a sweep's contact only within 0.001,
// and the push-out counts only penetrating contacts, so a candidate dropped here is one Bullet would have
// tested and reported nothing for: hits, their order and the positions that follow stay exactly as they were.
struct Reach {
    btVector3 start{0, 0, 0};  // the capsule's centre at the start
    btVector3 move{0, 0, 0};   // the centre's travel over the query
    float radius = 0;

    // Horizontal distance from a point to the centre's path.
    float PathDistance(const btVector3& p) const {
        const float dx = static_cast<float>(p.x() - start.x());
        const float dz = static_cast<float>(p.z() - start.z());
        const float mx = static_cast<float>(move.x());
        const float mz = static_cast<float>(move.z());
        const float lengthSq = mx * mx + mz * mz;
        const float t = lengthSq > 0 ? std::clamp((dx * mx + dz * mz) / lengthSq, 0.f, 1.f) : 0.f;
        const float ex = dx - t * mx;
        const float ez = dz - t * mz;
        return std::sqrt(ex * ex + ez * ez);
    }
    // A shape of `shapeRadius` around the segment centre ± axis (a capsule's; a zero axis for a sphere): the
    // segment's shadow lies within the shadow length of `axis` from the shadow of `centre`.
    bool Misses(const btVector3& centre, const btVector3& axis, float shapeRadius) const {
        const float ax = static_cast<float>(axis.x());
        const float az = static_cast<float>(axis.z());
        const float halfSpan = std::sqrt(ax * ax + az * az);
        return PathDistance(centre) > radius + shapeRadius + halfSpan + kReachMargin;
    }
    // True only for shapes proven out of reach: capsules, spheres and compounds made of them; any other shape
    // is left to Bullet.
    bool Misses(const btCollisionShape& shape, const btTransform& pose) const {
        switch (shape.getShapeType()) {
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto& capsule = static_cast<const btCapsuleShape&>(shape);
                const btVector3 axis =
                    pose.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
                return Misses(pose.getOrigin(), axis, static_cast<float>(capsule.getRadius()));
            }
            case SPHERE_SHAPE_PROXYTYPE:
                return Misses(pose.getOrigin(), btVector3(0, 0, 0),
                              static_cast<float>(static_cast<const btSphereShape&>(shape).getRadius()));
            case COMPOUND_SHAPE_PROXYTYPE: {
                const auto& compound = static_cast<const btCompoundShape&>(shape);
                for (int i = 0; i < compound.getNumChildShapes(); ++i)
                    if (!Misses(*compound.getChildShape(i), pose * compound.getChildTransform(i)))
                        return false;
                return true;
            }
            default:
                return false;
        }
    }
};

struct SolidFilter {
    const PhysicsWorld* world;
    std::uint32_t mask;
    SweepOwner self;
    Reach reach;

    bool Proxy(const btBroadphaseProxy* proxy) const {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == nullptr || (self.body != nullptr && PhysicsWorld::BodyFollowed(o) == self.body))
            return false;
        if (const Collider* c = PhysicsWorld::ColliderOf(o, nullptr, -1);
            c != nullptr && &c->sceneObject() == self.object)
            return false;
        return world->AcceptsProxy(o, mask, QueryTriggerInteraction::Ignore) &&
               !reach.Misses(*o->getCollisionShape(), o->getWorldTransform());
    }
    Collider* Resolve(const btCollisionObject* o, const btCollisionShape* leaf, int child) const {
        Collider* c = world->AcceptedCollider(o, leaf, child, mask, QueryTriggerInteraction::Ignore);
        return c != nullptr && &c->sceneObject() != self.object ? c : nullptr;
    }
};

struct NearestSweep final : btCollisionWorld::ConvexResultCallback {
    SolidFilter filter;
    btVector3 direction;
    CapsuleHit best;
    float bestFraction = 2.f;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Proxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Collider* c = filter.Resolve(r.m_hitCollisionObject, nullptr, SweepHitChild(r));
        if (c == nullptr) return m_closestHitFraction;
        const btVector3 n = SweepHitNormal(r, normalInWorldSpace);
        if (n.dot(direction) > kTangentDot) return m_closestHitFraction;
        const float fraction = static_cast<float>(r.m_hitFraction);
        // Ties go to the lower instance id, so the same scene always picks the same surface.
        if (fraction < bestFraction || (fraction == bestFraction && best.collider != nullptr &&
                                        c->GetInstanceID() < best.collider->GetInstanceID())) {
            bestFraction = fraction;
            best.hit = true;
            best.point = FromBt(r.m_hitPointLocal);
            best.normal = SafeNormalize(FromBt(n));
            best.collider = c;
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

struct DeepestContact final : btCollisionWorld::ContactResultCallback {
    SolidFilter filter;
    const btCollisionObject* probe = nullptr;
    float depth = 0;
    Vector3 push{0.f};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Proxy(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        const float d = -static_cast<float>(cp.getDistance());
        if (d <= depth) return 0;
        const bool probeIsA = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeIsA ? w1 : w0;
        if (filter.Resolve(other->getCollisionObject(), other->getCollisionShape(),
                           probeIsA ? index1 : index0) == nullptr)
            return 0;
        // The normal on B points from B toward A.
        const Vector3 n = SafeNormalize(FromBt(probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB));
        if (n == Vector3(0.f)) return 0;
        depth = d;
        push = n;
        return 0;
    }
};

}  // namespace

void CapsuleSweeper::SetShape(float radius, float height) {
    radius = std::max(radius, 1e-3f);
    height = std::max(height, 2.f * radius);
    if (_shape && radius == _radius && height == _height) return;
    _radius = radius;
    _height = height;
    _shape = std::make_unique<btCapsuleShape>(radius, height - 2.f * radius);
    _probe = std::make_unique<btCollisionObject>();
    _probe->setCollisionShape(_shape.get());
}

CapsuleHit CapsuleSweeper::Sweep(PhysicsWorld& world, Vector3 foot, Vector3 direction, float distance,
                                 std::uint32_t mask, SweepOwner self) const {
    CapsuleHit result;
    if (!_shape || !(distance > 0) || !std::isfinite(distance) || !IsFinite(foot)) return result;
    const Vector3 dir = SafeNormalize(direction);
    if (dir == Vector3(0.f)) return result;
    world.Sync();
    const Vector3 from = Centre(foot);
    NearestSweep cb;
    cb.filter = SolidFilter{&world, mask, self, Reach{ToBt(from), ToBt(dir * distance), _radius}};
    cb.direction = ToBt(dir);
    const btQuaternion identity = btQuaternion::getIdentity();
    world.World().convexSweepTest(_shape.get(), btTransform(identity, ToBt(from)),
                                  btTransform(identity, ToBt(from + dir * distance)), cb, 0.f);
    if (!cb.best.hit) return result;
    result = cb.best;
    result.distance = std::clamp(cb.bestFraction, 0.f, 1.f) * distance;
    return result;
}

Vector3 CapsuleSweeper::Depenetration(PhysicsWorld& world, Vector3 foot, std::uint32_t mask,
                                      SweepOwner self) const {
    if (!_shape || !IsFinite(foot)) return Vector3(0.f);
    world.Sync();
    Vector3 total(0.f);
    for (int pass = 0; pass < kDepenetrationPasses; ++pass) {
        const Vector3 centre = Centre(foot + total);
        _probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
        DeepestContact cb;
        cb.filter = SolidFilter{&world, mask, self, Reach{ToBt(centre), btVector3(0, 0, 0), _radius}};
        cb.probe = _probe.get();
        world.World().contactTest(_probe.get(), cb);
        if (cb.depth <= 0) break;
        total += cb.push * (cb.depth + kDepenetrationSlack);
    }
    return total;
}

}  // namespace Korvane::Platform
