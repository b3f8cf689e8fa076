// One frame of mission 1 as the game runs it headless, on the bundled content: the "Game" scene with its
// level, level manager, hero, follow camera and popup canvas (and whatever the scene gains later), with 50
// grunts alive against the same level with every grunt gone, in one run. The difference over 50 is the time
// per enemy; the goal is the whole frame with 50 under 1 ms. Needs the bundled content (KORVANE_SOURCE_DIR,
// else the working folder).
//
// The mission is reached the way a player reaches it: the save says mission 0 is won, so the boot routes to
// the map, and the map's choice of mission 1 loads "Game". The frame is the engine's fixed 1/60 s frame.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/run_report.h"
#include "characters/main_character_controller.h"
#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/mission_info.h"
#include "platform/assets/assets.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/find.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/fsm/state_machine.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/save/save_store.h"
#include "toolkit/tags/tag_extensions.h"
#include "world/interactive/kill_trigger.h"
#include "world/level/level_manager.h"
#include "world/spawners/player_spawner.h"

namespace {

using namespace Korvane::Platform;
using Korvane::Scripts::Characters::MainCharacterController;
using Korvane::Scripts::HelpfulScripts::Tags::TagExtensions;
using Korvane::Scripts::HelpfulScripts::Tags::TaggedObjectSet;
using Korvane::Scripts::Utils::GameValues;
using Korvane::Scripts::Utils::GameValuesKeys;
using Korvane::Scripts::World::KillTrigger;
using Korvane::Scripts::World::LevelManager;
using Korvane::Scripts::World::PlayerSpawner;

constexpr int kEnemies = 50;
constexpr int kMission = 1;
// The cost of a frame grows by about half while the grunts that find the hero gather round it, and levels
// off once they have: the timed frames start 20 s in, when the crowd has settled, and are always the same
// 10 s of play, so every repetition and every run times the same frames (the seed fixes the rest).
constexpr int kWarmUpFrames = 1200;
constexpr int kTimedFrames = 600;
constexpr float kFrame = 1.f / 60;
constexpr double kGoalMs = 1.0;
const char* const kEnemyTemplate = "templates/characters/Enemy";

std::filesystem::path ContentDir() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "content";
}

std::vector<SceneObject*> Enemies() {
    std::vector<SceneObject*> found;
    const TaggedObjectSet* set = nullptr;
    if (TagExtensions::TryFindAllWithTag(LevelManager::kEnemiesTag, set) && set != nullptr)
        for (SceneObject* enemy : *set)
            if (enemy != nullptr && !enemy->IsDestroyRequested()) found.push_back(enemy);
    return found;
}

int AliveEnemies() {
    int alive = 0;
    for (SceneObject* enemy : Enemies())
        if (auto* controller = enemy->GetComponent<MainCharacterController>();
            controller && !controller->IsDead())
            ++alive;
    return alive;
}

