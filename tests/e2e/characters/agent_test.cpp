/*
 * Walks characters over a navigation mesh built on a flat floor and checks the movement direction
 * their path following produces. Each test builds the level first, then a walker, lets it run two
 * steps and only then asks for a destination. Where the agent's state matters before the character
 * moves, the test syncs the agent by hand instead of waiting for the next step. The cases cover
 * slowing near the goal, a frozen walk, the stopping distance and the ways a path ends.
 */
#include <cmath>
#include <string>

#include "characters/custom_agent_character.h"
#include "platform/math/mathf.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "tests/e2e/characters/character_fixture.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

class AgentCharacterTest : public CharacterTest {
protected:
    // The object stays inactive until the agent and the controller are both attached and the
    // speeds are set, so activation sees the finished setup. The scene object owns the controller;
    // the returned reference is only borrowed.
    MainCharacterController& Walker(Vector3 position) {
        SceneObject* o = SceneObject::Create("Walker");
        o->SetActive(false);
        o->transform().SetPosition(position);
        o->AddComponent<Platform::NavMeshAgent>();
        auto* c = o->AddComponent<MainCharacterController>();
        c->maxWalkSpeed = 5.f;
        c->maxAcceleration = 50.f;
        o->SetActive(true);
        return *c;
    }
    // The floor has to exist before the mesh is built from it, and the mesh before a walker is
    // given a destination. The return type is void because ASSERT_TRUE needs that.
    void BuildLevel() {
        Floor();
        auto* surface = SceneObject::Create("Navigation")->AddComponent<Platform::NavMeshSurface>();
        ASSERT_TRUE(surface->BuildNavMesh());
    }
};

struct BrakingCase {
    const char* name;
    float distance;  // to the destination, with a braking distance of 10
    float minAnalogWalkSpeed;
    bool halfMovementDirection;
    // This is the distance divided by 10, held between 0.1 and 1. The minimum analog speed and the
    // half-speed cap do not change it; they show only in directionLength.
    float ratio;
    float directionLength;  // of the movement direction after one simulation step
};

class BrakingTest : public AgentCharacterTest, public testing::WithParamInterface<BrakingCase> {};

TEST_P(BrakingTest, TheSpeedFallsWithTheRemainingDistanceButNotBelowATenthOrTheMinimumAnalogSpeed) {
    const BrakingCase& param = GetParam();
    BuildLevel();
    MainCharacterController& c = Walker(Vector3(0.f, 0.01f, 0.f));
    c.SetBrakingDistance(10.f);
    // The shortest case is 0.5 units long, which the default stopping distance of 1 would reject
    // without setting a destination.
    c.SetStoppingDistance(0.1f);
    c.minAnalogWalkSpeed = param.minAnalogWalkSpeed;
    c._halfMovementDirection = param.halfMovementDirection;
    Simulate(2);
    c.MoveToLocation(Vector3(param.distance, 0.f, 0.f));
    ASSERT_TRUE(c.IsPathFollowing());
    // Syncing by hand makes the ratio readable while the walker is still at its start, so the full
    // distance of the case applies.
    c.SyncNavMeshAgent();
    EXPECT_NEAR(c.brakingRatio(), param.ratio, 0.02f);
    Simulate(1);
    EXPECT_NEAR(Platform::Magnitude(c.GetMovementDirection()), param.directionLength, 0.02f);
}

// At 0.5 units, 0.5 / 10 = 0.05 is raised to 0.1; at 20 units, 2 is cut to 1. With a minimum
// analog speed of 2 and a maximum of 5, the direction is raised from 0.1 to 2 / 5 = 0.4 while the
// ratio stays 0.1.
INSTANTIATE_TEST_SUITE_P(
    Distances, BrakingTest,
    testing::Values(BrakingCase{"NearTheEndATenth", 0.5f, 0.f, false, 0.1f, 0.1f},
                    BrakingCase{"HalfwayHalf", 5.f, 0.f, false, 0.5f, 0.5f},
                    BrakingCase{"BeyondTheBrakingDistanceFull", 20.f, 0.f, false, 1.f, 1.f},
                    BrakingCase{"RaisedToTheMinimumAnalogSpeed", 0.5f, 2.f, false, 0.1f, 0.4f},
                    BrakingCase{"WalkingIsCappedAtHalf", 20.f, 0.f, true, 1.f, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgentCharacterTest, AZeroDesiredVelocityOnAValidPathGivesAZeroDirectionNotNaN) {
    BuildLevel();
    MainCharacterController& c = Walker(Vector3(0.f, 0.01f, 0.f));
    // A zero velocity has no unit direction, and a minimum of 1 over a maximum frozen to 0 is not
    // finite, so this setup would expose either division in the result.
    c.minAnalogWalkSpeed = 1.f;
    Simulate(2);
    c.MoveToLocation(Vector3(10.f, 0.f, 0.f));
    c.SetMovementValues(true, true);  // an ability freezes the walk: the agent's speed follows to 0
    c.SyncNavMeshAgent();
    ASSERT_EQ(c.GetNavMeshAgent()->desiredVelocity(), Vector3(0.f));
    Simulate(1);
    // The freeze stops the walker without cancelling its path, so the walk can go on once the
    // speed is restored.
    EXPECT_TRUE(c.IsPathFollowing());
    EXPECT_TRUE(Platform::IsFinite(c.GetMovementDirection()));
    EXPECT_EQ(c.GetMovementDirection(), Vector3(0.f));
}

TEST_F(AgentCharacterTest, APointWithinTheStoppingDistanceSetsNoDestination) {
    BuildLevel();
    MainCharacterController& c = Walker(Vector3(0.f, 0.01f, 0.f));
    Simulate(2);
    c.MoveToLocation(Vector3(0.5f, 0.f, 0.f));
    EXPECT_FALSE(c.HasPath());
    c.MoveToLocation(Vector3(1.f, 0.f, 0.f));  // exactly the stopping distance
    EXPECT_TRUE(c.HasPath());
}

TEST_F(AgentCharacterTest, AWalkEndsWithAZeroDirectionInsideTheStoppingDistanceAndModeNoneDropsThePath) {
    BuildLevel();
    MainCharacterController& c = Walker(Vector3(0.f, 0.01f, 0.f));
    Simulate(2);
    c.MoveToLocation(Vector3(6.f, 0.f, 0.f));
    // The limit of 640 steps is 10 s, ample for 6 units at 5 units per second. The position check
    // below allows the stopping distance of 1 plus 0.2 of slack.
    ASSERT_TRUE(SimulateUntil([&] { return !c.HasPath(); }, 640));
    EXPECT_EQ(c.GetMovementDirection(), Vector3(0.f));
    EXPECT_LE(std::fabs(c.GetPosition().x - 6.f), 1.2f);

    // The first path has already ended, so a second walk is needed to show that switching the mode
    // to None drops a path still being followed.
    c.MoveToLocation(Vector3(-6.f, 0.f, 0.f));
    ASSERT_TRUE(c.IsPathFollowing());
    c.SetMovementMode(MovementMode::None);
    EXPECT_FALSE(c.HasPath());
    EXPECT_FALSE(c.IsPathFollowing());
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing
