// Queries through our physics layer against Bullet called directly with the same shapes, and one simulation
// step of 500 dynamic bodies. Goal: our casts at most 1.3x the direct calls.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_random.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

using namespace Korvane::Platform;

// Times ray casts, sphere sweeps and a simulation step. Boxes() and Queries() hold one generated
// data set, which EngineScene loads into the engine and BulletScene into a bare btCollisionWorld,
// so the paired cases answer the same 10000 queries over the same 2000 boxes. Hits are summed and
// handed to DoNotOptimize, which keeps the casts from being optimized away. The step case stands
// apart: it has its own engine and bodies and no Bullet counterpart.
constexpr int kBoxes = 2000;
constexpr int kQueries = 10000;

using Korvane::Bench::Lcg;

struct BoxSpec {
    Vector3 center, size;
};
struct QuerySpec {
    Vector3 origin, direction;
};

// Generated on the first call and kept for the whole process, so both kinds of scene get identical
// boxes in the same order.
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
            // Without the small x offset, three zero draws would make a zero vector and the
            // normalization would divide by zero; with it they give (1, 0, 0). Unit length matters
            // because the Bullet side multiplies the direction by the cast length to find the end
            // point. The narrow y range keeps the casts nearly level, running along the band of
            // boxes.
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
        // No frame is run here, so this sync is what brings the placed boxes into the physics
        // world before the first query.
        Physics::SyncTransforms();
    }
    ~EngineScene() { Engine::Shutdown(); }
};

