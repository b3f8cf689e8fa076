// A small content folder of weapons for the weapon and slot tests: a gun (bullets from a pool), a fan and an
// axe with their item definitions and catalogue entries, a potion that is not equippable, the three target
// tags, and a character-damage route that records every hit instead of hurting.
#pragma once

#include <string>
#include <vector>

#include "characters/equippable.h"
#include "characters/inventory_equipment.h"
#include "characters/main_character_controller.h"
#include "characters/motor_input_character.h"
#include "characters/motor_inventory_equipment.h"
#include "characters/weapon_targets.h"
#include "platform/assets/assets.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/inventory/inventory.h"
#include "platform/inventory/item_definition.h"
#include "platform/time/time.h"
#include "tests/platform/content/content_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Characters::Testing {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::Ref;
using Platform::SceneObject;
using Platform::Vector3;

// One hit that reached the damage route. The target is a bare pointer, valid as long as the
// character lives, while the hit is a copy.
struct RecordedHit {
    MainCharacterController* target = nullptr;
    CharacterHit hit;
};
// A static inside an inline function gives one list for the whole test program, so it outlives a
// test and SetUp has to empty it.
inline std::vector<RecordedHit>& CharacterHits() {
    static std::vector<RecordedHit> hits;
    return hits;
}

// Builds its content as files, mounts them and loads an empty level, so that a test starts with
// definitions and templates but no characters. Tests then call MakeHolder, or build their own
// object, and read the results through Shown, HudLog and CharacterHits.
class WeaponsTest : public Korvane::Testing::ContentTest {
protected:
    // A power of two is exact in a float, so sums of steps do not drift: 64 steps make exactly one
    // second, and the gun's ShotGap of 0.125 is 8 steps.
    static constexpr float kStep = 1.f / 64;

    void SetUp() override {
        ContentTest::SetUp();
        for (const char* tag : {"CharacterTag", "KickableTag", "DamagableTag", "IgnoreTag"})
            Write(std::string("data/tags/") + tag + ".asset.json",
                  std::string(R"({"$id": "data/tags/)") + tag + R"(", "$type": "Tag", "name": ")" + tag +
                      R"("})");
        Write("data/items/Equippable.asset.json",
              R"({"$id": "data/items/Equippable", "$type": "ItemCategory", "name": "Equippable"})");
        // The parent link is what makes the weapons equippable: they are filed under Weapon and
        // count as Equippable through it.
        Write("data/items/Weapon.asset.json", R"({"$id": "data/items/Weapon", "$type": "ItemCategory",
              "name": "Weapon", "parents": [{"$asset": "data/items/Equippable"}]})");
        Write("data/items/Potions.asset.json",
              R"({"$id": "data/items/Potions", "$type": "ItemCategory", "name": "Potions"})");
        // Item puts a comma and its own Info attribute after this text, so the list must not be
        // empty or end in a comma.
        Item("Gun", R"("ShotGap": {"float": 0.125}, "ProjectileSpeed": {"float": 20}, "Damage": {"float": 10},
                       "PushForce": {"float": 4}, "UpwardForce": {"float": 3})");
        Item("Fan", R"("ShotGap": {"float": 1}, "ProjectileSpeed": {"float": 20}, "Damage": {"float": 5},
                       "FractionsCount": {"int": 3})");
        // The cooldown of 0.5 is 32 steps and starts after a single use, as CooldownUseCount is 1.
        Item("Axe", R"("Cooldown": {"float": 0.5}, "CooldownUseCount": {"int": 1}, "Damage": {"float": 20},
                       "HitZoneDistance": {"float": 1}, "PushForce": {"float": 2})");
        // The potion is written without Item because it must have neither the Weapon category nor
        // an Info attribute leading to a weapon template.
        Write("data/items/Potion.asset.json", R"({"$id": "data/items/Potion", "$type": "ItemDefinition",
              "name": "Potion", "category": {"$asset": "data/items/Potions"}})");
        // The bullet is a kinematic body without gravity, so the physics does not pull it off its
        // line. "$comp" names the id of a component in the same template, here the rigidbody.
        Write("templates/Bullet.template.json", R"({"$id": "templates/Bullet", "$type": "Template",
            "name": "Bullet", "root": {"name": "Bullet", "components": [
              {"type": "Rigidbody", "id": "body", "fields": {"isKinematic": true, "useGravity": false}},
              {"type": "SphereCollider", "id": "trigger", "fields": {"isTrigger": true, "radius": 0.05}},
              {"type": "ProjectileBullet", "fields": {"_rigidbody": {"$comp": "body"},
                "_tagsToIgnore": [{"$asset": "data/tags/IgnoreTag"}]}}]}})");
        Shooter("Gun", "Shootable");
        Shooter("Fan", "RangeShootable");
        // The axe has no muzzle and no projectile, so it does not go through Shooter. A mask of -1
        // has every bit set and so takes in every layer.
        Write("templates/Axe.template.json", R"({"$id": "templates/Axe", "$type": "Template", "name": "Axe",
            "root": {"name": "Axe", "components": [{"type": "Melee", "fields": {
              "ItemDefinition": {"$asset": "data/items/Axe"}, "_layersToAttack": -1,
              "_kickableTags": [{"$asset": "data/tags/DamagableTag"}]}}]}})");
        Write("data/anim/GunAnimation.asset.json", R"({"$id": "data/anim/GunAnimation",
              "$type": "EquipmentAnimationInfo", "name": "GunAnimation", "fields": {}})");
        // Mounting comes after the last Write, so the folder is complete when it is read.
        ASSERT_TRUE(Platform::Content::Mount(root));
        // The builder adds nothing, which leaves the level empty for the objects a test creates.
        engine().RegisterSceneBuilder("Level", [](Platform::Scene&) {});
        engine().LoadSceneNow("Level", Platform::LoadSceneMode::Single);
        Platform::Time::SetFixedDeltaTime(kStep);
        CharacterHits().clear();
        // Hits end in the list and cost no health, so a test can send many at one character and
        // still count them all.
        SetCharacterDamageRoute([](MainCharacterController& target, const CharacterHit& hit) {
            CharacterHits().push_back({&target, hit});
        });
    }

    // The definition is the loaded asset itself and not a copy, so an attribute set through this
    // pointer is seen by whatever loads the same item afterwards.
    static Platform::ItemDefinition* Definition(const std::string& name) {
        return Platform::Assets::LoadAssetBlocking<Platform::ItemDefinition>(
                   Platform::AssetReference("data/items/" + name))
            .Get();
    }

    // Bare pointers into the scene: the struct owns nothing and must not be used after its object
    // is destroyed.
    struct Holder {
        SceneObject* object = nullptr;
        Platform::Inventory* inventory = nullptr;
        MotorInventoryEquipment* slot = nullptr;
        Platform::Transform* hand = nullptr;
    };
    // A character's slot and inventory, with the given items in the main collection before the slot starts.
    Holder MakeHolder(const std::vector<std::string>& items, bool player = true,
                      const std::vector<int>& usageCounts = {}) {
        Holder h;
        h.object = SceneObject::Create(player ? "Hero" : "Enemy");
        // While the object is inactive the slot cannot wake, which leaves time to give it its
        // inventory and hand and to add the player input.
        h.object->SetActive(false);
        h.hand = &SceneObject::Create("Hand", &h.object->transform())->transform();
        h.inventory = h.object->AddComponent<Platform::Inventory>();
        h.slot = h.object->AddComponent<MotorInventoryEquipment>();
        h.slot->_inventory = h.inventory;
        h.slot->_equipmentHolder = h.hand;
        if (player) h.object->AddComponent<MotorInputCharacter>();
        h.object->SetActive(true);
        // The items go in after activation but before the first step. The slot lists them when it
        // starts, so a later item would be missing from its first list.
        for (std::size_t i = 0; i < items.size(); ++i) {
            Platform::ItemInfo added =
                h.inventory->AddItem(Ref<Platform::ItemDefinition>(Definition(items[i])));
            // Counts match items by position and may be fewer: {3} for a gun and an axe gives the
            // gun 3 and leaves the axe at 0. The value is set on the added item, so the shared
            // definition stays unchanged.
            if (i < usageCounts.size())
                added.item->SetAttribute<int>(Equippable::kUsageCountAttribute, usageCounts[i]);
        }
        Step(1);  // the slot starts
        return h;
    }

    // An empty string means either an empty hand or a weapon without a definition, so tests for an
    // empty hand check CurrentEquippable for null instead.
    static std::string Shown(const InventoryEquipment& slot) {
        const Equippable* shown = slot.CurrentEquippable();
        return shown != nullptr && shown->ItemDefinition ? shown->ItemDefinition->Name() : "";
    }

private:
    // Writes two files that point at each other: the definition names the weapon entry in Info,
    // and the entry names the definition and the template. All three share one name, so
    // Item("Gun") needs a templates/Gun as well. UsageCount starts at 0 for each item, and
    // MakeHolder overrides it where a test asks for a limit.
    void Item(const std::string& name, const std::string& attributes) {
        Write("data/items/" + name + ".asset.json",
              R"({"$id": "data/items/)" + name + R"(", "$type": "ItemDefinition", "name": ")" + name +
                  R"(", "category": {"$asset": "data/items/Weapon"}, "attributes": {)" + attributes +
                  R"(, "Info": {"object": {"$asset": "data/weapons/)" + name +
                  R"("}}}, "itemAttributes": {"UsageCount": {"int": 0}}})");
        Write("data/weapons/" + name + ".asset.json",
              R"({"$id": "data/weapons/)" + name + R"(", "$type": "WeaponInfo", "name": ")" + name +
                  R"(", "fields": {"WeaponName": ")" + name +
                  R"(", "_itemDefinition": {"$ref": "data/items/)" + name +
                  R"("}, "_weapoTemplateAsset": {"$ref": "templates/)" + name + R"("}}})");
    }
    // Gun and fan differ just in the component type given here. The shot origin is found by the
    // child's id "muzzle", not by its name, and sits 1 up and 0.5 ahead of the weapon's root.
    void Shooter(const std::string& name, const std::string& type) {
        Write("templates/" + name + ".template.json",
              R"({"$id": "templates/)" + name + R"(", "$type": "Template", "name": ")" + name +
                  R"(", "root": {"name": ")" + name + R"(", "components": [{"type": ")" + type +
                  R"(", "fields": {"ItemDefinition": {"$asset": "data/items/)" + name +
                  R"("}, "_layersToAttack": -1, "_shotOrigin": {"$obj": "muzzle"},
                  "_projectileAsset": {"$ref": "templates/Bullet"}}}],
                  "children": [{"id": "muzzle", "name": "Muzzle", "transform": {"position": [0, 1, 0.5]}}]}})");
    }
};

// Every HUD message of the equipment, in order: "limited:1", "count:2", "reload:0.5".
class HudLog {
public:
    // Recording begins with construction, so a test creates the log after the setup whose messages
    // it wants to leave out. A bool prints as 1 or 0.
    HudLog() {
        _keys[0] = EventController::AddListener(EventMessage::IsEquipmentUsageLimited, [this](bool limited) {
            lines.push_back("limited:" + std::to_string(limited));
        });
        _keys[1] = EventController::AddListener(EventMessage::SetEquipmentUsageCount, [this](int count) {
            lines.push_back("count:" + std::to_string(count));
        });
        // Reload fills go to a list of their own, so tests can compare lines exactly without
        // timing values in between.
        _keys[2] = EventController::AddListener(EventMessage::ReloadWeapon,
                                                [this](float fill) { reloads.push_back(fill); });
    }
    // The handlers hold this object's address, so they must be gone before it is; each key is
    // returned under the message it was registered for.
    ~HudLog() {
        EventController::RemoveListener(EventMessage::IsEquipmentUsageLimited, _keys[0]);
        EventController::RemoveListener(EventMessage::SetEquipmentUsageCount, _keys[1]);
        EventController::RemoveListener(EventMessage::ReloadWeapon, _keys[2]);
    }
    // A copy would carry the same keys and remove them a second time, while the handlers would go
    // on filling the first object.
    HudLog(const HudLog&) = delete;
    HudLog& operator=(const HudLog&) = delete;
    std::vector<std::string> lines;
    std::vector<float> reloads;

private:
    Platform::HandlerKey _keys[3];
};

}  // namespace Korvane::Scripts::Characters::Testing
