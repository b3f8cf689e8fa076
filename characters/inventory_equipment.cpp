/*
 * Shows a character's equipment by moving item records between inventory collections and reacting
 * to the resulting signals. NextEquipment and ReturnEquipment choose a record and pass it to
 * Equip; the added signal then reaches OnItemEquipped, which sends the old item back to the main
 * collection, so that OnItemRemoved empties the slot before the new instance is stored.
 * _currentEquippable and _equippableOperationHandle describe the same instance and change
 * together, except for pre-made equipment, which has no handle and sits in no collection. OnAwake
 * has to run before OnOnEnable, because _isPlayer decides which subscriptions are made.
 */
#include "characters/inventory_equipment.h"

#include <algorithm>

#include <fmt/format.h>

#include "characters/equippable.h"
#include "characters/motor_input_character.h"
#include "game_data/weapon_info.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/inventory/item_category.h"
#include "platform/log/debug.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/asset_loader.h"

namespace Korvane::Scripts::Characters {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::ItemInfo;

void InventoryEquipment::Reflect(Platform::TypeBuilder<InventoryEquipment>& type) {
    type.Field("_inventory", &InventoryEquipment::_inventory)
        .Field("_equipmentHolder", &InventoryEquipment::_equipmentHolder)
        .Field("_equipmentAlreadyCreated", &InventoryEquipment::_equipmentAlreadyCreated)
        .Method("UseEquipment", &InventoryEquipment::UseEquipment)
        .Method("HideAllEquipments", &InventoryEquipment::HideAllEquipments)
        .Method("ReturnEquipment", &InventoryEquipment::ReturnEquipment)
        .Method("NextEquipment", &InventoryEquipment::NextEquipment);
}
KORVANE_REGISTER_COMPONENT(InventoryEquipment, Platform::Behaviour);

Equippable* InventoryEquipment::CurrentEquippable() const {
    return _currentEquippable.Get();
}

Platform::Transform* InventoryEquipment::EquipmentHolder() const {
    return _equipmentHolder.Get();
}

void InventoryEquipment::OnAwake() {
    _isPlayer = GetComponent<MotorInputCharacter>() != nullptr;
}

void InventoryEquipment::OnOnEnable() {
    Platform::Inventory* inventory = _inventory.Get();
    if (inventory == nullptr) return;
    // Both connections belong to this inventory. It is kept apart from _inventory, a public field
    // that may point elsewhere by the time the slot is disabled, so the handlers are removed from
    // the object they were added to.
    _subscribedInventory = inventory;
    _addedConnection = inventory->onItemAdded.Add(this, &InventoryEquipment::OnInventoryItemAdded);
    _removedConnection = inventory->onItemRemoved.Add(this, &InventoryEquipment::OnInventoryItemRemoved);
    // The bus messages carry no slot, so an enemy's slot that subscribed would step through its
    // own list whenever the player asks for the next equipment.
    if (!_isPlayer) return;
    EventController::Subscribe<EventMessage::NextEquipment>(this,
                                                            &InventoryEquipment::OnNextEquipmentMessage);
    EventController::Subscribe<EventMessage::AddPlayerItem>(this,
                                                            &InventoryEquipment::OnAddPlayerItemMessage);
}

void InventoryEquipment::OnOnDisable() {
    Platform::Inventory* inventory = _subscribedInventory.Get();
    _subscribedInventory = nullptr;
    if (inventory == nullptr) return;
    inventory->onItemAdded.Remove(_addedConnection);
    inventory->onItemRemoved.Remove(_removedConnection);
    if (!_isPlayer) return;
    EventController::Unsubscribe<EventMessage::NextEquipment>(this,
                                                              &InventoryEquipment::OnNextEquipmentMessage);
    EventController::Unsubscribe<EventMessage::AddPlayerItem>(this,
                                                              &InventoryEquipment::OnAddPlayerItemMessage);
}

// Pre-made equipment is adopted as it stands and works without an inventory; the cycle list stays
// empty on that path, so NextEquipment does nothing until an item is added to the list. Otherwise
// the list has to be filled before NextEquipment, which returns at once on an empty one.
void InventoryEquipment::OnStart() {
    if (_equipmentAlreadyCreated) {
        Platform::Transform* holder = _equipmentHolder.Get();
        const Platform::SceneObject& root = holder != nullptr ? holder->sceneObject() : sceneObject();
        Equippable* equippable = root.GetComponentInChildren<Equippable>(true);
        if (equippable == nullptr) return;
        _currentEquippable = equippable;
        if (!_isPlayer) equippable->DisableAllEvents();
        // Its own record, in no collection; its used-up notice is not handled.
        equippable->InitEquippable(
            ItemInfo{1, std::make_shared<Platform::Item>(equippable->ItemDefinition), {}});
        return;
    }
    if (_inventory.Get() == nullptr) return;
    SetStartEquipment();
    NextEquipment();
}

// Adds one list entry per matching record, not per definition: two separate records of the same
// item give two entries and two turns in the cycle. Records without a definition or a category are
// passed over. It appends without clearing, so a second call would double the list.
void InventoryEquipment::SetStartEquipment() {
    Platform::Inventory* inventory = _inventory.Get();
    if (inventory == nullptr) return;
    auto records = HelpfulScripts::Utils::GenericObjectPool::Get<std::vector<ItemInfo>>();
    inventory->MainItemCollection().GetAllItemInfos(records);
    for (const ItemInfo& record : records) {
        const Platform::Ref<Platform::ItemDefinition> definition = record.definition();
        const Platform::ItemCategory* category = definition ? definition->Category().Get() : nullptr;
        if (category != nullptr && category->IsOrInherits(kEquippableCategory))
            _equipmentItems.push_back(definition);
    }
}

// Both collections raise the same inventory signals, so each handler filters with this first. A
// record whose collection has expired, or was never set, locks to null and does not match.
bool InventoryEquipment::IsEquippedCollection(const ItemInfo& itemInfo) const {
    Platform::Inventory* inventory = _inventory.Get();
    const std::shared_ptr<Platform::ItemCollection> collection = itemInfo.collection.lock();
    return inventory != nullptr && collection.get() == &inventory->EquippedItemCollection();
}

// Two sources are compared because the item record and the equipment's own ItemDefinition field
// may name different definitions; a match with either counts. An empty slot or a null definition
// gives false.
bool InventoryEquipment::Shows(const Platform::ItemDefinition* definition) const {
    const Equippable* shown = _currentEquippable.Get();
    return shown != nullptr && definition != nullptr &&
           (shown->ItemInfo().definition().Get() == definition || shown->ItemDefinition.Get() == definition);
}

// The count is always 1, whatever the stack holds, so equipping takes a single item: a record of 5
// yields a record of 1 with the same item and collection.
ItemInfo InventoryEquipment::MainRecordOf(const Platform::ItemDefinition* definition) const {
    Platform::Inventory* inventory = _inventory.Get();
    if (inventory == nullptr || definition == nullptr) return {};
    auto records = HelpfulScripts::Utils::GenericObjectPool::Get<std::vector<ItemInfo>>();
    inventory->MainItemCollection().GetAllItemInfos(records);
    for (const ItemInfo& record : records)
        if (record.definition().Get() == definition) return ItemInfo{1, record.item, record.collection};
    return {};
}

// Creates nothing visible itself; adding to the equipped collection raises the signal that leads
// to OnItemEquipped. The definition is used only when the record is empty.
void InventoryEquipment::Equip(const ItemInfo& record, Platform::ItemDefinition* definition) {
    Platform::Inventory* inventory = _inventory.Get();
    if (inventory == nullptr) return;
    if (!record.IsEmpty())
        inventory->EquippedItemCollection().AddItem(record);
    else
        inventory->EquippedItemCollection().AddItem(Platform::Ref<Platform::ItemDefinition>(definition), 1);
}

// The index names the entry to take next, not the one shown. With A, B, C and index 0, the first
// call equips A and leaves 1, the next two equip B and C, and the index wraps to 0. If the entry
// at the index is already shown, it is stepped over once. The size check comes first because
// RemovePlayerItem shortens the list without touching the index.
void InventoryEquipment::NextEquipment() {
    if (_equipmentItems.empty() || _isHided) return;
    if (_currentEquipmentIndex >= static_cast<int>(_equipmentItems.size())) {
        _currentEquipmentIndex = 0;
    } else if (Shows(_equipmentItems[static_cast<std::size_t>(_currentEquipmentIndex)].Get())) {
        IncrementEquipmentIndex();
    }
    Platform::ItemDefinition* definition =
        _equipmentItems[static_cast<std::size_t>(_currentEquipmentIndex)].Get();
    ItemInfo record = MainRecordOf(definition);
    if (record.IsEmpty() && Shows(definition) && _inventory.Get() != nullptr) {
        // A one-entry list meets the shown item again: that very item goes back to the main collection and
        // is taken anew (a fresh instance, its uses left kept), instead of a second copy by definition.
        Platform::Inventory* inventory = _inventory.Get();
        const Equippable* shown = _currentEquippable.Get();
        const ItemInfo shownRecord{1, shown->ItemInfo().item, inventory->EquippedItemCollection().weak_from_this()};
        if (shownRecord.item && inventory->EquippedItemCollection().Contains(*shownRecord.item)) {
            // This move raises the removed signal, so OnItemRemoved has emptied the slot when the
            // lookup is repeated, and the lookup now finds a record to equip.
            inventory->MainItemCollection().AddItem(shownRecord);
            record = MainRecordOf(definition);
        }
    }
    Equip(record, definition);
    IncrementEquipmentIndex();
}

void InventoryEquipment::IncrementEquipmentIndex() {
    ++_currentEquipmentIndex;
    if (_currentEquipmentIndex >= static_cast<int>(_equipmentItems.size())) _currentEquipmentIndex = 0;
}

void InventoryEquipment::OnItemEquipped(const ItemInfo& itemInfo) {
    if (!IsEquippedCollection(itemInfo)) return;
    Platform::Inventory* inventory = _inventory.Get();
    // The shown item goes back to the main collection, which removes its instance.
    if (Equippable* shown = _currentEquippable.Get()) {
        // The record names the equipped collection as its source, so AddItem moves this very
        // instance out of it instead of adding another.
        const ItemInfo shownRecord{1, shown->ItemInfo().item,
                                   inventory->EquippedItemCollection().weak_from_this()};
        if (shownRecord.item && inventory->EquippedItemCollection().Contains(*shownRecord.item)) {
            inventory->MainItemCollection().AddItem(shownRecord);
        } else {
            inventory->MainItemCollection().AddItem(shown->ItemDefinition, 1);
            // Pre-made equipment never entered the equipped collection, so no removed signal will
            // come and the handler is called directly. The item in this record is a throwaway:
            // OnItemRemoved looks only at the collection and the definition.
            OnItemRemoved(ItemInfo{1, std::make_shared<Platform::Item>(shown->ItemDefinition),
                                   inventory->EquippedItemCollection().weak_from_this()});
        }
    }
    const Platform::Ref<Platform::ItemDefinition> definition = itemInfo.definition();
    DataAssets::WeaponInfo* weapon =
        definition ? definition->GetAttribute<Platform::Ref<DataAssets::WeaponInfo>>("Info", {}).Get()
                   : nullptr;
    Platform::AssetHandle<Platform::SceneObject> handle;
    Equippable* equippable = nullptr;
    if (weapon != nullptr) {
        handle = Platform::Assets::InstantiateAsync(weapon->WeaponTemplateAsset(), _equipmentHolder);
        // Blocks until the instance exists, so the slot is filled before the AddItem call that
        // triggered this handler returns.
        handle.WaitForCompletion();
        if (Platform::SceneObject* instance = handle.Result().Get())
            equippable = instance->GetComponent<Equippable>();
    }
    // Covers a missing definition, a missing weapon info, a failed instantiation and a template
    // without an Equippable on its root. The previous equipment has already gone by now, so the
    // slot stays empty, and the removed signal raised by giving the item back finds nothing to
    // release.
    if (equippable == nullptr) {
        Platform::Debug::LogError(
            fmt::format("[InventoryEquipment]: The item has no weapon template to show | name = {0}",
                        definition ? definition->Name() : std::string("none")));
        if (handle.IsValid()) Platform::Assets::ReleaseInstance(handle);
        // Back where it came from, so nothing is lost.
        inventory->MainItemCollection().AddItem(itemInfo);
        return;
    }
    _equippableOperationHandle = handle;
    _currentEquippable = equippable;
    equippable->transform().SetLocalPosition(Platform::Vector3(0.f));
    equippable->transform().SetLocalRotation(Platform::QuaternionIdentity());
    if (!_isPlayer) equippable->DisableAllEvents();
    equippable->InitEquippable(itemInfo);
    // The notice may come after this slot is destroyed, so the callback holds a Ref and checks it
    // instead of capturing this. The record is captured by value because the parameter is only a
    // reference.
    Platform::Ref<InventoryEquipment> self{this};
    equippable->OnEquipmentDestroy.Add(
        [self, itemInfo] {
            if (InventoryEquipment* slot = self.Get()) slot->OnUsedUp(itemInfo);
        },
        self);
}

// The order matters. The player's list entry goes first, or NextEquipment could build a new copy
// of the spent item from its definition. Other characters keep the entry, so an enemy whose list
// holds only A gets a fresh A each time one is used up. The removal then empties the slot before
// the next item is chosen.
void InventoryEquipment::OnUsedUp(const ItemInfo& itemInfo) {
    if (_isPlayer) RemovePlayerItem(itemInfo.definition().Get());
    if (Platform::Inventory* inventory = _inventory.Get())
        inventory->EquippedItemCollection().RemoveItem(itemInfo);
    NextEquipment();
}

// Ignores items that leave the equipped collection without being the one shown.
void InventoryEquipment::OnItemRemoved(const ItemInfo& itemInfo) {
    if (!IsEquippedCollection(itemInfo)) return;
    Equippable* shown = _currentEquippable.Get();
    if (shown == nullptr || !Shows(itemInfo.definition().Get())) return;
    // The slot is cleared before the equipment is told, so code running inside OnEquippableDestroy
    // already sees no current equipment. The instance is released only afterwards, and the handle
    // is reset so that it cannot be released twice.
    _currentEquippable = nullptr;
    shown->OnEquippableDestroy();
    if (_equippableOperationHandle.IsValid()) Platform::Assets::ReleaseInstance(_equippableOperationHandle);
    _equippableOperationHandle = {};
}

void InventoryEquipment::AddPlayerItem(Platform::ItemDefinition* definition) {
    _equipmentItems.emplace_back(definition);
}

// Erases the first match only: A, B, A becomes B, A. An unknown definition changes nothing.
void InventoryEquipment::RemovePlayerItem(Platform::ItemDefinition* definition) {
    auto it = std::find_if(
        _equipmentItems.begin(), _equipmentItems.end(),
        [definition](const Platform::Ref<Platform::ItemDefinition>& d) { return d.Get() == definition; });
    if (it != _equipmentItems.end()) _equipmentItems.erase(it);
}

// The flag is set even when nothing is shown, which keeps NextEquipment from equipping anything
// until ReturnEquipment. A second call while hidden finds an empty slot and leaves the remembered
// item alone.
void InventoryEquipment::HideAllEquipments() {
    _isHided = true;
    Equippable* shown = _currentEquippable.Get();
    Platform::Inventory* inventory = _inventory.Get();
    if (shown == nullptr || inventory == nullptr) return;
    const ItemInfo shownRecord{1, shown->ItemInfo().item,
                               inventory->EquippedItemCollection().weak_from_this()};
    // Pre-made equipment is in no collection: it stays where the template put it.
    if (!shownRecord.item || !inventory->EquippedItemCollection().Contains(*shownRecord.item)) return;
    _cachedEquippable = shownRecord.definition();
    _cachedItem = shownRecord.item;
    inventory->MainItemCollection().AddItem(shownRecord);
}

// With nothing remembered, this only lifts the block on NextEquipment.
void InventoryEquipment::ReturnEquipment() {
    _isHided = false;
    Platform::ItemDefinition* definition = _cachedEquippable.Get();
    if (definition == nullptr) return;
    ItemInfo record;
    Platform::Inventory* inventory = _inventory.Get();
    // The remembered instance is tried first because MainRecordOf returns the oldest record: if
    // the main collection holds two of the definition and the newer was put away, the lookup would
    // bring back the other one. If the instance has left the main collection meanwhile, any record
    // of the definition serves, and failing that Equip makes a new item.
    if (std::shared_ptr<Platform::Item> item = _cachedItem.lock();
        item && inventory != nullptr && inventory->MainItemCollection().Contains(*item))
        record = ItemInfo{1, item, inventory->MainItemCollection().weak_from_this()};
    else
        record = MainRecordOf(definition);
    _cachedEquippable = nullptr;
    _cachedItem.reset();
    Equip(record, definition);
}

// The flag records the latest request even with an empty slot; equipment shown later is not sent
// that request.
void InventoryEquipment::UseEquipment(bool inUse) {
    _isUsing = inUse;
    if (Equippable* equippable = _currentEquippable.Get()) equippable->Use(inUse);
}

}  // namespace Korvane::Scripts::Characters
