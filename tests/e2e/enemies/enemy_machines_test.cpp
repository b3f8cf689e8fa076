// The bundled enemy machines in the bundled test arena: the grunt finds the hero, walks to it around the wall
// and attacks; it reacts to damage; a hero destroyed mid-chase sends it back to patrol. The idle enemy turns
// to the hero when hurt. A scripted run writes the grunt's state changes to the trace.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "characters/shootable.h"
#include "platform/content/content.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/fsm/state_machine.h"
#include "platform/math/mathf.h"
#include "platform/nav/nav_mesh_surface.h"
#include "tests/e2e/arena/arena_fixture.h"
#include "tests/support/engine_test.h"
#include "tests/support/scratch_folder.h"

namespace Korvane::Scripts::StateMachineActions {
namespace {

namespace fs = std::filesystem;
using Characters::MainCharacterController;
using Platform::SceneObject;
using Platform::StateMachine;
using Platform::Vector3;

using Characters::SourceDir;

class EnemyMachinesTest : public Characters::ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        brain = enemy->GetComponent<StateMachine>();
        ASSERT_NE(brain, nullptr);
        EXPECT_FALSE(brain->enabled());  // the arena keeps its enemy passive for the character tests
        Frames(2);                       // the hero is published at its first frame
    }
    // Runs until the grunt's machine is in `state`, recording every state it passes through.
    bool RunUntilState(const std::string& state, int maxFrames) {
        return engine().RunUntil(
            [&] {
                visited.insert(brain->ActiveStateName());
                return brain->ActiveStateName() == state;
            },
            maxFrames);
    }
    float EnemyToHero() const {
        const Vector3 a = enemy->GetPosition();
        const Vector3 b = hero->GetPosition();
        return Platform::Distance(Vector3(a.x, 0.f, a.z), Vector3(b.x, 0.f, b.z));
    }

    Characters::Shootable* Rifle() const {
        auto* slot = enemy->GetComponent<Characters::MotorInventoryEquipment>();
        return slot != nullptr ? dynamic_cast<Characters::Shootable*>(slot->CurrentEquippable()) : nullptr;
    }
    // Frames while counting the rifle's shots: each shot takes the next projectile of its pool.
    int ShotsDuring(int frames) {
        Characters::Shootable* rifle = Rifle();
        int shots = 0;
        for (int i = 0; i < frames; ++i) {
            const int before = rifle->ProjectileIndex();
            Frames(1);
            visited.insert(brain->ActiveStateName());
            if (rifle->ProjectileIndex() != before) ++shots;
        }
        return shots;
    }

    StateMachine* brain = nullptr;
    std::set<std::string> visited;
};

// The wall spans x -14..-6 at z 8..9; the grunt stands south of it, the hero north.
TEST_F(EnemyMachinesTest, TheGruntFindsTheHeroWalksToItAroundTheWallAndAttacks) {
    hero->SetPosition(Vector3(-10.f, 0.01f, 13.f));
    Frames(2);
    brain->SetEnabled(true);
    ASSERT_TRUE(RunUntilState("Chase", 300));
    // The sight ray tests the character layer alone: the wall between them does not hide the hero.
    const Vector3 noticedAt = enemy->GetPosition();
    EXPECT_LT(noticedAt.z, 8.f);
    EXPECT_LT(std::abs(noticedAt.x + 10.f), 3.f);
    float widest = 0;
    ASSERT_TRUE(engine().RunUntil(
        [&] {
            widest = std::max(widest, std::abs(enemy->GetPosition().x + 10.f));
            return brain->ActiveStateName() == "Attack";
        },
        900));
    EXPECT_GT(widest, 3.9f);  // around an end of the wall, not through it
    EXPECT_LT(EnemyToHero(), 2.f);
    EXPECT_GT(enemy->GetPosition().z, 9.f);
}

