// The engine's physics world: a Bullet dynamics world stepped once per engine physics step, the registry of
// colliders and bodies, the query core behind Physics, and the contact notices of each step.
// Four source files share the class: physics_world.cpp (lifetime, settings, membership, sync, step),
// physics_shapes.cpp (building colliders into Bullet), physics_contacts.cpp and physics_queries.cpp.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Platform {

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
    ShapeSignature builtSignature;
    // The shape and object of the last build, kept while the collider is out of Bullet's world (disabled,
    // deactivated, being rebuilt), so a pooled object's return and next hand-out make no new ones: the
    // shape is taken again when it was built from the same signature and scale.
    std::unique_ptr<btCollisionShape> spareShape;
    ShapeSignature spareSignature;
    Vector3 spareScale{1.f};
    std::unique_ptr<btCollisionObject> spareObject;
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
    // The Bullet body and its (empty) compound while the body is out of the world, made new in place when it
    // comes back.
    std::unique_ptr<btCompoundShape> spareCompound;
    std::unique_ptr<btRigidBody> spareBody;
};

// What a sweep callback outside the query core (the character motor's) reads of a hit: the child shape (a
// body's compound child or a mesh triangle) and the normal in world space, from the surface toward the swept
// shape.
inline int SweepHitChild(const btCollisionWorld::LocalConvexResult& r) {
    return r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
}
inline btVector3 SweepHitNormal(const btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
    return normalInWorldSpace ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
}

class PhysicsWorld final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Physics;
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
    // Colliders overlapping a shape at rest, ordered by instance id; `anyOnly` stops at the first one found.
    void Overlap(const QueryShape& shape, std::uint32_t mask, QueryTriggerInteraction query, bool anyOnly,
                 std::vector<Collider*>& out);

    // ---- settings ----
    bool queriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { _queriesHitTriggers = value; }
    Vector3 gravity() const { return _gravity; }
    void SetGravity(Vector3 value);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    std::uint32_t CollisionMaskOf(int layer) const {
        return _layerMatrix[static_cast<std::size_t>(LayerIndex(layer))];
    }

    // The world of the current engine, made on first use. Queries ask for it every call, so the newest world
    // is remembered and handed out while its engine is the current one, without the subsystem look-up.
    static PhysicsWorld& Current();

    btDiscreteDynamicsWorld& World() { return *_world; }
    std::size_t ColliderCount() const { return _colliders.size(); }
    int StepCount() const { return _stepCount; }

    // Used by the Bullet callbacks of this module.
    static Collider* ColliderOf(const btCollisionObject* object, const btCollisionShape* leaf, int childIndex);
    static Rigidbody* BodyOf(const btCollisionObject* object);
    // The nearest body in the world at or above a transform: the one a collider there moves with.
    static Rigidbody* NearestBody(const Transform& from);
    // The body an object belongs to or follows (a trigger under a body), null for plain statics.
    static Rigidbody* BodyFollowed(const btCollisionObject* object);
    bool Accepts(const Collider& collider, std::uint32_t mask, QueryTriggerInteraction query) const;
    // Query filtering for Bullet callbacks outside the query core: a standalone collider is judged at its proxy,
    // a body's children one by one.
    bool AcceptsProxy(const btCollisionObject* object, std::uint32_t mask, QueryTriggerInteraction query) const;
    Collider* AcceptedCollider(const btCollisionObject* object, const btCollisionShape* leaf, int childIndex,
                               std::uint32_t mask, QueryTriggerInteraction query) const;
    bool HitsTriggers(QueryTriggerInteraction query) const;
    // One raw hit of a cast, before hits are made one per collider.
    struct Candidate {
        Collider* collider;
        const btCollisionObject* object;
        float fraction;
        Vector3 point;
        Vector3 normal;  // not yet normalised: only the hits kept pay for it
    };

    // What a collision object's user index says about its user pointer.
    static constexpr int kStaticKind = 1;  // a standalone collider: the pointer is the Collider
    static constexpr int kBodyKind = 2;    // a rigid body: the pointer is the Rigidbody, children carry their Collider
    // Broadphase groups of our objects. Our pair filter ignores groups (the layer matrix decides), so the bits
    // only let the query filter tell kinds apart from the proxy it is handed, without reading the object.
    static constexpr int kColliderGroup = 1 | (1 << 20);  // a standalone collider
    static constexpr int kTriggerGroup = 1 << 21;         // ... that is a trigger
    static constexpr int kBodyGroup = 1 | (1 << 22);      // a rigid body's compound
    // Shapes never shrink below this, so a zero size still has a well-formed Bullet shape.
    static constexpr float kMinExtent = 1e-4f;

