/*
 * Runs the character motor in a real physics world, one fixed step at a time, and compares speed,
 * position and mode with values computed by hand. Tests build their scene from the fixture's
 * floor, boxes and a probe motor, set a direction, force or mode, step the engine and then read
 * the motor back. The probe counts hook calls and logs mode changes, so order and cadence can be
 * checked too. Later tests query the capsule sweeper directly and drive the distance levels
 * through engine frames. The fixture sets the step length before each test, and some tests change
 * it for themselves.
 */
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/motor/capsule_sweeper.h"
#include "platform/motor/character_motor.h"
#include "platform/motor/distance_lod.h"
#include "platform/motor/leaning_animator.h"
#include "platform/motor/motor_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"
#include "tests/support/math_expect.h"

namespace Korvane::Platform {
namespace {

using Testing::EngineTest;
using Testing::ExpectNear;

// A motor that writes down every hook the engine calls, and can chain mode changes from inside the hook.
class ProbeMotor final : public CharacterMotor {
public:
    // Entries read old mode/sub-mode -> new mode/sub-mode, in the order the hook was called, for
    // example "Walking/0 -> Falling/0".
    std::vector<std::string> modeChanges;
    int handleInputs = 0;
    int moves = 0;
    int lateUpdates = 0;
    // Custom sub-mode -> the sub-mode the hook switches to when it is entered (Laying -> GetUp -> falling).
    std::vector<std::pair<int, int>> chain;
    int customSteps = 0;
    int customRotations = 0;

protected:
    // Counts the step and then falls with no sideways input, so a custom mode still drops and
    // meets the floor.
    void CustomMovementMode(float dt) override {
        ++customSteps;
        FallingMovement(dt, Vector3(0.f));
    }
    void CustomRotationMode(float /*dt*/) override { ++customRotations; }
    void HandleInput() override { ++handleInputs; }
    // The base call does the real work of the step; without it the count would rise but the motor
    // would not be simulated.
    void Move(float dt) override {
        ++moves;
        CharacterMotor::Move(dt);
    }
    void OnLateUpdate() override { ++lateUpdates; }
    // The new mode is already in force when this runs, so the getters give the new side of the
    // entry. The entry is stored before the chain is followed, which keeps outer changes ahead of
    // nested ones.
    void OnMovementModeChanged(MovementMode prevMode, int prevCustom) override {
        modeChanges.push_back(ToString(prevMode) + "/" + std::to_string(prevCustom) + " -> " +
                              ToString(GetMovementMode()) + "/" + std::to_string(GetCustomMovementMode()));
        // A match calls SetMovementMode, which enters this hook again before returning. The mode
        // is read afresh for each pair, so once a nested call has moved on, later pairs no longer
        // match the old sub-mode. A chain that loops back on itself would recurse without end.
        for (const auto& [from, to] : chain)
            if (GetMovementMode() == MovementMode::Custom && GetCustomMovementMode() == from)
                SetMovementMode(MovementMode::Custom, to);
    }
};

// Sits on the trigger's own object and notes the name of whatever came in, one entry per enter
// notice.
class TriggerRecorder final : public Behaviour {
public:
    std::vector<std::string> entered;

protected:
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.sceneObject().name()); }
};

class MotorTest : public EngineTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so the step length set after it is the one the test starts
        // with.
        EngineTest::SetUp();
        Time::SetFixedDeltaTime(kDt);
    }

    // A power of two is exact in floating point, so steps add up without drift: 16 of them are
    // exactly 0.25 s.
    static constexpr float kDt = 1.f / 64;

    // The position is the centre of the box and the size its full edge lengths.
    static BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size,
                            Quaternion rotation = QuaternionIdentity()) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPositionAndRotation(position, rotation);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        return *box;
    }
    // A floor whose top is at y = top.
    static void Floor(float top = 0.f, Vector3 center = Vector3(0.f), float extent = 40.f) {
        Box("Floor", Vector3(center.x, top - 0.5f, center.z), Vector3(extent, 1.f, extent));
    }
    // The position is the foot of the capsule. With friction at zero, braking comes from the
    // deceleration alone, so the figures stay simple: 5 / 10 = 0.5 s to full speed and 5 / 20 =
    // 0.25 s to a stop.
    static ProbeMotor& Motor(Vector3 position) {
        SceneObject* o = SceneObject::Create("Hero");
        o->transform().SetPosition(position);
        auto* motor = o->AddComponent<ProbeMotor>();
        motor->maxWalkSpeed = 5.f;
        motor->maxAcceleration = 10.f;
        motor->brakingDeceleration = 20.f;
        motor->groundFriction = 0.f;
        return *motor;
    }
    // Frames of exactly one physics step each.
    void Simulate(int steps) { Step(steps, Time::fixedDeltaTime()); }
};

TEST_F(MotorTest, WalkingReachesMaxWalkSpeedAtMaxAccelerationThenBrakesToRest) {
    Floor();
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    // One step lets the motor find the floor before speeds are measured.
    Simulate(1);
    ASSERT_EQ(motor.GetMovementMode(), MovementMode::Walking);
    ASSERT_TRUE(motor.IsGrounded());

    motor.SetMovementDirection(Vector3(1.f, 0.f, 0.f));
    Simulate(16);  // 0.25 s at 10 units/s²
    EXPECT_NEAR(motor.GetSpeed(), 2.5f, 1e-3f);
    Simulate(16);
    EXPECT_NEAR(motor.GetSpeed(), 5.f, 1e-3f);
    Simulate(16);
    EXPECT_NEAR(motor.GetSpeed(), 5.f, 1e-3f);  // held at the limit
    ExpectNear(SafeNormalize(motor.GetVelocity()), Vector3(1.f, 0.f, 0.f), 1e-4f);

    motor.SetMovementDirection(Vector3(0.f));
    Simulate(8);  // 20 units/s² of braking
    EXPECT_NEAR(motor.GetSpeed(), 2.5f, 1e-3f);
    Simulate(8);
    // Braking must end at exactly zero and not swing past it into reverse.
    EXPECT_EQ(motor.GetSpeed(), 0.f);
    const Vector3 rest = motor.GetPosition();
    Simulate(8);
    ExpectNear(motor.GetPosition(), rest, 1e-5f);
    EXPECT_NEAR(rest.y, 0.01f, 0.011f);
    EXPECT_EQ(motor.GetMovementMode(), MovementMode::Walking);
    // The motor starts out in Walking, so settling on the floor is no change and calls no hook.
    EXPECT_TRUE(motor.modeChanges.empty());
}

struct AnalogCase {
    // May be longer than 1; the motor caps it.
    float stick;
    float minAnalog;
    float speed;
};
class MotorAnalogTest : public MotorTest, public testing::WithParamInterface<AnalogCase> {};

TEST_P(MotorAnalogTest, AnalogStickScalesTheTargetSpeedWithAFloor) {
    Floor();
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    motor.minAnalogWalkSpeed = GetParam().minAnalog;
    motor.SetMovementDirection(Vector3(0.f, 0.f, GetParam().stick));
    // The modifier is the capped stick length alone; the minimum speed does not enter into it.
    EXPECT_NEAR(motor.ComputeAnalogInputModifier(motor.GetDesiredVelocity()), std::min(GetParam().stick, 1.f),
                1e-6f);
    // One second, twice what full speed needs.
    Simulate(64);
    EXPECT_NEAR(motor.GetSpeed(), GetParam().speed, 1e-3f);
}
// The target is stick × 5, raised to the minimum and capped at 5: 0.2 gives 1, which a minimum of
// 2 lifts to 2 and one of 0.5 leaves alone. A minimum of 9 still ends at 5.
INSTANTIATE_TEST_SUITE_P(Stick, MotorAnalogTest,
                         testing::Values(AnalogCase{0.5f, 0.f, 2.5f}, AnalogCase{0.2f, 2.f, 2.f},
                                         AnalogCase{0.2f, 0.5f, 1.f}, AnalogCase{3.f, 0.f, 5.f},
                                         AnalogCase{0.5f, 9.f, 5.f}));

struct WallCase {
    float fps;
    float angle;  // of the walk direction from the wall's normal, degrees
};
class MotorWallTest : public MotorTest, public testing::WithParamInterface<WallCase> {};

