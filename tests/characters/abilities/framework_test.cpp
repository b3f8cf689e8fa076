/*
 * Drives a dash in slot 0 and a kick in slot 1 of one hero through a simulated scene, and checks
 * when an ability may start, what it takes from the hero while it runs and what it gives back. The
 * fixture builds the scene and configures both abilities; a test then presses a slot with Use,
 * moves time on with Simulate or Seconds, and reads the abilities, the controller and the
 * recorder. The recorder's lists of reloads and lock changes are the shared evidence, so a test
 * that acts twice clears the part it will judge. Two parameterized fixtures run the same scene
 * over tables, one for the use gate and one for the stick.
 */
#include <string>

#include "characters/abilities/ability_routes.h"
#include "characters/abilities/dash_ability.h"
#include "characters/abilities/kick_ability.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"
#include "tests/characters/abilities/ability_fixture.h"
#include "tests/support/math_expect.h"

namespace Korvane::Scripts::Characters::Abilities::Testing {
namespace {

class FrameworkTest : public AbilityTest {
protected:
    // The floor comes before the hero, and Settle comes last, because the gate refuses an airborne
    // hero and this one is created 0.01 above the ground.
    void SetUp() override {
        AbilityTest::SetUp();
        Floor();
        hero = Character("Hero", Vector3(0.f, 0.01f, 0.f));
        // The times are staggered on purpose for the tests below: the dash moves for 0.25 s, its
        // clip lasts 0.3 s and the reload 2 s. At 0.5 s the movement and the lock are therefore
        // over while the slot is still reloading.
        dash = &Ability<DashAbility>(hero, 0, [&](DashAbility& a) {
            a._reloadTime = 2.f;
            a._dashSpeed = 20.f;
            a._dashTime = 0.25f;
            a._dashFwrd = Transition("Dash", 0.3f);
        });
        kick = &Ability<KickAbility>(hero, 1, [&](KickAbility& a) {
            a._reloadTime = 0.2f;
            a._kickForce = 20.f;
            a._upwardForce = 4.f;
            a._kickAnimation = Transition("Kick", 0.5f);
        });
        Settle();
    }

    Rig hero;
    DashAbility* dash = nullptr;
    KickAbility* kick = nullptr;
};

// ---- the use gate ----

enum class Situation { Ready, OtherSlotWhileDashActs, OtherSlotAfterDashRelease, SameSlotWhileReloading, Airborne,
                       Dead, Lying };

// One press under one situation; accepted means that the press must leave a reload entry in the
// recorder.
struct GateCase {
    std::string name;
    Situation situation;
    int slot;
    bool accepted;
};

class UseGateTest : public FrameworkTest, public testing::WithParamInterface<GateCase> {};

TEST_P(UseGateTest, AnAbilityRunsOnlyForItsSlotWhenReadyUnlockedAndTheHeroWalksAlive) {
    const GateCase& c = GetParam();
    switch (c.situation) {
        case Situation::Ready: break;
        case Situation::OtherSlotWhileDashActs:
            // Two steps leave the 0.25 s dash still acting, so the later press of slot 1 meets a
            // held lock.
            Use(0);
            Simulate(2);
            break;
        case Situation::OtherSlotAfterDashRelease:
        case Situation::SameSlotWhileReloading:
            Use(0);
            // One wait serves both cases. After 0.5 s the lock is free, which lets slot 1 through,
            // but 1.5 s of the dash's reload remain, which stops slot 0.
            Seconds(0.5f);
            ASSERT_FALSE(dash->IsLockSet());
            break;
        case Situation::Airborne:
            hero.controller->SetPosition(Vector3(0.f, 3.f, 0.f));
            Simulate(2);
            ASSERT_FALSE(hero.controller->IsGrounded());
            break;
        case Situation::Dead: hero.attributes->SetAttributeValue(AttributeNames::Health, 0.f); break;
        case Situation::Lying:
            hero.controller->SetMovementMode(MovementMode::Custom, static_cast<int>(Mode::Laying));
            // A lying hero still counts as grounded, so the refusal has to come from the movement
            // mode and not from the airborne rule.
            ASSERT_TRUE(hero.controller->IsGrounded());
            break;
    }
    // The situations that dash first have already recorded a reload. Without this clear, a refused
    // press would look accepted.
    recorder->reloads.clear();
    Use(c.slot);
    EXPECT_EQ(!recorder->reloads.empty(), c.accepted);
}

// UnknownSlot presses slot 2, where the fixture puts no ability, and expects a plain refusal.
INSTANTIATE_TEST_SUITE_P(
    Gate, UseGateTest,
    testing::Values(GateCase{"ReadyDash", Situation::Ready, 0, true}, GateCase{"ReadyKick", Situation::Ready, 1, true},
                    GateCase{"OtherSlotWhileDashActs", Situation::OtherSlotWhileDashActs, 1, false},
                    GateCase{"OtherSlotAfterDashRelease", Situation::OtherSlotAfterDashRelease, 1, true},
                    GateCase{"SameSlotWhileReloading", Situation::SameSlotWhileReloading, 0, false},
                    GateCase{"Airborne", Situation::Airborne, 0, false}, GateCase{"Dead", Situation::Dead, 0, false},
                    GateCase{"Lying", Situation::Lying, 1, false}, GateCase{"UnknownSlot", Situation::Ready, 2, false}),
    [](const testing::TestParamInfo<GateCase>& info) { return info.param.name; });

// ---- dash ----

struct StickCase {
    std::string name;
    float horizontal;
    float vertical;
    float cameraYaw;  // degrees; NaN: no camera
    Vector3 expectedDirection;
    // Stick length times the fixture's dash speed of 20, so half a stick gives 10; a stick at rest
    // counts as full speed.
    float expectedSpeed;
};

class DashStickTest : public FrameworkTest, public testing::WithParamInterface<StickCase> {};

TEST_P(DashStickTest, TheDashGoesAlongTheCameraRelativeStickOrTheFacingWithTheSticksLengthAsSpeedShare) {
    const StickCase& c = GetParam();
    // NaN compares unequal even to itself, so the "no camera" mark has to be tested with isnan.
    if (!std::isnan(c.cameraYaw)) {
        SceneObject* cam = SceneObject::Create("Camera");
        // The 30 degree pitch is there to show that a camera looking down does not tilt the dash:
        // the expected directions stay flat.
        cam->transform().SetEulerAngles(Vector3(30.f, c.cameraYaw, 0.f));
        hero.controller->camera = cam->AddComponent<Platform::Camera>();
    }
    Platform::InputFeed::SetAxis("Horizontal", c.horizontal);
    Platform::InputFeed::SetAxis("Vertical", c.vertical);
    Simulate(1);  // the input phase takes the fed values
    Use(0);
    // Four steps in, the dash is still running, so the speed, the disabled capsule and the zero
    // gravity are those of the dash itself.
    Simulate(4);
    // Normalized, so this line judges direction alone; the length is covered by the speed check
    // that follows.
    Korvane::Testing::ExpectNear(Platform::SafeNormalize(dash->MoveDirection()), c.expectedDirection, 1e-3f);
    EXPECT_NEAR(Platform::Magnitude(hero.controller->GetVelocity()), c.expectedSpeed, 0.05f);
    EXPECT_FALSE(hero.controller->GetCapsuleCollider().enabled());
    EXPECT_EQ(hero.controller->GetGravityVector(), Vector3(0.f));
}

// In the last row the stick points forward, but a camera yaw of 90 degrees turns that from +z to
// +x.
INSTANTIATE_TEST_SUITE_P(
    Stick, DashStickTest,
    testing::Values(StickCase{"AtRestAlongFacing", 0.f, 0.f, NAN, {0, 0, 1}, 20.f},
                    StickCase{"FullRight", 1.f, 0.f, NAN, {1, 0, 0}, 20.f},
                    StickCase{"HalfForwardHalfSpeed", 0.f, 0.5f, NAN, {0, 0, 1}, 10.f},
                    StickCase{"ForwardSeenFromACameraFacingEast", 0.f, 1.f, 90.f, {1, 0, 0}, 20.f}),
    [](const testing::TestParamInfo<StickCase>& info) { return info.param.name; });

TEST_F(FrameworkTest, ADashEndsWithWalkSpeedAlongItsDirectionAndGivesBackGravityAndCollider) {
    Use(0);
    Seconds(0.5f);
    EXPECT_FALSE(dash->IsDashing());
    EXPECT_TRUE(hero.controller->GetCapsuleCollider().enabled());
    EXPECT_EQ(hero.controller->GetGravityVector(), Vector3(0.f, -20.f, 0.f));
    // The exact list demands one lock and one release, so a second release at the end of the clip
    // would fail here too.
    EXPECT_EQ(recorder->locks, (std::vector<bool>{true, false}));
}

TEST_F(FrameworkTest, ADashCutByAKnockDownKeepsTheFallsVelocityRestoresGravityAtOnceAndReleasesTheLockOnTime) {
    Use(0);
    Simulate(3);
    // The damage is zero and the push goes up and towards -z, against a dash along +z, so the sign
    // of the z velocity tells which of the two motions won.
    AbilityRoutes::HurtCharacter(*hero.controller, 0.f, Vector3(0.f, 8.f, -8.f), false, false, false, false);
    ASSERT_TRUE(SimulateUntil([&] { return hero.controller->GetMovementMode() == MovementMode::Custom; }, 4));
    Simulate(1);
    EXPECT_FALSE(dash->IsDashing());
    EXPECT_EQ(hero.controller->GetGravityVector(), Vector3(0.f, -20.f, 0.f));
    EXPECT_TRUE(hero.controller->GetCapsuleCollider().enabled());
    // The fall goes back and up, not on along the dash.
    EXPECT_LT(hero.controller->GetVelocity().z, 0.f);
    // The dash's movement and its lock end separately: the knock-down stops the movement at once,
    // while the lock waits for its planned time.
    EXPECT_TRUE(dash->IsLockSet());
    Seconds(0.3f);
    EXPECT_FALSE(dash->IsLockSet());
    EXPECT_EQ(recorder->locks, (std::vector<bool>{true, false}));
}

TEST_F(FrameworkTest, TheDashsDelayedEndDoesNothingOnceItsHeroIsGone) {
    Use(0);
    Simulate(2);
    Platform::Object::Destroy(hero.object);
    Seconds(0.5f);
    // Only the recorder is read after the hero is destroyed. A lone true means that the delayed
    // end released nothing.
    EXPECT_EQ(recorder->locks, (std::vector<bool>{true}));
}

// ---- kick ----

TEST_F(FrameworkTest, AKickWithAnEnemyAndACrateInReachKicksExactlyOneAndNeverTheHero) {
    // Seen from above, the enemy stands 1.6 away and the crate about 1.04 (0.3 aside, 1 ahead), so
    // the crate is the nearer target.
    Rig enemy = Character("Enemy", Vector3(0.f, 0.01f, 1.6f));
    Platform::Rigidbody& crate = Crate("Crate", Vector3(0.3f, 1.f, 1.f), {"KickableTag"});
    Settle();
    const Vector3 heroAt = hero.controller->GetPosition();
    Use(1);
    Simulate(2);
    const bool crateKicked = Platform::Magnitude(crate.velocity()) > 1.f;
    const bool enemyKicked = enemy.controller->GetMovementMode() == MovementMode::Custom;
    // Unequal flags mean that exactly one of the two was kicked; the next check says which.
    EXPECT_NE(crateKicked, enemyKicked);
    EXPECT_TRUE(crateKicked);  // the nearer of the two
    EXPECT_EQ(hero.controller->GetMovementMode(), MovementMode::Walking);
    EXPECT_LT(Platform::Distance(hero.controller->GetPosition(), heroAt), 0.05f);
}

TEST_F(FrameworkTest, AKickKnocksDownACharacterAloneInReach) {
    Rig enemy = Character("Enemy", Vector3(0.f, 0.01f, 1.2f));
    Settle();
    Use(1);
    ASSERT_TRUE(SimulateUntil([&] { return enemy.controller->GetMovementMode() == MovementMode::Custom; }, 6));
    // Custom mode covers lying as well as falling, so the sub-mode is checked to show a real
    // knock-down.
    EXPECT_EQ(enemy.controller->CustomMoveMode(), static_cast<int>(Mode::UncontrolableFalling));
}

TEST_F(FrameworkTest, AKickThatReachesNothingStillPlaysReloadsAndGivesWalkingBackAtTheClipsEnd) {
    Use(1);
    // These four checks run with no step after Use, so the reload, the clip, the stop and the
    // hidden equipment must all come from the press itself.
    EXPECT_TRUE(kick->IsReloading());
    EXPECT_TRUE(hero.monitor->IsAnimationPlaying(kick->_kickAnimation, 0));
    EXPECT_EQ(hero.controller->maxWalkSpeed, 0.f);
    EXPECT_TRUE(hero.equipment->IsHidden());
    Seconds(0.6f);
    EXPECT_FALSE(kick->IsLockSet());
    EXPECT_EQ(hero.controller->maxWalkSpeed, 5.f);
    EXPECT_FALSE(hero.equipment->IsHidden());
}

TEST_F(FrameworkTest, AKickCutByAKnockDownReleasesTheLockAtTheNominalEndAndLeavesRestoringToTheGetUp) {
    Use(1);
    Simulate(4);
    AbilityRoutes::HurtCharacter(*hero.controller, 0.f, Vector3(0.f, 8.f, 0.f), false, false, false, false);
    Seconds(0.5f);
    EXPECT_FALSE(kick->IsLockSet());
    // The lock is free, yet the equipment stays hidden and the walk speed stays 0: the kick's end
    // step gave back the lock alone, as the hero was no longer walking.
    EXPECT_TRUE(hero.equipment->IsHidden());  // not from the kick's end step
    EXPECT_EQ(hero.controller->maxWalkSpeed, 0.f);
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Abilities::Testing
