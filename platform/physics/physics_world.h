// The engine's physics world: a Bullet dynamics world stepped once per engine physics step, the registry of
// colliders and bodies, the query core behind Physics, and the contact notices of each step.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Platform {

class Collider;
class Rigidbody;

// Bullet-side state of one collider.
struct ColliderNative {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // a standalone object: no body, a trigger, or a mesh
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    Rigidbody* body = nullptr;  // the body whose compound holds the shape, or that a standalone one follows
    bool inCompound = false;
    bool inWorld = false;  // registered with the world (enabled and active)
    bool built = false;    // has a shape in Bullet
    bool dirty = false;
    std::uint64_t syncedVersion = 0;
    int syncedLayer = 0;
    // What the shape was built from, to notice designer edits.
    Vector3 builtScale{1.f};
    Vector3 builtCenter{0.f};
    Vector4 builtParams{0.f};
    std::uint64_t builtMeshRevision = 0;
};

struct BodyNative {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> attached;  // every built collider that moves with this body
    bool inWorld = false;
    bool massDirty = true;
    std::uint64_t syncedVersion = 0;
    int syncedLayer = 0;
    Vector3 pendingAngularAcceleration{0.f};
    btVector3 preStepOrigin{0, 0, 0};
    float ccdRadius = 0;  // 0: discrete
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vector3 movePosition{0.f};
    Quaternion moveRotation = QuaternionIdentity();
    float builtMass = -1;
    std::uint32_t builtConstraints = ~0u;
};

// What every sweep callback reads of a hit: the child shape (a body's compound child or a mesh triangle) and the
// normal in world space, from the surface toward the swept shape.
inline int SweepHitChild(const btCollisionWorld::LocalConvexResult& r) {
    return r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
}
inline btVector3 SweepHitNormal(const btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
    return normalInWorldSpace ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
}

class PhysicsWorld final : public EngineSubsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void OnPhase(FramePhase phase) override;
    void OnShutdown() override;

    // ---- membership (colliders and bodies call these from OnEnable / OnDisable / setters) ----
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void MarkDirty(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void MarkDirty(Rigidbody& body);

    // ---- simulation ----
    // Pushes moved transforms and edited fields to Bullet; done once per phase unless forced.
    void Sync(bool force = false);
    void Step(float dt);
    void DeliverContacts();

    // ---- queries ----
    enum class ShapeKind { Ray, Sphere, Box, Capsule };
    struct QueryShape {
        ShapeKind kind = ShapeKind::Ray;
        Vector3 center{0.f};       // sweeps: start centre
        Vector3 halfExtents{0.f};  // box
        Quaternion orientation = QuaternionIdentity();
        float radius = 0;   // sphere, capsule
        float halfHeight = 0;  // capsule: half the distance between the end-sphere centres
    };
    // Every hit of a cast, one per collider, ordered; `nearestOnly` lets rays stop early.
    void Cast(const QueryShape& shape, Vector3 direction, float maxDistance, std::uint32_t mask,
              QueryTriggerInteraction query, bool nearestOnly, std::vector<RaycastHit>& out);
    // Colliders overlapping a shape at rest, ordered by instance id.
    void Overlap(const QueryShape& shape, std::uint32_t mask, QueryTriggerInteraction query, bool anyOnly,
                 std::vector<Collider*>& out);

    // ---- settings ----
    bool queriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { _queriesHitTriggers = value; }
    Vector3 gravity() const { return _gravity; }
    void SetGravity(Vector3 value);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    std::uint32_t CollisionMaskOf(int layer) const { return _layerMatrix[static_cast<std::size_t>(layer & 31)]; }

    btDiscreteDynamicsWorld& World() { return *_world; }
    std::size_t ColliderCount() const { return _colliders.size(); }
    int StepCount() const { return _stepCount; }

    // Used by the Bullet callbacks of this module.
    static Collider* ColliderOf(const btCollisionObject* object, const btCollisionShape* leaf, int childIndex);
    static Rigidbody* BodyOf(const btCollisionObject* object);
    // The body an object belongs to or follows (a trigger under a body), null for plain statics.
    static Rigidbody* BodyFollowed(const btCollisionObject* object);
    bool Accepts(const Collider& collider, std::uint32_t mask, QueryTriggerInteraction query) const;
    // Query filtering for Bullet callbacks: a standalone collider is judged at its proxy, a body's per child.
    bool AcceptsProxy(const btCollisionObject* object, std::uint32_t mask, QueryTriggerInteraction query) const;
    Collider* AcceptedCollider(const btCollisionObject* object, const btCollisionShape* leaf, int childIndex,
                               std::uint32_t mask, QueryTriggerInteraction query) const;

private:
    struct PairKey {
        InstanceId low, high;
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairState {
        Ref<Collider> a, b;  // a has the lower instance id
        bool trigger = false;
        std::vector<ContactPoint> contacts;  // normals from b toward a
        Vector3 impulse{0.f};
    };

    void ReadSettings();
    void Build(Collider& collider);
    void Unbuild(Collider& collider);
    void BuildShape(Collider& collider);
    void PlaceStandalone(Collider& collider);
    btTransform CompoundChildTransform(Collider& collider, const Rigidbody& body) const;
    void RefreshMass(Rigidbody& body);
    void ApplyBodySettings(Rigidbody& body, float dt);
    void SyncBodyPose(Rigidbody& body);
    void WriteBack(Rigidbody& body);
    void ClampContinuousMotion(Rigidbody& body);
    void DropPairsOf(InstanceId id);
    void CollectPairs(std::map<PairKey, PairState>& out);
    void Deliver(const PairState& pair, bool enter);
    void RefilterPairs();
    float UnlimitedLength(Vector3 origin) const;

    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;

    std::vector<Collider*> _colliders;  // registered, in registration order
    std::vector<Rigidbody*> _bodies;
    std::vector<Ref<Collider>> _dirty;
    std::map<PairKey, PairState> _pairs;

    std::array<std::uint32_t, kLayerCount> _layerMatrix{};
    Vector3 _gravity{0.f, -9.81f, 0.f};
    bool _queriesHitTriggers = true;
    std::uint64_t _phaseEpoch = 1;
    std::uint64_t _syncedEpoch = 0;
    int _stepCount = 0;
    bool _shutDown = false;
};

}  // namespace Korvane::Platform
