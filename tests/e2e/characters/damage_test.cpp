/*
 * Drives characters through damage, death and body clean-up in a simulated scene and checks what
 * becomes of their attributes, movement mode, effects and objects. Tests build targets with
 * Fighter, let them settle for a few steps, then call TakeDamage directly and look at the result
 * at once or after more steps. A step lasts 1/64 s, which is how the step counts below turn into
 * seconds. DeathRecorder listens on the shared event bus, so it has to exist before the hit whose
 * messages it should collect.
 */
#include <string>
#include <vector>

#include "characters/main_character_controller.h"
#include "platform/core/ref.h"
#include "platform/render/particle_system.h"
#include "tests/e2e/characters/character_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/math_expect.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

using HelpfulScripts::DataAssets::PopupNames;
using Korvane::Testing::ExpectNear;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::EventSystem::PopupArgs;

// Every death, failure popup and camera stop raised on the bus while it is enabled.
class DeathRecorder final : public Platform::Behaviour {
public:
    // Raw pointers kept to compare identity with the character under test; the recorder does not
    // own them.
    std::vector<MainCharacterController*> enemyDeaths;
    std::vector<PopupNames> queuedPopups;
    int cameraStops = 0;
    void OnEnemyDeath(MainCharacterController* enemy) { enemyDeaths.push_back(enemy); }
    void OnQueued(PopupNames name, PopupArgs args) {
        // Checked for each popup queued while the recorder is enabled, so a test that creates one
        // also verifies that no arguments came along.
        EXPECT_TRUE(args.empty());
        queuedPopups.push_back(name);
    }
    void OnStopCamera() { ++cameraStops; }

protected:
    // Subscribing on enable ties the recorder to its scene object. Messages raised earlier are
    // missed, so tests create it ahead of the hits.
    void OnEnable() override {
        EventController::Subscribe<EventMessage::OnEnemyDeath>(this, &DeathRecorder::OnEnemyDeath);
        EventController::Subscribe<EventMessage::SetPopupInQueueByEnum>(this, &DeathRecorder::OnQueued);
        EventController::Subscribe<EventMessage::StopCameraFollow>(this, &DeathRecorder::OnStopCamera);
    }
    // Mirrors the subscriptions one for one; a handler left on the bus would still refer to this
    // recorder after its object is gone.
    void OnDisable() override {
        EventController::Unsubscribe<EventMessage::OnEnemyDeath>(this, &DeathRecorder::OnEnemyDeath);
        EventController::Unsubscribe<EventMessage::SetPopupInQueueByEnum>(this, &DeathRecorder::OnQueued);
        EventController::Unsubscribe<EventMessage::StopCameraFollow>(this, &DeathRecorder::OnStopCamera);
    }
};

// Base of the suites in this file. It only adds builders, so a test decides itself when to create
// a target and how long to let it settle.
class DamageTest : public CharacterTest {
protected:
    // A character with a body to tear apart, blood and gore effects and, when asked, a shield in front of
    // its health and tags of the registry.
    Rig Fighter(const std::string& name, Vector3 position, bool player = false, float shield = 0.f,
                std::vector<std::string> tags = {}) {
        Rig rig = Character(name, position, player);
        MainCharacterController& c = *rig.controller;
        SceneObject* visual = SceneObject::Create(name + "Visual", &c.transform());
        c._characterVisualObject = &visual->transform();
        c._bloodFX = Effect(name + "Blood", &c.transform());
        // Has no parent, unlike the blood effect, so hiding the character's visual does not hide
        // the gore. The gore test expects it to appear at the visual's position when it plays.
        c._goreFX = Effect(name + "Gore", nullptr);
        if (shield > 0.f) {
            Attributes::Attribute s;
            s._name = AttributeNames::Shield_1;
            s._value = s._maxValue = shield;
            rig.attributes->_attributes.push_back(s);
            // Links the shield to health as its support, so damage drains Shield_1 before Health.
            // The assignment replaces whatever links the rig came with, while the shield itself is
            // appended to the existing attributes.
            Attributes::SupportAttribute pair;
            pair._mainAttributeName = AttributeNames::Health;
            pair._supportAttributeName = AttributeNames::Shield_1;
            rig.attributes->_supportAttributes = {pair};
        }
        // With no tags the component is left out altogether. The neutral character of the
        // enemy-death test depends on this to die without being reported as an enemy.
        if (!tags.empty()) {
            auto* component = c.sceneObject().AddComponent<HelpfulScripts::Tags::Tags>();
            // The dynamic_cast gives null when the loaded asset is not a Tag, so the names passed
            // in must be those of tag assets.
            for (const std::string& tag : tags)
                component->tags.emplace_back(
                    dynamic_cast<HelpfulScripts::Tags::Tag*>(Platform::Content::LoadAsset("data/tags/" + tag)));
        }
        return rig;
    }
    static Platform::ParticleSystem* Effect(const std::string& name, Platform::Transform* parent) {
        SceneObject* o = SceneObject::Create(name, parent);
        // The object stays inactive until playOnAwake is cleared. If the component woke up first
        // it could play by itself, and the play counts that the tests compare would be off.
        o->SetActive(false);
        auto* effect = o->AddComponent<Platform::ParticleSystem>();
        effect->playOnAwake = false;
        o->SetActive(true);
        return effect;
    }
    // The new scene object owns the component; the reference is good for as long as that object
    // lives.
    DeathRecorder& Recorder() { return *SceneObject::Create("Recorder")->AddComponent<DeathRecorder>(); }
};

