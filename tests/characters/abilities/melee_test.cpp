/*
 * Runs three close-range abilities in slot 2 of one hero and checks damage, invincibility, locks
 * and the objects they create, both when they finish and when a knock-down, death or destruction
 * cuts them short. The fixture parks a sword and a block template far below the floor and offers
 * one builder per ability, which a test calls before Settle and Use. Marker components keep a
 * count of live objects by name in one static map, so a test can tell whether spawned copies were
 * cleaned up. That map outlives a single test and has to be cleared before the templates are made.
 */
#include <string>

#include "characters/abilities/ability_routes.h"
#include "characters/abilities/dash_ability.h"
#include "characters/abilities/dazure_ability.h"
#include "characters/abilities/reze_ability.h"
#include "characters/abilities/rud_oziv_iva_ability.h"
#include "platform/math/mathf.h"
#include "tests/characters/abilities/ability_fixture.h"

namespace Korvane::Scripts::Characters::Abilities::Testing {
namespace {

constexpr std::initializer_list<const char*> kEnemyTags = {"CharacterTag", "KickableTag", "EnemiesTag", "DamagableTag"};
// Differs from the enemy tags by EnemiesTag alone, so the hero is as damageable as an enemy and is
// spared for its side, not for lack of a tag.
constexpr std::initializer_list<const char*> kHeroTags = {"CharacterTag", "KickableTag", "DamagableTag"};

// Counts the live objects of each name that carry it (templates included).
class Marker final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<Marker>& /*type*/) {}
    // A function-local static, so the map exists before the first marker wakes and all markers
    // share it.
    static std::map<std::string, int>& Alive() {
        static std::map<std::string, int> alive;
        return alive;
    }

protected:
    // A name seen for the first time starts at zero. Copies keep their template's name, so a
    // template and its copies add up under one key.
    void Awake() override { ++Alive()[sceneObject().name()]; }
    void OnDestroy() override { --Alive()[sceneObject().name()]; }
};

KORVANE_REGISTER_COMPONENT(Marker, Platform::Behaviour);

class MeleeTest : public AbilityTest {
protected:
    void SetUp() override {
        AbilityTest::SetUp();
        Floor();
        hero = Character("Hero", Vector3(0.f, 0.01f, 0.f), 100.f, kHeroTags);
        // Has to come before the templates are created: each of them then counts as 1, the amount
        // that Count subtracts.
        Marker::Alive().clear();
        sword = SceneObject::Create("Sword");
        sword->transform().SetPosition(Vector3(0.f, -50.f, 0.f));
        sword->AddComponent<Marker>();
        block = SceneObject::Create("Block");
        block->transform().SetPosition(Vector3(0.f, -50.f, 0.f));
        block->AddComponent<Marker>();
    }
    // Makes a tagged child of the hero. It is inactive while it is parented and tagged, so it
    // wakes with its tag and place already set.
    SceneObject& Hand(const char* tag) {
        SceneObject* hand = SceneObject::Create(tag);
        hand->SetActive(false);
        hand->transform().SetParent(&hero.object->transform(), false);
        Tag(*hand, {tag});
        hand->SetActive(true);
        return *hand;
    }
    // Adds both hands before the ability, as it looks for them by tag when it draws the swords.
    // The phases last 0.2 s for the start, 0.5 s for the spin and 0.3 s for the end clip, about 1
    // s in all.
    RezeAbility& Reze() {
        Hand("PlayerLeftHand");
        Hand("PlayerRightHand");
        return Ability<RezeAbility>(hero, 2, [&](RezeAbility& a) {
            a._swordLeftTemplate = a._swordRightTemplate = sword;
            a._abilityTime = 0.5f;
            // One point per hit makes the health lost equal to the number of hits, which the spin
            // test compares with the frames it counted.
            a._damage = 1.f;
            a._moveSpeed = 0.f;
            a._sphereCastRadius = 1.5f;
            a._startAbilityAnimation = Transition("SpinStart", 0.2f);
            a._loopAbilityAnimation = Transition("SpinLoop", 1.f, true);
            a._endAbilityAnimation = Transition("SpinEnd", 0.3f);
        });
    }
    // The name in the clip's event at 0.2 s must equal _kickAnimationEventName, or the ability
    // would not recognize it. The blast itself comes some time after that event, which leaves a
    // gap for the tests to cut into.
    RudOzivIvaAbility& Rud() {
        return Ability<RudOzivIvaAbility>(hero, 2, [&](RudOzivIvaAbility& a) {
            a._kickDistance = 4.f;
            a._kickRadius = 1.f;
            a._maxForce = 20.f;
            a._maxUpwardForce = 6.f;
            a._maxDamage = 40.f;
            a._goreMaximumCoeff = 2.f;
            a._kickAnimation = Transition("Charge", 1.5f, false, {{0.2f, "Kick", "", ""}});
            a._kickAnimationEventName = "Kick";
        });
    }
    DazureAbility& Dazure() {
        return Ability<DazureAbility>(hero, 2, [&](DazureAbility& a) {
            a._jumpForce = 10.f;
            // The block in the hand and the placed block come from the same template, so both
            // count as "Block" and a leftover hand block shows up as one too many.
            a._grassBlockTemplate = a._grassBlockSpawnableTemplate = block;
            // Bit 3 matches the layer that the obstacle test gives its wall.
            a._obstacleLayers = Platform::LayerMask{1 << 3};
            a._blockSpawnAnimation = Transition("Place", 0.6f, false, {{0.2f, "Spawn", "", ""}});
            a._spawnAnimationEventName = "Spawn";
        });
    }
    // Live instances, the template left out.
    static int Count(const std::string& name) { return Marker::Alive()[name] - 1; }

