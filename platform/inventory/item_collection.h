// A named list of item records (an item and its amount), in the order they came in. Every change raises
// itemAdded or itemRemoved after the list has changed, with a copy of what changed, to the handlers present
// when the notice began; handlers may add to and remove from any collection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/inventory/item.h"

namespace Korvane::Platform {

class ItemCollection;

// What an add or remove touched: the amount moved, the item instance and the collection it went to or left.
// The collection is held weakly, so an ItemInfo kept past its inventory reads as "no collection".
struct ItemInfo {
    int amount = 0;
    std::shared_ptr<Item> item;
    std::weak_ptr<ItemCollection> collection;

    bool IsEmpty() const { return item == nullptr || amount <= 0; }
    Ref<ItemDefinition> definition() const { return item ? item->definition() : Ref<ItemDefinition>{}; }
};

class ItemCollection final : public std::enable_shared_from_this<ItemCollection> {
public:
    static std::shared_ptr<ItemCollection> Create(std::string name);

    const std::string& name() const { return _name; }

    // A new item of the definition with `amount` (at least 1); empty for a missing definition.
    ItemInfo AddItem(Ref<ItemDefinition> definition, int amount = 1);
    // Moves the very instance (own values kept): it leaves its collection first, when it has one.
    ItemInfo AddItem(const ItemInfo& info);
    // Takes up to `amount` from the oldest record of the definition; empty when there is none.
    ItemInfo RemoveItem(Ref<ItemDefinition> definition, int amount = 1);
    // Takes up to info.amount of that very instance; empty when this collection does not hold it.
    ItemInfo RemoveItem(const ItemInfo& info);

    void GetAllItemInfos(std::vector<ItemInfo>& out) const;
    int GetItemAmount(Ref<ItemDefinition> definition) const;
    bool Contains(const Item& item) const;
    std::size_t RecordCount() const { return _records.size(); }

    Signal<const ItemInfo&> itemAdded;
    Signal<const ItemInfo&> itemRemoved;

private:
    explicit ItemCollection(std::string name) : _name(std::move(name)) {}
    struct Record {
        std::shared_ptr<Item> item;
        int amount = 0;
    };
    ItemInfo Take(std::size_t index, int amount);
    ItemInfo Put(std::shared_ptr<Item> item, int amount);

    std::string _name;
    std::vector<Record> _records;
};

}  // namespace Korvane::Platform