// ---- shields, then health ----

struct HitCase {
    std::string name;
    float damage;
    bool invincible;
    // Kills regardless of the damage amount and of invincibility, which is why its case can use a
    // damage of 0.
    bool forceDeath;
    // The target starts with 50 shield and 100 health; this and the next field are what the single
    // hit leaves.
    float shieldAfter;
    float healthAfter;
    bool dead;
};

class ShieldThenHealthTest : public DamageTest, public testing::WithParamInterface<HitCase> {};

TEST_P(ShieldThenHealthTest, TheShieldAbsorbsFirstAndOnlyAForcedDeathGoesThroughInvincibility) {
    Floor();
    Rig rig = Fighter("Target", Vector3(0.f, 0.01f, 0.f), false, 50.f);
    MainCharacterController& c = *rig.controller;
    Simulate(2);
    std::vector<float> damages;
    auto connection = c.OnDamage.Add([&](float damage, Vector3) { damages.push_back(damage); });
    c.IsInvincible = GetParam().invincible;
    // The three flags before the last ask for blood, gore and a forced fall, in that order; the
    // last one forces death. The zero vector is the push, left out here so that only the
    // attributes change.
    c.TakeDamage(GetParam().damage, Vector3(0.f), false, false, false, GetParam().forceDeath);
    EXPECT_FLOAT_EQ(c.Shield(), GetParam().shieldAfter);
    EXPECT_FLOAT_EQ(c.Health(), GetParam().healthAfter);
    EXPECT_EQ(c.IsDead(), GetParam().dead);
    // OnDamage is expected only from a hit that was taken and survived. A killing hit does not
    // report through it, nor does one that invincibility swallows; the forced death counts as a
    // kill. Of the five cases only the first two expect one call.
    const bool reported = !GetParam().dead && !(GetParam().invincible && !GetParam().forceDeath);
    EXPECT_EQ(damages.size(), reported ? 1u : 0u);
}

// Worked through from 50 shield and 100 health: 30 leaves 20 and 100; 70 uses up the shield and
// takes the remaining 20 from health, leaving 80; 200 has 150 left after the shield, more than the
// health, which stops at 0. The forced death empties health but leaves the shield at 50, so it
// does not go through the absorbing path.
INSTANTIATE_TEST_SUITE_P(
    Hits, ShieldThenHealthTest,
    testing::Values(HitCase{"ShieldTakesAll", 30.f, false, false, 20.f, 100.f, false},
                    HitCase{"ShieldThenHealth", 70.f, false, false, 0.f, 80.f, false},
                    HitCase{"Killing", 200.f, false, false, 0.f, 0.f, true},
                    HitCase{"InvincibleTakesNothing", 200.f, true, false, 50.f, 100.f, false},
                    HitCase{"InvincibleForcedDeath", 0.f, true, true, 50.f, 0.f, true}),
    Korvane::Testing::NamedCases());

// ---- knock-down by strong hits ----

struct KnockCase {
    std::string name;
    Vector3 force;
    // Asks for the fall outright, so it must work even with a zero force.
    bool forceFall;
    bool knockedDown;
};

class KnockDownByHitTest : public DamageTest, public testing::WithParamInterface<KnockCase> {};

