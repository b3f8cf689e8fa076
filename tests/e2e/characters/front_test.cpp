/*
 * Exercises four parts around a character: the clip monitor that plays its animations, the
 * player's input, its footsteps and the distance optimiser. Each test builds a scene, feeds
 * directions, keys or axes, advances it in steps of 1/64 s and reads the outcome from the
 * components, a recording audio backend or a bus recorder. Input and saved settings are static, so
 * they are set in a fixed order: settings before the player is created, input after it has
 * settled.
 */
#include <cmath>
#include <string>
#include <vector>

#include "characters/motor_footstepper.h"
#include "characters/optimizer_main_character.h"
#include "characters/trigger_characters_container.h"
#include "game_data/game_values.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/input/key_code.h"
#include "platform/math/mathf.h"
#include "platform/motor/distance_lod.h"
#include "platform/render/camera.h"
#include "platform/save/save_store.h"
#include "tests/e2e/characters/character_fixture.h"
#include "tests/support/math_expect.h"
#include "toolkit/data_assets/list_assets.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::InputFeed;

// Gives null when the asset is of another type than T, because of the dynamic_cast.
template <class T>
T* Asset(const char* id) {
    return dynamic_cast<T*>(Platform::Content::LoadAsset(id));
}

// Adds a new Tags component on each call, so an object should be tagged once with its full list.
HelpfulScripts::Tags::Tags& TagObject(SceneObject& object, std::vector<const char*> ids) {
    auto* tags = object.AddComponent<HelpfulScripts::Tags::Tags>();
    for (const char* id : ids) tags->tags.emplace_back(Asset<HelpfulScripts::Tags::Tag>(id));
    return *tags;
}

// ---- the clip monitor ----

class ClipMonitorTest : public CharacterTest {};

TEST_F(ClipMonitorTest, AnEndCallbackFiresOnceAfterTheNominalLengthEvenWhenAnotherClipCutTheClip) {
    Floor();
    Rig rig = Character("Actor", Vector3(0.f, 0.01f, 0.f));
    Simulate(2);
    int ends = 0;
    const Platform::ClipTransition kick = Transition("Kick", 0.5f);
    // The clip is 0.5 s long, or 32 steps. It is cut after 16, and 18 more make 34, just past the
    // nominal end, so the callback has to follow the clock and not the clip that is playing. The
    // last 64 steps would reveal a second call.
    rig.monitor->PlayAnimation(
        kick, 0.1f, {}, 0, [&] { ++ends; }, true, true);
    Simulate(16);
    rig.monitor->PlayAnimation(falling, 0.05f, {}, 0, {}, true, true);  // a fall cuts the kick
    EXPECT_FALSE(rig.monitor->IsAnimationPlaying(kick, 0));
    Simulate(18);
    EXPECT_EQ(ends, 1);
    Simulate(64);
    EXPECT_EQ(ends, 1);
}

TEST_F(ClipMonitorTest,
       ATransitionWithoutAClipResetsLocomotionUnlessAnActionStoppedItAndTwoResetsReplayItOnce) {
    Floor();
    Rig rig = Character("Actor", Vector3(0.f, 0.01f, 0.f));
    Simulate(2);
    const Platform::ClipTransition empty;
    const Platform::ClipTransition kick = Transition("Kick", 0.5f);
    // Marks locomotion as stopped by an action. The transition without a clip must then return
    // null and leave both the kick and that mark alone.
    rig.monitor->PlayAnimation(kick, 0.f, {}, 0, {}, true, false);
    EXPECT_EQ(rig.monitor->PlayAnimation(empty, 0.f, {}, 0, {}, false, false), nullptr);
    EXPECT_TRUE(rig.monitor->IsMovementAnimationStopped());
    EXPECT_TRUE(rig.monitor->IsAnimationPlaying(kick, 0));

    // The explicit reset does clear the mark and goes back to locomotion, unlike the empty
    // transition above.
    rig.monitor->ResetLocomotionAnimation();
    Platform::ClipPlayer& player = *rig.monitor->_clipComponent;
    // A play id identifies one start of a clip. The same id after a second reset shows that
    // locomotion went on running instead of starting over.
    const std::uint64_t locomotionPlay = player.CurrentState(0)->playId();
    rig.monitor->ResetLocomotionAnimation();
    EXPECT_EQ(player.CurrentState(0)->playId(), locomotionPlay);
    EXPECT_FALSE(rig.monitor->IsMovementAnimationStopped());
}

