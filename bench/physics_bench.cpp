// Queries through our physics layer against Bullet called directly with the same shapes, and one simulation
// step of 500 dynamic bodies against Bullet stepping the same pile. Goals: ray casts at most 1.1x, buffered
// sphere casts at most 1.2x the direct calls; the step at most 1.5x.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bench/ratio.h"
#include "bench/bench_random.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

using namespace Korvane::Platform;

constexpr int kBoxes = 2000;
constexpr int kQueries = 10000;

using Korvane::Bench::Lcg;

struct BoxSpec {
    Vector3 center, size;
};
struct QuerySpec {
    Vector3 origin, direction;
};

const std::vector<BoxSpec>& Boxes() {
    static const std::vector<BoxSpec> boxes = [] {
        Lcg rng;
        std::vector<BoxSpec> out;
        for (int i = 0; i < kBoxes; ++i) {
            const Vector3 c(rng.Next(-100, 100), rng.Next(0, 20), rng.Next(-100, 100));
            const Vector3 s(rng.Next(1, 3), rng.Next(1, 3), rng.Next(1, 3));
            out.push_back({c, s});
        }
        return out;
    }();
    return boxes;
}

const std::vector<QuerySpec>& Queries() {
    static const std::vector<QuerySpec> queries = [] {
        Lcg rng{777};
        std::vector<QuerySpec> out;
        for (int i = 0; i < kQueries; ++i) {
            const Vector3 o(rng.Next(-100, 100), rng.Next(0, 20), rng.Next(-100, 100));
            const Vector3 d = glm::normalize(Vector3(rng.Next(-1, 1), rng.Next(-0.2f, 0.2f), rng.Next(-1, 1)) +
                                             Vector3(0.001f, 0, 0));
            out.push_back({o, d});
        }
        return out;
    }();
    return queries;
}

constexpr float kRayLength = 100.f;
constexpr float kSweepLength = 30.f;
constexpr float kSweepRadius = 0.5f;

// ---- our layer ----

struct EngineScene {
    EngineScene() {
        EngineConfig config;
        config.consoleLog = false;
        Engine::Create(std::move(config));
        for (const BoxSpec& b : Boxes()) {
            SceneObject* o = SceneObject::Create("Box");
            o->transform().SetPosition(b.center);
            o->AddComponent<BoxCollider>()->size = b.size;
        }
        Physics::SyncTransforms();
    }
    ~EngineScene() { Engine::Shutdown(); }
};

int RaycastsOurs() {
    int hits = 0;
    RaycastHit hit;
    for (const QuerySpec& q : Queries()) hits += Physics::Raycast(q.origin, q.direction, hit, kRayLength) ? 1 : 0;
    return hits;
}

int SphereCastsOurs(std::span<RaycastHit> buffer) {
    int hits = 0;
    for (const QuerySpec& q : Queries())
        hits += Physics::SphereCastNonAlloc(q.origin, kSweepRadius, q.direction, buffer, kSweepLength);
    return hits;
}

// ---- Bullet directly ----

struct BulletScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BulletScene() {
        for (const BoxSpec& b : Boxes()) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.center.x, b.center.y, b.center.z)));
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
        world.updateAabbs();
    }
    ~BulletScene() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

int RaycastsBullet(BulletScene& scene) {
    int hits = 0;
    for (const QuerySpec& q : Queries()) {
        const btVector3 from(q.origin.x, q.origin.y, q.origin.z);
        const btVector3 to = from + btVector3(q.direction.x, q.direction.y, q.direction.z) * kRayLength;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        scene.world.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
    }
    return hits;
}

// Every hit of the sweep into a buffer, nearest first, plus what overlaps the start: what the buffered form
// does, without one hit per collider and without the order of ties.
struct AllSweepHits final : btCollisionWorld::ConvexResultCallback {
    struct Hit {
        const btCollisionObject* object;
        btScalar fraction;
    };
    std::vector<Hit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits.push_back({r.m_hitCollisionObject, r.m_hitFraction});
        return m_closestHitFraction;
    }
};

struct Touch final : btCollisionWorld::ContactResultCallback {
    int count = 0;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) ++count;
        return 0;
    }
};

std::size_t SphereCastsBullet(BulletScene& scene, btSphereShape& sphere, AllSweepHits& cb) {
    std::size_t hits = 0;
    for (const QuerySpec& q : Queries()) {
        const btVector3 from(q.origin.x, q.origin.y, q.origin.z);
        const btVector3 to = from + btVector3(q.direction.x, q.direction.y, q.direction.z) * kSweepLength;
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
        Touch touch;
        scene.world.contactTest(&probe, touch);
        hits += static_cast<std::size_t>(touch.count);
        cb.hits.clear();
        cb.m_closestHitFraction = 1;
        scene.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), cb);
        std::sort(cb.hits.begin(), cb.hits.end(),
                  [](const AllSweepHits::Hit& a, const AllSweepHits::Hit& b) { return a.fraction < b.fraction; });
        hits += std::min<std::size_t>(cb.hits.size(), 8);
    }
    return hits;
}