    Rig hero;
    SceneObject* sword = nullptr;
    SceneObject* block = nullptr;
};

// ---- Reze ----

TEST_F(MeleeTest, RezesSpinHurtsAnEnemyOncePerFrameSparesAlliesAndTheHeroAndPutsTheSwordsAway) {
    RezeAbility& reze = Reze();
    Rig enemy = Character("Enemy", Vector3(1.f, 0.01f, 0.f), 100.f, kEnemyTags);
    // The ally stands as far away as the enemy and is damageable too, so nothing but its side can
    // spare it.
    Rig ally = Character("Ally", Vector3(-1.f, 0.01f, 0.f), 100.f, {"CharacterTag", "DamagableTag", "AlliesTag"});
    Settle();
    Use(2);
    EXPECT_TRUE(hero.controller->IsInvincible);
    EXPECT_EQ(Count("Sword"), 2);
    ASSERT_TRUE(SimulateUntil([&] { return reze.IsSpinning(); }, 40));
    int frames = 0;
    while (reze.IsSpinning()) {
        Simulate(1);
        ++frames;
    }
    // With 1 damage per frame the loss should equal the frames spun. The tolerance of 2 covers the
    // first and last frame, where the loop and the spin may count differently.
    EXPECT_NEAR(enemy.controller->Health(), 100.f - static_cast<float>(frames), 2.f);
    EXPECT_EQ(ally.controller->Health(), 100.f);
    EXPECT_EQ(hero.controller->Health(), 100.f);
    // Invincibility ends with the spin, before the end clip has run; the swords and the lock are
    // checked after that clip.
    EXPECT_FALSE(hero.controller->IsInvincible);
    Seconds(0.5f);
    EXPECT_EQ(Count("Sword"), 0);
    EXPECT_FALSE(reze.IsLockSet());
    EXPECT_EQ(hero.controller->maxWalkSpeed, 5.f);
    EXPECT_FALSE(hero.equipment->IsHidden());
    EXPECT_EQ(hero.controller->GetGravityVector(), Vector3(0.f, -20.f, 0.f));
}

TEST_F(MeleeTest, RezeKnockedDownDuringItsEndClipStillPutsBothSwordsAway) {
    RezeAbility& reze = Reze();
    Settle();
    Use(2);
    ASSERT_TRUE(SimulateUntil([&] { return reze.IsSpinning(); }, 40));
    // Waits out the spin so that the hit falls into the 0.3 s end clip, when the swords are still
    // to be put away.
    ASSERT_TRUE(SimulateUntil([&] { return !reze.IsSpinning(); }, 80));
    AbilityRoutes::HurtCharacter(*hero.controller, 0.f, Vector3(0.f, 8.f, 0.f), false, false, false, false);
    Seconds(0.5f);
    EXPECT_EQ(Count("Sword"), 0);
    EXPECT_FALSE(reze.IsLockSet());
}

