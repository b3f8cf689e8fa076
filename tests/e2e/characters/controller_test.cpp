/*
 * Drives a character controller through knock-downs, landing sounds, edge checks, speed freezes,
 * equipment use, turning and ladder climbs, and checks the state it ends in. Most tests build a
 * character from the fixture, put it in a mode and step the clock until the next mode is due. The
 * edge, freeze and leaning tests run no simulation, since those calls take effect at once. Several
 * tests check that what one state changes, such as speed, collider or weapon, is given back when
 * that state ends or is cut short.
 */
#include <cmath>
#include <string>
#include <vector>

#include "characters/ladder.h"
#include "characters/main_character_controller.h"
#include "platform/math/mathf.h"
#include "platform/motor/leaning_animator.h"
#include "tests/e2e/characters/character_fixture.h"
#include "tests/support/math_expect.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

using Korvane::Testing::ExpectNear;

// ---- the knock-down cycle ----

class KnockDownTest : public CharacterTest {};

TEST_F(KnockDownTest,
       APlayerRaisesFalseAtEachSubModeAndTrueWhenItWalksAgainWithTheRotationAskedForWhileLying) {
    Floor();
    Rig hero = Character("Hero", Vector3(0.f, 0.01f, 0.f), true);
    MainCharacterController& c = *hero.controller;
    // This mode is set only to be replaced: the get-up must restore the rotation requested later,
    // while lying, and not this one.
    c.SetRotationMode(RotationMode::OrientToMovement);
    Simulate(4);
    ASSERT_TRUE(c.IsPlayer());
    ASSERT_EQ(c.GetMovementMode(), MovementMode::Walking);
    // The recorder is created after the character has settled and just before the push, so its
    // list starts with the first event of the knock-down.
    auto* recorder = SceneObject::Create("Recorder")->AddComponent<AbilitySwitchRecorder>();

    c.KnockDown(Vector3(0.f, 6.f, 0.f));
    EXPECT_EQ(c.GetMovementMode(), MovementMode::Walking);  // the fall starts at the next simulation step
    Simulate(1);
    EXPECT_TRUE(c.IsCustomMoveMode(Mode::UncontrolableFalling));
    EXPECT_EQ(c.GetRotationMode(), RotationMode::None);
    // The walk speed is frozen for the whole cycle; the check for 5 further down shows that the
    // saved value comes back.
    EXPECT_EQ(c.maxWalkSpeed, 0.f);
    EXPECT_GT(c.GetVelocity().y, 0.f);

    // The states have to follow in this order, each wait starting where the last ended: falling,
    // lying, getting up, walking. A skipped state would run its wait into the step limit.
    ASSERT_TRUE(SimulateUntil([&] { return c.IsCustomMoveMode(Mode::Laying); }));
    c.SetRotationMode(RotationMode::OrientToCameraViewDirection);  // a state machine asks while it lies
    // The request is stored rather than applied, so the body does not turn while it is lying down.
    EXPECT_EQ(c.GetRotationMode(), RotationMode::None);

    ASSERT_TRUE(SimulateUntil([&] { return c.IsCustomMoveMode(Mode::GetUp); }));
    ASSERT_TRUE(SimulateUntil([&] { return c.GetMovementMode() == MovementMode::Walking; }));
    // There is one false each for the fall, the lying and the get-up, and a single true once the
    // character walks.
    EXPECT_EQ(recorder->values, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(c.GetRotationMode(), RotationMode::OrientToCameraViewDirection);
    EXPECT_EQ(c.maxWalkSpeed, 5.f);
    EXPECT_EQ(c.rotationRate, 540.f);

    // Ending a get-up that is already over must change nothing: the mode stays Walking and no
    // fifth value is raised.
    c.OnGetUpFromFalling();  // a second end of the get-up clip
    EXPECT_EQ(c.GetMovementMode(), MovementMode::Walking);
    EXPECT_EQ(recorder->values.size(), 4u);
}

TEST_F(KnockDownTest, ADeadPlayerRaisesNothingAndStaysLying) {
    Floor();
    Rig hero = Character("Hero", Vector3(0.f, 0.01f, 0.f), true);
    MainCharacterController& c = *hero.controller;
    Simulate(4);
    auto* recorder = SceneObject::Create("Recorder")->AddComponent<AbilitySwitchRecorder>();
    c._removeUnusedComponents = false;  // the body stays, so its state can be read
    // The order is deliberate: health reaches zero, then the death is handled, then the push
    // arrives, so the knock-down meets a character that is already dead.
    hero.attributes->SetAttributeValue(AttributeNames::Health, 0.f);
    c.Death();
    c.KnockDown(Vector3(0.f, 6.f, 0.f));
    ASSERT_TRUE(SimulateUntil([&] { return c.IsCustomMoveMode(Mode::Laying); }));
    // 128 steps are 2 s, well past the 0.5 s after which a living character would start to get up.
    Simulate(128);  // twice the lying time
    EXPECT_TRUE(c.IsCustomMoveMode(Mode::Laying));
    EXPECT_TRUE(recorder->values.empty());
}

TEST_F(KnockDownTest, AnEndCallbackOfAnEarlierGetUpPlayDoesNotEndALaterGetUp) {
    Floor();
    Rig enemy = Character("Enemy", Vector3(0.f, 0.01f, 0.f));
    MainCharacterController& c = *enemy.controller;
    // The lying must not end by itself during this test, so that only the calls below start a
    // get-up.
    c._layingTime = 100.f;
    Simulate(4);
    // Counting steps from here, the first play is due at step 32. It is cut at step 16, and the
    // second play starts there and is due at step 48.
    c.SetMovementMode(MovementMode::Custom,
                      static_cast<int>(Mode::GetUp));  // its end callback is due at 0.5 s
    Simulate(16);
    c.SetMovementMode(MovementMode::Custom,
                      static_cast<int>(Mode::Laying));  // cut, as a fall from the edge does
    c.SetMovementMode(MovementMode::Custom, static_cast<int>(Mode::GetUp));  // a new play, due 0.5 s from now
    // This reaches step 36, where the stale callback of the first play would already have fired.
    // The mode may change only with the second play, which the 16 steps below carry to step 52.
    Simulate(20);                                                            // past the first play's end
    EXPECT_TRUE(c.IsCustomMoveMode(Mode::GetUp));
    Simulate(16);
    EXPECT_EQ(c.GetMovementMode(), MovementMode::Walking);
}

TEST_F(KnockDownTest, TheLyingTimeIsGameTimeWhateverTheFrameRateAndStandsStillWhilePaused) {
    Floor();
    Rig enemy = Character("Enemy", Vector3(0.f, 0.01f, 0.f));
    MainCharacterController& c = *enemy.controller;
    Simulate(4);
    // The mode is set directly, without a fall, so the lying time starts at a known moment.
    c.SetMovementMode(MovementMode::Custom, static_cast<int>(Mode::Laying));
    Platform::Time::SetTimeScale(0.f);
    // Step is called directly because Simulate always uses the fixed step as its frame time. These
    // are 2 s of frames, but with a time scale of 0 none of that counts as lying time.
    Step(60, 1.f / 30);
    EXPECT_TRUE(c.IsCustomMoveMode(Mode::Laying));
    Platform::Time::SetTimeScale(1.f);
    Step(14, 1.f / 30);  // 0.47 s of the 0.5 s lying time, at two physics steps a frame
    EXPECT_TRUE(c.IsCustomMoveMode(Mode::Laying));
    // Two more frames bring the total to 16 / 30 = 0.53 s, just past the 0.5 s limit.
    Step(2, 1.f / 30);
    EXPECT_TRUE(c.IsCustomMoveMode(Mode::GetUp));
}

// ---- the body-drop sound ----

struct BodyDropCase {
    const char* name;
    Vector3 force;
    bool heard;
};

// Each case differs only in its push; the character, the floor and the sound are the same.
class BodyDropTest : public CharacterTest, public testing::WithParamInterface<BodyDropCase> {};

TEST_P(BodyDropTest, ALandingAfterAStrongOrSteepPushIsHeard) {
    // The floor is wider than the default so that the strong sideways pushes still come down on
    // it.
    Floor(200.f);
    Rig enemy = Character("Enemy", Vector3(0.f, 0.01f, 0.f));
    MainCharacterController& c = *enemy.controller;
    // The fixture assigns no landing sound, so a real one is loaded here. The assertion below
    // keeps a failed load or a wrong asset type from passing as a silent landing.
    c._bodyDropSound = dynamic_cast<DataAssets::AudioElement*>(
        Platform::Content::LoadAsset("data/audio/characters/BodyDrop"));
    ASSERT_NE(c._bodyDropSound.Get(), nullptr);
    Simulate(4);
    c.KnockDown(GetParam().force);
    ASSERT_TRUE(SimulateUntil([&] { return c.IsCustomMoveMode(Mode::Laying); }, 2000));
    // The count is read in the step in which lying starts, while the sound is still playing; later
    // the one-shot could have finished and the count dropped.
    EXPECT_EQ(enemy.voice->ActiveOneShots(), GetParam().heard ? 1 : 0);
}

// Either a strong push or a steep one is enough. The third case has a sideways part of sqrt(180),
// about 13.4, and an upward part of 4, which gives a length of 14 and stays silent, while 5
// straight up is heard although its length is only 5.
INSTANTIATE_TEST_SUITE_P(Pushes, BodyDropTest,
                         testing::Values(BodyDropCase{"Magnitude20", Vector3(0.f, 20.f, 0.f), true},
                                         BodyDropCase{"Magnitude18Flat", Vector3(18.f, 0.f, 0.f), true},
                                         BodyDropCase{"Magnitude14UpwardBelow5",
                                                      Vector3(std::sqrt(196.f - 16.f), 4.f, 0.f), false},
                                         BodyDropCase{"Upward5", Vector3(0.f, 5.f, 0.f), true},
                                         BodyDropCase{"Upward3", Vector3(0.f, 3.f, 0.f), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the edge guard ----

struct EdgeGuardCase {
    const char* name;
    bool guard;
    Vector3 stick;
    std::vector<Vector3> ground;  // centres of unit boxes whose tops are at y = 0
    Vector3 expected;
};

class EdgeGuardTest : public CharacterTest, public testing::WithParamInterface<EdgeGuardCase> {};

// There is no shared floor: the only ground is the boxes of the case, and the character hangs at
// the origin. No step is run, because the guard decides inside SetMoveDirection and the result can
// be read straight after.
TEST_P(EdgeGuardTest, TheStickIsKeptTurnedToAWalkableAxisOrStoppedNeverDrivenOffTheEdge) {
    const EdgeGuardCase& param = GetParam();
    for (const Vector3& centre : param.ground) Box("Ground", centre, Vector3(1.f));
    Rig rig = Character("Walker", Vector3(0.f));
    // The guard has to be set before the stick is passed in, since the direction is worked out
    // during that call.
    rig.controller->_cantFallFromEdge = param.guard;
    rig.controller->SetMoveDirection(param.stick);
    ExpectNear(rig.controller->GetMovementDirection(), param.expected, 1e-4f);
}

const float kDiagonal = std::sqrt(0.5f);

// A box centred at x = 1.5 covers x from 1 to 2 and z from -0.5 to 0.5, so it lies ahead along X
// but not along the diagonal. There the stick is turned onto X and shortened to 0.5, which is
// kDiagonal squared. In the last case the same box is 135 degrees away from the stick, beyond the
// 90 allowed, so the character stops.
INSTANTIATE_TEST_SUITE_P(
    Sticks, EdgeGuardTest,
    testing::Values(EdgeGuardCase{"GuardOffKeepsTheStick",
                                  false,
                                  Vector3(kDiagonal, 0.f, kDiagonal),
                                  {},
                                  Vector3(kDiagonal, 0.f, kDiagonal)},
                    EdgeGuardCase{"NoStickNoMove", true, Vector3(0.f), {}, Vector3(0.f)},
                    EdgeGuardCase{"GroundAheadKeepsTheStick",
                                  true,
                                  Vector3(1.f, 0.f, 0.f),
                                  {Vector3(1.5f, -0.5f, 0.f)},
                                  Vector3(1.f, 0.f, 0.f)},
                    EdgeGuardCase{"DiagonalTowardACornerWithGroundAlongX",
                                  true,
                                  Vector3(kDiagonal, 0.f, kDiagonal),
                                  {Vector3(1.5f, -0.5f, 0.f)},
                                  Vector3(0.5f, 0.f, 0.f)},
                    EdgeGuardCase{"NoGroundAnywhere", true, Vector3(0.f, 0.f, 1.f), {}, Vector3(0.f)},
                    EdgeGuardCase{"OnlyBehindNeverPushesForward",
                                  true,
                                  Vector3(0.f, 0.f, 1.f),
                                  {Vector3(0.f, -0.5f, -1.5f)},
                                  Vector3(0.f)},
                    EdgeGuardCase{"SideAxisBeyondNinetyDegreesStops",
                                  true,
                                  Vector3(-kDiagonal, 0.f, -kDiagonal),
                                  {Vector3(1.5f, -0.5f, 0.f)},
                                  Vector3(0.f)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- speed freezes ----

struct FreezeStep {
    // True freezes and false restores.
    bool setToZero;
    // Limits the step to the walk speed and leaves the rotation rate as it is, whether frozen or
    // not.
    bool onlyWalkSpeed;
    float walkSpeed;  // after the step
    float rotationRate;
};
struct FreezeCase {
    const char* name;
    std::vector<FreezeStep> steps;
};

class SpeedFreezeTest : public CharacterTest, public testing::WithParamInterface<FreezeCase> {};

// The steps of a case run on the same character without a reset, so each expectation depends on
// all the steps before it.
TEST_P(SpeedFreezeTest, NestedFreezesKeepTheFirstSavedValues) {
    Rig rig = Character("Walker", Vector3(0.f));
    MainCharacterController& c = *rig.controller;
    // Used only in the failure messages, to tell which step of a sequence went wrong.
    int index = 0;
    for (const FreezeStep& step : GetParam().steps) {
        c.SetMovementValues(step.setToZero, step.onlyWalkSpeed);
        EXPECT_EQ(c.maxWalkSpeed, step.walkSpeed) << "step " << index;
        EXPECT_EQ(c.rotationRate, step.rotationRate) << "step " << index;
        ++index;
    }
}

// If a second freeze saved the current values, it would save zeros and the restore would give 0
// instead of 5 and 540. In the last sequence the walk-only restore brings back the speed of 5
// while the rotation rate stays 0, until the full restore returns 540.
INSTANTIATE_TEST_SUITE_P(
    Sequences, SpeedFreezeTest,
    testing::Values(
        FreezeCase{"TwoFullFreezesThenARestore",
                   {{true, false, 0, 0}, {true, false, 0, 0}, {false, false, 5, 540}}},
        FreezeCase{"WalkOnlyLeavesTheRotationRate", {{true, true, 0, 540}, {false, true, 5, 540}}},
        FreezeCase{"WalkOnlyInsideAFullFreeze",
                   {{true, false, 0, 0}, {true, true, 0, 0}, {false, true, 5, 0}, {false, false, 5, 540}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the equipment gate ----

TEST_F(CharacterTest, UseEquipmentWithoutASlotDoesNothingAndAReleaseAlwaysReachesTheSlot) {
    Floor();
    Rig rig = Character("Walker", Vector3(0.f, 0.01f, 0.f));
    MainCharacterController& c = *rig.controller;
    Simulate(2);
    c.UseEquipment(true);
    EXPECT_TRUE(rig.equipment->IsUsing());
    // While time stands still a press is refused but a release is let through, so equipment cannot
    // stay in use after the button is let go during a pause.
    Platform::Time::SetTimeScale(0.f);
    c.UseEquipment(true);
    c.UseEquipment(false);  // paused: the release still goes through
    EXPECT_FALSE(rig.equipment->IsUsing());
    // The press above the release could not show a refusal, because the slot was still in use;
    // this one starts from an idle slot.
    c.UseEquipment(true);
    EXPECT_FALSE(rig.equipment->IsUsing());
    // Time has to run again before the next part, or the pause would refuse the press and hide
    // what a missing slot does.
    Platform::Time::SetTimeScale(1.f);

    // Only the controller's link is cleared. The component still exists, so the rig's pointer can
    // show that no call reached it.
    c._equipment = nullptr;
    c.UseEquipment(true);
    c.UseEquipment(false);
    EXPECT_FALSE(rig.equipment->IsUsing());
}

TEST_F(CharacterTest, LeaningIsSwitchedOffWithItsBlendsSavedAndBackOnWithThem) {
    Rig rig = Character("Walker", Vector3(0.f));
    // The animator is not part of the fixture's character, so it is added and linked by hand here.
    auto* leaning = rig.controller->sceneObject().AddComponent<Platform::LeaningAnimator>();
    rig.controller->_leaningAnimator = leaning;
    // The weights differ from one another, and one is already zero, so a restore that mixed them
    // up or assumed full weight would show.
    leaning->rootWeight = 0.7f;
    leaning->spineWeight = 0.4f;
    leaning->armsWeight = 0.f;
    rig.controller->SwitchLeanAnimator(false);
    EXPECT_EQ(leaning->rootWeight, 0.f);
    EXPECT_FALSE(leaning->isGrounded);
    rig.controller->SwitchLeanAnimator(false);  // a second switch-off saves nothing of the zeros
    // After two switch-offs, one switch-on is enough to bring back 0.7 and 0.4; the calls are not
    // counted.
    rig.controller->SwitchLeanAnimator(true);
    EXPECT_EQ(leaning->rootWeight, 0.7f);
    EXPECT_EQ(leaning->spineWeight, 0.4f);
    EXPECT_TRUE(leaning->isAccelerating);
}

TEST_F(CharacterTest, CustomRotationTurnsTowardItsTargetAndATargetAtTheOwnPositionLeavesTheFacing) {
    Floor();
    Rig rig = Character("Turner", Vector3(0.f, 0.01f, 0.f));
    MainCharacterController& c = *rig.controller;
    c.SetRotationMode(RotationMode::Custom);
    // Custom rotation needs both settings: the mode above hands turning over to the custom path,
    // and this one selects the target position as what to face.
    c.SetCustomRotateMode(MainCharacterController::CustomRotationModeType::LookAtTargetPosition);
    // The direction to this target has zero length, so normalising it would give a facing that is
    // not finite. The character must keep its starting direction, +Z.
    c.SetRotationTargetPosition(Vector3(0.f, 0.01f, 0.f));  // where it stands
    Simulate(8);
    ExpectNear(c.GetForwardVector(), Vector3(0.f, 0.f, 1.f), 1e-4f);
    EXPECT_TRUE(Platform::IsFinite(c.GetForwardVector()));
    c.SetRotationTargetPosition(Vector3(10.f, 0.f, 0.f));
    // The quarter turn from +Z to +X takes 90 / 540 = 0.17 s, about 11 steps, so 64 steps leave
    // ample time to finish and hold the facing.
    Simulate(64);
    ExpectNear(c.GetForwardVector(), Vector3(1.f, 0.f, 0.f), 1e-3f);
}

// ---- ladders ----

class LadderTest : public CharacterTest {
protected:
    // The height of the ladder and also of the landing, so the climb ends level with the landing's
    // top.
    static constexpr float kRise = 3.f;
    // A ladder at x with a landing on top of it one unit past its end.
    void Climb(MainCharacterController& c, float x) {
        // The landing is 3 deep around z = 3, so it starts at z = 1.5. The climb ends at z = 0.7
        // and the step off it leads to z = 1.7, which is just on top. Being 2 wide, the landings
        // at x = 0 and x = 6 do not overlap.
        Box("Landing", Vector3(x, kRise / 2, 3.f), Vector3(2.f, kRise, 3.f));
        c.StartLadderClimb(Vector3(x, 0.f, 0.5f), Vector3(x, kRise, 0.7f), Vector3(0.f, 0.f, 1.f));
    }
};

// Two climbers run side by side to show that the climb state belongs to each character:
// interrupting one must not end, slow or misplace the other.
TEST_F(LadderTest, AKnockDownEndsOnlyThatClimberWhoseCapsuleCollidesAgainWhileTheOtherArrivesAndWalks) {
    Floor();
    Rig a = Character("ClimberA", Vector3(0.f, 0.01f, 0.f));
    Rig b = Character("ClimberB", Vector3(6.f, 0.01f, 0.f));
    Simulate(4);
    Climb(*a.controller, 0.f);
    Climb(*b.controller, 6.f);
    ASSERT_TRUE(a.controller->IsClimbing() && b.controller->IsClimbing());
    // During a climb the capsule is off and the weapon hidden. Each way out of the climb has to
    // turn the capsule on again, or the character would pass through the level.
    EXPECT_FALSE(a.controller->GetCapsuleCollider().enabled());
    EXPECT_TRUE(a.equipment->IsHidden());
    Simulate(16);

    // The push goes up and toward -Z, away from the ladder and its landing, so the body falls back
    // to the floor. It arrives after 16 steps, in the middle of the climb.
    a.controller->KnockDown(Vector3(0.f, 4.f, -4.f));
    Simulate(1);
    EXPECT_TRUE(a.controller->IsCustomMoveMode(Mode::UncontrolableFalling));
    EXPECT_FALSE(a.controller->IsClimbing());
    EXPECT_TRUE(a.controller->GetCapsuleCollider().enabled());

    // The undisturbed climber has 128 more steps, or 2 s, to finish.
    ASSERT_TRUE(SimulateUntil([&] { return b.controller->GetMovementMode() == MovementMode::Walking; }, 128));
    ExpectNear(b.controller->GetPosition(), Vector3(6.f, kRise, 1.7f), 0.05f);
    EXPECT_TRUE(b.controller->GetCapsuleCollider().enabled());
    EXPECT_FALSE(b.equipment->IsHidden());
    EXPECT_EQ(b.controller->maxWalkSpeed, 5.f);
    // The rotation asked for at the end of a climb waits for a later get-up.
    EXPECT_EQ(b.controller->GetRotationMode(), RotationMode::None);

    // The first climber had its speed frozen by the climb and then went through the whole
    // knock-down. Ending at 5 shows that the interrupted climb left no zero behind as the saved
    // speed.
    ASSERT_TRUE(SimulateUntil([&] { return a.controller->GetMovementMode() == MovementMode::Walking; }));
    EXPECT_EQ(a.controller->maxWalkSpeed, 5.f);
}

TEST_F(LadderTest, ADeathMidClimbStopsTheClimbAndACorpseNeverStartsOne) {
    Floor();
    Rig a = Character("ClimberA", Vector3(0.f, 0.01f, 0.f));
    Simulate(4);
    Climb(*a.controller, 0.f);
    Simulate(16);
    a.controller->_removeUnusedComponents = false;  // the body stays, so its state can be read
    a.controller->Death();
    // The lying state is entered by hand in the same frame as the death, so leaving the climb is
    // what the next checks see.
    a.controller->SetMovementMode(MovementMode::Custom, static_cast<int>(Mode::Laying));
    EXPECT_FALSE(a.controller->IsClimbing());
    EXPECT_TRUE(a.controller->GetCapsuleCollider().enabled());
    Simulate(128);
    EXPECT_TRUE(a.controller->IsCustomMoveMode(Mode::Laying));
    // The climb would have led up to y = 3, so a low position shows that the body came down and
    // was not carried on to the top.
    EXPECT_LT(a.controller->GetPosition().y, 1.f);
    EXPECT_TRUE(a.equipment->IsHidden());  // no weapon comes back to a corpse

    SceneObject* ladderObject = SceneObject::Create("Ladder");
    auto* ladder = ladderObject->AddComponent<Other::Ladder>();
    SceneObject* start = SceneObject::Create("Start");
    SceneObject* end = SceneObject::Create("End");
    end->transform().SetPosition(Vector3(0.f, kRise, 0.f));
    // The ladder holds plain pointers to these transforms, so both point objects have to stay in
    // the scene while it is used. The start point is left at the origin.
    ladder->_startPoint = &start->transform();
    ladder->_endPoint = &end->transform();
    // The ladder is given a collider and finds the character from it. The corpse's capsule is
    // enabled again by now, so the collider alone does not rule the climb out.
    ladder->StartClimb(&a.controller->GetCapsuleCollider());
    EXPECT_TRUE(a.controller->IsCustomMoveMode(Mode::Laying));
    EXPECT_FALSE(a.controller->IsClimbing());

    // A living character on the same ladder is the counter-check: it shows that the climb above
    // was refused because of the corpse and not because the ladder was set up wrongly.
    Rig b = Character("ClimberB", Vector3(4.f, 0.01f, 0.f));
    Simulate(2);
    ladder->StartClimb(&b.controller->GetCapsuleCollider());
    EXPECT_TRUE(b.controller->IsCustomMoveMode(Mode::LadderClimb));
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing
