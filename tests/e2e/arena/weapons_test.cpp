// The bundled weapons in the bundled test arena: the hero's pistol fires a bullet from its pool that hits
// the enemy through the damage route and goes back to the pool; the catalogue weapons equip from their items.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "characters/projectile_base.h"
#include "characters/range_shootable.h"
#include "characters/shootable.h"
#include "characters/weapon_targets.h"
#include "platform/content/content.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/inventory/inventory.h"
#include "platform/math/mathf.h"
#include "platform/nav/nav_mesh_surface.h"
#include "tests/e2e/arena/arena_fixture.h"

namespace Korvane::Scripts::Characters {
namespace {

using Platform::SceneObject;
using Platform::Vector3;

// The list is a function-local static, so the callback installed in SetUp can reach it without
// capturing the fixture. It also outlives a single test, so SetUp has to clear it before each one.
std::vector<std::pair<MainCharacterController*, CharacterHit>>& Hits() {
    static std::vector<std::pair<MainCharacterController*, CharacterHit>> hits;
    return hits;
}

class ArenaWeaponsTest : public ArenaTest {
protected:
    // The base SetUp runs first, then the record is emptied, and only then is the damage route
    // replaced, so a test starts from zero hits. The route here only records: each hit is stored
    // with its target and a copy of its data, and nothing is subtracted from the target.
    void SetUp() override {
        ArenaTest::SetUp();
        Hits().clear();
        SetCharacterDamageRoute([](MainCharacterController& target, const CharacterHit& hit) {
            Hits().emplace_back(&target, hit);
        });
    }
};

TEST_F(ArenaWeaponsTest, TheHeroAndTheEnemyHoldTheWeaponsOfTheirStartItems) {
    Frames(2);
    auto* heroSlot = hero->GetComponent<MotorInventoryEquipment>();
    auto* enemySlot = enemy->GetComponent<MotorInventoryEquipment>();
    ASSERT_NE(heroSlot->CurrentEquippable(), nullptr);
    ASSERT_NE(enemySlot->CurrentEquippable(), nullptr);
    EXPECT_EQ(heroSlot->CurrentEquippable()->ItemDefinition->Name(), "Pistol");
    EXPECT_EQ(enemySlot->CurrentEquippable()->ItemDefinition->Name(), "EnemyRifle");
    // The same flag is expected to differ by holder: equipment events stay enabled on the player's
    // weapon and are disabled on the enemy's.
    EXPECT_FALSE(heroSlot->CurrentEquippable()->IsEventsDisabled());
    EXPECT_TRUE(enemySlot->CurrentEquippable()->IsEventsDisabled());
    EXPECT_NE(heroSlot->CurrentEquipmentAnimation(), nullptr);
    EXPECT_EQ(heroSlot->CurrentEquippable()->transform().parent(), heroSlot->EquipmentHolder());
    // The cast is unchecked and relies on the name check above having found the pistol, whose pool
    // holds 14 projectiles.
    EXPECT_EQ(static_cast<Shootable*>(heroSlot->CurrentEquippable())->Projectiles().size(), 14u);
}

TEST_F(ArenaWeaponsTest, ABulletFromThePoolHitsTheEnemyAndGoesBackToThePool) {
    enemy->SetPosition(Vector3(0.25f, 0.01f, -7.f));  // inside the hero's aim zone
    Frames(2);
    auto* pistol =
        static_cast<Shootable*>(hero->GetComponent<MotorInventoryEquipment>()->CurrentEquippable());
    ASSERT_NE(pistol, nullptr);
    ASSERT_FALSE(pistol->Projectiles().empty());
    // The reference is kept for the whole test so the same pooled bullet can be watched in flight
    // and after its return. The test relies on entry 0 being the first one fired.
    const Platform::Ref<ProjectileBase> bullet = pistol->Projectiles()[0];
    // The player fires while the fire button is held and an enemy is in the aim zone.
    Platform::InputFeed::SetButton("Jump", true);
    // The wait is at most 60 frames and ends in the first frame that shows the bullet started; the
    // assertion after it tells a shot from a timeout.
    for (int i = 0; i < 60 && !bullet->IsStarted(); ++i) Frames(1);
    ASSERT_TRUE(bullet->IsStarted());
    // The button is released as soon as the first bullet flies, because the check for exactly one
    // hit further down would break if more shots followed.
    Platform::InputFeed::SetButton("Jump", false);
    for (int i = 0; i < 60 && Hits().empty(); ++i) Frames(1);
    ASSERT_EQ(Hits().size(), 1u);
    EXPECT_EQ(Hits()[0].first, enemy);
    EXPECT_EQ(Hits()[0].second.damage, 12.f);
    // The enemy is kickable: it takes the whole push of 3 along the shot.
    EXPECT_NEAR(Platform::Magnitude(Hits()[0].second.force), 3.f, 1e-3f);
    // The hit is recorded inside the damage route, so one more frame passes before the bullet's
    // return is checked. The bullet must then still exist but be stopped and inactive, which is
    // what makes it reusable.
    Frames(1);
    EXPECT_TRUE(bullet);
    EXPECT_FALSE(bullet->IsStarted());
    EXPECT_FALSE(bullet->sceneObject().activeSelf());
    // The enemy stands at z = -7, so the bullet must have been left at a z below -6.5. A bullet
    // moved to z = 0 on its return would fail here.
    EXPECT_LT(bullet->transform().position().z, -7.f + 0.5f);
}

TEST_F(ArenaWeaponsTest, EveryCatalogueWeaponEquipsFromItsItemAndCycles) {
    Frames(2);
    auto* slot = hero->GetComponent<MotorInventoryEquipment>();
    auto* inventory = hero->GetComponent<Platform::Inventory>();
    for (const char* item : {"data/items/ShotgunItem", "data/items/AxeItem"}) {
        auto definition =
            Platform::Assets::LoadAssetBlocking<Platform::ItemDefinition>(Platform::AssetReference(item));
        // Each item goes into the inventory and is then offered to the slot, as two separate
        // calls. The order of the items matters, since the cycle below follows it.
        inventory->AddItem(definition);
        slot->AddPlayerItem(definition.Get());
    }
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        // The pistol is still in hand after both items are added, so the first call shows the
        // shotgun, the second the axe, and the third wraps round to the pistol.
        slot->NextEquipment();
        shown.push_back(slot->CurrentEquippable() ? slot->CurrentEquippable()->ItemDefinition->Name() : "");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Shotgun", "Axe", "Pistol"}));
    // A fourth call goes on from the pistol to the shotgun again. The checked cast proves the type
    // before the unchecked one below reads its pool of 28.
    slot->NextEquipment();
    ASSERT_NE(dynamic_cast<RangeShootable*>(slot->CurrentEquippable()), nullptr);
    EXPECT_EQ(static_cast<RangeShootable*>(slot->CurrentEquippable())->Projectiles().size(), 28u);
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
}  // namespace Korvane::Scripts::Characters