TEST_P(MotorWallTest, AWallStopsTheCapsuleWhichSlidesAlongIt) {
    // Replaces the step length from the fixture, so the same wall is met with short and with long
    // steps.
    Time::SetFixedDeltaTime(1.f / GetParam().fps);
    Floor();
    Box("Wall", Vector3(3.1f, 1.f, 0.f), Vector3(0.2f, 2.f, 40.f));  // face at x = 3
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    motor.maxWalkSpeed = 30.f;  // two metres per step at 15 fps: ten times the wall's thickness
    motor.maxAcceleration = 1000.f;
    const float a = GetParam().angle * Mathf::Deg2Rad;
    motor.SetMovementDirection(Vector3(std::cos(a), 0.f, std::sin(a)));
    // As many steps as the rate has frames, so one second passes in both cases.
    Step(static_cast<int>(GetParam().fps), 1.f / GetParam().fps);
    const Vector3 p = motor.GetPosition();
    EXPECT_LE(p.x, 3.f - motor.radius + 1e-3f);
    // The upper bound shows that the wall held, this lower one that the capsule came right up to
    // it and did not stop early.
    EXPECT_GE(p.x, 3.f - motor.radius - 0.05f);
    if (GetParam().angle == 0.f) {
        EXPECT_NEAR(p.z, 0.f, 1e-3f);
        EXPECT_NEAR(motor.GetSpeed(), 0.f, 1e-3f);  // nothing left pushing into the wall
    } else {
        // The part of the wanted speed along the wall is 30 × sin 30° = 15 units/s, so 5 is passed
        // well within the second.
        EXPECT_GT(p.z, 5.f);  // slid on along the wall
        EXPECT_NEAR(motor.GetVelocity().x, 0.f, 1e-3f);
    }
    EXPECT_EQ(motor.GetMovementMode(), MovementMode::Walking);
}
INSTANTIATE_TEST_SUITE_P(Rates, MotorWallTest,
                         testing::Values(WallCase{60.f, 0.f}, WallCase{15.f, 0.f}, WallCase{60.f, 30.f},
                                         WallCase{15.f, 30.f}));

struct StepCase {
    float height;
    bool climbed;
};
class MotorStepTest : public MotorTest, public testing::WithParamInterface<StepCase> {};

// The heights lie on both sides of the 0.45 offset, from 0.44, which is climbed, to 0.55, which is
// not.
TEST_P(MotorStepTest, AStepUpToStepOffsetIsClimbedAndAHigherOneIsNot) {
    Floor();
    const float h = GetParam().height;
    // Centred at half its height, the box stands on the floor with its top at h.
    Box("Step", Vector3(6.f, h * 0.5f, 0.f), Vector3(6.f, h, 6.f));  // face at x = 3
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    motor.stepOffset = 0.45f;
    motor.SetMovementDirection(Vector3(1.f, 0.f, 0.f));
    // Two seconds cover at most 1.25 + 1.5 × 5 = 8.75, which is past x = 4 but short of the far
    // edge at x = 9.
    Simulate(128);
    const Vector3 p = motor.GetPosition();
    if (GetParam().climbed) {
        EXPECT_GT(p.x, 4.f);
        EXPECT_NEAR(p.y, h, 0.02f);
        EXPECT_TRUE(motor.IsGrounded());
    } else {
        // Blocked, the capsule touches the face with its side, one radius before x = 3.
        EXPECT_LE(p.x, 3.f - motor.radius + 1e-3f);
        EXPECT_NEAR(p.y, 0.f, 0.02f);
    }
    EXPECT_EQ(motor.GetMovementMode(), MovementMode::Walking);
}
INSTANTIATE_TEST_SUITE_P(Heights, MotorStepTest,
                         testing::Values(StepCase{0.1f, true}, StepCase{0.3f, true}, StepCase{0.44f, true},
                                         StepCase{0.55f, false}, StepCase{1.f, false}));

TEST_F(MotorTest, WalkingOffALedgeFallsThroughSetMovementModeAndLandingWalksAgain) {
    Box("Ledge", Vector3(-3.f, -0.5f, 0.f), Vector3(10.f, 1.f, 10.f));  // top at 0, edge at x = 2
    Floor(-3.f);
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    motor.SetMovementDirection(Vector3(1.f, 0.f, 0.f));
    // The limit of 200 frames is about 3 s, so a motor that never leaves the ledge fails the test
    // and does not hang it.
    ASSERT_TRUE(
        engine().RunUntil([&] { return motor.GetMovementMode() == MovementMode::Falling; }, 200, kDt));
    EXPECT_GT(motor.GetPosition().x, 2.f);
    // Steering stops in the air, so the landing is judged without input.
    motor.SetMovementDirection(Vector3(0.f));
    ASSERT_TRUE(
        engine().RunUntil([&] { return motor.GetMovementMode() == MovementMode::Walking; }, 200, kDt));
    EXPECT_NEAR(motor.GetPosition().y, -3.f, 0.02f);
    EXPECT_TRUE(motor.IsGrounded());
    // Landing must not leave any upward speed behind.
    EXPECT_LE(motor.GetVelocity().y, 0.f);
    // Exactly two entries: both changes go through the hook, and neither is reported twice.
    EXPECT_EQ(motor.modeChanges,
              (std::vector<std::string>{"Walking/0 -> Falling/0", "Falling/0 -> Walking/0"}));
}