// Mission 1 booted, built and brought to `enemies` grunts alive, warmed up; the engine lives as long as this.
class MissionOne {
public:
    explicit MissionOne(int enemies) {
        save_ =
            std::filesystem::temp_directory_path() / ("korvane_mission_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(save_);
        EngineConfig config;
        config.consoleLog = false;
        config.saveDir = save_;
        config.contentDir = ContentDir();
        config.randomSeed = 20;  // the same patrols and rolls in both cases and every run
        if (!Content::LoadProjectSettings(config.contentDir, config.settings)) {
            error_ = "the bundled content's settings failed to load";
            return;
        }
        Engine& engine = Engine::Create(std::move(config));
        engineMade_ = true;
        Korvane::App::InstallGameServices();
        SceneManager::sceneLoaded().Add([this](Scene& scene, LoadSceneMode) { scene_ = scene.name(); });
        if (!Content::Mount(ContentDir())) {
            error_ = "the bundled content failed to mount";
            return;
        }
        // A player who has won mission 0 boots to the map.
        (void)SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), 0);
        (void)SaveStore::SaveBool(GameValuesKeys::Key(GameValues::IsLevelCompleted, 0), true);
        if (SceneManager::LoadSceneNow("StartScene") == nullptr ||
            !engine.RunUntil([this] { return scene_ == LevelManager::kMapScene; }, 600)) {
            error_ = "the boot did not reach the map";
            return;
        }
        auto* container = Korvane::Scripts::Game::AssetContainer::Instance();
        auto* missions = container != nullptr ? container->MissionInfos() : nullptr;
        if (missions == nullptr) {
            error_ = "there is no mission catalogue";
            return;
        }
        missions->StartMission(kMission);  // what the map's mission button does
        PlayerSpawner* spawner = nullptr;
        const bool built = engine.RunUntil(
            [&] {
                if (scene_ != "Game") return false;
                auto* manager = FindFirstObjectOfType<LevelManager>();
                spawner = FindFirstObjectOfType<PlayerSpawner>();
                return manager != nullptr && manager->IsLevelCreated() && spawner != nullptr &&
                       spawner->PlayerController() != nullptr;
            },
            600);
        if (!built) {
            error_ = "mission 1's level was not built with the hero spawned";
            return;
        }
        hero_ = Ref<MainCharacterController>(spawner->PlayerController());
        // The grunts' hits go through TakeDamage, which an invincible character ignores: the hero stays
        // alive and standing however long the measurement runs, so no failure popup or revive enters it.
        hero_->IsInvincible = true;
        home_ = hero_->transform().position();
        // A kill zone kills through invincibility, grunts too: the level's are removed, so the hero's run
        // and the chase cannot end in one and every frame timed has all its grunts.
        std::vector<KillTrigger*> traps;
        FindObjectsOfType(traps);
        for (KillTrigger* trap : traps) Object::Destroy(&trap->sceneObject());
        if (!SetEnemyCount(enemies)) return;
        for (int frame = 0; frame < kWarmUpFrames; ++frame) Step();
        if (!HeroAlive()) {
            error_ = "the hero died in the warm-up";
            return;
        }
        if (AliveEnemies() != enemies) {
            error_ = "the grunts alive after the warm-up are " + std::to_string(AliveEnemies()) + ", not " +
                     std::to_string(enemies);
            return;
        }
    }
    ~MissionOne() {
        if (engineMade_) Engine::Shutdown();
        std::filesystem::remove_all(save_);
    }
    MissionOne(const MissionOne&) = delete;
    MissionOne& operator=(const MissionOne&) = delete;

    const std::string& Error() const { return error_; }
    bool HeroAlive() const { return hero_.Get() != nullptr && !hero_->IsDead(); }

    // The hero runs round a circle about its spawn point, so the grunts that see it keep planning toward a
    // moving target and the camera keeps following, as in play.
    // A hero gone (which the caller reports) is not moved.
    void Step() {
        const float t = static_cast<float>(++frame_) * 0.02f;
        if (MainCharacterController* hero = hero_.Get())
            hero->SetPosition(home_ + Vector3(6.f * std::cos(t), 0.f, 6.f * std::sin(t)));
        Engine::Current().RunFrame(kFrame);
    }

private:
    // The level's own grunts stay; more are spread over the level's ground in a lattice (the baseline
    // destroys them all). Destruction takes effect at the end of the next frame.
    bool SetEnemyCount(int target) {
        std::vector<SceneObject*> present = Enemies();
        while (static_cast<int>(present.size()) > target) {
            Object::Destroy(present.back());
            present.pop_back();
        }
        const int missing = target - static_cast<int>(present.size());
        SceneObject* level = SceneObject::Find("Level_" + std::to_string(kMission));
        SceneObject* ground = SceneObject::Find("Ground");
        const BoxCollider* box = ground != nullptr ? ground->GetComponent<BoxCollider>() : nullptr;
        if (missing > 0 && (level == nullptr || box == nullptr)) {
            error_ = "mission 1's level has no Level_1 root or no Ground box";
            return false;
        }
        if (missing > 0) {
            // Cells 3 m inside the ground's edges, the ones within 4 m of the hero's spawn left out.
            const Vector3 centre = ground->transform().position();
            const float halfX = box->size.x * 0.5f - 3.f;
            const float halfZ = box->size.z * 0.5f - 3.f;
            const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(missing) * 1.3f))) + 1;
            std::vector<Vector3> cells;
            for (int row = 0; row < side; ++row)
                for (int column = 0; column < side; ++column) {
                    const Vector3 at(centre.x - halfX + 2.f * halfX * static_cast<float>(column) / (side - 1),
                                     0.01f,
                                     centre.z - halfZ + 2.f * halfZ * static_cast<float>(row) / (side - 1));
                    const Vector3 off = at - home_;
                    if (off.x * off.x + off.z * off.z > 16.f) cells.push_back(at);
                }
            if (static_cast<int>(cells.size()) < missing) {
                error_ = "the ground has room for " + std::to_string(cells.size()) + " grunts, not " +
                         std::to_string(missing);
                return false;
            }
            // Every other cell first, so a count below the lattice's still covers the whole ground.
            std::vector<Vector3> order;
            for (std::size_t first : {0u, 1u})
                for (std::size_t i = first; i < cells.size(); i += 2) order.push_back(cells[i]);
            for (int i = 0; i < missing; ++i) {
                Ref<SceneObject> made =
                    Assets::Instantiate(AssetReference(kEnemyTemplate), order[i], Euler(0.f, 180.f, 0.f),
                                        Ref<Transform>(&level->transform()));
                if (made.Get() == nullptr) {
                    error_ = std::string("the template failed to instantiate: ") + kEnemyTemplate;
                    return false;
                }
            }
        }
        Step();  // the destructions take effect, the newcomers start
        if (static_cast<int>(Enemies().size()) != target) {
            error_ = "the level holds " + std::to_string(Enemies().size()) + " grunts, not " +
                     std::to_string(target);
            return false;
        }
        return true;
    }

    std::filesystem::path save_;
    std::string scene_;
    std::string error_;
    bool engineMade_ = false;
    Ref<MainCharacterController> hero_;
    Vector3 home_{0.f};
    int frame_ = 0;
};