void BM_Raycast_Ours(benchmark::State& state) {
    EngineScene scene;
    for (auto _ : state) {
        int hits = 0;
        RaycastHit hit;
        for (const QuerySpec& q : Queries()) hits += Physics::Raycast(q.origin, q.direction, hit, kRayLength) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_SphereCastNonAlloc_Ours(benchmark::State& state) {
    EngineScene scene;
    // Room for 8 hits per sweep; the Bullet side caps its count at the same number.
    std::array<RaycastHit, 8> buffer;
    for (auto _ : state) {
        int hits = 0;
        for (const QuerySpec& q : Queries())
            hits += Physics::SphereCastNonAlloc(q.origin, kSweepRadius, q.direction, buffer, kSweepLength);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// ---- Bullet directly ----

struct BulletScene {
    // Declaration order matters: the dispatcher is built from the configuration, and the world
    // from all three members before it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BulletScene() {
        for (const BoxSpec& b : Boxes()) {
            // BoxSpec holds full edge lengths and btBoxShape takes half extents, so an edge of 3
            // becomes 1.5.
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            // Bullet keeps the raw pointer. Growth of the vector moves only the unique_ptrs, not
            // the shapes, so the pointer stays good.
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.center.x, b.center.y, b.center.z)));
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
        world.updateAabbs();
    }
    // The vectors are declared after the world and so are freed before it. Taking the objects out
    // first keeps the world's own destructor from touching freed ones.
    ~BulletScene() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

void BM_Raycast_Bullet(benchmark::State& state) {
    BulletScene scene;
    for (auto _ : state) {
        int hits = 0;
        for (const QuerySpec& q : Queries()) {
            const btVector3 from(q.origin.x, q.origin.y, q.origin.z);
            const btVector3 to = from + btVector3(q.direction.x, q.direction.y, q.direction.z) * kRayLength;
            // Made anew for each ray, because the callback remembers its closest hit and would
            // ignore farther hits of the next ray.
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            scene.world.rayTest(from, to, cb);
            hits += cb.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// Every hit of the sweep into a buffer, nearest first: what the buffered form does, minus the start overlap.
struct AllSweepHits final : btCollisionWorld::ConvexResultCallback {
    struct Hit {
        const btCollisionObject* object;
        btScalar fraction;
    };
    std::vector<Hit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits.push_back({r.m_hitCollisionObject, r.m_hitFraction});
        // The closest fraction is returned unchanged. Lowering it to this hit's fraction, as a
        // closest-hit callback does, would make Bullet skip the boxes farther along.
        return m_closestHitFraction;
    }
};

// Both sweep cases share this body, so the difference between their times is the cost of the
// overlap test at the start point.
void SphereCastBullet(benchmark::State& state, bool withStartOverlap) {
    BulletScene scene;
    btSphereShape sphere(kSweepRadius);
    AllSweepHits cb;
    struct Touch final : btCollisionWorld::ContactResultCallback {
        int count = 0;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Bullet can also report points with a positive distance, meaning a small gap; zero or
            // less means the shapes touch or overlap.
            if (cp.getDistance() <= 0) ++count;
            return 0;
        }
    };
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const QuerySpec& q : Queries()) {
            const btVector3 from(q.origin.x, q.origin.y, q.origin.z);
            const btVector3 to = from + btVector3(q.direction.x, q.direction.y, q.direction.z) * kSweepLength;
            if (withStartOverlap) {
                // The probe is never added to the world, so the sweep that follows cannot hit it.
                btCollisionObject probe;
                probe.setCollisionShape(&sphere);
                probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
                Touch touch;
                scene.world.contactTest(&probe, touch);
                hits += static_cast<std::size_t>(touch.count);
            }
            // Clearing keeps the vector's capacity, so later queries seldom allocate.
            cb.hits.clear();
            cb.m_closestHitFraction = 1;
            scene.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), cb);
            // Sorting does not alter the count; it is part of the work being compared, putting the
            // nearest hits first.
            std::sort(cb.hits.begin(), cb.hits.end(),
                      [](const AllSweepHits::Hit& a, const AllSweepHits::Hit& b) { return a.fraction < b.fraction; });
            // A sweep through 11 boxes counts as 8, like a full buffer on our side.
            hits += std::min<std::size_t>(cb.hits.size(), 8);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_SphereCastBuffered_Bullet(benchmark::State& state) { SphereCastBullet(state, false); }
void BM_SphereCastBuffered_BulletWithStartOverlap(benchmark::State& state) { SphereCastBullet(state, true); }

// ---- one step of 500 dynamic bodies ----

void BM_Step500Bodies_Ours(benchmark::State& state) {
    EngineConfig config;
    config.consoleLog = false;
    Engine::Create(std::move(config));
    SceneObject* ground = SceneObject::Create("Ground");
    // Centred at the origin and 1 high, the ground has its top at y = 0.5. Bodies start at y = 1
    // or higher and reach 0.5 below their centre, so none starts inside it.
    ground->AddComponent<BoxCollider>()->size = Vector3(100, 1, 100);
    Lcg rng{99};
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 500; ++i) {
        SceneObject* o = SceneObject::Create("Body");
        o->transform().SetPosition({rng.Next(-20, 20), rng.Next(1, 30), rng.Next(-20, 20)});
        // Alternating gives 250 boxes and 250 spheres, all 1 wide.
        if (i % 2 == 0) {
            o->AddComponent<BoxCollider>()->size = Vector3(1.f);
        } else {
            o->AddComponent<SphereCollider>()->radius = 0.5f;
        }
        bodies.push_back(o->AddComponent<Rigidbody>());
    }
    PhysicsWorld& world = Engine::Current().Subsystem<PhysicsWorld>();
    // One step outside the loop keeps the first step's setup for the new bodies out of the figure.
    world.Step(0.02f);
    int n = 0;
    for (auto _ : state) {
        world.Step(0.02f);
        // Keep the pile in motion so the figure is not a sleeping world's.
        if (++n % 100 == 0) {
            // The repositioning itself is not timed. Doing it once per 100 steps, or 2 s of
            // simulated time, also keeps the cost of pausing the timer small.
            state.PauseTiming();
            for (Rigidbody* b : bodies) b->transform().SetPosition({rng.Next(-20, 20), rng.Next(1, 30), rng.Next(-20, 20)});
            state.ResumeTiming();
        }
    }
    // No scene object ends the engine in this case, so a return added above this line would leave
    // it running for the next one.
    Engine::Shutdown();
}

}  // namespace

// Cases normally run in registration order, so each of ours is printed just before its Bullet
// counterpart.
BENCHMARK(BM_Raycast_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raycast_Bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCastNonAlloc_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCastBuffered_Bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCastBuffered_BulletWithStartOverlap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step500Bodies_Ours)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