struct SlopeCase {
    float degrees;
    bool walkable;
};
class MotorSlopeTest : public MotorTest, public testing::WithParamInterface<SlopeCase> {};

TEST_P(MotorSlopeTest, GroundSteeperThanSlopeLimitIsNotWalkable) {
    // The slab turns about its centre at y = -1, so at 60 degrees its surface over x = 0 is at -1
    // + 1 / cos 60° = 1, still below the start at y = 3.
    Box("Slope", Vector3(0.f, -1.f, 0.f), Vector3(40.f, 2.f, 40.f), Euler(0.f, 0.f, GetParam().degrees));
    ProbeMotor& motor = Motor(Vector3(0.f, 3.f, 0.f));
    motor.slopeLimit = 45.f;
    // Starting in Falling makes the motor find the slope by itself and choose the mode on contact.
    motor.SetMovementMode(MovementMode::Falling);
    ASSERT_TRUE(engine().RunUntil([&] { return motor.IsOnGround(); }, 200, kDt));
    Simulate(2);
    // Touching ground and standing on walkable ground are separate answers: on a steep slope the
    // first is true and the second false, and the motor keeps falling.
    EXPECT_TRUE(motor.IsOnGround());
    EXPECT_EQ(motor.IsGrounded(), GetParam().walkable);
    // The normal leans from vertical by as much as the slab is tilted.
    EXPECT_NEAR(Angle(motor.GetGroundNormal(), Vector3(0.f, 1.f, 0.f)), GetParam().degrees, 1.f);
    EXPECT_EQ(motor.GetMovementMode(), GetParam().walkable ? MovementMode::Walking : MovementMode::Falling);
    EXPECT_TRUE(IsFinite(motor.GetPosition()));
}
// The rows close in on the limit of 45 from both sides, with 44 and 50 nearest to it.
INSTANTIATE_TEST_SUITE_P(Angles, MotorSlopeTest,
                         testing::Values(SlopeCase{30.f, true}, SlopeCase{44.f, true}, SlopeCase{50.f, false},
                                         SlopeCase{60.f, false}));

TEST_F(MotorTest, ModeChangeHookRunsInsideTheCallReentrantlyAndOnlyOnAChange) {
    Floor();
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    motor.chain = {{2, 3}, {3, 1}};  // Laying -> GetUp -> UncontrolableFalling
    // One call from outside runs the whole chain before it returns, which is why three entries are
    // there at once.
    motor.SetMovementMode(MovementMode::Custom, 2);
    EXPECT_EQ(motor.modeChanges, (std::vector<std::string>{"Walking/0 -> Custom/2", "Custom/2 -> Custom/3",
                                                           "Custom/3 -> Custom/1"}));
    EXPECT_EQ(motor.GetCustomMovementMode(), 1);
    motor.modeChanges.clear();
    // Same mode and same sub-mode, so the hook stays silent.
    motor.SetMovementMode(MovementMode::Custom, 1);
    EXPECT_TRUE(motor.modeChanges.empty());
    // The 7 is dropped and the sub-mode becomes 0, so the plain call after it changes nothing and
    // one entry remains.
    motor.SetMovementMode(MovementMode::Walking, 7);  // a sub-mode belongs to Custom only
    motor.SetMovementMode(MovementMode::Walking);
    EXPECT_EQ(motor.modeChanges, (std::vector<std::string>{"Custom/1 -> Walking/0"}));
    EXPECT_EQ(motor.GetCustomMovementMode(), 0);
}

struct ForceCase {
    ForceMode mode;
    float expected;  // Δv of a force of 8 on mass 2 over one step of 1/64 s
};
class MotorForceTest : public MotorTest, public testing::WithParamInterface<ForceCase> {};

TEST_P(MotorForceTest, ForcesApplyAtTheNextSimulationInTheirMode) {
    ProbeMotor& motor = Motor(Vector3(0.f, 10.f, 0.f));
    motor.mass = 2.f;
    motor.SetMovementMode(MovementMode::None);  // no gravity, no movement: velocity shows the force alone
    // A step without force goes first, so that the velocity is known to be zero when the force is
    // added.
    Simulate(1);
    motor.AddForce(Vector3(8.f, 0.f, 0.f), GetParam().mode);
    EXPECT_EQ(motor.GetVelocity(), Vector3(0.f));  // nothing until the simulation
    Simulate(1);
    EXPECT_NEAR(motor.GetVelocity().x, GetParam().expected, 1e-6f);
    Simulate(1);
    EXPECT_NEAR(motor.GetVelocity().x, GetParam().expected, 1e-6f);  // applied once
}
// Mass divides Force and Impulse; the step length scales Force and Acceleration. That gives 8 / 2
// / 64 = 0.0625, 8 / 64 = 0.125, 8 / 2 = 4 and a plain 8.
INSTANTIATE_TEST_SUITE_P(Modes, MotorForceTest,
                         testing::Values(ForceCase{ForceMode::Force, 8.f / 2 / 64},
                                         ForceCase{ForceMode::Acceleration, 8.f / 64},
                                         ForceCase{ForceMode::Impulse, 4.f},
                                         ForceCase{ForceMode::VelocityChange, 8.f}));

TEST_F(MotorTest, AnUpwardImpulseLiftsOffOnlyWhileTheGroundConstraintIsPaused) {
    Floor();
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    Simulate(1);
    motor.AddForce(Vector3(0.f, 3.f, 0.f), ForceMode::VelocityChange);
    // With the constraint active, the upward speed of 3 does not lift the motor off the floor.
    Simulate(4);
    EXPECT_EQ(motor.GetMovementMode(), MovementMode::Walking);
    EXPECT_NEAR(motor.GetPosition().y, 0.01f, 0.011f);

    // The pause of 0.1 s has to outlast the four steps, which take 0.0625 s; otherwise the motor
    // could be held to the ground again.
    motor.PauseGroundConstraint(0.1f);
    motor.AddForce(Vector3(0.f, 3.f, 0.f), ForceMode::VelocityChange);
    Simulate(4);
    EXPECT_EQ(motor.GetMovementMode(), MovementMode::Falling);
    // The speed alone gives 3 / 16 = 0.1875, from which gravity takes a little.
    EXPECT_GT(motor.GetPosition().y, 0.15f);  // 3 × t − g t² / 2 after 1/16 s
    ASSERT_TRUE(
        engine().RunUntil([&] { return motor.GetMovementMode() == MovementMode::Walking; }, 200, kDt));
    EXPECT_FALSE(motor.IsGroundConstraintPaused());
}

TEST_F(MotorTest, ZeroStepOrZeroTimeScaleStopsTheSimulation) {
    Floor();
    // Placed in the air, so any step that did run would show as a fall.
    ProbeMotor& motor = Motor(Vector3(0.f, 2.f, 0.f));
    Simulate(1);
    const Vector3 start = motor.GetPosition();
    const int moves = motor.moves;
    Time::SetTimeScale(0.f);
    Step(10, kDt);
    // The scale goes back to 1 first, so that the zero step length is tested alone.
    Time::SetTimeScale(1.f);
    Time::SetFixedDeltaTime(0.f);
    Step(10, kDt);
    // The system is also called directly with zero, past the engine's frame loop.
    engine().Subsystem<MotorSystem>().Simulate(0.f);
    EXPECT_EQ(motor.moves, moves);
    EXPECT_EQ(motor.GetPosition(), start);
}

