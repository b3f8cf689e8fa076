#include <cmath>
#include <limits>

#include "platform/math/mathf.h"
#include "state_machine_actions/motor_movement.h"
#include "state_machine_actions/motor_nav_mesh.h"
#include "tests/state_machine_actions/actions/action_fixture.h"

namespace Korvane::Scripts::StateMachineActions::Testing {
namespace {

using CustomRotation = MainCharacterController::CustomRotationModeType;

// ---- rotation targets ----

struct RotateCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    CustomRotation mode;
    // The three flags decide whether a field is written into the JSON at all. A false flag leaves
    // the field out rather than writing a zero vector, so the case also covers a mode whose own
    // target is missing.
    bool withDirection;
    bool withPosition;
    bool withObject;
    Vector3 expectedForward;  // (0,0,0): the character keeps its first facing (+z)
};

class RotateModeTest : public ActionTest, public testing::WithParamInterface<RotateCase> {};

// The direction points to -x, the position lies at +x and the object at -z: each mode turns to its own
// target.
TEST_P(RotateModeTest, WritesTheTargetOfTheChosenCustomMode) {
    const RotateCase& c = GetParam();
    Level();
    SceneObject* marker = SceneObject::Create("Marker");
    marker->transform().SetPosition(Vector3(0.f, 0.f, -10.f));
    // The enum goes into the JSON as its integer value. Each optional field below brings its own
    // leading comma, so any combination of flags still gives valid JSON.
    std::string fields =
        "\"rotationMode\": 4, \"customRotationMode\": " + std::to_string(static_cast<int>(c.mode));
    if (c.withDirection) fields += ", \"customDirection\": [-1, 0, 0]";
    if (c.withPosition) fields += ", \"customPosition\": [10, 0, 0]";
    if (c.withObject) fields += ", \"customSceneObject\": {\"var\": \"Target\"}";
    OneState("Rotate", "{\"type\": \"MotorSetRotateMode\", \"fields\": {" + fields + "}}");
    SceneObject& o = Character("Turner", Vector3(0.f));
    Machine(o, "Rotate", marker);
    Frames(60);
    const Vector3 forward = o.GetComponent<MainCharacterController>()->GetForwardVector();
    // A zero vector cannot be a facing, so it serves as the marker for "did not turn" and is
    // replaced by the starting facing +z before the comparison.
    const Vector3 expected = c.expectedForward == Vector3(0.f) ? Vector3(0.f, 0.f, 1.f) : c.expectedForward;
    // For unit vectors a dot product above 0.99 means the two directions differ by less than about
    // 8 degrees, so the turn need not end exactly on the target.
    EXPECT_GT(Platform::Dot(forward, expected), 0.99f) << forward.x << " " << forward.z;
}

// The targets lie in different directions, so a wrong choice shows up. In the position mode with a
// direction also set, facing -x instead of +x would mean the direction had won. With only a
// direction given, the position mode must leave the character at +z.
INSTANTIATE_TEST_SUITE_P(
    Targets, RotateModeTest,
    testing::Values(RotateCase{"DirectionOnly", CustomRotation::LookAtTargetDirection, true, false, false,
                               Vector3(-1.f, 0.f, 0.f)},
                    RotateCase{"PositionModeWithDirectionAlsoSet", CustomRotation::LookAtTargetPosition, true,
                               true, false, Vector3(1.f, 0.f, 0.f)},
                    RotateCase{"TransformModeWithAllSet", CustomRotation::LookAtTargetTransform, true, true,
                               true, Vector3(0.f, 0.f, -1.f)},
                    RotateCase{"PositionModeWithOnlyADirection", CustomRotation::LookAtTargetPosition, true,
                               false, false, Vector3(0.f)}),
    [](const testing::TestParamInfo<RotateCase>& info) { return std::string(info.param.name); });

// ---- HasArrived ----

struct ArriveCase {
    const char* name;
    bool controller;
    float destinationX;  // 0: no destination
    float arriveDistance;
    bool expected;
};

class HasArrivedTest : public ActionTest, public testing::WithParamInterface<ArriveCase> {};

// The case without a controller uses an arrive distance of 100 against a destination 10 away, so
// distance alone would count as arrived and only the missing controller explains the false. The
// two cases with a controller and a destination at 10 differ only in the arrive distance: 0.2 is
// too short, 50 covers the whole way.
TEST_P(HasArrivedTest, ComparesTheRemainingPathWithTheArriveDistance) {
    const ArriveCase& c = GetParam();
    Level();
    OneState("Arrive", "{\"type\": \"MotorAgentMoveToLocation\", \"fields\": {\"arriveDistance\": " +
                           std::to_string(c.arriveDistance) + ", \"targetPosition\": [" +
                           std::to_string(c.destinationX) + ", 0, 0]}}");
    SceneObject* o = nullptr;
    if (c.controller) {
        o = &Character("Walker", Vector3(0.f));
    } else {
        o = SceneObject::Create("Prop");
        o->SetActive(false);
    }
    StateMachine& fsm = Machine(*o, "Arrive");
    // A single frame starts the action and leaves the walker close to its start, so the remaining
    // path is still about 10 when HasArrived is asked.
    Frames(1);
    EXPECT_EQ(ActionOf<MotorAgentMoveToLocation>(fsm).HasArrived(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HasArrivedTest,
                         testing::Values(ArriveCase{"NoControllerNever", false, 10.f, 100.f, false},
                                         ArriveCase{"IdleHasArrived", true, 0.f, 0.2f, true},
                                         ArriveCase{"FarPathNotYet", true, 10.f, 0.2f, false},
                                         ArriveCase{"WithinAWideArriveDistance", true, 10.f, 50.f, true}),
                         [](const testing::TestParamInfo<ArriveCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- path-length limits ----

struct LengthCase {
    const char* name;
    // Kept as JSON text rather than a number so that a case can also pass null.
    const char* maxPathLength;  // JSON
    Vector3 destination;
    bool expectAccepted;
};

class PathLengthTest : public ActionTest, public testing::WithParamInterface<LengthCase> {};

// The wall across x = 0 makes the way from (-3, 0, 5) to (3, 0, 5) about 16 long around its south end.
TEST_P(PathLengthTest, AcceptsADestinationOnlyWithinTheLimitByPath) {
    const LengthCase& c = GetParam();
    Level(true);
    OneState("Limit",
             std::string("{\"type\": \"MotorAgentMoveToLocation\", \"fields\": {\"maxPathLength\": ") +
                 c.maxPathLength + ", \"targetPosition\": [" + std::to_string(c.destination.x) + ", " +
                 std::to_string(c.destination.y) + ", " + std::to_string(c.destination.z) + "]}}");
    SceneObject& o = Character("Walker", Vector3(-3.f, 0.f, 5.f));
    StateMachine& fsm = Machine(o, "Limit");
    Frames(1);
    // A refused destination is recognised by the action not reporting it. The coordinates in the
    // table are whole numbers, so the six decimals written by std::to_string lose nothing before
    // this comparison.
    const bool accepted = ActionOf<MotorAgentMoveToLocation>(fsm).Destination() == c.destination;
    EXPECT_EQ(accepted, c.expectAccepted);
    if (c.expectAccepted) {
        EXPECT_TRUE(o.GetComponent<MainCharacterController>()->HasPath());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, PathLengthTest,
    testing::Values(LengthCase{"UnsetNeverPlans", "null", Vector3(3.f, 0.f, 5.f), true},
                    LengthCase{"ZeroNeverPlans", "0", Vector3(3.f, 0.f, 5.f), true},
                    LengthCase{"LongerThanTheLimitByPath", "10", Vector3(3.f, 0.f, 5.f), false},
                    LengthCase{"WithinTheLimitByPath", "25", Vector3(3.f, 0.f, 5.f), true},
                    // Off the mesh: no path can be planned, which counts as too long.
                    LengthCase{"UnplannableIsTooLong", "25", Vector3(0.f, 30.f, 60.f), false}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// A walker west of the wall following a target east of it (about 16 away by path), with the given fields.
class FollowTest : public ActionTest {
protected:
    // The extra fields are pasted directly after everyFrame, so the text must be empty or start
    // with a comma. Both pointers below are null until this has run, so a test calls it before
    // using them.
    StateMachine& Follow(const std::string& fields) {
        Level(true);
        OneState("Follow",
                 "{\"type\": \"MotorAgentMoveToLocation\", \"fields\": {\"targetSceneObject\": "
                 "{\"var\": \"Target\"}, \"everyFrame\": true" +
                     fields + "}}");
        target = SceneObject::Create("Target");
        target->transform().SetPosition(Vector3(3.f, 0.f, 5.f));
        walker = &Character("Walker", Vector3(-3.f, 0.f, 5.f));
        return Machine(*walker, "Follow", target);
    }
    SceneObject* target = nullptr;
    SceneObject* walker = nullptr;
};

TEST_F(FollowTest, AMoveBeyondTheLimitWithEveryFrameTriesAgainOnceTheTargetComesWithinReach) {
    StateMachine& fsm = Follow(", \"maxPathLength\": 10, \"stopOnTaskEnd\": false");
    SceneObject& o = *walker;
    Frames(3);
    auto* controller = o.GetComponent<MainCharacterController>();
    EXPECT_FALSE(controller->HasPath());
    // The new place is 7 north of the walker on its own side of the wall (z from 5 to 12), which
    // is within the limit of 10. The walker had no path until now, so it still stands at its
    // start.
    target->transform().SetPosition(Vector3(-3.f, 0.f, 12.f));
    Frames(1);
    EXPECT_TRUE(controller->HasPath());
    EXPECT_EQ(ActionOf<MotorAgentMoveToLocation>(fsm).Destination(), Vector3(-3.f, 0.f, 12.f));
}

TEST_F(FollowTest, AChaseWhoseTargetIsDestroyedFinishesWithoutTouchingIt) {
    StateMachine& fsm = Follow("");
    Frames(10);
    // Confirms that the chase is still under way before the target goes. Otherwise reaching Done
    // below could come from an ordinary arrival.
    EXPECT_EQ(fsm.ActiveStateName(), "Run");
    Platform::Object::Destroy(target);
    Frames(2);
    EXPECT_EQ(fsm.ActiveStateName(), "Done");
}

// ---- wander ----

// Queues one candidate due west of the owner: the point in the sphere draws its height (0.5: level), its
// angle (0.5: -x) and its radius (0.5: 0.794 of the way out) in an order the compiler picks, so all three are
// 0.5; then the distance is drawn. With a distance of 6 the candidate lies 4.76 to the west.
void QueueWest(Platform::ScriptedRandomSource& random, double distanceFraction) {
    for (int draw = 0; draw < 3; ++draw) random.Push(0.5);
    random.Push(distanceFraction);
}

TEST_F(ActionTest, AWanderWithItsDefaultsWalksToACandidateAndReportsTheArrival) {
    Level();
    OneState("Wander",
             "{\"type\": \"MotorWander\", \"fields\": {\"onDestinationReachedEvent\": \"Reached\", "
             "\"minWanderDistance\": 6, \"maxWanderDistance\": 6}}",
             "\"Reached\"");
    SceneObject& o = Character("Wanderer", Vector3(0.f));
    StateMachine& fsm = Machine(o, "Wander");
    for (int i = 0; i < 50; ++i) QueueWest(random, 0.5);
    // Asserted rather than expected, because the position checks below mean something only once
    // the arrival has moved the machine to Done.
    ASSERT_TRUE(engine().RunUntil([&] { return fsm.ActiveStateName() == "Done"; }, 600));
    const Vector3 end = o.transform().position();
    // The candidate lies at x = -4.76, so this bound leaves about 1.7 for stopping short of it
    // while still proving a real walk to the west.
    EXPECT_LT(end.x, -3.f);
    EXPECT_NEAR(end.z, 0.f, 0.5f);
}

struct WanderCase {
    const char* name;
    // Appended after the distance fields, so it is empty or begins with a comma.
    const char* fields;  // added to the wander's fields
    bool expectDestination;
};

class WanderRuleTest : public ActionTest, public testing::WithParamInterface<WanderCase> {};

// Every candidate lies 4.76 to the west of the start (the origin).
TEST_P(WanderRuleTest, AcceptsACandidateOnlyUnderItsRules) {
    const WanderCase& c = GetParam();
    Level();
    OneState("Rule", std::string("{\"type\": \"MotorWander\", \"fields\": {\"minWanderDistance\": 6, "
                                 "\"maxWanderDistance\": 6") +
                         c.fields + "}}");
    SceneObject& o = Character("Wanderer", Vector3(0.f));
    StateMachine& fsm = Machine(o, "Rule");
    for (int i = 0; i < 20; ++i) QueueWest(random, 0.5);
    Frames(3);
    // Reads whether a candidate was accepted, not whether the character got there, so three frames
    // are enough.
    EXPECT_EQ(ActionOf<MotorWander>(fsm).destinationOnceSettled, c.expectDestination);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WanderRuleTest,
    testing::Values(WanderCase{"Defaults", "", true},
                    WanderCase{"NegativePathLimitNeverAccepts", ", \"maxWanderPathLength\": -1", false},
                    WanderCase{"ZeroPathLimitAcceptsOnTheStoredLength", ", \"maxWanderPathLength\": 0", true},
                    WanderCase{"PathLongerThanTheLimit", ", \"maxWanderPathLength\": 4", false},
                    WanderCase{"NoRetries", ", \"targetRetries\": 0", false},
                    // The ring uses half the configured radii: 4.76 from the centre lies within 10 * 0.5 ...
                    WanderCase{"InsideTheHalvedRing",
                               ", \"wanderAroundPosition\": [0, 0, 0.001], \"minWanderAroundRadius\": 2, "
                               "\"maxWanderAroundRadius\": 10",
                               true},
                    // ... and beyond 9 * 0.5.
                    WanderCase{"OutsideTheHalvedRing",
                               ", \"wanderAroundPosition\": [0, 0, 0.001], \"minWanderAroundRadius\": 2, "
                               "\"maxWanderAroundRadius\": 9",
                               false}),
    [](const testing::TestParamInfo<WanderCase>& info) { return std::string(info.param.name); });

// A wanderer 3 units above the floor (mid-jump, say) is too far from the mesh to plan from, while its candidate
// 4.76 west still samples onto the floor below: the unplannable path counts as too long, so it is not taken.
TEST_F(ActionTest, AWanderCandidateThatCannotBePlannedCountsAsTooLong) {
    Level();
    OneState("Aloft", "{\"type\": \"MotorWander\", \"fields\": {\"minWanderDistance\": 6, "
                      "\"maxWanderDistance\": 6, \"maxWanderPathLength\": 25, \"targetRetries\": 1}}");
    SceneObject& o = Character("Wanderer", Vector3(0.f, 3.f, 0.f));
    StateMachine& fsm = Machine(o, "Aloft");
    for (int i = 0; i < 20; ++i) QueueWest(random, 0.5);
    Frames(1);
    EXPECT_FALSE(ActionOf<MotorWander>(fsm).destinationOnceSettled);
}

TEST_F(ActionTest, AWanderEnteredAgainDoesNotReportTheDestinationOfItsEarlierVisit) {
    Level();
    OneState("Again",
             "{\"type\": \"MotorWander\", \"fields\": {\"onDestinationReachedEvent\": \"Reached\", "
             "\"minWanderDistance\": 6, \"maxWanderDistance\": 6}}",
             "\"Reached\",\"Leave\"");
    SceneObject& o = Character("Wanderer", Vector3(0.f));
    StateMachine& fsm = Machine(o, "Again");
    for (int i = 0; i < 50; ++i) QueueWest(random, 0.5);
    Frames(3);
    // Without a destination settled on the first visit there would be nothing to carry over, and
    // the rest of the test would pass without proving anything.
    ASSERT_TRUE(ActionOf<MotorWander>(fsm).destinationOnceSettled);
    fsm.SendEvent("Leave");  // before arrival
    auto* controller = o.GetComponent<MainCharacterController>();
    // Drops the rest of the first walk so the character is idle on re-entry. That is the risky
    // situation: an idle character counts as arrived, so a destination remembered from the first
    // visit would be reported at once and take the machine out of Run.
    controller->StopMovement();
    Frames(1);
    fsm.SendEvent("Again");
    // Checked before any frame runs, to show that the event itself brought the machine back to
    // Run. The same check after the next frame then shows that no arrival was reported.
    EXPECT_EQ(fsm.ActiveStateName(), "Run");
    Frames(1);
    // The idle character counts as arrived, yet this visit has no destination of its own: it plans one.
    EXPECT_EQ(fsm.ActiveStateName(), "Run");
    // The path from the first visit was stopped above, so a path here must have been planned by
    // the second visit.
    EXPECT_TRUE(controller->HasPath());
}

}  // namespace
}  // namespace Korvane::Scripts::StateMachineActions::Testing
