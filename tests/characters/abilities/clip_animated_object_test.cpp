/*
 * Checks when an idle animation on a character keeps a routine running and when it removes itself.
 * One helper builds the idle in one of two setups, and the tests then either start it by hand or
 * make the character walk.
 */
#include "characters/abilities/clip_animated_object.h"
#include "tests/characters/abilities/ability_fixture.h"

namespace Korvane::Scripts::Characters::Abilities::Testing {
namespace {

using HelpfulScripts::Utils::ClipAnimatedObject;

class ClipAnimatedObjectTest : public AbilityTest {
protected:
    // The flag picks the setup: with extras the idle has a random clip and ignores movement;
    // without them it watches the movement and destroys itself on a change.
    ClipAnimatedObject& Idle(Rig& npc, bool extras) {
        SceneObject* o = SceneObject::Create("Idle");
        o->SetActive(false);
        auto* idle = o->AddComponent<ClipAnimatedObject>();
        idle->_clipComponent = npc.clips;
        idle->_mainAnimation = Transition("Idle", 1.f, true);
        if (extras) idle->_randomAnimations = {Transition("Stretch", 0.5f)};
        // Equal bounds turn the random wait into a fixed 0.2 s.
        idle->_minTimeBetweenRandomAnimations = idle->_maxTimeBetweenRandomAnimations = 0.2f;
        idle->_playOnMotorClipMonitor = !extras;
        idle->_destroyThisOnMovementChange = !extras;
        idle->_characterController = npc.controller;
        idle->_clipMonitor = npc.monitor;
        idle->_playOnStart = true;
        o->SetActive(true);
        return *idle;
    }
};

TEST_F(ClipAnimatedObjectTest, WithoutExtraClipsOrAMovementWatchNoRoutineStarts) {
    Floor();
    Rig npc = Character("Npc", Vector3(0.f, 0.01f, 0.f));
    ClipAnimatedObject& idle = Idle(npc, true);
    // With the only extra clip gone, nothing is left to wait for.
    idle._randomAnimations.clear();
    idle.StartAnimation();
    EXPECT_FALSE(idle.IsAnimating());
}

TEST_F(ClipAnimatedObjectTest, TheIdlePoseGoesOnceTheCharacterWalksEvenStraightAlongZ) {
    Floor();
    Rig npc = Character("Npc", Vector3(0.f, 0.01f, 0.f));
    const Platform::Ref<ClipAnimatedObject> idle(&Idle(npc, false));
    Simulate(3);
    ASSERT_TRUE(idle);
    EXPECT_TRUE(idle->IsAnimating());
    // The x component stays 0, so a walk check that looked at x alone would miss this move.
    npc.controller->SetMoveDirection(Vector3(0.f, 0.f, 1.f));
    Simulate(3);
    EXPECT_FALSE(idle);
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Abilities::Testing