void BM_MissionOneFrame(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    MissionOne mission(enemies);
    if (!mission.Error().empty()) {
        state.SkipWithError(mission.Error().c_str());
        return;
    }
    for (auto _ : state) mission.Step();
    if (!mission.HeroAlive()) {
        state.SkipWithError("the hero died in the timed frames");
        return;
    }
    std::map<std::string, int> states;
    for (SceneObject* enemy : Enemies())
        if (auto* brain = enemy->GetComponent<StateMachine>()) ++states[brain->ActiveStateName()];
    state.counters["alive_at_end"] = AliveEnemies();
    state.counters["chasing_at_end"] = states["Chase"] + states["Attack"];
    state.counters["patrolling_at_end"] = states["Patrol"];
    state.counters["hero_alive"] = mission.HeroAlive() ? 1 : 0;
    // A completed level freezes itself, which would time a stopped frame: this must read 0.
    const auto* manager = FindFirstObjectOfType<LevelManager>();
    state.counters["level_completed"] = manager != nullptr && manager->IsCompleted() ? 1 : 0;
}
BENCHMARK(BM_MissionOneFrame)
    ->ArgName("enemies")
    ->Arg(0)
    ->Arg(kEnemies)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMicrosecond);

// The console table as usual, and afterwards the figures the goal is about, from the two cases' medians
// (CPU time, which leaves out the time the process waited for a core).
class MissionReporter final : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds_[run.run_name.args].push_back(run.GetAdjustedCPUTime() /
                                                      benchmark::GetTimeUnitMultiplier(run.time_unit));
        ConsoleReporter::ReportRuns(runs);
    }

    // A filter may leave one case out: the per-enemy figure needs both. The fastest repetition is the one
    // other processes disturbed least (on a shared machine the median moves with their load).
    void Summarise() const {
        const std::string noneArgs = "enemies:0";
        const std::string fullArgs = "enemies:" + std::to_string(kEnemies);
        const double none = Pick(noneArgs, false);
        const double full = Pick(fullArgs, false);
        std::printf("\nmission 1 frame (CPU time, median of the repetitions; fastest in brackets):\n");
        if (none >= 0) std::printf("  0 enemies:  %.3f ms (%.3f)\n", none * 1e3, Pick(noneArgs, true) * 1e3);
        if (full >= 0)
            std::printf("  %d enemies: %.3f ms (%.3f), goal < %.1f ms: %s\n", kEnemies, full * 1e3,
                        Pick(fullArgs, true) * 1e3, kGoalMs, full * 1e3 < kGoalMs ? "ok" : "OVER GOAL");
        if (none >= 0 && full >= 0)
            std::printf("  per enemy:  %.2f us (%.2f)\n", (full - none) / kEnemies * 1e6,
                        (Pick(fullArgs, true) - Pick(noneArgs, true)) / kEnemies * 1e6);
        if (none < 0 || full < 0) std::printf("  (a case did not run, see above)\n");
    }

private:
    // The median (or the fastest) of a case's repetitions in seconds; -1 when the case did not run.
    double Pick(const std::string& args, bool fastest) const {
        auto it = seconds_.find(args);
        if (it == seconds_.end() || it->second.empty()) return -1;
        std::vector<double> sorted = it->second;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        if (fastest) return sorted.front();
        return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    const auto options = isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular
                                                    : benchmark::ConsoleReporter::OO_Tabular;
    MissionReporter reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.Summarise();
    return 0;
}