TEST_P(KnockDownByHitTest, AStrongHitKnocksDownAndAWeakOneOnlyPushes) {
    Floor();
    Rig rig = Fighter("Target", Vector3(0.f, 0.01f, 0.f));
    MainCharacterController& c = *rig.controller;
    c.brakingDeceleration = c.groundFriction = 0.f;  // a push shows in the velocity of the next step
    Simulate(4);
    // Zero damage keeps the target alive and isolates the effect of the force.
    c.TakeDamage(0.f, GetParam().force, false, false, GetParam().forceFall, false);
    Simulate(1);
    EXPECT_EQ(c.IsCustomMoveMode(Mode::UncontrolableFalling), GetParam().knockedDown);
    // Only a surviving walker has a push to measure. The cases that take this branch need a
    // positive x in their force, as JustBelow has.
    if (!GetParam().knockedDown) {
        EXPECT_EQ(c.GetMovementMode(), MovementMode::Walking);
        EXPECT_GT(c.GetVelocity().x, 0.f);  // pushed, still in control
    }
    EXPECT_FALSE(c.IsDead());
}

// The values sit around the limits: an upward 3 knocks down and 2.9 does not; a horizontal (12, 5)
// has length 13 and knocks down, while 12 does not. JustBelow combines both lower values, whose
// total length is about 12.35.
INSTANTIATE_TEST_SUITE_P(Forces, KnockDownByHitTest,
                         testing::Values(KnockCase{"StraightUp", Vector3(0.f, 3.f, 0.f), false, true},
                                         KnockCase{"HorizontalThirteen", Vector3(12.f, 0.f, 5.f), false, true},
                                         KnockCase{"JustBelow", Vector3(12.f, 2.9f, 0.f), false, false},
                                         KnockCase{"ForcedFall", Vector3(0.f), true, true}),
                         Korvane::Testing::NamedCases());

TEST_F(DamageTest, AKillingHitOnTheGroundLaysTheBodyDownAtOnceAndOneInTheAirLetsItFall) {
    Floor();
    Rig grounded = Fighter("Grounded", Vector3(0.f, 0.01f, 0.f));
    Rig airborne = Fighter("Airborne", Vector3(5.f, 6.f, 0.f));
    // With the flag off the bodies keep their components, so the controllers can still be asked
    // for their mode after death.
    grounded.controller->_removeUnusedComponents = airborne.controller->_removeUnusedComponents = false;
    Simulate(4);
    // Guards the premise of the test: after four steps of falling from a height of 6 the character
    // must be at or below the velocity that counts as dying in the air, otherwise it would be
    // treated like the grounded one.
    ASSERT_LE(airborne.controller->GetVelocity().y, MainCharacterController::kDyingInTheAirVelocity);

    grounded.controller->TakeDamage(500.f, Vector3(1.f, 0.f, 0.f), false, false, false, false);
    airborne.controller->TakeDamage(500.f, Vector3(1.f, 0.f, 0.f), false, false, false, false);
    // Read with no step in between, so both modes must be set inside TakeDamage itself.
    EXPECT_TRUE(grounded.controller->IsCustomMoveMode(Mode::Laying));
    EXPECT_TRUE(airborne.controller->IsCustomMoveMode(Mode::UncontrolableFalling));
    ASSERT_TRUE(SimulateUntil([&] { return airborne.controller->IsCustomMoveMode(Mode::Laying); }));
    EXPECT_TRUE(airborne.controller->IsDeleted());  // its clean-up ran when it started lying
}

// ---- death is reported once ----

TEST_F(DamageTest, TwoKillingHitsInOneFrameReportAnEnemysDeathOnce) {
    Floor();
    DeathRecorder& recorder = Recorder();
    Rig enemy = Fighter("Enemy", Vector3(0.f, 0.01f, 0.f), false, 0.f, {"EnemiesTag", "CharacterTag"});
    Rig neutral = Fighter("Neutral", Vector3(3.f, 0.01f, 0.f));
    Simulate(2);
    int deaths = 0;
    auto connection = enemy.controller->OnDeath.Add([&](MainCharacterController*) { ++deaths; });

    enemy.controller->TakeDamage(150.f, Vector3(0.f), true, false, false, false);
    enemy.controller->TakeDamage(150.f, Vector3(0.f), true, false, false, false);
    // A death without the enemy tags: it must not add to enemyDeaths. The local counter does not
    // see it either, being attached to the tagged enemy only.
    neutral.controller->TakeDamage(0.f, Vector3(0.f), false, false, false, true);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(recorder.enemyDeaths, std::vector<MainCharacterController*>{enemy.controller});
    EXPECT_TRUE(recorder.queuedPopups.empty());
    // Popups and camera stops belong to a player's death and stay at zero for other characters.
    EXPECT_EQ(recorder.cameraStops, 0);
}

struct PlayerDeathCase {
    std::string name;
    int levelState;  // 0: playing, 1: LevelCompleted raised, 2: results saved (the flow's mark at the last target)
    std::size_t popups;
};

class PlayerDeathTest : public DamageTest, public testing::WithParamInterface<PlayerDeathCase> {};

// Both ways of marking the level as won must be in place before the hit, since the decision to
// queue the popup is taken while the player dies.
TEST_P(PlayerDeathTest, APlayersDeathQueuesTheFailurePopupOnceUnlessTheLevelIsAlreadyWon) {
    Floor();
    DeathRecorder& recorder = Recorder();
    Rig hero = Fighter("Hero", Vector3(0.f, 0.01f, 0.f), true);
    Simulate(2);
    ASSERT_TRUE(hero.controller->IsPlayer());
    if (GetParam().levelState == 1) EventController::Raise<EventMessage::LevelCompleted>();
    if (GetParam().levelState == 2) MainCharacterController::MarkLevelCompleted();

    hero.controller->TakeDamage(500.f, Vector3(0.f), false, false, false, false);
    // Hits the dead player again with a forced death, the strongest request available, to show
    // that the popup is not queued a second time.
    hero.controller->TakeDamage(500.f, Vector3(0.f), false, false, false, true);
    EXPECT_EQ(recorder.queuedPopups.size(), GetParam().popups);
    if (GetParam().popups > 0) {
        EXPECT_EQ(recorder.queuedPopups[0], PopupNames::LevelFailedPopup);
    }
    // Unlike the popup, camera stops are not limited to one: the two hits leave two, whether or
    // not the level was won.
    EXPECT_EQ(recorder.cameraStops, 2);
    EXPECT_TRUE(recorder.enemyDeaths.empty());
}

INSTANTIATE_TEST_SUITE_P(Level, PlayerDeathTest,
                         testing::Values(PlayerDeathCase{"WhilePlaying", 0, 1},
                                         PlayerDeathCase{"AfterLevelCompleted", 1, 0},
                                         PlayerDeathCase{"InTheCompletionDelay", 2, 0}),
                         Korvane::Testing::NamedCases());

// ---- gore and blood ----

TEST_F(DamageTest, AGoreKillHidesTheBodyAtOnceAndALaterHitIsIgnoredEntirely) {
    Floor();
    Rig rig = Fighter("Target", Vector3(0.f, 0.01f, 0.f));
    MainCharacterController& c = *rig.controller;
    c._removeUnusedComponents = false;
    Simulate(2);
    // Taken before the kill, while the controller's link to the visual is certainly set.
    Platform::Transform* visual = c._characterVisualObject.Get();
    c.TakeDamage(500.f, Vector3(0.f), true, true, false, false);
    EXPECT_FALSE(visual->sceneObject().activeInHierarchy());
    EXPECT_EQ(c._goreFX->playCount(), 1);
    ExpectNear(c._goreFX->transform().position(), visual->position(), 1e-4f);
    EXPECT_EQ(c._bloodFX->playCount(), 1);
    // Stored after the kill, so the later comparison shows a change caused by the second hit
    // alone.
    const auto mode = c.GetCustomMovementMode();

    // An upward 20 is far above the 3 that knocks a character down, and the fall and death flags
    // are set too, so an unchanged mode means the hit was dropped before any of them was looked
    // at.
    c.TakeDamage(0.f, Vector3(0.f, 20.f, 0.f), true, true, true, true);
    Simulate(1);
    EXPECT_EQ(c.GetCustomMovementMode(), mode);  // no knock-down of a torn body
    EXPECT_EQ(c._goreFX->playCount(), 1);
}

