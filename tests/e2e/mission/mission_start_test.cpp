// The bundled content on a fresh save: start-up reaches mission 0 in "Game", whose level is built from its
// template, and the hero stands at the spawn point with the camera on it.
#include "characters/main_character_controller.h"
#include "platform/core/find.h"
#include "platform/core/transform.h"
#include "tests/e2e/startup/startup_fixture.h"
#include "toolkit/gameplay/gameplay_helpers.h"
#include "toolkit/tags/tag_extensions.h"
#include "world/level/level_manager.h"
#include "world/spawners/player_spawner.h"
#include "world/targets/target_type_rules.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::World::LevelManager;
using Scripts::World::PlayerSpawner;

TEST_F(StartupTest, AFreshSaveReachesMissionZeroWithTheHeroSpawned) {
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    // Thirty steps of 1/60 s play half a second past the scene load, so the checks below see a
    // level that has run for a while, and the next line also catches a further scene change in
    // that time.
    Step(30, 1.f / 60);
    EXPECT_EQ(scenes.back(), "Game");

    auto* manager = FindFirstObjectOfType<LevelManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsLevelCreated());
    // Stops the test here unless there is exactly one rule, since the next line indexes it.
    ASSERT_EQ(manager->Rules().size(), 1u);
    EXPECT_EQ(manager->Rules()[0]->TargetsCount(), 3);
    EXPECT_NE(SceneObject::Find("Level_0"), nullptr);
    const Scripts::HelpfulScripts::Tags::TaggedObjectSet* enemies = nullptr;
    ASSERT_TRUE(Scripts::HelpfulScripts::Tags::TagExtensions::TryFindAllWithTag("EnemiesTag", enemies));
    // Must equal the rule's target count above: with fewer than three enemies placed, a target of
    // three could not be reached.
    EXPECT_EQ(enemies->Count(), 3u);

    auto* spawner = FindFirstObjectOfType<PlayerSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(spawner->PlayerController(), nullptr);
    EXPECT_TRUE(spawner->PlayerController()->IsPlayer());
    const Vector3 at = spawner->Player()->transform().position();
    // Half a unit of slack each way, so z may lie from -12.5 to -11.5; height is left unchecked.
    EXPECT_NEAR(at.x, 0.f, 0.5f);
    EXPECT_NEAR(at.z, -12.f, 0.5f);
    auto* camera =
        SceneObject::Find("Main Camera")->GetComponent<Scripts::HelpfulScripts::Utils::TransformFollower>();
    ASSERT_NE(camera, nullptr);
    // Compares addresses, so a follower aimed at another transform in the same place fails.
    EXPECT_EQ(camera->_followTarget.Get(), &spawner->Player()->transform());
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(SaveStore::LoadInt("FailedCount", -1), 0);
}

}  // namespace
}  // namespace Korvane::Testing