private:
    struct PairKey {
        InstanceId low, high;
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairState {
        PairKey key{};
        Ref<Collider> a, b;  // a has the lower instance id
        bool trigger = false;
        std::uint32_t firstContact = 0;  // into the step's contact list; normals from b toward a
        std::uint32_t contactCount = 0;
        Vector3 impulse{0.f};
    };
    // One manifold point of a step, before the points are folded into pairs.
    struct PairPoint {
        PairKey key;
        std::uint32_t order;  // manifold order, kept within a pair
        Collider* a;
        Collider* b;
        bool trigger;
        ContactPoint contact;
        Vector3 impulse;
    };
    // Containers of the contact pass, kept between steps so a step allocates only when it meets more pairs
    // than any step before.
    struct ContactScratch {
        std::vector<PairPoint> points;
        std::vector<PairState> next;
        std::vector<ContactPoint> nextContacts;
        std::vector<PairState> exits, enters;
        std::vector<std::pair<Ref<Behaviour>, bool>> targets;  // receiver, hears side a
        Collision notice[2];                                   // for side a, for side b
    };
    // Probe shapes and result lists of the query path, reused by every query.
    struct QueryScratch {
        btSphereShape sphere{0.f};
        btBoxShape box{btVector3(1, 1, 1)};
        btCapsuleShape capsule{1.f, 1.f};
        btCollisionObject probe;
        std::vector<Candidate> candidates;
        std::vector<Collider*> initial;
    };

    void ReadSettings();
    void Build(Collider& collider);
    void Unbuild(Collider& collider);
    void BuildShape(Collider& collider);
    void BuildMeshShape(MeshCollider& mesh);
    // True when a designer edit since the last build needs a new shape.
    bool ShapeEdited(const Collider& collider) const;
    void PlaceStandalone(Collider& collider);
    btTransform CompoundChildTransform(Collider& collider, const Rigidbody& body) const;
    void RefreshMass(Rigidbody& body);
    // Every registered collider at or below an object, to be rebuilt at the next sync.
    void MarkSubtreeDirty(SceneObject& root);
    void ApplyBodySettings(Rigidbody& body, float dt);
    void SyncBodyPose(Rigidbody& body);
    void WriteBack(Rigidbody& body);
    void ClampContinuousMotion(Rigidbody& body);
    void DropPairsOf(InstanceId id);
    void CollectPairs();
    void Deliver(const PairState& pair, bool enter);
    void RefilterPairs();
    float UnlimitedLength(Vector3 origin) const;
    btConvexShape& Probe(const QueryShape& shape);

    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;

    std::vector<Collider*> _colliders;  // registered, in registration order
    std::vector<Rigidbody*> _bodies;
    std::vector<Ref<Collider>> _dirty;
    std::vector<Ref<Collider>> _dirtyBeingBuilt;
    std::vector<Rigidbody*> _bodiesWrittenBack;
    std::vector<PairState> _pairs;  // the last step's, ordered by key
    std::vector<ContactPoint> _contacts;
    ContactScratch _contactScratch;
    QueryScratch _queryScratch;

    std::array<std::uint32_t, kLayerCount> _layerMatrix{};
    Vector3 _gravity{0.f, -9.81f, 0.f};
    bool _queriesHitTriggers = true;
    std::uint64_t _phaseEpoch = 1;
    std::uint64_t _syncedEpoch = 0;
    int _stepCount = 0;
    bool _shutDown = false;
    const Engine* _engine = nullptr;
    static inline PhysicsWorld* s_newest = nullptr;
};

}  // namespace Korvane::Platform