// ---- one step of 500 dynamic bodies ----

constexpr int kBodies = 500;
constexpr float kStep = 0.02f;
constexpr int kStepsBetweenShuffles = 100;

// Where the bodies start, and where they are thrown again every 100 steps so the figure is not a sleeping
// world's; both sides walk the same list.
const std::vector<Vector3>& PilePositions() {
    static const std::vector<Vector3> positions = [] {
        Lcg rng{99};
        std::vector<Vector3> out;
        for (int i = 0; i < kBodies * 8; ++i) out.emplace_back(rng.Next(-20, 20), rng.Next(1, 30), rng.Next(-20, 20));
        return out;
    }();
    return positions;
}

struct EnginePile {
    std::vector<Rigidbody*> bodies;
    PhysicsWorld* world = nullptr;
    int steps = 0;
    std::size_t next = 0;

    EnginePile() {
        EngineConfig config;
        config.consoleLog = false;
        Engine::Create(std::move(config));
        SceneObject* ground = SceneObject::Create("Ground");
        ground->AddComponent<BoxCollider>()->size = Vector3(100, 1, 100);
        for (int i = 0; i < kBodies; ++i) {
            SceneObject* o = SceneObject::Create("Body");
            o->transform().SetPosition(Take());
            if (i % 2 == 0) {
                o->AddComponent<BoxCollider>()->size = Vector3(1.f);
            } else {
                o->AddComponent<SphereCollider>()->radius = 0.5f;
            }
            bodies.push_back(o->AddComponent<Rigidbody>());
        }
        world = &Engine::Current().Subsystem<PhysicsWorld>();
        world->Step(kStep);
    }
    ~EnginePile() { Engine::Shutdown(); }
    Vector3 Take() {
        const Vector3 p = PilePositions()[next];
        next = (next + 1) % PilePositions().size();
        return p;
    }
    void Step() {
        world->Step(kStep);
        world->DeliverContacts();
        if (++steps % kStepsBetweenShuffles == 0)
            for (Rigidbody* b : bodies) b->transform().SetPosition(Take());
    }
};

// The same pile in Bullet's own world, each body a compound of one shape as ours are.
struct BulletPile {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btCollisionObject ground;
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape sphere{0.5f};
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    int steps = 0;
    std::size_t next = 0;

    BulletPile() {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground.setCollisionShape(&groundShape);
        world.addCollisionObject(&ground);
        for (int i = 0; i < kBodies; ++i) {
            auto compound = std::make_unique<btCompoundShape>(true, 0);
            compound->addChildShape(btTransform::getIdentity(), i % 2 == 0 ? static_cast<btCollisionShape*>(&box)
                                                                            : static_cast<btCollisionShape*>(&sphere));
            btVector3 inertia(0, 0, 0);
            compound->calculateLocalInertia(1.f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, compound.get(), inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), Take()));
            world.addRigidBody(body.get());
            compounds.push_back(std::move(compound));
            bodies.push_back(std::move(body));
        }
        world.stepSimulation(kStep, 0, kStep);
    }
    ~BulletPile() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
    btVector3 Take() {
        const Vector3 p = PilePositions()[next];
        next = (next + 1) % PilePositions().size();
        return btVector3(p.x, p.y, p.z);
    }
    void Step() {
        world.stepSimulation(kStep, 0, kStep);
        if (++steps % kStepsBetweenShuffles == 0) {
            for (auto& b : bodies) {
                b->setWorldTransform(btTransform(btQuaternion::getIdentity(), Take()));
                b->activate(true);
            }
        }
    }
};

}  // namespace

KORVANE_RATIO(PhysicsRaycast, "physics: 10,000 ray casts / Bullet direct", 1.1) {
    EngineScene ours;
    BulletScene bullet;
    ratio.Compare([&] { benchmark::DoNotOptimize(RaycastsOurs()); },
                  [&] { benchmark::DoNotOptimize(RaycastsBullet(bullet)); });
}

KORVANE_RATIO(PhysicsSphereCastBuffered, "physics: 10,000 buffered sphere casts / Bullet", 1.2) {
    EngineScene ours;
    BulletScene bullet;
    std::array<RaycastHit, 8> buffer;
    btSphereShape sphere(kSweepRadius);
    AllSweepHits cb;
    ratio.Compare([&] { benchmark::DoNotOptimize(SphereCastsOurs(buffer)); },
                  [&] { benchmark::DoNotOptimize(SphereCastsBullet(bullet, sphere, cb)); });
}

KORVANE_RATIO(PhysicsStep, "physics: step of 500 bodies + contacts / Bullet", 1.5) {
    EnginePile ours;
    BulletPile bullet;
    ratio.Compare([&] { ours.Step(); }, [&] { bullet.Step(); });
}

KORVANE_BENCH_MAIN()
