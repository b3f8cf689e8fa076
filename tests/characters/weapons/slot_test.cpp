// The equipment slot: the cycle list, hiding and returning, and uses left as items move between the
// inventory's collections.
#include "tests/characters/weapons/weapons_fixture.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

using SlotTest = WeaponsTest;

// Turns the cycle list into plain names that a test can compare with a literal. An entry that
// tests false becomes "?", so a lost definition shows up as a mismatch.
std::vector<std::string> Names(const InventoryEquipment& slot) {
    std::vector<std::string> names;
    for (const auto& d : slot.EquipmentItems()) names.push_back(d ? d->Name() : "?");
    return names;
}

TEST_F(SlotTest, StartListsOnlyEquippableItemsInCollectionOrderAndShowsTheFirst) {
    // The potion's category has no Equippable parent, while the three weapons reach it through
    // Weapon, so the second of the four items drops out of the list.
    Holder h = MakeHolder({"Gun", "Potion", "Axe", "Fan"});
    EXPECT_EQ(Names(*h.slot), (std::vector<std::string>{"Gun", "Axe", "Fan"}));
    EXPECT_EQ(Shown(*h.slot), "Gun");
    // The index is already one ahead of what is shown: entry 0 is in the hand, and 1 is the entry
    // the next NextEquipment call takes.
    EXPECT_EQ(h.slot->CurrentEquipmentIndex(), 1);
    // Equipping moves the item and does not copy it, so the gun counts 1 in the equipped
    // collection and 0 in the main one.
    EXPECT_EQ(
        h.inventory->EquippedItemCollection().GetItemAmount(Ref<Platform::ItemDefinition>(Definition("Gun"))),
        1);
    EXPECT_EQ(
        h.inventory->MainItemCollection().GetItemAmount(Ref<Platform::ItemDefinition>(Definition("Gun"))), 0);
    EXPECT_EQ(&h.slot->CurrentEquippable()->transform().parent()->sceneObject(), &h.hand->sceneObject());
}

TEST_F(SlotTest, NextCyclesAndWrapsAndAnIndexPastTheEndEquipsTheFirstEntry) {
    Holder h = MakeHolder({"Gun", "Axe", "Fan"});
    std::vector<std::string> shown{Shown(*h.slot)};
    // Three calls from the gun go to the axe, the fan and, past the end, the gun again.
    for (int i = 0; i < 3; ++i) {
        h.slot->NextEquipment();
        shown.push_back(Shown(*h.slot));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Gun", "Axe", "Fan", "Gun"}));
    h.slot->NextEquipment();  // Axe; the index now points at the last entry
    // The index is 2 here. Without the fan the list has entries 0 and 1, so the next call finds
    // the index past the end and must fall back to entry 0, the gun.
    h.slot->RemovePlayerItem(Definition("Fan"));
    h.slot->NextEquipment();
    EXPECT_EQ(Shown(*h.slot), "Gun");
}

TEST_F(SlotTest, NextWhileHiddenDoesNothingAndReturnBringsBackTheHiddenItem) {
    Holder h = MakeHolder({"Gun", "Axe"});
    // A Ref is kept because it can still be tested after the instance is gone; a raw pointer could
    // not.
    Ref<Equippable> first{h.slot->CurrentEquippable()};
    h.slot->HideAllEquipments();
    Step(1);
    EXPECT_FALSE(first);
    EXPECT_EQ(h.slot->CurrentEquippable(), nullptr);
    EXPECT_EQ(h.inventory->EquippedItemCollection().RecordCount(), 0u);
    // This call must neither equip anything nor change what the return below brings back, which is
    // the gun and not the axe.
    h.slot->NextEquipment();
    EXPECT_EQ(h.slot->CurrentEquippable(), nullptr);
    h.slot->ReturnEquipment();
    EXPECT_EQ(Shown(*h.slot), "Gun");
    EXPECT_FALSE(h.slot->IsHidden());
}

TEST_F(SlotTest, ReturnWithoutAHideOnlyClearsTheMark) {
    Holder h = MakeHolder({"Gun", "Axe"});
    // Comparing pointers shows that the very same instance stays in the hand; a second gun would
    // have the right name but another address.
    Equippable* shown = h.slot->CurrentEquippable();
    h.slot->ReturnEquipment();
    EXPECT_EQ(h.slot->CurrentEquippable(), shown);
    EXPECT_EQ(h.inventory->EquippedItemCollection().RecordCount(), 1u);
}

TEST_F(SlotTest, UsesLeftStayWithTheItemAcrossCyclingAndHiding) {
    // The counts go by position: the gun gets 3 uses, and the axe, with no entry, keeps the 0 of
    // its definition, which the HUD hears as not limited.
    Holder h = MakeHolder({"Gun", "Axe"}, true, {3});
    ASSERT_EQ(Shown(*h.slot), "Gun");
    h.slot->UseEquipment(true);
    EXPECT_EQ(h.slot->CurrentEquippable()->UsageCount(), 2);
    h.slot->NextEquipment();
    ASSERT_EQ(Shown(*h.slot), "Axe");
    // Listening starts with the axe in hand, so the log holds just what the gun's return sends:
    // that it is limited, then its 3 - 1 = 2 uses.
    HudLog hud;
    h.slot->NextEquipment();
    ASSERT_EQ(Shown(*h.slot), "Gun");
    EXPECT_EQ(h.slot->CurrentEquippable()->UsageCount(), 2);
    EXPECT_EQ(hud.lines, (std::vector<std::string>{"limited:1", "count:2"}));
    h.slot->HideAllEquipments();
    h.slot->ReturnEquipment();
    EXPECT_EQ(h.slot->CurrentEquippable()->UsageCount(), 2);
}

// A one-entry list: the next entry in turn is the weapon in hand. It comes back as a fresh instance of the
// same item, never as a second copy (which would refill a limited weapon and then alternate two copies).
TEST_F(SlotTest, AOneEntryListReEquipsTheShownItemWithoutASecondCopy) {
    Holder h = MakeHolder({"Gun"}, true, {3});
    const Ref<Platform::ItemDefinition> gun{Definition("Gun")};
    h.slot->UseEquipment(true);
    ASSERT_EQ(h.slot->CurrentEquippable()->UsageCount(), 2);
    for (int next = 0; next < 3; ++next) {
        SCOPED_TRACE(next);
        Ref<Equippable> before{h.slot->CurrentEquippable()};
        h.slot->NextEquipment();
        ASSERT_EQ(Shown(*h.slot), "Gun");
        EXPECT_NE(h.slot->CurrentEquippable(), before.Get());  // a fresh instance
        EXPECT_EQ(h.slot->CurrentEquippable()->UsageCount(), 2);
        EXPECT_EQ(h.inventory->EquippedItemCollection().GetItemAmount(gun), 1);
        EXPECT_EQ(h.inventory->MainItemCollection().GetItemAmount(gun), 0);
    }
}

TEST_F(SlotTest, CooldownsLiveWithTheInstanceAndStandStillWhileNothingUsesIt) {
    Holder h = MakeHolder({"Axe", "Gun"});
    ASSERT_EQ(Shown(*h.slot), "Axe");
    Equippable* axe = h.slot->CurrentEquippable();
    EXPECT_TRUE(axe->Use(true));
    EXPECT_FALSE(axe->Use(true));  // cooling down
    Step(64);                      // a second with no use call: the cooldown has not moved
    // A second is twice the axe's cooldown of 0.5, so a timer running by itself would have let
    // this use through.
    EXPECT_FALSE(axe->Use(true));
    // A returned weapon is a new instance, whose timers start afresh.
    h.slot->HideAllEquipments();
    h.slot->ReturnEquipment();
    EXPECT_TRUE(h.slot->CurrentEquippable()->Use(true));
}

TEST_F(SlotTest, TheLastUseSendsItsCountBeforeTheNextWeaponTellsTheHud) {
    Holder h = MakeHolder({"Gun", "Axe"}, true, {1});
    // The gun's last use ends its life, so the test follows it through a Ref.
    Ref<Equippable> gun{h.slot->CurrentEquippable()};
    HudLog hud;
    // No step lies between this call and the checks on the slot: spending the gun, dropping it
    // from the list and equipping the axe all happen within the call.
    h.slot->UseEquipment(true);
    EXPECT_EQ(Shown(*h.slot), "Axe");
    EXPECT_EQ(Names(*h.slot), (std::vector<std::string>{"Axe"}));
    // The HUD ends on the axe's state, not on the gun's spent count.
    EXPECT_EQ(hud.lines, (std::vector<std::string>{"count:0", "limited:0"}));
    Step(2);
    EXPECT_FALSE(gun);
    // The amount is asked of the whole inventory, so a spent gun that had merely moved back to the
    // main collection would fail here.
    EXPECT_EQ(h.inventory->GetItemAmount(Ref<Platform::ItemDefinition>(Definition("Gun"))), 0);
}

TEST_F(SlotTest, ANonPlayerKeepsAUsedUpDefinitionInItsListAndEquipsTheNext) {
    // Passing false leaves out the player input component, which makes this slot a non-player's.
    Holder h = MakeHolder({"Gun", "Axe"}, false, {1});
    HudLog hud;
    h.slot->UseEquipment(true);
    EXPECT_EQ(Shown(*h.slot), "Axe");
    EXPECT_EQ(Names(*h.slot), (std::vector<std::string>{"Gun", "Axe"}));
    // The listeners hear these messages whoever sends them, so an empty log means that the
    // non-player's slot sent none.
    EXPECT_TRUE(hud.lines.empty());
}

TEST_F(SlotTest, APlayerWithOneLimitedWeaponEndsWithNothingShown) {
    Holder h = MakeHolder({"Gun"}, true, {1});
    h.slot->UseEquipment(true);
    EXPECT_EQ(h.slot->CurrentEquippable(), nullptr);
    Step(300);  // the last shot is dropped and its released pool goes, with no crash
    // A use with an empty hand must pass quietly and leave the hand empty.
    h.slot->UseEquipment(true);
    EXPECT_EQ(h.slot->CurrentEquippable(), nullptr);
}

TEST_F(SlotTest, AnItemWithoutAWeaponTemplateIsLoggedAndKeptInTheMainCollection) {
    Holder h = MakeHolder({"Potion"});
    // Start leaves the potion out of the list, so it is added by hand to make NextEquipment meet
    // an item it cannot show.
    h.slot->AddPlayerItem(Definition("Potion"));
    h.slot->NextEquipment();
    EXPECT_EQ(h.slot->CurrentEquippable(), nullptr);
    EXPECT_TRUE(log->ContainsSubstring("The item has no weapon template"));
    EXPECT_EQ(
        h.inventory->MainItemCollection().GetItemAmount(Ref<Platform::ItemDefinition>(Definition("Potion"))),
        1);
}

TEST_F(SlotTest, ASlotWithoutAnInventoryDoesNothing) {
    SceneObject* o = SceneObject::Create("Lonely");
    auto* slot = o->AddComponent<MotorInventoryEquipment>();
    // The slot gets time to start with neither an inventory nor a hand before its calls are tried.
    Step(2);
    slot->NextEquipment();
    slot->UseEquipment(true);
    slot->HideAllEquipments();
    slot->ReturnEquipment();
    EXPECT_EQ(slot->CurrentEquippable(), nullptr);
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing

namespace Korvane::Scripts::Characters::Testing {
namespace {

class PreMadeTest : public WeaponsTest, public testing::WithParamInterface<bool> {};

// Pre-made equipment is never equipped through the inventory: its clip set comes from its own definition,
// and without one the slot plays no clips (and does not fail).
TEST_P(PreMadeTest, PreMadeEquipmentTakesItsClipsFromItsDefinitionOrPlaysNone) {
    const bool withAnimation = GetParam();
    // The fixture's gun has no AnimationType, so the false case needs no setup. The attribute has
    // to be there before the slot starts and reads the clip set.
    if (withAnimation)
        Definition("Gun")->SetAttribute(
            "AnimationType", Platform::Assets::LoadAssetBlocking<DataAssets::EquipmentAnimationInfo>(
                                 Platform::AssetReference("data/anim/GunAnimation")));
    SceneObject* o = SceneObject::Create("Enemy");
    // The object stays inactive until the gun hangs under the hand and the slot's fields are set;
    // otherwise the slot could start on an unfinished setup.
    o->SetActive(false);
    auto* hand = &SceneObject::Create("Hand", &o->transform())->transform();
    Platform::Assets::Instantiate(Platform::AssetReference("templates/Gun"), Ref<Platform::Transform>(hand));
    auto* slot = o->AddComponent<MotorInventoryEquipment>();
    slot->_equipmentHolder = hand;
    slot->_equipmentAlreadyCreated = true;
    o->SetActive(true);
    Step(1);
    ASSERT_EQ(Shown(*slot), "Gun");
    EXPECT_TRUE(slot->CurrentEquippable()->IsEventsDisabled());
    EXPECT_EQ(slot->CurrentEquipmentAnimation() != nullptr, withAnimation);
    // Both argument values are run without a further check; in the false case they go through the
    // slot with a null clip set.
    slot->UseEquipment(true);
    slot->UseEquipment(false);
}

INSTANTIATE_TEST_SUITE_P(Clips, PreMadeTest, testing::Bool());

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing
