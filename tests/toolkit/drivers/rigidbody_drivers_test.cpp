/*
 * Checks the components that push or spin a rigidbody over time, by comparing its speed after a
 * known number of physics steps. The fixture makes a body with no gravity or drag, so whatever
 * speed it has came from the driver and is kept once the driver stops. Tests adjust the driver's
 * fields, call StartAddingForce and then step. That call only begins the driving: the pushes come
 * in later steps, and the expected speeds show that the first step adds none.
 */
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_test.h"
#include "toolkit/drivers/rigidbody_drivers.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::ForceMode;
using Platform::SceneObject;
using Platform::Vector3;

// Frames are advanced by this same length, so expected speeds can be counted in physics steps.
constexpr float kStep = 0.02f;

class RigidbodyDriverTest : public Testing::EngineTest {
protected:
    // A 1 kg ball without gravity, so only the driver moves it.
    template <class D>
    D& Driver(ForceMode mode, float force, float forceTime) {
        auto* object = SceneObject::Create("Prop");
        object->SetActive(false);
        object->AddComponent<Platform::SphereCollider>()->radius = 0.5f;
        // Points at the body of the latest Driver call; a test that builds a second driver no
        // longer reaches the first body through it.
        body = object->AddComponent<Platform::Rigidbody>();
        body->useGravity = false;
        body->drag = 0;
        body->angularDrag = 0;
        D* driver = object->AddComponent<D>();
        driver->_rigidbody = Platform::Ref<Platform::Rigidbody>(body);
        driver->_direction = {2, 0, 0};  // normalised at start
        driver->_forceMode = mode;
        driver->_force = force;
        driver->_forceTime = forceTime;
        object->SetActive(true);
        return *driver;
    }
    void StepPhysics(int steps) { Step(steps, kStep); }

    Platform::Rigidbody* body = nullptr;
};

// An infinite case ignores forceTime, which is why "ForEver" can leave it at 0, the value that
// otherwise ends the drive at once.
struct DurationCase {
    const char* name;
    float forceTime;
    bool infinite;
    int steps;
    float expectedSpeed;  // 1 N on 1 kg: 0.02 m/s a driven step
};

class DurationTest : public RigidbodyDriverTest, public testing::WithParamInterface<DurationCase> {};

TEST_P(DurationTest, DrivesForItsTimeInWholePhysicsSteps) {
    const DurationCase& c = GetParam();
    auto& driver = Driver<RigidbodyForceAdder>(ForceMode::Force, 1, c.forceTime);
    driver._infinityForceTime = c.infinite;
    driver.StartAddingForce();
    StepPhysics(c.steps);
    EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-4);
}

// 0.05 s is 2.5 steps of 0.02 s and is rounded up to 3 pushes of 0.02 m/s, giving 0.06. "ForEver"
// reaches 0.18 and not 0.2 because only nine of its ten steps push.
INSTANTIATE_TEST_SUITE_P(Cases, DurationTest,
                         testing::Values(DurationCase{"ZeroTimeEndsAtOnce", 0, false, 10, 0},
                                         DurationCase{"FiftyMillisecondsIsThreeSteps", 0.05f, false, 10, 0.06f},
                                         DurationCase{"ForEver", 0, true, 10, 0.18f}),
                         [](const testing::TestParamInfo<DurationCase>& info) { return std::string(info.param.name); });

TEST_F(RigidbodyDriverTest, VelocityChangeRampsUpOverTheAccelerationTime) {
    auto& driver = Driver<RigidbodyForceAdder>(ForceMode::VelocityChange, 1, 0);
    driver._infinityForceTime = true;
    driver._accelerationTime = 0.2f;
    driver.StartAddingForce();
    StepPhysics(1);
    const float early = body->velocity().x;  // the first push of a ramp of ten steps
    // The ramp of 0.2 s lasts ten steps, so after 21 steps it is well over and the next step must
    // add the full 1 m/s.
    StepPhysics(20);
    const float before = body->velocity().x;
    StepPhysics(1);
    EXPECT_LT(early, 0.25f);
    EXPECT_NEAR(body->velocity().x - before, 1.f, 1e-3);  // the full force once the ramp is over
}

TEST_F(RigidbodyDriverTest, ASecondStartDrivesAgainOnlyWhenAllowed) {
    for (bool allowed : {false, true}) {
        auto& driver = Driver<RigidbodyForceAdder>(ForceMode::Force, 1, 0);
        driver._infinityForceTime = true;
        driver._canChangeDirectionAfterStart = allowed;
        driver.StartAddingForce();
        // When allowed, the second start drives alongside the first instead of replacing it. Of
        // six steps five push, so one drive gives 5 * 0.02 = 0.1 m/s and two give 0.2.
        driver.StartAddingForce();
        StepPhysics(6);
        EXPECT_NEAR(body->velocity().x, allowed ? 0.2f : 0.1f, 1e-4) << allowed;
    }
}

TEST_F(RigidbodyDriverTest, IgnoredAxesAndTheCapShapeThePush) {
    auto& driver = Driver<RigidbodyForceAdder>(ForceMode::VelocityChange, 1, 0);
    // The direction has an equal part along y, so a y speed of zero shows that the axis was really
    // ignored. The two bounds on x show that the cap holds and that the push still brings the body
    // close to it.
    driver._direction = {1, 1, 0};
    driver._ignoreYVelocity = true;
    driver._maxVelocity = 0.5f;
    driver._infinityForceTime = true;
    driver.StartAddingForce();
    StepPhysics(30);
    EXPECT_NEAR(body->velocity().y, 0, 1e-5);
    EXPECT_LE(body->velocity().x, 0.5f + 1e-4);
    EXPECT_GT(body->velocity().x, 0.4f);
}

TEST_F(RigidbodyDriverTest, TheTorquerSpinsAboutItsAxis) {
    auto& torquer = Driver<RigidbodyTorquer>(ForceMode::Acceleration, 1, 0.1f);
    torquer._direction = {0, 1, 0};
    torquer.StartAddingForce();
    StepPhysics(10);
    // 0.1 s is five steps, each adding 1 * 0.02 rad/s, so the spin is 0.1 rad/s. It is still there
    // after ten steps because angular drag is 0.
    EXPECT_NEAR(body->angularVelocity().y, 5 * kStep, 1e-3);
    EXPECT_NEAR(body->angularVelocity().x, 0, 1e-5);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
