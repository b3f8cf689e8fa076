/*
 * Builds a character's two collections and passes their notices on through the component's own
 * signals. The constructor hooks up the forwarding before Awake adds the start items, so those
 * additions raise onItemAdded too.
 */
#include "platform/inventory/inventory.h"

namespace Korvane::Platform {

Inventory::Inventory()
    : _main(ItemCollection::Create(std::string(kMainCollection))),
      _equipped(ItemCollection::Create(std::string(kEquippedCollection))) {
    Forward(*_main);
    Forward(*_equipped);
}

Inventory::~Inventory() {
    // A collection still held elsewhere can outlive this object; expiring the token stops its
    // handlers from touching the dead `this`.
    _alive.reset();
}

void Inventory::Forward(ItemCollection& collection) {
    std::weak_ptr<int> alive = _alive;
    collection.itemAdded.Add([this, alive](const ItemInfo& info) {
        if (!alive.expired()) onItemAdded.Invoke(info);
    });
    collection.itemRemoved.Add([this, alive](const ItemInfo& info) {
        if (!alive.expired()) onItemRemoved.Invoke(info);
    });
}

ItemCollection* Inventory::GetItemCollection(std::string_view collectionName) {
    if (collectionName == kMainCollection) return _main.get();
    if (collectionName == kEquippedCollection) return _equipped.get();
    return nullptr;
}

void Inventory::Awake() {
    // An entry whose definition does not resolve is skipped, and the remaining ones are still
    // added.
    for (const ItemAmount& start : _startItems)
        if (start.definition) _main->AddItem(start.definition, start.amount);
}

KORVANE_REGISTER_COMPONENT(Inventory, Behaviour);
KORVANE_REGISTER_RECORD(ItemAmount);

}  // namespace Korvane::Platform
