// One frame of the bundled test arena with 50 grunts running their chasing machine after a hero that keeps
// moving: the machines, the motors, path planning and the sight casts together. Reported per enemy; the goal
// is the whole frame under 1 ms. Needs the bundled content (KORVANE_SOURCE_DIR, else the working folder).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/main_character_controller.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/instantiate.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/fsm/state_machine.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/random/random.h"

namespace {

using namespace Korvane::Platform;
using Korvane::Scripts::Characters::MainCharacterController;

constexpr int kEnemies = 50;

std::filesystem::path ContentDir() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "content";
}

struct Arena {
    MainCharacterController* hero = nullptr;
    std::vector<StateMachine*> brains;
    bool ok = false;

    Arena() {
        EngineConfig config;
        config.consoleLog = false;
        config.contentDir = ContentDir();
        if (!Content::LoadProjectSettings(config.contentDir, config.settings)) return;
        Engine::Create(std::move(config));
        Random::InitState(20);
        if (!Content::Mount(ContentDir()) || SceneManager::LoadSceneNow("TestArena") == nullptr) return;
        SceneObject* navigation = SceneObject::Find("Navigation");
        SceneObject* enemy = SceneObject::Find("Enemy");
        SceneObject* heroObject = SceneObject::Find("Hero");
        if (navigation == nullptr || enemy == nullptr || heroObject == nullptr) return;
        if (!navigation->GetComponent<NavMeshSurface>()->BuildNavMesh()) return;
        hero = heroObject->GetComponent<MainCharacterController>();
        hero->SetPosition(Vector3(0.f, 0.01f, 0.f));
        // A ring of grunts around the middle, all within sight of the hero.
        for (int i = 0; i < kEnemies; ++i) {
            const float a = static_cast<float>(i) * 6.2831853f / kEnemies;
            const float r = 9.f + static_cast<float>(i % 3) * 2.f;
            SceneObject* copy = i == 0 ? enemy : Instantiate(*enemy);
            copy->GetComponent<MainCharacterController>()->SetPosition(
                Vector3(r * std::cos(a), 0.01f, r * std::sin(a)));
            brains.push_back(copy->GetComponent<StateMachine>());
        }
        for (StateMachine* brain : brains) brain->SetEnabled(true);
        Engine::Current().RunFrames(120, 1.f / 60);  // starts, finds the hero, most are chasing
        ok = true;
    }
    ~Arena() { Engine::Shutdown(); }

    // The hero runs round a circle, so the chase keeps planning toward a moving target.
    void MoveHero(int frame) const {
        const float t = static_cast<float>(frame) * 0.02f;
        hero->SetPosition(Vector3(6.f * std::cos(t), 0.01f, 6.f * std::sin(t)));
    }
};

void BM_EnemiesFrame(benchmark::State& state) {
    Arena arena;
    if (!arena.ok) {
        state.SkipWithError("the bundled arena failed to load");
        return;
    }
    int frame = 0;
    int chasing = 0;
    for (auto _ : state) {
        arena.MoveHero(++frame);
        Engine::Current().RunFrame(1.f / 60);
    }
    for (StateMachine* brain : arena.brains) chasing += brain->ActiveStateName() == "Chase" ? 1 : 0;
    state.counters["enemies"] = kEnemies;
    state.counters["chasing_at_end"] = chasing;
    state.counters["per_enemy_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEnemies,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kEnemies);
}

}  // namespace

BENCHMARK(BM_EnemiesFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