TEST_F(MeleeTest, RezeWithoutHandsDrawsNoSwordWarnsAndStillSpins) {
    // Built here and not through Reze(), because that builder would add the hands whose absence is
    // tested.
    RezeAbility& reze = Ability<RezeAbility>(hero, 2, [&](RezeAbility& a) {
        a._swordLeftTemplate = a._swordRightTemplate = sword;
        a._abilityTime = 0.2f;
        a._startAbilityAnimation = Transition("SpinStart", 0.1f);
        a._endAbilityAnimation = Transition("SpinEnd", 0.1f);
    });
    Settle();
    Use(2);
    EXPECT_EQ(Count("Sword"), 0);
    EXPECT_TRUE(log->ContainsSubstring("no object tagged PlayerLeftHand"));
    ASSERT_TRUE(SimulateUntil([&] { return reze.IsSpinning(); }, 40));
    // Counted from the start of the spin, 0.2 s of spinning and 0.1 s of end clip remain, so 0.6 s
    // is ample.
    Seconds(0.6f);
    EXPECT_FALSE(reze.IsLockSet());
    EXPECT_FALSE(hero.controller->IsInvincible);
}

TEST_F(MeleeTest, RezesHeroDestroyedMidSpinLeavesNothingBehind) {
    RezeAbility& reze = Reze();
    Settle();
    Use(2);
    ASSERT_TRUE(SimulateUntil([&] { return reze.IsSpinning(); }, 40));
    Platform::Object::Destroy(hero.object);
    Seconds(1.f);
    // The count is static and can be read after the hero is gone, whereas reze is no longer
    // touched. Zero means that both drawn swords went with their hero.
    EXPECT_EQ(Count("Sword"), 0);
}

// ---- RudOzivIva ----

struct BlastCase {
    std::string name;
    float enemyDistance;
    // Health the enemy must lose, out of 100.
    float expectedDamage;
};

class BlastTest : public MeleeTest, public testing::WithParamInterface<BlastCase> {};

TEST_P(BlastTest, TheBlastFallsOffWithDistanceFromTheHero) {
    const BlastCase& c = GetParam();
    RudOzivIvaAbility& rud = Rud();
    Rig enemy = Character("Enemy", Vector3(0.f, 0.01f, c.enemyDistance), 100.f, kEnemyTags);
    Settle();
    Use(2);
    EXPECT_TRUE(hero.controller->IsInvincible);
    // Late enough for the blast and still inside the 1.5 s clip; the further 0.3 s below passes
    // the clip's end, where lock and walk speed come back.
    Seconds(1.4f);
    // Exactly one blast, so the damage measured next comes from a single hit.
    ASSERT_EQ(rud.Blasts(), 1);
    EXPECT_NEAR(100.f - enemy.controller->Health(), c.expectedDamage, 1.f);
    Seconds(0.3f);
    EXPECT_FALSE(rud.IsLockSet());
    EXPECT_FALSE(hero.controller->IsInvincible);
    EXPECT_EQ(hero.controller->maxWalkSpeed, 5.f);
}

// The damage falls in a straight line from 40 at the hero to 0 at the kick distance of 4: at 1 it
// is 40 * (1 - 1/4) = 30, at 2 it is 20.
INSTANTIATE_TEST_SUITE_P(Distances, BlastTest,
                         testing::Values(BlastCase{"Near", 1.f, 30.f}, BlastCase{"Half", 2.f, 20.f},
                                         BlastCase{"AtKickDistance", 4.f, 0.f}),
                         [](const testing::TestParamInfo<BlastCase>& info) { return info.param.name; });

TEST_F(MeleeTest, RudOzivIvaDeadBeforeItsEventBlastsNothingAndStillReleasesTheLockAndInvincibility) {
    RudOzivIvaAbility& rud = Rud();
    Settle();
    Use(2);
    Simulate(2);
    // The ability made the hero invincible, so the flag has to go before the 500 damage can kill
    // it.
    hero.controller->IsInvincible = false;
    AbilityRoutes::HurtCharacter(*hero.controller, 500.f, Vector3(0.f), false, false, false, false);
    // Past the full 1.5 s of the clip, so an event or end step that still came after death would
    // have shown by now.
    Seconds(2.f);
    EXPECT_EQ(rud.Blasts(), 0);
    EXPECT_FALSE(rud.IsLockSet());
    EXPECT_FALSE(hero.controller->IsInvincible);
}