TEST_F(MotorTest, DegenerateDirectionsNeverPutNaNIntoTheTransform) {
    Floor();
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    // Turned away from the default, so an unwanted turn or a reset to identity would show.
    motor.SetRotation(Euler(0.f, 90.f, 0.f));
    const Quaternion start = motor.GetRotation();
    const float nan = std::nanf("");
    motor.RotateTowards(Vector3(0.f), kDt);
    motor.RotateTowards(Vector3(0.f, 1.f, 0.f), kDt);  // vertical, planar
    // One bad component spoils the direction as a whole, even though z is usable.
    motor.RotateTowards(Vector3(nan, 0.f, 1.f), kDt);
    motor.RotateTowards(Vector3(1.f, 0.f, 0.f), 0.f);  // no time
    EXPECT_EQ(motor.GetRotation(), start);
    // Outside the planar form a vertical direction may turn the motor, so the unchanged rotation
    // is checked before this call. Looking straight down is parallel to the up axis, where a look
    // rotation is not uniquely defined.
    motor.RotateTowards(Vector3(0.f, -1.f, 0.f), kDt, false);  // vertical, not planar
    motor.SetMovementDirection(Vector3(nan, 0.f, 0.f));
    EXPECT_EQ(motor.GetMovementDirection(), Vector3(0.f));
    // Nothing is checked right after these calls; a NaN that got in would spread through the ten
    // steps and show in the final checks.
    motor.SetVelocity(Vector3(0.f, nan, 0.f));
    motor.AddForce(Vector3(nan), ForceMode::Impulse);
    motor.SetPosition(Vector3(nan));
    motor.SetRotationMode(RotationMode::OrientToMovement);  // with zero velocity
    Simulate(10);
    const Quaternion q = motor.GetRotation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    EXPECT_TRUE(IsFinite(motor.GetPosition()));
    EXPECT_TRUE(IsFinite(motor.GetVelocity()));
}

TEST_F(MotorTest, OrientToMovementTurnsTowardTheVelocityAtRotationRate) {
    Floor();
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    motor.rotationRate = 90.f;
    // Full speed is reached within the first step, so the velocity gives a clear direction from
    // the start.
    motor.maxAcceleration = 1000.f;
    motor.SetMovementDirection(Vector3(1.f, 0.f, 0.f));
    Simulate(32);  // half a second: 45 degrees of the 90 toward +x
    EXPECT_NEAR(Angle(motor.GetForwardVector(), Vector3(0.f, 0.f, 1.f)), 45.f, 0.5f);
    // Another second allows 90 degrees with only 45 left, so the turn has to stop at the target
    // and not run past it.
    Simulate(64);
    EXPECT_NEAR(Angle(motor.GetForwardVector(), Vector3(1.f, 0.f, 0.f)), 0.f, 0.5f);
}

TEST_F(MotorTest, CustomModeRunsItsOwnStepWhichMayFallWithoutLandingByItself) {
    Floor();
    ProbeMotor& motor = Motor(Vector3(0.f, 1.f, 0.f));
    motor.SetMovementMode(MovementMode::Custom, 2);
    motor.SetRotationMode(RotationMode::Custom);
    Simulate(64);
    // One call per physics step, for movement and for rotation alike.
    EXPECT_EQ(motor.customSteps, 64);
    EXPECT_EQ(motor.customRotations, 64);
    EXPECT_NEAR(motor.GetPosition().y, 0.f, 0.02f);  // fell onto the floor
    // The ground is still detected in a custom mode, though the mode itself does not react to it.
    EXPECT_TRUE(motor.IsGrounded());
    EXPECT_EQ(motor.GetMovementMode(), MovementMode::Custom);  // landing is the custom step's business
    EXPECT_EQ(motor.GetCustomMovementMode(), 2);
}

TEST_F(MotorTest, MotorsBlockEachOtherAndStayOnTheFloor) {
    Floor();
    std::vector<ProbeMotor*> crowd;
    for (int i = 0; i < 8; ++i) {
        // Eight places, 45 degrees apart on a circle of radius 4, leave about 3 units between
        // neighbours at the start.
        const float a = static_cast<float>(i) * (2.f * Mathf::PI / 8.f);
        ProbeMotor& m = Motor(Vector3(4.f * std::cos(a), 0.01f, 4.f * std::sin(a)));
        m.SetMovementDirection(Vector3(-std::cos(a), 0.f, -std::sin(a)));  // all toward the centre
        crowd.push_back(&m);
    }
    // Three seconds are ample for the 4 units to the centre, so the motors end up pressing against
    // each other.
    Simulate(192);
    for (std::size_t i = 0; i < crowd.size(); ++i) {
        const Vector3 p = crowd[i]->GetPosition();
        EXPECT_TRUE(IsFinite(p));
        // Nobody may be squeezed upward onto a neighbour or down into the floor.
        EXPECT_NEAR(p.y, 0.01f, 0.05f) << i;
        // Starting at i + 1 visits each pair once and never compares a motor with itself.
        for (std::size_t j = i + 1; j < crowd.size(); ++j) {
            const Vector3 q = crowd[j]->GetPosition();
            // Two radii of 0.5 make 1; an overlap of up to 0.1 is accepted under pressure. Height
            // is left out, as standing on top of another would not count as apart.
            EXPECT_GT(Magnitude(Vector2(p.x - q.x, p.z - q.z)), 2.f * 0.5f - 0.1f) << i << " " << j;
        }
    }
}

