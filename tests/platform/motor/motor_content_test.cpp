/*
 * Loads a small scene from JSON and checks that a motor, a navigation surface and an agent arrive
 * with the field values written there. The scene text is written to disk, its root is mounted and
 * the scene is loaded by name, in that order. The values are read before any frame runs, since
 * stepping changes the movement mode. After that the hero lands, the navigation mesh is built and
 * the agent is given a goal on it.
 */
#include "platform/content/content.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/motor/character_motor.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Platform {
namespace {

using Testing::ContentTest;

// The ground is 1 thick and centred at -0.5, so its top is at y = 0 and the hero starts 0.01 above
// it.
constexpr const char* kLevel = R"({ "$id": "scenes/Yard", "$type": "Scene", "name": "Yard", "objects": [
  { "name": "Ground", "transform": { "position": [0, -0.5, 0] },
    "components": [ { "type": "BoxCollider", "fields": { "size": [20, 1, 20] } } ] },
  { "name": "Navigation", "components": [ { "type": "NavMeshSurface", "fields": { "agentRadius": 0.4 } } ] },
  { "name": "Hero", "transform": { "position": [0, 0.01, 0] }, "components": [
      { "type": "CharacterMotor", "fields": { "maxWalkSpeed": 3.5, "stepOffset": 0.3, "slopeLimit": 40,
          "collisionLayers": ["Default"], "gravity": [0, -20, 0], "movementMode": 2, "rotationMode": 4 } },
      { "type": "NavMeshAgent", "fields": { "speed": 2, "stoppingDistance": 1, "autoBraking": false } } ] } ] })";

class MotorContentTest : public ContentTest {};

TEST_F(MotorContentTest, MotorSurfaceAndAgentArePlacedFromContentWithTheirFields) {
    Write("scenes/Yard.scene.json", kLevel);
    ASSERT_TRUE(Content::Mount(root));
    ASSERT_NE(SceneManager::LoadSceneNow("Yard"), nullptr);
    ASSERT_EQ(Content::ErrorCount(), 0) << OnlyError();

    SceneObject* hero = SceneObject::Find("Hero");
    ASSERT_NE(hero, nullptr);
    auto* motor = hero->GetComponent<CharacterMotor>();
    ASSERT_NE(motor, nullptr);
    EXPECT_FLOAT_EQ(motor->maxWalkSpeed, 3.5f);
    EXPECT_FLOAT_EQ(motor->stepOffset, 0.3f);
    // The layer name turns into a mask with bit 0 set, which is the value 1.
    EXPECT_EQ(motor->collisionLayers.value, 1);
    EXPECT_EQ(motor->gravity, Vector3(0.f, -20.f, 0.f));
    EXPECT_EQ(motor->GetMovementMode(), MovementMode::Falling);  // content stores the numbers
    EXPECT_EQ(motor->GetRotationMode(), RotationMode::Custom);
    // The capsule on a kinematic body is made at Awake.
    ASSERT_NE(hero->GetComponent<CapsuleCollider>(), nullptr);
    // The scene text lists neither a collider nor a body for the hero.
    ASSERT_NE(hero->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(hero->GetComponent<Rigidbody>()->isKinematic());

    // Falling 0.01 at 20 units/s² takes about 0.03 s.
    Step(30);
    EXPECT_EQ(motor->GetMovementMode(), MovementMode::Walking);  // landed

    auto* surface = SceneObject::Find("Navigation")->GetComponent<NavMeshSurface>();
    EXPECT_FLOAT_EQ(surface->agentRadius, 0.4f);
    // The mesh has to exist before a destination is set, as the path is searched on it.
    ASSERT_TRUE(surface->BuildNavMesh());
    auto* agent = hero->GetComponent<NavMeshAgent>();
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 1.f);
    // The ground reaches 10 from the origin on both axes, so this goal can be reached in full.
    EXPECT_TRUE(agent->SetDestination(Vector3(5.f, 0.f, 5.f)));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
}

}  // namespace
}  // namespace Korvane::Platform