TEST_F(ClipMonitorTest, AFrozenWalkerBlendsTowardRestWithoutNaN) {
    Floor();
    Rig rig = Character("Actor", Vector3(0.f, 0.01f, 0.f));
    Simulate(2);
    rig.controller->SetMovementDirection(Vector3(1.f, 0.f, 0.f));
    Simulate(16);
    EXPECT_GT(Platform::Magnitude(rig.monitor->MovementParameter()), 0.f);
    // Freezes the walker while its direction is still set, so the blend back to rest has to come
    // from the freeze and not from a cleared direction.
    rig.controller->SetMovementValues(true, false);
    Simulate(64);
    const Platform::Vector2 parameter = rig.monitor->MovementParameter();
    // Checked apart from the limit below, so a failure tells a NaN or infinite parameter from one
    // that is merely too large.
    EXPECT_TRUE(std::isfinite(parameter.x) && std::isfinite(parameter.y));
    EXPECT_LT(Platform::Magnitude(parameter), 0.05f);
}

// ---- the player's input ----

class UseAbilityRecorder final : public Platform::Behaviour {
public:
    // Slots in the order raised; the test compares the whole list, so an extra or repeated message
    // fails it as well.
    std::vector<int> slots;
    void OnUse(int slot) { slots.push_back(slot); }

protected:
    void OnEnable() override {
        EventController::Subscribe<EventMessage::UseAbility>(this, &UseAbilityRecorder::OnUse);
    }
    void OnDisable() override {
        EventController::Unsubscribe<EventMessage::UseAbility>(this, &UseAbilityRecorder::OnUse);
    }
};

class PlayerInputTest : public CharacterTest {
protected:
    // The feed is static and shared between tests, so each one starts with the sticks at rest and
    // the fire button up.
    void SetUp() override {
        CharacterTest::SetUp();
        for (const char* axis : {"Horizontal", "Vertical", "Horizontal2", "Vertical2"})
            InputFeed::SetAxis(axis, 0.f);
        InputFeed::SetButton("Jump", false);
    }
    void TearDown() override {
        // Keys and buttons a test left held are let go before the scene is taken down, so they do
        // not reach the next test.
        InputFeed::ReleaseAll();
        CharacterTest::TearDown();
    }
    // A player at the origin facing +z with a camera behind it and an aim zone around it.
    Rig Player() {
        SceneObject* camera = SceneObject::Create("Main Camera");
        // Kept inactive while the tag is added, so the camera already carries it when it becomes
        // active.
        camera->SetActive(false);
        camera->transform().SetPosition(Vector3(0.f, 5.f, -10.f));
        camera->AddComponent<Platform::Camera>();
        TagObject(*camera, {"data/tags/MainCamera"});
        camera->SetActive(true);

        Rig rig = Character("Hero", Vector3(0.f, 0.01f, 0.f), true);
        // The container points into the scene, and input below is set here too. Tests must call
        // Player before they use either member.
        container = &Zone(6.f);
        container->_tags = {Asset<HelpfulScripts::Tags::Tag>("data/tags/EnemiesTag")};
        // The input turns the player itself, as the hero template sets it.
        rig.controller->SetRotationMode(RotationMode::None);
        input = rig.controller->GetComponent<MotorInputCharacter>();
        input->_mainCharacterController = rig.controller;
        input->_triggerCollidersContainer = container;
        return rig;
    }
    Rig Enemy(Vector3 position, float health = 30.f) {
        Rig rig = Character("Enemy", position, false, health);
        // The zone of Player filters on this tag, so a character without it would not count as a
        // target.
        TagObject(rig.controller->sceneObject(), {"data/tags/EnemiesTag"});
        return rig;
    }
    MotorInputCharacter* input = nullptr;
    TriggerCharactersContainer* container = nullptr;
};

struct AimCase {
    const char* name;
    bool stickShooting;
    bool fire;
    Platform::Vector2 rightStick;
    float moveX;
    int target;  // 0 none, 1 a living character at +x in the zone, 2 a dead one
    // 1500 while aiming and 750 otherwise, so the rate alone shows which branch the input took.
    float rate;
    bool uses;
    Vector3 facing;
};

class AimTest : public PlayerInputTest, public testing::WithParamInterface<AimCase> {};