// Hits of 10, 15 and 5 against 20 shield and 100 health: the first leaves 10 shield; the second
// empties it and takes 5 from health, which starts the blood; the third brings health from 95 to
// 90 while the effect is still running.
TEST_F(DamageTest, BloodNeedsAnEmptyShieldAndNoPlayingEffect) {
    Floor();
    Rig rig = Fighter("Target", Vector3(0.f, 0.01f, 0.f), false, 20.f);
    MainCharacterController& c = *rig.controller;
    Simulate(2);
    c.TakeDamage(10.f, Vector3(0.f), true, false, false, false);
    EXPECT_EQ(c._bloodFX->playCount(), 0);  // the shield still holds
    c.TakeDamage(15.f, Vector3(0.f), true, false, false, false);
    EXPECT_EQ(c._bloodFX->playCount(), 1);
    c.TakeDamage(5.f, Vector3(0.f), true, false, false, false);
    EXPECT_EQ(c._bloodFX->playCalls(), 1);  // still playing: not asked again
    EXPECT_FLOAT_EQ(c.Health(), 90.f);
}

// ---- body clean-up ----

TEST_F(DamageTest, ADeadBodyIsGoneSoonAfterItLiesWhileItsDetachedVisualShrinksAwayLater) {
    Floor();
    Rig rig = Fighter("Target", Vector3(0.f, 0.01f, 0.f));
    // Refs turn false once their object is destroyed, so they can be tested after the clean-up,
    // where a raw pointer would dangle.
    Platform::Ref<SceneObject> object{&rig.controller->sceneObject()};
    Platform::Ref<Platform::Transform> visual{rig.controller->_characterVisualObject.Get()};
    Platform::Ref<MotorClipMonitor> monitor{rig.monitor};
    // A raw pointer is enough here because it is read right after the hit, before a step can
    // destroy anything.
    MotorInventoryEquipment* equipment = rig.equipment;
    Simulate(2);

    rig.controller->TakeDamage(500.f, Vector3(0.f), false, false, false, false);
    EXPECT_TRUE(rig.controller->IsDeleted());
    EXPECT_TRUE(equipment->IsHidden());
    // Detached so that the visual outlives the character's object, which goes first.
    EXPECT_EQ(visual->parent(), nullptr);
    Simulate(1);
    EXPECT_FALSE(monitor);  // at once
    EXPECT_TRUE(object);
    Simulate(10);  // 0.17 s
    EXPECT_TRUE(object);
    Simulate(3);  // 0.22 s
    EXPECT_FALSE(object);

    // Now 334 steps since the hit, 5.2 s: the visual must exist with some size left. 32 more steps
    // bring it to 5.7 s, past its end, so the removal falls between the two checks.
    Simulate(64 * 5);  // 5.2 s
    ASSERT_TRUE(visual);
    EXPECT_GT(visual->localScale().x, 0.f);
    Simulate(32);  // 5.7 s
    EXPECT_FALSE(visual);
}

TEST_F(DamageTest, ABodyThatKeepsItsComponentsStaysLyingAndAKillWhileLyingStartsTheCleanUp) {
    Floor();
    Rig kept = Fighter("Kept", Vector3(0.f, 0.01f, 0.f));
    Rig lying = Fighter("Lying", Vector3(4.f, 0.01f, 0.f));
    kept.controller->_removeUnusedComponents = false;
    lying.controller->_removeUnusedComponents = false;
    Simulate(2);
    kept.controller->TakeDamage(500.f, Vector3(0.f), false, false, false, false);
    // Two seconds, well past the 0.22 s by which a cleaned-up body is gone in the test above.
    Simulate(128);
    EXPECT_TRUE(kept.controller->IsCustomMoveMode(Mode::Laying));
    EXPECT_NE(kept.controller->ClipMonitor(), nullptr);
    EXPECT_NE(kept.controller->_characterVisualObject->parent(), nullptr);

    lying.controller->_layingTime = 100.f;
    // Zero damage with the fall flag lays the target down alive, so the next hit kills a body that
    // is already in the Laying mode and has no transition into it left to start the clean-up.
    lying.controller->TakeDamage(0.f, Vector3(0.f), false, false, true, false);
    ASSERT_TRUE(SimulateUntil([&] { return lying.controller->IsCustomMoveMode(Mode::Laying); }));
    lying.controller->TakeDamage(500.f, Vector3(0.f), false, false, false, false);
    EXPECT_TRUE(lying.controller->IsDead());
    EXPECT_TRUE(lying.controller->IsDeleted());
    EXPECT_TRUE(lying.equipment->IsHidden());
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing
