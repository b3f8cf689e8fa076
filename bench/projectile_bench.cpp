// 500 bullets in flight for one frame: taken from their pool when idle, moved one physics step and swept for
// what they touch, against plain arrays of positions doing the same casts called directly in the same world.
// Goal: at most 1.3x.
#include <array>
#include <memory>
#include <vector>

#include "bench/bench_random.h"
#include "bench/ratio.h"
#include "characters/projectile_bullet.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/frame_loop.h"
#include "platform/time/time.h"

namespace {

using namespace Korvane::Platform;
using Korvane::Bench::Lcg;
using Korvane::Scripts::Characters::ProjectileBullet;

constexpr int kProjectiles = 500;
constexpr int kObstacles = 200;
constexpr float kSpeed = 40.f;
constexpr float kRadius = 0.05f;
constexpr float kLifetime = 4.f;
// Wide enough that most bullets end by their lifetime: about 2.5 leave and come back from the pool each
// frame, what 500 bullets of sustained fire look like.
constexpr float kHalfArena = 170.f;

struct Launch {
    Vector3 start, direction;
};

const std::vector<Launch>& Launches() {
    static const std::vector<Launch> launches = [] {
        Lcg rng{2024};
        std::vector<Launch> out;
        for (int i = 0; i < kProjectiles; ++i) {
            const Vector3 start(rng.Next(-150, 150), 1.f, rng.Next(-150, 150));
            const Vector3 direction =
                SafeNormalize(Vector3(rng.Next(-1, 1), 0.f, rng.Next(-1, 1)) + Vector3(0.001f, 0, 0));
            out.push_back({start, direction});
        }
        return out;
    }();
    return launches;
}

// A closed arena with boxes inside.
struct Arena {
    Arena() {
        EngineConfig config;
        config.consoleLog = false;
        Engine::Create(std::move(config));
        auto box = [](Vector3 at, Vector3 size) {
            SceneObject* o = SceneObject::Create("Box");
            o->transform().SetPosition(at);
            o->AddComponent<BoxCollider>()->size = size;
        };
        box(Vector3(0, 1, kHalfArena), Vector3(2 * kHalfArena, 4, 1));
        box(Vector3(0, 1, -kHalfArena), Vector3(2 * kHalfArena, 4, 1));
        box(Vector3(kHalfArena, 1, 0), Vector3(1, 4, 2 * kHalfArena));
        box(Vector3(-kHalfArena, 1, 0), Vector3(1, 4, 2 * kHalfArena));
        Lcg rng{7};
        for (int i = 0; i < kObstacles; ++i)
            box(Vector3(rng.Next(-160, 160), 1, rng.Next(-160, 160)),
                Vector3(rng.Next(0.2f, 3), 3, rng.Next(0.2f, 3)));
        for (int i = 0; i < kProjectiles; ++i) {
            SceneObject* o = SceneObject::Create("Bullet");
            o->SetActive(false);
            auto* body = o->AddComponent<Rigidbody>();
            body->SetIsKinematic(true);
            body->useGravity = false;
            o->AddComponent<SphereCollider>()->radius = kRadius;
            o->GetComponent<SphereCollider>()->SetIsTrigger(true);
            auto* bullet = o->AddComponent<ProjectileBullet>();
            bullet->_rigidbody = body;
            bullet->Init(
                kSpeed, [this](Collider&, Vector3, Vector3) { ++oursHits; }, kLifetime);
            pool.push_back(bullet);
        }
        // One real frame: every bullet started once, and a frame time for the lifetimes.
        Fire(true);
        Engine::Current().RunFrames(1, Time::fixedDeltaTime());
        Physics::SyncTransforms();
        for (int i = 0; i < kProjectiles; ++i) {
            positions[i] = Launches()[i].start;
            velocities[i] = Launches()[i].direction * kSpeed;
        }
    }
    ~Arena() { Engine::Shutdown(); }

    // The pool: an idle bullet goes again from its launch point.
    void Fire(bool all) {
        for (int i = 0; i < kProjectiles; ++i)
            if (all || !pool[i]->IsStarted())
                pool[i]->StartProjectile(Launches()[i].start, Launches()[i].direction);
    }
    void Ours() {
        Fire(false);
        Engine& engine = Engine::Current();
        FrameLoop::RunFixedUpdates(engine);  // movement and hit casts
        FrameLoop::RunUpdates(engine);       // lifetimes
    }
    // The same bullets on plain arrays: an idle one starts again at its launch point with a new lifetime
    // countdown, a flying one moves and casts and stops at a hit, and the first countdown of an active one to
    // run out ends it (the components' rules, so both sides restart and cast alike).
    void Baseline() {
        const float step = Time::fixedDeltaTime();
        const float dt = Time::deltaTime();
        for (int i = 0; i < kProjectiles; ++i) {
            if (started[i]) continue;
            started[i] = true;
            positions[i] = Launches()[i].start;
            if (countdownCount[i] < kMaxCountdowns) countdowns[i][countdownCount[i]++] = kLifetime;
        }
        for (int i = 0; i < kProjectiles; ++i) {
            if (!started[i]) continue;
            const Vector3 next = positions[i] + velocities[i] * step;
            const Vector3 path = next - positions[i];
            const float length = Magnitude(path);
            const int count = Physics::SphereCastNonAlloc(positions[i], kRadius, path / length, hits, length,
                                                          kAllLayers, QueryTriggerInteraction::Ignore);
            baselineHits += count;
            if (count > 0)
                started[i] = false;
            else
                positions[i] = next;
        }
        for (int i = 0; i < kProjectiles; ++i) {
            if (!started[i]) continue;
            for (int k = 0; k < countdownCount[i];) {
                if (countdowns[i][k] > 0 && started[i]) {
                    countdowns[i][k++] -= dt;
                    continue;
                }
                countdowns[i][k] = countdowns[i][--countdownCount[i]];
                started[i] = false;
            }
        }
    }

    std::vector<ProjectileBullet*> pool;
    std::array<Vector3, kProjectiles> positions{};
    std::array<Vector3, kProjectiles> velocities{};
    static constexpr int kMaxCountdowns = 8;
    std::array<bool, kProjectiles> started{};
    std::array<std::array<float, kMaxCountdowns>, kProjectiles> countdowns{};
    std::array<int, kProjectiles> countdownCount{};
    std::array<RaycastHit, ProjectileBullet::kMaxHitsPerStep> hits{};
    long oursHits = 0;
    long baselineHits = 0;
};

KORVANE_RATIO(ProjectilesInFlight,
              "characters: 500 pooled bullets, one frame / the same sweeps called directly", 1.3) {
    Arena arena;
    ratio.Compare([&] { arena.Ours(); }, [&] { arena.Baseline(); });
    benchmark::DoNotOptimize(arena.oursHits);
    benchmark::DoNotOptimize(arena.baselineHits);
}

}  // namespace

KORVANE_BENCH_MAIN()