TEST_P(AimTest, FireTurnsFastAndUsesTheWeaponOnlyAtALivingTargetOrWithTheRightStick) {
    const AimCase& param = GetParam();
    Floor();
    // Saved before Player is built so that the input finds the setting when it starts; the
    // assertion after the first steps confirms it was read.
    ASSERT_TRUE(Platform::SaveStore::Save(Utils::GameValuesKeys::Key(Utils::GameValues::IsStickShootingControl),
                                          param.stickShooting));
    Rig hero = Player();
    if (param.target != 0) {
        // The enemy stands 4 away, inside the zone of radius 6. A health of 0 makes it a dead
        // target in the same place.
        Enemy(Vector3(4.f, 0.01f, 0.f), param.target == 1 ? 30.f : 0.f);
    }
    // Lets the zone notice the enemy before any input arrives.
    Simulate(3);
    ASSERT_EQ(input->IsStickShootingControl(), param.stickShooting);
    InputFeed::SetButton("Jump", param.fire);
    InputFeed::SetAxis("Horizontal", param.moveX);
    InputFeed::SetAxis("Horizontal2", param.rightStick.x);
    InputFeed::SetAxis("Vertical2", param.rightStick.y);
    Simulate(32);
    EXPECT_EQ(hero.controller->rotationRate, param.rate);
    EXPECT_EQ(hero.equipment->IsUsing(), param.uses);
    Vector3 facing = hero.controller->GetForwardVector();
    // Drops the vertical part and normalises again, so only the heading on the ground is compared.
    facing.y = 0.f;
    Korvane::Testing::ExpectNear(Platform::SafeNormalize(facing), param.facing, 0.05f);
}