TEST_F(MeleeTest, RudOzivIvasBlastIsSkippedOnceItsHeroIsGone) {
    RudOzivIvaAbility& rud = Rud();
    (void)rud;
    Settle();
    Use(2);
    Seconds(0.3f);  // past the event, before the blast
    Platform::Object::Destroy(hero.object);
    Seconds(1.5f);
    // With the hero gone there is no state left to ask, so an empty error log is the evidence that
    // the pending blast did nothing.
    EXPECT_EQ(log->CountErrors(), 0);
}

// ---- Dazure ----

TEST_F(MeleeTest, DazurePlacesTheBlockWhereTheHeroStoodAndTheBlockInTheHandGoes) {
    DazureAbility& dazure = Dazure();
    Settle();
    // Taken before the press, because the ability throws the hero upwards and the block belongs
    // where it stood, not where it is when the event comes.
    const Vector3 start = hero.controller->GetPosition();
    Use(2);
    EXPECT_NE(dazure.BlockInHand(), nullptr);
    Seconds(1.f);
    // One block is left besides the template: the placed one. The hand's block would make it 2.
    EXPECT_EQ(Count("Block"), 1);
    EXPECT_LT(Platform::Distance(dazure.SpawnPosition(), start), 1e-4f);
    EXPECT_FALSE(dazure.IsLockSet());
    EXPECT_EQ(hero.controller->maxWalkSpeed, 5.f);
}

TEST_F(MeleeTest, DazureAgainstAnObstacleIsRefusedWithoutLockOrReload) {
    DazureAbility& dazure = Dazure();
    Platform::BoxCollider& wall = Box("Wall", Vector3(0.f, 1.f, 0.8f), Vector3(2.f, 2.f, 0.2f));
    wall.sceneObject().SetLayer(3);
    Settle();
    Use(2);
    // A refusal must cost nothing: neither the reload nor the lock may have started.
    EXPECT_FALSE(dazure.IsReloading());
    EXPECT_TRUE(recorder->locks.empty());
}

TEST_F(MeleeTest, ADashRightAfterDazurePlacesItsBlockLeavesTheHeroWalkingTurningAndArmed) {
    DazureAbility& dazure = Dazure();
    DashAbility& dash = Ability<DashAbility>(hero, 0, [&](DashAbility& a) {
        // Slow and long, 1 unit over 1 s, so that the dash is still acting when Dazure's 0.6 s
        // clip ends.
        a._dashSpeed = 1.f;
        a._dashTime = 1.f;
        a._dashFwrd = Transition("Dash", 0.2f);
    });
    Settle();
    Use(2);
    // Dazure gives up its lock before its clip is over. The wait also asks for a grounded, walking
    // hero, since the gate would refuse the dash otherwise.
    ASSERT_TRUE(SimulateUntil([&] { return !dazure.IsLockSet() && hero.controller->IsGrounded() &&
                                           hero.controller->GetMovementMode() == MovementMode::Walking; }, 120));
    Use(0);
    ASSERT_TRUE(dash.HoldsLock());
    Seconds(0.6f);  // Dazure's clip ends meanwhile: its end step must not free the dash's lock
    EXPECT_TRUE(dash.IsLockSet());
    // Dazure was not used again, yet it reports a lock: IsLockSet reads a state that the hero's
    // abilities share, so true here is the dash's lock.
    EXPECT_TRUE(dazure.IsLockSet());
    // 1.6 s after the dash began, both abilities are done, and the hero must have its usual speed,
    // turning rate and equipment back whichever ended last.
    Seconds(1.f);
    EXPECT_EQ(hero.controller->maxWalkSpeed, 5.f);
    EXPECT_EQ(hero.controller->rotationRate, 540.f);
    EXPECT_FALSE(hero.equipment->IsHidden());
    EXPECT_EQ(Count("Block"), 1);  // the placed one only
}

TEST_F(MeleeTest, DazureKnockedDownMidClipDropsTheBlockInTheHandAndReleasesTheLock) {
    DazureAbility& dazure = Dazure();
    Settle();
    Use(2);
    // The hit comes with 0.4 s of the clip still to run, so the hand has to be emptied although
    // the clip is cut.
    Seconds(0.2f);
    AbilityRoutes::HurtCharacter(*hero.controller, 0.f, Vector3(0.f, 8.f, 0.f), false, false, false, false);
    Seconds(1.f);
    EXPECT_EQ(dazure.BlockInHand(), nullptr);
    EXPECT_FALSE(dazure.IsLockSet());
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Abilities::Testing
