/*
 * Drives the arena's two characters through the running engine and checks where they end up.
 * Commands go in as a scripted input file, a held axis or a move order; frames are then stepped,
 * and position, speed and movement mode are read back. The fixture loads the arena anew for each
 * test, so no test depends on where another left a character. Waits for an event have a frame
 * limit, so a character that gets stuck fails the test and does not hang it.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "characters/main_character_controller.h"
#include "characters/motor_input_character.h"
#include "characters/trigger_characters_container.h"
#include "platform/content/content.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/math/mathf.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/render/camera.h"
#include "tests/e2e/arena/arena_fixture.h"

namespace Korvane::Scripts::Characters {
namespace {

using Platform::MovementMode;
using Platform::SceneObject;
using Platform::Vector3;

TEST_F(ArenaTest, TheHeroIsThePlayerWithItsAimZoneAndHealthAndTheEnemyIsNot) {
    Frames(2);
    EXPECT_TRUE(hero->IsPlayer());
    EXPECT_FALSE(enemy->IsPlayer());
    EXPECT_EQ(hero->Health(), 100.f);
    EXPECT_EQ(hero->Shield(), 50.f);
    EXPECT_EQ(enemy->Health(), 30.f);
    auto* input = hero->GetComponent<MotorInputCharacter>();
    ASSERT_NE(input, nullptr);
    EXPECT_NE(input->TriggerCollidersContainer(), nullptr);
    EXPECT_NE(hero->camera.Get(), nullptr);  // found by the "Main Camera" tag
    EXPECT_EQ(hero->maxWalkSpeed, 6.f);      // the hero's own variant of the base template
}

TEST_F(ArenaTest, TheHeroWalksNorthOverTheStepFromAScriptedInputFileAndStopsWhenTheStickIsReleased) {
    std::string error;
    ASSERT_TRUE(
        Platform::InputScript::LoadFile(SourceDir() / "tests/e2e/arena/walk_north.input.jsonl", error))
        << error;
    const Vector3 start = hero->GetPosition();
    float highest = start.y;
    // Frames run one by one to catch the greatest height on the way; the hero is back at ground
    // level by the end, so its last position would not show the step.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        highest = std::max(highest, hero->GetPosition().y);
    }
    // Two seconds at the walk speed of 6 give at most 12 units, so asking for 9 leaves 3 for
    // speeding up and for the step.
    EXPECT_GT(hero->GetPosition().z, start.z + 9.f);
    EXPECT_NEAR(hero->GetPosition().x, start.x, 0.1f);
    EXPECT_GT(highest, 0.25f);  // up onto the step
    EXPECT_GT(hero->GetForwardVector().z, 0.95f);
    Frames(60);
    EXPECT_EQ(hero->GetMovementMode(), MovementMode::Walking);
    EXPECT_TRUE(hero->IsGrounded());
    EXPECT_NEAR(hero->GetPosition().y, 0.f, 0.05f);
    EXPECT_LT(hero->GetSpeed(), 0.01f);
}

TEST_F(ArenaTest, TheHeroWalkingIntoTheLadderClimbsOntoTheLedgeAndTheEdgeGuardStopsItAtTheFarEdge) {
    Frames(2);
    hero->SetPosition(Vector3(10.f, 0.01f, 7.5f));
    Frames(2);
    Platform::InputFeed::SetAxis("Vertical", 1.f);
    ASSERT_TRUE(engine().RunUntil([&] { return hero->IsClimbing(); }, 120));
    // The wait for the climb to begin has to come first: before it the hero is not climbing
    // either, and this condition would hold at once.
    ASSERT_TRUE(engine().RunUntil([&] { return !hero->IsClimbing(); }, 120));
    EXPECT_EQ(hero->GetMovementMode(), MovementMode::Walking);
    EXPECT_NEAR(hero->GetPosition().y, 3.f, 0.05f);
    // At speed 6 these three seconds would cover 18 units, far past the edge, so standing still at
    // height 3 is the guard's work.
    Frames(180);  // three seconds of pushing toward the ledge's far edge at z = 15.5
    EXPECT_NEAR(hero->GetPosition().y, 3.f, 0.05f);
    EXPECT_LT(hero->GetPosition().z, 15.5f);
    EXPECT_EQ(hero->GetMovementMode(), MovementMode::Walking);
    Platform::InputFeed::SetAxis("Vertical", 0.f);
}

TEST_F(ArenaTest, TheEnemyWalksAroundTheWallToAPointByPath) {
    Frames(2);
    const Vector3 target(-10.f, 0.f, 12.f);
    enemy->MoveToLocation(target);
    ASSERT_TRUE(enemy->IsPathFollowing());
    // Read before any frame runs, so this is the length of the whole planned path.
    EXPECT_GT(enemy->remainingDistance(), 9.f);  // around the wall, not through it
    ASSERT_TRUE(engine().RunUntil([&] { return !enemy->HasPath(); }, 900));
    const Vector3 end = enemy->GetPosition();
    // Height is taken out because the target lies at y = 0 and the enemy may stand slightly above
    // it. It may halt at its stopping distance, with 0.3 to spare.
    EXPECT_LT(Platform::Distance(Vector3(end.x, 0.f, end.z), target), enemy->stoppingDistance() + 0.3f);
    EXPECT_EQ(enemy->GetMovementDirection(), Vector3(0.f));
    EXPECT_EQ(enemy->GetMovementMode(), MovementMode::Walking);
}

}  // namespace
}  // namespace Korvane::Scripts::Characters