// Round shapes are dropped before Bullet's narrow phase when their shadow on the ground keeps clear of the
// capsule's path: every shape below is placed just inside or just outside the reach, across a lane of its own,
// and must be met exactly when the geometry says so (a capsule lying across the path reaches it with its end).
TEST_F(MotorTest, SweepsMeetRoundShapesExactlyWhenTheyReachThePath) {
    enum class Kind { Sphere, LyingCapsule, BodyOfTwoSpheres };
    struct Case {
        Kind kind;
        float offset;  // the shape's centre beside the path
        bool hit;
    };
    const Case cases[] = {
        {Kind::Sphere, 0.99f, true},         {Kind::Sphere, 1.005f, false},
        {Kind::Sphere, 1.2f, false},         {Kind::LyingCapsule, 1.45f, true},
        {Kind::LyingCapsule, 1.6f, false},   {Kind::BodyOfTwoSpheres, 0.9f, true},
        {Kind::BodyOfTwoSpheres, 1.1f, false},
    };
    // Returns the object, so that the two-sphere case can hang it under a common body.
    auto sphere = [](const std::string& name, Vector3 at, float radius) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(at);
        o->AddComponent<SphereCollider>()->radius = radius;
        return o;
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Lanes are 10 apart, while the widest shape ends 1.1 + 4 + 0.5 = 5.6 beside its path, so
        // no shape reaches into the next lane.
        const float lane = 10.f * static_cast<float>(i);
        // Height 1 is the middle of a capsule 2 high with its foot at y = 0, so only the sideways
        // offset decides.
        const Vector3 centre(0.f, 1.f, lane + c.offset);
        if (c.kind == Kind::Sphere) sphere("Ball", centre, 0.5f);
        if (c.kind == Kind::LyingCapsule) {
            SceneObject* o = SceneObject::Create("Log");
            o->transform().SetPosition(centre);
            auto* capsule = o->AddComponent<CapsuleCollider>();
            capsule->radius = 0.25f;
            capsule->height = 2.f;  // reaches 1 from its centre, across the path
            // Direction 2 lays the capsule along z. At offset 1.45 its end is 0.45 from the path,
            // inside the swept radius of 0.5; at 1.6 it is 0.6 away and missed.
            capsule->direction = 2;
        }
        // The far sphere pulls the middle of the body away from the path, so the near sphere has
        // to be judged by itself: 0.9 is within the reach of 1 and 1.1 is not.
        if (c.kind == Kind::BodyOfTwoSpheres) {
            SceneObject* root = SceneObject::Create("Pair");
            root->transform().SetPosition(centre);
            root->AddComponent<Rigidbody>()->SetIsKinematic(true);
            sphere("Near", centre, 0.5f)->transform().SetParent(&root->transform());
            sphere("Far", centre + Vector3(0.f, 0.f, 4.f), 0.5f)->transform().SetParent(&root->transform());
        }
    }
    // One step runs before the direct queries, with all shapes in place.
    Simulate(1);
    CapsuleSweeper sweeper;
    sweeper.SetShape(0.5f, 2.f);
    PhysicsWorld& world = PhysicsWorld::Current();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const float lane = 10.f * static_cast<float>(i);
        // The sweep runs from x = -2 to x = 2 and passes the shape halfway, with all layers in the
        // mask.
        const CapsuleHit hit =
            sweeper.Sweep(world, Vector3(-2.f, 0.f, lane), Vector3(1.f, 0.f, 0.f), 4.f, ~0u, SweepOwner{});
        EXPECT_EQ(hit.hit, c.hit) << i;
        // Met where the round surfaces first touch (loosely: a grazing contact's tolerance stretches along the
        // path): the sum of the radii from a sphere's centre, or from the lying capsule's nearer end point.
        const float reach = c.kind == Kind::LyingCapsule ? 0.75f : 1.f;
        // For the sphere at 0.99 the contact is at 2 - √(1 - 0.9801), about 1.86. For the lying
        // capsule it is 1.45 - 0.75 = 0.7 beside the path, which gives 2 - √(0.5625 - 0.49), about
        // 1.73.
        const float beside = c.kind == Kind::LyingCapsule ? c.offset - 0.75f : c.offset;
        if (c.hit) {
            EXPECT_NEAR(hit.distance, 2.f - std::sqrt(reach * reach - beside * beside), 1e-2f) << i;
        }
        // Overlapping at rest: pushed out sideways by the depth, not dropped.
        const Vector3 push = sweeper.Depenetration(world, Vector3(0.f, 0.f, lane), ~0u, SweepOwner{});
        if (c.hit) {
            // The shapes lie on the +z side of the path, so the way out is toward -z.
            EXPECT_LT(push.z, -1e-3f) << i;
        } else {
            // A near miss must give exactly zero, or a resting capsule would creep.
            EXPECT_EQ(push, Vector3(0.f)) << i;
        }
    }
}

