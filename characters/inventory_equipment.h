// A character's equipment slot: it binds the inventory's main and equipped collections to the one visible
// equipment. Whatever enters the equipped collection is made from its weapon template under the hand and
// initialised; whatever leaves it is released. The player's slot keeps a cycle list of equippable items and
// steps through it on NextEquipment; every slot hides and returns its equipment (abilities, falls, ladders)
// and forwards use requests to it.
//
// Items move between the collections as the same instance with its own uses left; taking "an item of a
// definition" out of a collection takes its oldest record.
#pragma once

#include <memory>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/inventory/inventory.h"
#include "platform/inventory/item_definition.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Platform {
class Transform;
}

namespace Korvane::Scripts::HelpfulScripts::EventSystem {
template <>
struct MessageTraits<EventMessage::AddPlayerItem> {
    using Args = ArgList<Platform::ItemDefinition*>;
};
}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem

namespace Korvane::Scripts::Characters {

class Equippable;

class InventoryEquipment : public Platform::Behaviour {
public:
    static constexpr const char* kEquippableCategory = "Equippable";

    static void Reflect(Platform::TypeBuilder<InventoryEquipment>& type);

    Equippable* CurrentEquippable() const;
    Platform::Transform* EquipmentHolder() const;

    virtual void UseEquipment(bool inUse);
    virtual void HideAllEquipments();
    virtual void ReturnEquipment();
    virtual void NextEquipment();
    virtual void AddPlayerItem(Platform::ItemDefinition* definition);
    virtual void RemovePlayerItem(Platform::ItemDefinition* definition);

    bool IsUsing() const { return _isUsing; }
    bool IsHidden() const { return _isHided; }
    bool IsPlayer() const { return _isPlayer; }
    int CurrentEquipmentIndex() const { return _currentEquipmentIndex; }
    const std::vector<Platform::Ref<Platform::ItemDefinition>>& EquipmentItems() const {
        return _equipmentItems;
    }

    // ---- designer fields ----
    Platform::Ref<Platform::Inventory> _inventory;
    Platform::Ref<Platform::Transform> _equipmentHolder;
    bool _equipmentAlreadyCreated = false;

protected:
    void Awake() final { OnAwake(); }
    void OnEnable() final { OnOnEnable(); }
    void OnDisable() final { OnOnDisable(); }
    void Start() final { OnStart(); }

    virtual void OnAwake();
    virtual void OnOnEnable();
    virtual void OnOnDisable();
    virtual void OnStart();
    virtual void SetStartEquipment();
    virtual void OnItemEquipped(const Platform::ItemInfo& itemInfo);
    virtual void OnItemRemoved(const Platform::ItemInfo& itemInfo);
    virtual void IncrementEquipmentIndex();

    bool IsEquippedCollection(const Platform::ItemInfo& itemInfo) const;
    // The shown equipment stands for this definition.
    bool Shows(const Platform::ItemDefinition* definition) const;
    // The instance the main collection holds of the definition (its oldest record), or an empty record.
    Platform::ItemInfo MainRecordOf(const Platform::ItemDefinition* definition) const;
    // Moves the record's instance into the equipped collection, or a new item of the definition when the
    // main collection holds none.
    void Equip(const Platform::ItemInfo& record, Platform::ItemDefinition* definition);

    Platform::Ref<Equippable> _currentEquippable;
    Platform::AssetHandle<Platform::SceneObject> _equippableOperationHandle;
    bool _isPlayer = false;
    std::vector<Platform::Ref<Platform::ItemDefinition>> _equipmentItems;
    int _currentEquipmentIndex = 0;
    Platform::Ref<Platform::ItemDefinition> _cachedEquippable;
    std::weak_ptr<Platform::Item> _cachedItem;  // the very instance put away, brought back first
    bool _isUsing = false;
    bool _isHided = false;

private:
    void OnInventoryItemAdded(const Platform::ItemInfo& itemInfo) { OnItemEquipped(itemInfo); }
    void OnInventoryItemRemoved(const Platform::ItemInfo& itemInfo) { OnItemRemoved(itemInfo); }
    void OnNextEquipmentMessage() { NextEquipment(); }
    void OnAddPlayerItemMessage(Platform::ItemDefinition* definition) { AddPlayerItem(definition); }
    void OnUsedUp(const Platform::ItemInfo& itemInfo);

    Platform::Connection _addedConnection;
    Platform::Connection _removedConnection;
    Platform::Ref<Platform::Inventory> _subscribedInventory;
};

}  // namespace Korvane::Scripts::Characters