// The first case moves toward -x with the enemy at +x and must face the enemy: aiming wins over
// the move. With nobody in the zone the same input turns along the move at the slow rate.
// RightStickAtRest holds fire next to a living enemy and still expects no use, because in stick
// mode only the right stick fires.
INSTANTIATE_TEST_SUITE_P(
    Controls, AimTest,
    testing::Values(
        AimCase{
            "FireAtALivingTarget", false, true, {0.f, 0.f}, -1.f, 1, 1500.f, true, Vector3(1.f, 0.f, 0.f)},
        AimCase{"FireWithNobodyInTheZoneTurnsAlongTheMove",
                false,
                true,
                {0.f, 0.f},
                -1.f,
                0,
                750.f,
                false,
                Vector3(-1.f, 0.f, 0.f)},
        AimCase{"FireAtADeadTarget", false, true, {0.f, 0.f}, 0.f, 2, 750.f, false, Vector3(0.f, 0.f, 1.f)},
        AimCase{"NoFireNearATarget", false, false, {0.f, 0.f}, 0.f, 1, 750.f, false, Vector3(0.f, 0.f, 1.f)},
        AimCase{"RightStickAims", true, false, {-1.f, 0.f}, 0.f, 0, 1500.f, true, Vector3(-1.f, 0.f, 0.f)},
        AimCase{"RightStickAtRest", true, true, {0.f, 0.f}, 0.f, 1, 750.f, false, Vector3(0.f, 0.f, 1.f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerInputTest, SwitchingControlOffStopsThePlayerAtOnceAndReleasesItsWeapon) {
    Floor();
    Rig hero = Player();
    Enemy(Vector3(4.f, 0.01f, 0.f));
    Simulate(3);
    InputFeed::SetButton("Jump", true);
    InputFeed::SetAxis("Vertical", 1.f);
    Simulate(8);
    ASSERT_TRUE(hero.equipment->IsUsing());
    EventController::Raise<EventMessage::SwitchPlayerInputControl>(false);
    // Checked before another step, so switching off must clear the direction and release the
    // weapon inside the raise. The 8 steps after it, with fire and the axis still held, show that
    // the input stays off.
    EXPECT_EQ(hero.controller->GetMovementDirection(), Vector3(0.f));
    EXPECT_FALSE(hero.equipment->IsUsing());
    Simulate(8);
    EXPECT_EQ(hero.controller->GetMovementDirection(), Vector3(0.f));
    EventController::Raise<EventMessage::SwitchPlayerInputControl>(true);
    // No new input is given: the axis held since before must be picked up again on the first step.
    Simulate(1);
    EXPECT_GT(hero.controller->GetMovementDirection().z, 0.9f);
}

TEST_F(PlayerInputTest, AbilityKeysRaiseAtMostOneUseAbilityPerStepOnTheFrameTheyGoDown) {
    Floor();
    Player();
    auto* recorder = SceneObject::Create("Recorder")->AddComponent<UseAbilityRecorder>();
    Simulate(2);
    // Both keys go down in the same step. Alpha2 stands for slot 1, as slots count from zero, and
    // is the only one raised. Alpha3 is not made up for later, and holding the keys for 3 steps
    // does not repeat the first.
    InputFeed::SetKey(Platform::KeyCode::Alpha2, true);
    InputFeed::SetKey(Platform::KeyCode::Alpha3, true);
    Simulate(3);
    EXPECT_EQ(recorder->slots, std::vector<int>{1});
}

// ---- footsteps ----

struct FootstepCase {
    const char* name;
    std::vector<const char*> groundTags;
    int stoneSteps;
    int grassSteps;
};

// A walker with footsteps on an 80 × 80 floor carrying the given ground tags; sounds are recorded.
class FootstepFixture : public CharacterTest {
protected:
    Rig Walker(const std::vector<const char*>& groundTags) {
        // The box is 1 high and centred at -0.5, which puts the walking surface at height 0.
        SceneObject& floor = Box("Floor", Vector3(0.f, -0.5f, 0.f), Vector3(80.f, 1.f, 80.f)).sceneObject();
        floor.SetActive(false);
        TagObject(floor, groundTags);
        floor.SetActive(true);
        // Installed before the walker exists, so the sounds it makes are recorded from the start.
        audio = &Platform::Audio::UseRecordingBackend();
        Rig rig = Character("Walker", Vector3(0.f, 0.01f, 0.f));
        // Brings the walker to full speed almost at once, so that the time spent getting under way
        // does not disturb the step counts.
        rig.controller->maxAcceleration = 1000.f;
        auto* steps = rig.controller->sceneObject().AddComponent<MotorFootstepper>();
        steps->_mainCharacterController = rig.controller;
        steps->_audioSource = rig.voice;
        steps->_soundsManager =
            Asset<HelpfulScripts::DataAssets::SoundsManager>("data/audio/characters/FootstepSounds");
        Simulate(2);
        return rig;
    }
    // Counts one-shot plays of the named clip since the backend was installed; needs Walker to
    // have been called.
    int Steps(const char* clip) const { return audio->Count(Platform::AudioEventKind::PlayOneShot, clip); }

    Platform::RecordingAudioBackend* audio = nullptr;
};

class FootstepTest : public FootstepFixture, public testing::WithParamInterface<FootstepCase> {};

TEST_P(FootstepTest, AQuarterSecondTimerPlaysFourStepsASecondWithASoundForEveryMatchingGroundTag) {
    Rig rig = Walker(GetParam().groundTags);
    rig.controller->SetMovementDirection(Vector3(1.f, 0.f, 0.f));
    // 64 steps are one second, so a timer of 0.25 s fires four times. On a floor with both tags
    // each firing plays both sounds, giving 4 and 4; without tags the timer has nothing to play.
    Simulate(64);
    EXPECT_EQ(Steps("FootstepStone"), GetParam().stoneSteps);
    EXPECT_EQ(Steps("FootstepGrass"), GetParam().grassSteps);
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, FootstepTest,
    testing::Values(FootstepCase{"Stone", {"data/tags/GroundStone"}, 4, 0},
                    FootstepCase{"StoneAndGrass", {"data/tags/GroundStone", "data/tags/GroundGrass"}, 4, 4},
                    FootstepCase{"Untagged", {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FootstepFixture, TheStepTimerCarriesOverAStop) {
    Rig rig = Walker({"data/tags/GroundStone"});
    rig.controller->SetMovementDirection(Vector3(1.f, 0.f, 0.f));
    Simulate(10);
    rig.controller->SetMovementDirection(Vector3(0.f));
    // 30 steps are about 0.47 s, enough for a sound if the timer ran while standing. It holds the
    // 10 steps walked so far, and the 6 that follow complete the 16 of a quarter second. Were it
    // reset by the stop, those 6 would be too few.
    Simulate(30);
    EXPECT_EQ(Steps("FootstepStone"), 0);
    rig.controller->SetMovementDirection(Vector3(1.f, 0.f, 0.f));
    Simulate(6);
    EXPECT_EQ(Steps("FootstepStone"), 1);
}

// ---- the distance optimiser ----

TEST_F(CharacterTest, AFarCharacterStopsANearOneWalksAndAKnockedDownOneIsLeftAlone) {
    Floor(400.f);
    SceneObject* camera = SceneObject::Create("Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Platform::Camera>();
    Rig rig = Character("Walker", Vector3(0.f, 0.01f, 50.f));
    SceneObject& o = rig.controller->sceneObject();
    auto* lod = o.AddComponent<Platform::DistanceLOD>();
    // One limit at 20: the walker starts beyond it at 50, comes inside at 5 and is put back at 50
    // at the end.
    lod->thresholds = {20.f};
    auto* optimizer = o.AddComponent<OptimizerMainCharacter>();
    optimizer->AssignValues();
    Simulate(2);
    EXPECT_EQ(rig.controller->GetMovementMode(), MovementMode::None);
    rig.controller->SetPosition(Vector3(0.f, 0.01f, 5.f));
    Simulate(2);
    EXPECT_EQ(rig.controller->GetMovementMode(), MovementMode::Walking);
    // Set while the character is near. Moving it away would otherwise switch its mode to None, as
    // at the start, and the knock-down would be lost.
    rig.controller->SetMovementMode(MovementMode::Custom, static_cast<int>(Mode::Laying));
    rig.controller->SetPosition(Vector3(0.f, 0.01f, 50.f));
    Simulate(2);
    EXPECT_TRUE(rig.controller->IsCustomMoveMode(Mode::Laying));
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing
