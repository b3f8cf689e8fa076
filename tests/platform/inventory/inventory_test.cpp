/*
 * Checks the item model from categories and definitions up to whole inventories. A definition
 * holds shared attributes and the defaults for new items, an item holds its own values, and
 * collections such as Main and Equipped record how many of an item they hold. The first tests
 * build these objects in code, while the content tests load definitions from JSON. The manager and
 * identifier tests cover how an inventory system is found at run time.
 */
#include <string>
#include <vector>

#include "platform/content/content.h"
#include "platform/core/scene_object.h"
#include "platform/inventory/inventory.h"
#include "platform/inventory/inventory_identifier.h"
#include "platform/inventory/inventory_manager.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;

class InventoryTest : public EngineTest {
protected:
    // The engine takes ownership, so the returned reference stays usable for as long as the engine
    // keeps the asset. The definitions and categories made here can point at each other without
    // owning anything.
    template <class T>
    T& MakeAsset(const std::string& name) {
        auto made = std::make_unique<T>();
        made->SetName(name);
        return engine().Own(std::move(made));
    }
    Inventory& MakeInventory() { return *SceneObject::Create("Hero")->AddComponent<Inventory>(); }
};

// The parents form a ring: Melee, Weapon, Equippable and back to Melee. Looking for Consumable is
// the hard case, because no match ends the walk early and it has to stop by itself after going
// round.
TEST_F(InventoryTest, CategoryInheritsEveryAncestorAndSurvivesACycle) {
    auto& equippable = MakeAsset<ItemCategory>("Equippable");
    auto& weapon = MakeAsset<ItemCategory>("Weapon");
    auto& melee = MakeAsset<ItemCategory>("Melee");
    weapon.AddParent(&equippable);
    melee.AddParent(&weapon);
    equippable.AddParent(&melee);  // a content mistake must not hang the walk
    EXPECT_TRUE(melee.IsOrInherits("Melee"));
    EXPECT_TRUE(melee.IsOrInherits("Equippable"));
    EXPECT_FALSE(melee.IsOrInherits("Consumable"));
}

// Damage is set on the definition and shared by its items, while UsageCount is a default that each
// new item starts with. Changing it to 1 on the first item leaves 3 on the second.
TEST_F(InventoryTest, ItemsStartFromDefinitionDefaultsAndKeepTheirOwnValuesWhenMoved) {
    auto& pistol = MakeAsset<ItemDefinition>("Pistol");
    pistol.SetAttribute("Damage", 10.f);
    pistol.SetItemDefault("UsageCount", 3);
    Inventory& inventory = MakeInventory();

    ItemInfo first = inventory.AddItem(&pistol);
    ItemInfo second = inventory.AddItem(&pistol);
    // Adding the same definition twice gives two separate items. The rest of the test depends on
    // that, so it stops here if they are the same.
    ASSERT_NE(first.item, second.item);
    EXPECT_TRUE(first.item->SetAttribute("UsageCount", 1));
    EXPECT_FALSE(first.item->SetAttribute("UsageCount", 1.5f)) << "a value of another kind is refused";
    EXPECT_EQ(second.item->GetAttribute("UsageCount", -1), 3);
    EXPECT_FLOAT_EQ(first.item->GetAttribute("Damage", 0.f), 10.f) << "falls back to the definition";
    EXPECT_EQ(first.item->GetAttribute("Damage", 7), 7) << "an int read of a float attribute is the default";

    // Passing an ItemInfo that already belongs to Main moves that item and makes no copy. The item
    // is the same object with its UsageCount of 1, and Main goes down from two pistols to one.
    ItemInfo equipped = inventory.EquippedItemCollection().AddItem(first);
    EXPECT_EQ(equipped.item, first.item);
    EXPECT_EQ(equipped.item->GetAttribute("UsageCount", -1), 1);
    EXPECT_EQ(inventory.MainItemCollection().GetItemAmount(&pistol), 1);
    EXPECT_EQ(inventory.EquippedItemCollection().GetItemAmount(&pistol), 1);
    // The info that comes back points at the new collection. It holds that link weakly, so it has
    // to be locked before use.
    EXPECT_EQ(equipped.collection.lock().get(), inventory.GetItemCollection("Equipped"));
}

// The two adds leave separate records of 2 and 5. Asking for 3 takes the 2 from the oldest and
// does not go on to the next record, so 5 remain. A caller that needs the full amount has to check
// removed.amount and ask again.
TEST_F(InventoryTest, RemoveByDefinitionTakesFromTheOldestRecord) {
    auto& ammo = MakeAsset<ItemDefinition>("Ammo");
    Inventory& inventory = MakeInventory();
    ItemInfo oldest = inventory.AddItem(&ammo, 2);
    ItemInfo newest = inventory.AddItem(&ammo, 5);

    ItemInfo removed = inventory.RemoveItem(&ammo, 3);
    EXPECT_EQ(removed.item, oldest.item);
    EXPECT_EQ(removed.amount, 2) << "never more than the record holds";
    EXPECT_EQ(inventory.GetItemAmount(&ammo), 5);
    // The oldest record is used up, so the next removal takes from the newer one.
    EXPECT_EQ(inventory.RemoveItem(&ammo, 1).item, newest.item);
    // Removing something the inventory does not hold, or adding a null definition, gives an empty
    // info.
    EXPECT_TRUE(inventory.RemoveItem(&MakeAsset<ItemDefinition>("Other"), 1).IsEmpty());
    EXPECT_TRUE(inventory.AddItem(nullptr).IsEmpty());
}

// The add to Main calls the handler, which moves the sword to Equipped while that notice is still
// running. The move sends a removal from Main and then an add to Equipped, both nested inside the
// first notice. Each amount is read during the notice and already includes the change.
TEST_F(InventoryTest, NoticesComeAfterTheChangeOnASnapshotAndMayReenter) {
    auto& sword = MakeAsset<ItemDefinition>("Sword");
    Inventory& inventory = MakeInventory();
    std::vector<std::string> seen;
    int lateCalls = 0;
    inventory.onItemAdded.Add([&](const ItemInfo& info) {
        auto collection = info.collection.lock();
        seen.push_back("added " + collection->name() + " amount=" +
                       std::to_string(collection->GetItemAmount(info.definition())));
        // This runs in both notices and so adds two handlers. The first one hears the nested
        // notice, while the second joins during that notice and misses it, which gives lateCalls
        // == 1.
        inventory.onItemAdded.Add([&](const ItemInfo&) { ++lateCalls; });  // joins from the next notice
        // The check for Main ends the recursion: the nested notice is about Equipped and moves
        // nothing.
        if (collection->name() == "Main") inventory.EquippedItemCollection().AddItem(info);  // re-entrant move
    });
    inventory.onItemRemoved.Add([&](const ItemInfo& info) {
        seen.push_back("removed " + info.collection.lock()->name() + " amount=" +
                       std::to_string(info.collection.lock()->GetItemAmount(info.definition())));
    });

    inventory.AddItem(&sword);
    EXPECT_EQ(seen, (std::vector<std::string>{"added Main amount=1", "removed Main amount=0",
                                              "added Equipped amount=1"}));
    EXPECT_EQ(lateCalls, 1) << "a handler added during the first notice hears the nested one only";
    EXPECT_EQ(inventory.EquippedItemCollection().GetItemAmount(&sword), 1);
}

TEST_F(InventoryTest, ManagerKeepsTheFirstInstanceAndReportsInitialized) {
    EXPECT_FALSE(InventoryManager::IsInitialized());
    auto* first = SceneObject::Create("Manager")->AddComponent<InventoryManager>();
    EXPECT_TRUE(InventoryManager::IsInitialized());
    SceneObject* other = SceneObject::Create("Second");
    other->AddComponent<InventoryManager>();
    // Gives the removal of the second manager a frame to take effect before its component is
    // looked up.
    Step();
    EXPECT_EQ(InventoryManager::Instance(), first);
    EXPECT_EQ(other->GetComponent<InventoryManager>(), nullptr) << "the second removes its component only";
}

class InventoryContentTest : public ContentTest {};

// Each attribute value is wrapped in an object whose key names its kind, and that kind decides
// which reads succeed. Only Pistol is loaded by name; Weapon comes in through the references to
// it.
TEST_F(InventoryContentTest, DefinitionsReadTypedAttributesAndObjectReferences) {
    Write("data/items/Weapon.asset.json", R"({"$id": "data/items/Weapon", "$type": "ItemCategory", "name": "Weapon"})");
    Write("data/items/Pistol.asset.json", R"({"$id": "data/items/Pistol", "$type": "ItemDefinition", "name": "Pistol",
        "category": {"$asset": "data/items/Weapon"},
        "attributes": {"Damage": {"float": 10}, "CooldownUseCount": {"int": 3}, "Auto": {"bool": true},
                       "Info": {"object": {"$asset": "data/items/Weapon"}}},
        "itemAttributes": {"UsageCount": {"int": 0}}})");
    ASSERT_TRUE(Content::Mount(root));
    auto* pistol = dynamic_cast<ItemDefinition*>(Content::LoadAsset("data/items/Pistol"));
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(Content::ErrorCount(), 0) << OnlyError();
    EXPECT_EQ(pistol->Name(), "Pistol");
    EXPECT_TRUE(pistol->Category()->IsOrInherits("Weapon"));
    EXPECT_FLOAT_EQ(pistol->GetAttribute("Damage", 0.f), 10.f);
    EXPECT_EQ(pistol->GetAttribute("CooldownUseCount", 0), 3);
    EXPECT_TRUE(pistol->GetAttribute("Auto", false));
    // Category and the Info attribute name the same asset, so both must lead to one object and not
    // to two copies.
    EXPECT_EQ(pistol->GetAttribute("Info", Ref<ItemCategory>{}).Get(), pistol->Category().Get());
    EXPECT_FALSE(pistol->GetAttribute("Info", Ref<ItemDefinition>{})) << "an object of another type reads empty";
    // The stored default is 0 and the fallback is -1, so a result of 0 shows that the value really
    // came from itemAttributes.
    EXPECT_EQ(Item(pistol).GetAttribute("UsageCount", -1), 0);
}

// The kind "double" is not known, and the error gives the full path down to that key. The
// definition itself still loads, so one bad attribute does not cost the whole asset.
TEST_F(InventoryContentTest, ABadAttributeIsReportedWithItsPointer) {
    Write("data/items/Bad.asset.json",
          R"({"$id": "data/items/Bad", "$type": "ItemDefinition", "attributes": {"Damage": {"double": 1}}})");
    ASSERT_TRUE(Content::Mount(root));
    ASSERT_NE(Content::LoadAsset("data/items/Bad"), nullptr);
    EXPECT_THAT(OnlyError(), testing::HasSubstr("/attributes/Damage/double: unknown attribute kind"));
}

// Both identifiers use number 7, and the first to register keeps it. The rival's Unregister must
// not remove the entry just because the number matches, since that entry belongs to the other
// identifier.
TEST_F(InventoryTest, IdentifierRegistersWhileItLivesAndRefusesATakenNumber) {
    SceneObject::Create("InventoryManager")->AddComponent<InventoryManager>();
    SceneObject* hero = SceneObject::Create("Hero");
    Inventory* inventory = hero->AddComponent<Inventory>();
    auto* identifier = hero->AddComponent<InventoryIdentifier>();
    // The number is set before Register, which enters the inventory under the value that id has at
    // that moment.
    identifier->id = 7;
    identifier->Register();
    EXPECT_EQ(InventoryIdentifier::Find(7), inventory);

    SceneObject* other = SceneObject::Create("Other");
    other->AddComponent<Inventory>();
    auto* rival = other->AddComponent<InventoryIdentifier>();
    rival->id = 7;
    rival->Register();
    EXPECT_FALSE(rival->IsRegistered());
    EXPECT_EQ(InventoryIdentifier::Find(7), inventory) << "a taken number keeps its inventory";
    rival->Unregister();
    EXPECT_EQ(InventoryIdentifier::Find(7), inventory) << "an unregistered rival removes nothing";

    identifier->Unregister();
    EXPECT_EQ(InventoryIdentifier::Find(7), nullptr);
    EXPECT_FALSE(identifier->IsRegistered());
}

}  // namespace
}  // namespace Korvane::Testing