// The hero's shield takes the first shots, then its health falls; a dead hero is shot no more, neither while
// its body is there nor once it is gone. It dies by the grunt's own shots, or by a killing hit from elsewhere.
class GruntKillsTest : public EnemyMachinesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GruntKillsTest, TheGruntShootsTheHeroUntilItsHealthFallsAndStopsOnceTheHeroIsDead) {
    const bool byTheGrunt = GetParam();
    hero->SetPosition(Vector3(-10.f, 0.01f, 13.f));
    Frames(2);
    ASSERT_NE(Rifle(), nullptr);
    const float fullHealth = hero->Health();
    ASSERT_GT(fullHealth, 0.f);
    brain->SetEnabled(true);
    ASSERT_TRUE(RunUntilState("Attack", 1200));
    ASSERT_TRUE(engine().RunUntil([&] { return hero->Health() < fullHealth; }, 3600));
    EXPECT_FALSE(hero->IsDead());
    EXPECT_LT(EnemyToHero(), 2.f);

    const Platform::Ref<MainCharacterController> dead{hero};
    if (byTheGrunt)
        ASSERT_TRUE(engine().RunUntil([&] { return hero->IsDead(); }, 3600));
    else
        hero->TakeDamage(0.f, Vector3(0.f), false, false, false, true);
    ASSERT_TRUE(hero->IsDead());
    EXPECT_EQ(hero->Health(), 0.f);
    hero = nullptr;
    Frames(2);  // a shot decided before the death still leaves the muzzle; the grunt leaves its attack
    visited.clear();
    EXPECT_EQ(ShotsDuring(390), 0);  // neither at the body in its last moments nor after it is removed
    EXPECT_FALSE(dead);
    EXPECT_EQ(visited.count("Attack"), 0u);
    EXPECT_EQ(visited.count("Chase"), 0u);
}
INSTANTIATE_TEST_SUITE_P(ByTheGruntOrAKillingHit, GruntKillsTest, ::testing::Bool());

TEST_F(EnemyMachinesTest, AHeroDestroyedMidChaseSendsTheGruntBackToPatrolWithoutTouchingIt) {
    hero->SetPosition(Vector3(-10.f, 0.01f, 13.f));
    Frames(2);
    brain->SetEnabled(true);
    ASSERT_TRUE(RunUntilState("Chase", 300));
    Frames(30);
    ASSERT_EQ(brain->ActiveStateName(), "Chase");
    Platform::Object::Destroy(&hero->sceneObject());
    hero = nullptr;
    visited.clear();
    ASSERT_TRUE(RunUntilState("Patrol", 300));
    Frames(120);
    EXPECT_NE(brain->ActiveStateName(), "Chase");
    EXPECT_FALSE(brain->FindVariable<Platform::Ref<SceneObject>>("Player")->Value());
}

TEST_F(EnemyMachinesTest, AHurtGruntTurnsToTheHeroAndChasesIt) {
    brain->SetEnabled(true);
    ASSERT_TRUE(RunUntilState("Patrol", 60));
    enemy->OnDamage.Invoke(5.f, Vector3(0.f, 0.f, 1.f));
    Frames(1);
    EXPECT_EQ(brain->ActiveStateName(), "React");
    ASSERT_TRUE(RunUntilState("Chase", 120));
}

TEST_F(EnemyMachinesTest, TheIdleEnemyStandsStillAndTurnsToTheHeroWhenHurt) {
    brain->asset = Platform::Ref<Platform::StateMachineAsset>(
        dynamic_cast<Platform::StateMachineAsset*>(Platform::Content::LoadAsset("fsm/EnemyIdle")));
    ASSERT_TRUE(brain->asset);
    hero->SetPosition(Vector3(4.f, 0.01f, 4.f));  // due east of the enemy at (-10, 0, 4)
    Frames(2);
    brain->SetEnabled(true);
    const Vector3 start = enemy->GetPosition();
    Frames(60);
    EXPECT_EQ(brain->ActiveStateName(), "Idle");
    EXPECT_LT(Platform::Distance(enemy->GetPosition(), start), 0.05f);
    enemy->OnDamage.Invoke(5.f, Vector3(0.f, 0.f, 1.f));
    Frames(60);
    EXPECT_EQ(brain->ActiveStateName(), "Turn");
    EXPECT_GT(enemy->GetForwardVector().x, 0.95f);
    EXPECT_LT(Platform::Distance(enemy->GetPosition(), start), 0.05f);
}

// The get-up clip (non-looping) played as an action clip; a clip that ends after its state was left is no end
// of the next visit's clip.
TEST_F(EnemyMachinesTest, AnActionClipEndingAfterItsStateWasLeftDoesNotEndTheNextVisit) {
    const nlohmann::json file = {
        {"$id", "fsm/ClipTest"},
        {"$type", "StateMachineAsset"},
        {"name", "ClipTest"},
        {"start", "Play"},
        {"states",
         {{{"name", "Play"},
           {"actions",
            {{{"type", "MotorPlayAnimation"},
              {"fields",
               {{"clipToPlay", {{"$asset", "anim/characters/GetUpFromBack"}}},
                {"endOnComplete", true},
                {"layerIndex", 1}}}}}},
           {"transitions", {{{"event", "Leave"}, {"to", "Away"}}, {{"event", "FINISHED"}, {"to", "Away"}}}}},
          {{"name", "Away"},
           {"actions", nlohmann::json::array({{{"type", "SendEventAction"}, {"fields", {{"delay", 100}}}}})},
           {"transitions", {{{"event", "Back"}, {"to", "Play"}}}}}}}};
    brain->asset = Platform::Ref<Platform::StateMachineAsset>(
        &Platform::StateMachineAsset::FromJson(file, "fsm/ClipTest.fsm.json"));
    brain->SetEnabled(true);
    Frames(5);
    ASSERT_EQ(brain->ActiveStateName(), "Play");
    ASSERT_TRUE(RunUntilState("Away", 600));  // the clip's own end finishes the first visit
    brain->SendEvent("Back");
    Frames(5);
    ASSERT_EQ(brain->ActiveStateName(), "Play");
    brain->SendEvent("Leave");
    ASSERT_EQ(brain->ActiveStateName(), "Away");
    Frames(240);  // that play's clip ends while the machine is away
    brain->SendEvent("Back");
    Frames(3);
    EXPECT_EQ(brain->ActiveStateName(), "Play");
}

TEST(EnemyTrace, AScriptedRunOfTheArenaTracesTheGruntsStateChanges) {
    const Testing::ScratchFolder scratch("korvane_enemy_trace_");
    const fs::path& dir = scratch.path();
    fs::create_directories(dir / "save");
    fs::copy(SourceDir() / "content", dir / "content", fs::copy_options::recursive);
    {  // the arena as the first scene, with its grunt awake
        nlohmann::json project = nlohmann::json::parse(std::ifstream(dir / "content/project.json"));
        project["startScene"] = "TestArena";
        std::ofstream(dir / "content/project.json") << project.dump(1);
        nlohmann::json arena =
            nlohmann::json::parse(std::ifstream(dir / "content/scenes/TestArena.scene.json"));
        for (auto& object : arena["objects"])
            if (object["id"] == "enemy") object["overrides"]["enemy/brain.enabled"] = true;
        std::ofstream(dir / "content/scenes/TestArena.scene.json") << arena.dump(1);
    }
    std::vector<std::string> args{"korvane",
                                  "run",
                                  "--quiet",
                                  "--content",
                                  (dir / "content").string(),
                                  "--save-dir",
                                  (dir / "save").string(),
                                  "--frames",
                                  "600",
                                  "--trace",
                                  (dir / "trace.jsonl").string(),
                                  "--input",
                                  (SourceDir() / "tests/e2e/arena/walk_north.input.jsonl").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ASSERT_EQ(App::Main(static_cast<int>(argv.size()), argv.data()), 0);

    std::vector<std::string> states;
    std::ifstream trace(dir / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("kind", "") == "stateChange" &&
            entry.value("object", "") == "Enemy")
            states.push_back(entry.value("to", ""));
    }
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "Find");
    EXPECT_NE(std::find(states.begin(), states.end(), "Patrol"), states.end());
    // The hero walks north to within sight of the grunt, which goes after it.
    EXPECT_NE(std::find(states.begin(), states.end(), "Chase"), states.end());
}

}  // namespace
}  // namespace Korvane::Scripts::StateMachineActions
