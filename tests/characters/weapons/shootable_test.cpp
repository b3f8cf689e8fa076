// Shooting weapons: timers by the physics step, pool sizes, the pool in turn and the fan's idle-only shots,
// and the release of the pool when the weapon goes.
#include <algorithm>
#include <cmath>

#include "characters/projectile_base.h"
#include "characters/range_shootable.h"
#include "characters/shootable.h"
#include "platform/math/mathf.h"
#include "tests/characters/weapons/weapons_fixture.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

struct TimingCase {
    const char* name;
    float shotGap;
    float cooldown;
    int cooldownUseCount;
    const char* calls;  // H held, R released: one Use call each
    const char* shots;  // 1 where the call fired
};

class ShootableTimingTest : public WeaponsTest, public testing::WithParamInterface<TimingCase> {};

TEST_P(ShootableTimingTest, TimersFallByThePhysicsStepOnEachUseCall) {
    const TimingCase& c = GetParam();
    Platform::ItemDefinition* gun = Definition("Gun");
    gun->SetAttribute<float>("ShotGap", c.shotGap);
    gun->SetAttribute<float>("Cooldown", c.cooldown);
    gun->SetAttribute<int>("CooldownUseCount", c.cooldownUseCount);
    Holder h = MakeHolder({"Gun"});
    Equippable* weapon = h.slot->CurrentEquippable();
    std::string shots;
    for (const char* call = c.calls; *call != '\0'; ++call) shots += weapon->Use(*call == 'H') ? '1' : '0';
    EXPECT_EQ(shots, c.shots);
}

