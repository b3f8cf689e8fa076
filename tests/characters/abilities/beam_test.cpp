/*
 * Fires the two beam abilities at real bodies on a flat floor and checks what they strike, what
 * they show and what they leave behind. Each test builds its ability on the shared hero in slot 2,
 * lets the hero settle, raises the use message and then steps frames until the beam is on. From
 * there it runs the shot out, interrupts it with a knock-down or fires again. The lock, the line
 * and the held object are then checked for leftovers.
 */
#include <string>

#include "characters/abilities/ability_routes.h"
#include "characters/abilities/engineer_ability.h"
#include "characters/abilities/vavod_aravor_ability.h"
#include "platform/math/mathf.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderers.h"
#include "tests/characters/abilities/ability_fixture.h"

namespace Korvane::Scripts::Characters::Abilities::Testing {
namespace {

// The hero carries the same tags except EnemiesTag, so that tag is what sets a target apart from
// the shooter.
constexpr std::initializer_list<const char*> kEnemyTags = {"CharacterTag", "EnemiesTag", "DamagableTag"};

class BeamTest : public AbilityTest {
protected:
    void SetUp() override {
        AbilityTest::SetUp();
        Floor();
        hero = Character("Hero", Vector3(0.f, 0.01f, 0.f), 100.f, {"CharacterTag", "DamagableTag"});
        cutter = SceneObject::Create("Cutter");  // no body: harmless where it stands
    }
    // The position is set after the parent, so it is relative to the parent; with a null parent it
    // is a place in the world.
    SceneObject& Child(const std::string& name, Platform::Transform* parent, Vector3 local) {
        SceneObject* o = SceneObject::Create(name);
        if (parent != nullptr) o->transform().SetParent(parent, false);
        o->transform().SetLocalPosition(local);
        return *o;
    }
    // The defaults give a 0.6 s clip, a 0.5 s beam and a 1 s reload. Tests vary them to decide
    // whether the beam or the clip ends first.
    EngineerAbility& Engineer(float clip = 0.6f, float plasmaTime = 0.5f, float reload = 1.f) {
        return Ability<EngineerAbility>(hero, 2, [&](EngineerAbility& a) {
            SceneObject& beam = Child("Beam", &a.transform(), Vector3(0.f));
            a._plasmaBeam = &beam.transform();
            a._plasmaLineRenderer = beam.AddComponent<Platform::LineRenderer>();
            // The line starts hidden, so finding it enabled later means that the ability switched
            // it on.
            a._plasmaLineRenderer->SetEnabled(false);
            // The ends reach 4 ahead of the beam's origin at the height of a body.
            a._plasmaBeamEnds = {&Child("End0", &beam.transform(), Vector3(0.f, 1.f, 0.5f)).transform(),
                                 &Child("End1", &beam.transform(), Vector3(0.f, 1.f, 4.f)).transform()};
            a._plasmaBeamEndsParticles = {Child("Fx0", &a.transform(), Vector3(0.f)).AddComponent<Platform::ParticleSystem>(),
                                          Child("Fx1", &a.transform(), Vector3(0.f)).AddComponent<Platform::ParticleSystem>()};
            a._plasmaCutterTemplate = cutter;
            a._plasmaTime = plasmaTime;
            // With both speeds at zero the beam neither travels nor grows, so a body placed inside
            // it stays inside for the whole shot.
            a._plasmaSpeed = 0.f;
            a._plasmaScaleSpeed = 0.f;
            a._damage = 1.f;
            a._capsuleCastRadius = 0.3f;
            a._reloadTime = reload;
            a._plasmaCutterShotAnimation = Transition("Shot", clip, false, {{0.1f, "Shot", "", ""}});
            // Must equal the name of the event in the clip above, since the shot waits for that
            // event.
            a._shotAnimationEventName = "Shot";
        });
    }
    VavodAravorAbility& Vavod() {
        return Ability<VavodAravorAbility>(hero, 2, [&](VavodAravorAbility& a) {
            SceneObject& eye = Child("Eye", &hero.object->transform(), Vector3(0.f, 2.f, 0.6f));
            auto* line = eye.AddComponent<Platform::LineRenderer>();
            // Two points make one segment; the tests read index 1 as the laser's far end.
            line->SetPositionCount(2);
            line->SetEnabled(false);
            a._eyeLaserLineRenderers = {line};
            // This effect has no parent, so it does not move along with the hero.
            a._eyeLaserCollideEffects = {Child("Hit", nullptr, Vector3(0.f)).AddComponent<Platform::ParticleSystem>()};
            a._damage = 1.f;
            a._lasersLength = 6.f;
            a._eyesLaserAnimation = Transition("Lasers", 0.8f, false, {{0.1f, "Shoot", "", ""}});
            a._eyesLaserAnimationEventName = "Shoot";
        });
    }

    Rig hero;
    SceneObject* cutter = nullptr;
};

// ---- Engineer ----

TEST_F(BeamTest, TheEngineersBeamHurtsAnEnemyInsideOncePerFrameButNotTheHeroAndRootsWithoutStoppingTurns) {
    EngineerAbility& engineer = Engineer();
    Rig enemy = Character("Enemy", Vector3(0.f, 0.01f, 2.5f), 100.f, kEnemyTags);
    Settle();
    Use(2);
    // Walking is stopped by a zero speed while the turn rate keeps its 540, so the hero can still
    // aim.
    EXPECT_EQ(hero.controller->maxWalkSpeed, 0.f);
    EXPECT_EQ(hero.controller->rotationRate, 540.f);
    EXPECT_NE(engineer.Cutter(), nullptr);
    ASSERT_TRUE(SimulateUntil([&] { return engineer.IsBeamOn(); }, 30));
    int frames = 0;
    while (engineer.IsBeamOn()) {
        Simulate(1);
        ++frames;
    }
    // A 0.5 s beam lasts about 32 frames of 1/64 s, so more than 20 shows that it was not cut
    // short.
    EXPECT_GT(frames, 20);
    // Damage is 1 per frame, so the health lost should match the frames counted; the margin of 2
    // covers the first and last frame. A beam of 32 frames may cost 30 to 34.
    EXPECT_NEAR(100.f - enemy.controller->Health(), static_cast<float>(frames), 2.f);
    EXPECT_EQ(hero.controller->Health(), 100.f);
    EXPECT_FALSE(engineer._plasmaLineRenderer->enabled());
    // Another 19 frames carry the shot past the end of its clip, when the cutter goes and the
    // walking speed returns.
    Seconds(0.3f);
    EXPECT_EQ(engineer.Cutter(), nullptr);
    EXPECT_EQ(hero.controller->maxWalkSpeed, 5.f);
    EXPECT_FALSE(engineer.IsLockSet());
}

TEST_F(BeamTest, TheEngineerKnockedDownMidShotLeavesNoCutterInTheHand) {
    EngineerAbility& engineer = Engineer();
    Settle();
    Use(2);
    // The reference follows the object itself. The ability could forget its cutter and still leave
    // it in the scene, which a check of Cutter() alone would miss.
    const Platform::Ref<Platform::SceneObject> held(engineer.Cutter());
    ASSERT_TRUE(held);
    // Three frames are about 0.05 s, so the knock-down lands well inside the 0.6 s clip.
    Simulate(3);
    AbilityRoutes::HurtCharacter(*hero.controller, 0.f, Vector3(0.f, 8.f, 0.f), false, false, false, false);
    Seconds(1.f);
    EXPECT_FALSE(held);
    EXPECT_FALSE(engineer.IsLockSet());
}

TEST_F(BeamTest, ASecondShotWhileTheFirstBeamRunsTakesTheBeamOverSoItIsNeverLeftInvisibleAndHurting) {
    // After 0.5 s the 0.3 s clip and the 0.1 s reload are over while the 1 s beam still runs, so
    // the second use meets a live beam.
    EngineerAbility& engineer = Engineer(0.3f, 1.f, 0.1f);
    Settle();
    Use(2);
    Seconds(0.5f);
    ASSERT_TRUE(engineer.IsBeamOn());
    Use(2);
    Seconds(1.f);  // past the first beam's own end
    // The first beam's end must not hide the line of the second. Whether a beam is still on here
    // is left open; what counts is that the damage and the line agree.
    EXPECT_EQ(engineer.IsBeamOn(), engineer._plasmaLineRenderer->enabled());
    Seconds(1.f);
    EXPECT_FALSE(engineer.IsBeamOn());
    EXPECT_FALSE(engineer._plasmaLineRenderer->enabled());
}

// ---- VavodAravor ----

TEST_F(BeamTest, TheLaserStopsAtTheFirstBodyWithItsEffectHalfAUnitAboveTheHit) {
    VavodAravorAbility& vavod = Vavod();
    Rig enemy = Character("Enemy", Vector3(0.f, 0.01f, 3.f), 100.f, kEnemyTags);
    Settle();
    Use(2);
    ASSERT_TRUE(SimulateUntil([&] { return vavod.AreLasersOn(); }, 30));
    // Two more frames let the line and the effect catch up with the lasers being on.
    Simulate(2);
    Platform::LineRenderer* line = vavod._eyeLaserLineRenderers[0].Get();
    EXPECT_TRUE(line->enabled());
    EXPECT_LT(line->GetPosition(1).z, 6.f);
    Platform::ParticleSystem* effect = vavod._eyeLaserCollideEffects[0].Get();
    EXPECT_TRUE(effect->isPlaying());
    // A height of 2, less the half unit by which the effect is raised, puts the hit itself at
    // about 1.5.
    EXPECT_NEAR(effect->transform().position().y, 2.f, 0.05f);
    EXPECT_LT(enemy.controller->Health(), 100.f);
    EXPECT_EQ(hero.controller->maxWalkSpeed, 5.f);  // the legs keep walking
    Seconds(1.f);
    EXPECT_FALSE(vavod.AreLasersOn());
    EXPECT_FALSE(line->enabled());
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_FALSE(vavod.IsLockSet());
}

TEST_F(BeamTest, APlayerTaggedColliderAloneDoesNotStopTheLaser) {
    VavodAravorAbility& vavod = Vavod();
    // The box spans y 1 to 2 and z 2.5 to 3.5, across the laser's path, but belongs to no
    // character. The line must still reach its full 6 with no hit effect.
    Platform::BoxCollider& tagged = Box("Tagged", Vector3(0.f, 1.5f, 3.f), Vector3(1.f));
    Tag(tagged.sceneObject(), {"Player"});
    Settle();
    Use(2);
    ASSERT_TRUE(SimulateUntil([&] { return vavod.AreLasersOn(); }, 30));
    Simulate(2);
    EXPECT_FLOAT_EQ(vavod._eyeLaserLineRenderers[0]->GetPosition(1).z, 6.f);
    EXPECT_FALSE(vavod._eyeLaserCollideEffects[0]->isPlaying());
}

TEST_F(BeamTest, AKnockDownStopsTheLasersWithinAFrameAndReleasesTheLock) {
    VavodAravorAbility& vavod = Vavod();
    Settle();
    Use(2);
    ASSERT_TRUE(SimulateUntil([&] { return vavod.AreLasersOn(); }, 30));
    AbilityRoutes::HurtCharacter(*hero.controller, 0.f, Vector3(0.f, 8.f, 0.f), false, false, false, false);
    // Four frames are 0.0625 s, far less than the 0.8 s clip, so the lasers cannot simply have run
    // out.
    ASSERT_TRUE(SimulateUntil([&] { return !vavod.AreLasersOn(); }, 4));
    EXPECT_FALSE(vavod.IsLockSet());
    EXPECT_FALSE(vavod._eyeLaserLineRenderers[0]->enabled());
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Abilities::Testing
