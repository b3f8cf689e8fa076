/*
 * Tests two throwing abilities in slot 2: one that picks an enemy and sends a case after it, and
 * one that throws a grenade along the hero's facing. Both hold a copy of the same kinematic
 * template until a clip event lets it go, so the tests cut in before, at or after that event and
 * look at who still owns the object. The targeting ability also needs a trigger zone that gathers
 * characters, which its builder creates and hands over. Objects that are expected to vanish are
 * watched through Ref, which turns false once they are destroyed.
 */
#include <string>
#include <vector>

#include "characters/abilities/ability_routes.h"
#include "characters/abilities/duduv_ability.h"
#include "characters/abilities/zirozo_ability.h"
#include "characters/trigger_characters_container.h"
#include "platform/math/mathf.h"
#include "tests/characters/abilities/ability_fixture.h"

namespace Korvane::Scripts::Characters::Abilities::Testing {
namespace {

constexpr std::initializer_list<const char*> kEnemyTags = {"CharacterTag", "EnemiesTag", "DamagableTag"};
// Used both for the ability's wall mask and for the walls the tests put up, so the two cannot
// drift apart.
constexpr int kWallLayer = 3;

class ThrowingTest : public AbilityTest {
protected:
    void SetUp() override {
        AbilityTest::SetUp();
        Floor();
        hero = Character("Hero", Vector3(0.f, 0.01f, 0.f), 100.f, {"CharacterTag", "DamagableTag"});
        caseTemplate = SceneObject::Create("Case");
        caseTemplate->transform().SetPosition(Vector3(0.f, -50.f, 0.f));
        caseTemplate->AddComponent<Platform::BoxCollider>()->size = Vector3(0.3f);
        // Kinematic, so the template hangs at -50 instead of falling, and its copies do not drop
        // out of the hand before the throw.
        caseTemplate->AddComponent<Platform::Rigidbody>()->SetIsKinematic(true);
    }
    // Inactive while it is set up, so the radius, the trigger flag and the mask are in place when
    // the container wakes. A mask of -1 has all bits set and takes in each layer.
    TriggerCharactersContainer& Zone(float radius) {
        SceneObject* o = SceneObject::Create("Zone");
        o->SetActive(false);
        auto* sphere = o->AddComponent<Platform::SphereCollider>();
        sphere->radius = radius;
        sphere->SetIsTrigger(true);
        auto* container = o->AddComponent<TriggerCharactersContainer>();
        container->_layerMask = Platform::LayerMask{-1};
        o->SetActive(true);
        return *container;
    }
    // eventTime moves the throw within the 0.8 s clip; a later one leaves more time to interrupt
    // the hero with the case still in its hand.
    ZirozoAbility& Zirozo(float eventTime = 0.3f) {
        ZirozoAbility& z = Ability<ZirozoAbility>(hero, 2, [&](ZirozoAbility& a) {
            a._template = caseTemplate;
            a._damage = 10.f;
            a._moveSpeed = 20.f;
            a._rotateTime = 0.5f;
            a._sphereCastRadius = 0.3f;
            a._pushForce = 5.f;
            a._targetLayers = Platform::LayerMask{1 << 0};
            a._wallLayers = Platform::LayerMask{1 << kWallLayer};
            a._throwAnimation = Transition("Throw", 0.8f, false, {{eventTime, "Throw", "", ""}});
            a._animationCallbackName = "Throw";
        });
        // A radius of 15 covers the enemies of these tests, who stand about 6 away at most, so
        // being refused is a matter of sight and not of range.
        z._triggerCharactersContainer = &Zone(15.f);
        return z;
    }
    // The wall is centred on the hero's line of sight at the given z, 4 wide and 3 high, and so
    // blocks a straight view along the facing.
    void Wall(float z) { Box("Wall", Vector3(0.f, 1.f, z), Vector3(4.f, 3.f, 0.3f)).sceneObject().SetLayer(kWallLayer); }

    Rig hero;
    SceneObject* caseTemplate = nullptr;
};

// ---- Zirozo ----

struct SightCase {
    std::string name;
    float wallAt;  // 0: no wall
    bool accepted;
};

class ZirozoSightTest : public ThrowingTest, public testing::WithParamInterface<SightCase> {};

TEST_P(ZirozoSightTest, OnlyAWallBetweenTheHeroAndTheEnemyRefusesTheThrow) {
    const SightCase& c = GetParam();
    ZirozoAbility& zirozo = Zirozo();
    if (c.wallAt != 0) Wall(c.wallAt);
    Character("Enemy", Vector3(0.f, 0.01f, 6.f), 100.f, kEnemyTags);
    Settle();
    Use(2);
    // Reload and lock must agree: a refused throw starts neither of them.
    EXPECT_EQ(zirozo.IsReloading(), c.accepted);
    EXPECT_EQ(!recorder->locks.empty(), c.accepted);
}

// The enemy stands at z = 6, so a wall at 3 is in the way, while one at 8 lies behind it and must
// not matter.
INSTANTIATE_TEST_SUITE_P(Walls, ZirozoSightTest,
                         testing::Values(SightCase{"Open", 0.f, true}, SightCase{"WallBetween", 3.f, false},
                                         SightCase{"WallBehindTheEnemy", 8.f, true}),
                         [](const testing::TestParamInfo<SightCase>& info) { return info.param.name; });

TEST_F(ThrowingTest, ZirozoTargetsTheEnemyNearestItsFacingAndTheCaseHurtsIt) {
    ZirozoAbility& zirozo = Zirozo();
    // Aside is the closer one, about 5.1 away against 6.0, but lies about 79 degrees off the
    // facing; Ahead is about 5 degrees off. Choosing by distance would pick the wrong enemy.
    Rig aside = Character("Aside", Vector3(5.f, 0.01f, 1.f), 100.f, kEnemyTags);
    Rig ahead = Character("Ahead", Vector3(0.5f, 0.01f, 6.f), 100.f, kEnemyTags);
    Settle();
    Use(2);
    EXPECT_EQ(zirozo.Target(), ahead.controller);
    EXPECT_EQ(hero.controller->maxWalkSpeed, 0.f);
    ASSERT_TRUE(SimulateUntil([&] { return ahead.controller->Health() < 100.f; }, 120));
    // Exactly one hit of 10; a case that struck again on the same contact would take more.
    EXPECT_EQ(ahead.controller->Health(), 90.f);
    EXPECT_EQ(aside.controller->Health(), 100.f);
    Seconds(1.f);
    EXPECT_FALSE(zirozo.IsLockSet());
    EXPECT_EQ(hero.controller->maxWalkSpeed, 5.f);
    EXPECT_EQ(hero.controller->Health(), 100.f);
}

TEST_F(ThrowingTest, ACaseWhoseTargetWentFliesToItsLastKnownPositionAndIsReleased) {
    ZirozoAbility& zirozo = Zirozo();
    Rig enemy = Character("Enemy", Vector3(0.f, 0.01f, 6.f), 100.f, kEnemyTags);
    Settle();
    Use(2);
    Platform::SceneObject* flying = zirozo.Case();
    ASSERT_NE(flying, nullptr);
    // The raw pointer would dangle after the case is destroyed, so the Ref carries the later
    // checks.
    const Platform::Ref<Platform::SceneObject> caseRef(flying);
    // The target goes before any step has run, well ahead of the throw at 0.3 s, so the case has
    // just a remembered position to fly to.
    Platform::Object::Destroy(enemy.object);
    // The throw comes at 0.3 s and 6 units at speed 20 take another 0.3 s, so by 1.2 s the case
    // has arrived and should be a falling body.
    Seconds(1.2f);
    ASSERT_TRUE(caseRef);
    auto* body = caseRef->GetComponent<Platform::Rigidbody>();
    EXPECT_FALSE(body->isKinematic());  // released as a physics body, not hanging in mid-air
    // The released case must also clean itself up within these 3 s.
    Seconds(3.f);
    EXPECT_FALSE(caseRef);
}

TEST_F(ThrowingTest, ZirozoKnockedDownBeforeItsThrowLeavesNoCaseInTheHand) {
    // With the event at 0.6 s, the three steps before the hit cannot reach the throw.
    ZirozoAbility& zirozo = Zirozo(0.6f);
    Character("Enemy", Vector3(0.f, 0.01f, 6.f), 100.f, kEnemyTags);
    Settle();
    Use(2);
    const Platform::Ref<Platform::SceneObject> held(zirozo.Case());
    ASSERT_TRUE(held);
    Simulate(3);
    AbilityRoutes::HurtCharacter(*hero.controller, 0.f, Vector3(0.f, 8.f, 0.f), false, false, false, false);
    Seconds(1.f);
    EXPECT_FALSE(held);
    EXPECT_FALSE(zirozo.IsLockSet());
}

// ---- Duduv ----

class DuduvTest : public ThrowingTest {
protected:
    // Throws at 0.3 s into a 0.8 s clip, at a speed of 12.
    DuduvAbility& Duduv() {
        return Ability<DuduvAbility>(hero, 2, [&](DuduvAbility& a) {
            a._grenadeTemplate = caseTemplate;
            a._throwVelocity = 12.f;
            a._throwAnimation = Transition("Grenade", 0.8f, false, {{0.3f, "Throw", "", ""}});
            a._animationCallbackName = "Throw";
        });
    }
};

TEST_F(DuduvTest, TheGrenadeLeavesAlongTheFacingWhileTheHeroKeepsWalking) {
    DuduvAbility& duduv = Duduv();
    Settle();
    Use(2);
    // Unlike the targeted throw, which sets the walk speed to 0, this one leaves it alone.
    EXPECT_EQ(hero.controller->maxWalkSpeed, 5.f);
    EXPECT_TRUE(duduv.Grenade()->isKinematic());
    ASSERT_TRUE(SimulateUntil([&] { return duduv.Thrown(); }, 60));
    Platform::Rigidbody* grenade = duduv.Grenade();
    EXPECT_FALSE(grenade->isKinematic());
    // A grenade still parented to the hand would move with the hero, so the throw has to detach it
    // as well as make it dynamic.
    EXPECT_EQ(grenade->transform().parent(), nullptr);
    // The bound lies below the throw speed of 12 to leave room for a part of the speed that does
    // not go along z.
    EXPECT_GT(grenade->velocity().z, 10.f);
    Seconds(1.f);
    EXPECT_FALSE(duduv.IsLockSet());
    EXPECT_FALSE(hero.equipment->IsHidden());
}

TEST_F(DuduvTest, AGrenadeStillInTheHandWhenTheHeroDiesIsDestroyedAtTheEndStep) {
    DuduvAbility& duduv = Duduv();
    Settle();
    Use(2);
    const Platform::Ref<Platform::Rigidbody> grenade(duduv.Grenade());
    // Death cuts the upper-body clip before its event.
    AbilityRoutes::HurtCharacter(*hero.controller, 500.f, Vector3(0.f), false, false, false, false);
    // Stops the clip on layer 1 by hand, so the throw event at 0.3 s does not come and the grenade
    // is left to the end step.
    hero.monitor->StopActionAnimation(1);
    Seconds(1.f);
    EXPECT_FALSE(grenade);
    EXPECT_FALSE(duduv.IsLockSet());
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Abilities::Testing