TEST_F(MotorTest, HooksRunAtTheirCadence) {
    Floor();
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    Step(1, kDt);
    // The first frame may hold start-up calls, so counting begins after it.
    motor.handleInputs = motor.moves = motor.lateUpdates = 0;
    Step(3, 2 * kDt);  // two physics steps per frame
    EXPECT_EQ(motor.handleInputs, 3);
    EXPECT_EQ(motor.lateUpdates, 3);
    EXPECT_EQ(motor.moves, 6);
}

TEST_F(MotorTest, TheCapsuleRaisesTriggerNoticesAndIsHitByQueriesOnItsLayer) {
    Floor();
    ProbeMotor& motor = Motor(Vector3(0.f, 0.01f, 0.f));
    BoxCollider& trigger = Box("Pickup", Vector3(3.f, 1.f, 0.f), Vector3(1.f, 2.f, 1.f));
    trigger.SetIsTrigger(true);
    auto* recorder = trigger.sceneObject().AddComponent<TriggerRecorder>();
    motor.SetMovementDirection(Vector3(1.f, 0.f, 0.f));
    // 90 steps cover about 1.25 + 0.906 × 5 = 5.8 units. The trigger ends at x = 3.5, so beyond x
    // = 4 a capsule of radius 0.5 is clear of it.
    Simulate(90);
    EXPECT_GT(motor.GetPosition().x, 4.f);  // walked through the trigger
    // One entry only, although the overlap lasted many steps.
    EXPECT_EQ(recorder->entered, std::vector<std::string>{"Hero"});

    motor.sceneObject().SetLayer(5);
    // A step runs between the layer change and the query, so the physics side has had its chance
    // to take the new layer over.
    Simulate(1);
    RaycastHit hit;
    const Vector3 from =
        motor.GetPosition() + Vector3(0.f, 1.8f, -5.f);  // the capsule spans the height above its foot
    // The mask holds layer 5 alone; the same ray with layer 6 must find nothing.
    ASSERT_TRUE(Physics::Raycast(from, Vector3(0.f, 0.f, 1.f), hit, 10.f, 1u << 5));
    EXPECT_EQ(hit.collider.Get(), &motor.GetCapsuleCollider());
    EXPECT_FALSE(Physics::Raycast(from, Vector3(0.f, 0.f, 1.f), 10.f, 1u << 6));
}

TEST_F(MotorTest, DistanceLevelSwitchesEntriesAtTheFirstThreshold) {
    // The camera stays at the origin, so the z given to the character below is its distance.
    SceneObject* camObject = SceneObject::Create("Camera");
    camObject->SetTag("MainCamera");
    camObject->AddComponent<Camera>();
    SceneObject* npc = SceneObject::Create("Npc");
    auto* lod = npc->AddComponent<DistanceLOD>();
    // The level is the number of thresholds passed: 5 gives 0, 15 gives 1 and 25 gives 2.
    lod->thresholds = {10.f, 20.f};
    auto* lean = npc->AddComponent<LeaningAnimator>();
    lod->AddEntry(lean);
    struct Case {
        float distance;
        int level;
        bool entryOn;
    };
    // The entry is on at level 0 only. The last row comes back to 3 to show that it is switched on
    // again, not just off.
    for (const Case c :
         {Case{5.f, 0, true}, Case{15.f, 1, false}, Case{25.f, 2, false}, Case{3.f, 0, true}}) {
        npc->transform().SetPosition(Vector3(0.f, 0.f, c.distance));
        // The level is read after a frame has run with the new position.
        Step(1);
        EXPECT_EQ(lod->currentLevel(), c.level) << c.distance;
        EXPECT_EQ(lean->enabled(), c.entryOn) << c.distance;
    }
}

}  // namespace
}  // namespace Korvane::Platform