INSTANTIATE_TEST_SUITE_P(
    Timing, ShootableTimingTest,
    testing::Values(
        // The first press after spawning fires at once; then one shot every 8 calls of 1/64 s.
        TimingCase{"GapOfAnEighth", 0.125f, 0.f, 0, "HHHHHHHHHHHHHHHHH", "10000000100000001"},
        // After a release every press waits 0.25 s: the 16th held call fires.
        TimingCase{"PressAfterRelease", 0.125f, 0.f, 0, "RHHHHHHHHHHHHHHHHH", "000000000000000010"},
        TimingCase{"CooldownAfterEveryShotAtZero", 1.f / 64, 0.125f, 0, "HHHHHHHHHH", "1000000010"},
        TimingCase{"CooldownAfterEveryShotAtOne", 1.f / 64, 0.125f, 1, "HHHHHHHHHH", "1000000010"},
        TimingCase{"CooldownAfterThreeShots", 1.f / 64, 0.125f, 3, "HHHHHHHHHHHHH", "1110000000111"}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

struct PoolCase {
    float shotGap;
    float cooldown;
    int fractions;  // 0: a single-shot weapon
    int expected;
};

class PoolSizeTest : public WeaponsTest, public testing::WithParamInterface<PoolCase> {};

TEST_P(PoolSizeTest, OneLifetimeOfContinuousFirePlusOneWithHalvesToEven) {
    const PoolCase& c = GetParam();
    const int size = c.fractions == 0 ? Shootable::PoolSize(c.shotGap, c.cooldown)
                                      : RangeShootable::FanPoolSize(c.shotGap, c.cooldown, c.fractions);
    EXPECT_EQ(size, c.expected);
    // Both a weapon that cannot size its pool and a capped pool are reported.
    EXPECT_EQ(log->CountErrors(), c.expected == 0 || c.expected == Shootable::kMaxPoolSize ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Pool, PoolSizeTest,
                         testing::Values(PoolCase{0.25f, 0.f, 0, 17}, PoolCase{0.f, 0.5f, 0, 9},
                                         PoolCase{8.f, 0.f, 0, 1},  // 0.5 rounds to 0
                                         PoolCase{1.f, 0.f, 2, 11}, PoolCase{0.f, 0.f, 0, 0},
                                         PoolCase{0.f, 0.f, 3, 0},
                                         PoolCase{1e-6f, 0.f, 0, Shootable::kMaxPoolSize},
                                         PoolCase{-0.3f, 1.2f, 0, 0}, PoolCase{0.3f, -1.2f, 0, 0},
                                         PoolCase{-0.3f, 1.2f, 3, 0}));

// The refusal names the rule the pair breaks: a negative gap beside a good cooldown is not "neither above 0".
TEST_F(WeaponsTest, ANegativeShotGapIsRefusedByNameEvenWithACooldown) {
    struct Case {
        float shotGap;
        float cooldown;
        const char* reason;
    };
    for (const Case& c : {Case{-0.3f, 1.2f, "a ShotGap and a Cooldown of 0 or more | ShotGap = -0.3, Cooldown = 1.2"},
                          Case{0.f, -1.f, "a ShotGap and a Cooldown of 0 or more | ShotGap = 0, Cooldown = -1"},
                          Case{0.f, 0.f, "a ShotGap or a Cooldown above 0 | ShotGap = 0, Cooldown = 0"}}) {
        SCOPED_TRACE(c.reason);
        log->Clear();
        EXPECT_FALSE(Shootable::CheckShotTiming(c.shotGap, c.cooldown));
        ASSERT_EQ(log->CountErrors(), 1);
        EXPECT_TRUE(log->ContainsSubstring(c.reason)) << log->Lines().back();
    }
    log->Clear();
    EXPECT_TRUE(Shootable::CheckShotTiming(0.3f, 0.f));
    EXPECT_TRUE(Shootable::CheckShotTiming(0.f, 1.2f));
    EXPECT_EQ(log->CountErrors(), 0);
}

class PoolTest : public WeaponsTest {
protected:
    static std::vector<Ref<ProjectileBase>> Pool(const InventoryEquipment& slot) {
        return static_cast<const Shootable*>(slot.CurrentEquippable())->Projectiles();
    }
    static int Flying(const std::vector<Ref<ProjectileBase>>& pool) {
        int flying = 0;
        for (const auto& p : pool) flying += p && p->IsStarted() ? 1 : 0;
        return flying;
    }
};

TEST_F(PoolTest, ShotsTakeTheProjectilesInTurnAndACompletedOneGoesBackIdle) {
    Holder h = MakeHolder({"Gun"});
    const auto pool = Pool(*h.slot);
    ASSERT_EQ(pool.size(), 33u);
    for (const auto& p : pool) EXPECT_FALSE(p->sceneObject().activeSelf());
    auto* gun = h.slot->CurrentEquippable();
    gun->Use(true);
    Step(1);  // fired at the weapon's late frame
    ASSERT_TRUE(pool[0]->IsStarted());
    EXPECT_TRUE(pool[0]->sceneObject().activeSelf());
    for (int i = 0; i < 8; ++i) gun->Use(true);
    Step(1);
    EXPECT_TRUE(pool[1]->IsStarted());
    EXPECT_EQ(Flying(pool), 2);
    Step(260);  // past the 4 s lifetime
    EXPECT_EQ(Flying(pool), 0);
    EXPECT_FALSE(pool[0]->sceneObject().activeSelf());
    EXPECT_TRUE(pool[0]);  // back in the pool, not destroyed
}

TEST_F(PoolTest, AFanStartsOnlyIdleProjectilesAndSpreadsThemInsideTheQuarterTurn) {
    Holder h = MakeHolder({"Fan"});
    const auto pool = Pool(*h.slot);
    ASSERT_EQ(pool.size(), 16u);
    for (std::size_t i = 0; i + 2 < pool.size(); ++i)
        pool[i]->StartProjectile(Vector3(0.f, 0.f, -50.f), Vector3(0.f, 0.f, -1.f));
    ASSERT_EQ(Flying(pool), 14);
    ASSERT_TRUE(h.slot->CurrentEquippable()->Use(true));
    Step(1);
    EXPECT_EQ(Flying(pool), 16);
    // Both free ones went, each once: the first along local x -0.5, the second straight ahead.
    const Vector3 first = Platform::SafeNormalize(pool[14]->Direction());
    const Vector3 second = Platform::SafeNormalize(pool[15]->Direction());
    EXPECT_NEAR(first.x, -0.5f / std::sqrt(1.25f), 1e-4f);
    EXPECT_NEAR(second.x, 0.f, 1e-4f);
    EXPECT_NEAR(second.z, 1.f, 1e-4f);
}

TEST_F(PoolTest, TheFanDirectionsAreEvenlySpreadInTheMuzzleSpace) {
    EXPECT_EQ(RangeShootable::LocalFanDirection(1, 1), Vector3(0.f, 0.f, 1.f));
    EXPECT_EQ(RangeShootable::LocalFanDirection(1, 3), Vector3(-0.5f, 0.f, 1.f));
    EXPECT_EQ(RangeShootable::LocalFanDirection(2, 3), Vector3(0.f, 0.f, 1.f));
    EXPECT_EQ(RangeShootable::LocalFanDirection(3, 3), Vector3(0.5f, 0.f, 1.f));
}

TEST_F(PoolTest, ARemovedWeaponReleasesIdleProjectilesAtOnceAndFlyingOnesWhenTheyStop) {
    Holder h = MakeHolder({"Gun", "Axe"});
    HudLog hud;
    const auto pool = Pool(*h.slot);
    h.slot->CurrentEquippable()->Use(true);
    Step(1);
    ASSERT_TRUE(pool[0]->IsStarted());
    h.slot->NextEquipment();  // the gun leaves the hand
    ASSERT_FALSE(hud.reloads.empty());
    EXPECT_THAT(hud.reloads, testing::Each(1.f));
    Step(2);
    EXPECT_TRUE(pool[0]);
    for (std::size_t i = 1; i < pool.size(); ++i) EXPECT_FALSE(pool[i]) << i;
    Step(260);
    EXPECT_FALSE(pool[0]);
}

TEST_F(PoolTest, AReusedProjectileCompletesWhenItsFirstCountdownRunsOut) {
    Holder h = MakeHolder({"Gun"});
    ProjectileBase& p = *Pool(*h.slot)[0];
    p.StartProjectile(Vector3(0.f, 0.f, -50.f), Vector3(0.f, 0.f, -1.f));
    Step(128);  // 2 s into the first flight
    p.StartProjectile(Vector3(0.f, 0.f, -50.f), Vector3(0.f, 0.f, -1.f));
    EXPECT_EQ(p.RunningCountdowns(), 2u);
    Step(140);  // the first countdown ends about 2 s into the second flight
    EXPECT_FALSE(p.IsStarted());
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing

namespace Korvane::Scripts::Characters::Testing {
namespace {

class ReloadBarTest : public WeaponsTest, public testing::WithParamInterface<bool> {};

// The reload bar fills while the cooldown falls and ends at 1; a non-player's weapon never reports it.
TEST_P(ReloadBarTest, TheReloadBarFillsDuringACooldownForThePlayerOnly) {
    const bool player = GetParam();
    Platform::ItemDefinition* gun = Definition("Gun");
    gun->SetAttribute<float>("ShotGap", 1.f / 64);
    gun->SetAttribute<float>("Cooldown", 0.125f);
    gun->SetAttribute<int>("CooldownUseCount", 1);
    Holder h = MakeHolder({"Gun"}, player);
    Equippable* weapon = h.slot->CurrentEquippable();
    HudLog hud;
    ASSERT_TRUE(weapon->Use(true));
    for (int i = 0; i < 12; ++i) {
        Step(1);
        weapon->Use(false);  // released: the timers still fall, and nothing fires again
    }
    if (!player) {
        EXPECT_TRUE(hud.reloads.empty());
        return;
    }
    ASSERT_GE(hud.reloads.size(), 8u);
    EXPECT_TRUE(std::is_sorted(hud.reloads.begin(), hud.reloads.end()));
    EXPECT_EQ(hud.reloads.back(), 1.f);
    EXPECT_LT(hud.reloads.front(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Holders, ReloadBarTest, testing::Bool());

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing
