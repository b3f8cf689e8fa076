/*
 * Holds items as records of an item and an amount. Additions end in Put and removals in Take,
 * which change the records first and then raise the notice, so handlers see the new state. Moving
 * an item between collections runs Take on the source and then Put here, carrying the same Item
 * object across.
 */
#include "platform/inventory/item_collection.h"

#include <algorithm>

namespace Korvane::Platform {

std::shared_ptr<ItemCollection> ItemCollection::Create(std::string name) {
    return std::shared_ptr<ItemCollection>(new ItemCollection(std::move(name)));
}

ItemInfo ItemCollection::Put(std::shared_ptr<Item> item, int amount) {
    // Records match by item object, not by definition: 2 more of an item already held at 3 makes
    // one record of 5.
    auto it = std::find_if(_records.begin(), _records.end(), [&](const Record& r) { return r.item == item; });
    if (it != _records.end()) it->amount += amount;
    else _records.push_back(Record{item, amount});
    ItemInfo info{amount, std::move(item), weak_from_this()};
    itemAdded.Invoke(info);
    return info;
}

ItemInfo ItemCollection::Take(std::size_t index, int amount) {
    Record& record = _records[index];
    // A request for 5 from a record of 3 takes 3, and the returned info reports the 3.
    const int taken = std::min(amount, record.amount);
    // The item is copied out first because erasing the record invalidates `record`.
    std::shared_ptr<Item> item = record.item;
    record.amount -= taken;
    if (record.amount <= 0) _records.erase(_records.begin() + static_cast<std::ptrdiff_t>(index));
    ItemInfo info{taken, std::move(item), weak_from_this()};
    itemRemoved.Invoke(info);
    return info;
}

ItemInfo ItemCollection::AddItem(Ref<ItemDefinition> definition, int amount) {
    if (!definition || amount <= 0) return {};
    // Each call makes a new Item, so adding the same definition twice gives two records with
    // separate attributes.
    return Put(std::make_shared<Item>(definition), amount);
}

ItemInfo ItemCollection::AddItem(const ItemInfo& info) {
    if (info.IsEmpty()) return {};
    int amount = info.amount;
    // If the source is gone or no longer holds the item, nothing is removed and the info's amount
    // is added as given.
    if (std::shared_ptr<ItemCollection> source = info.collection.lock(); source && source->Contains(*info.item)) {
        // Adding to the collection that already holds the item changes nothing, raises no notice
        // and reports an amount of 0.
        if (source.get() == this) return ItemInfo{0, info.item, weak_from_this()};
        // Only what the source really gave up is added, so a stale info asking for 5 of a
        // remaining 2 moves 2 and creates none.
        amount = source->RemoveItem(info).amount;
        if (amount <= 0) return {};
    }
    return Put(info.item, amount);
}

ItemInfo ItemCollection::RemoveItem(Ref<ItemDefinition> definition, int amount) {
    if (!definition || amount <= 0) return {};
    // Only the first matching record is drawn on: with records of 3 and 4, a request for 5 removes
    // 3.
    for (std::size_t i = 0; i < _records.size(); ++i)
        if (_records[i].item->definition() == definition) return Take(i, amount);
    return {};
}

ItemInfo ItemCollection::RemoveItem(const ItemInfo& info) {
    if (info.IsEmpty()) return {};
    for (std::size_t i = 0; i < _records.size(); ++i)
        if (_records[i].item == info.item) return Take(i, info.amount);
    return {};
}

void ItemCollection::GetAllItemInfos(std::vector<ItemInfo>& out) const {
    out.clear();
    // shared_from_this needs a shared owner, which Create provides; the cast is needed because
    // this method is const while the infos carry a mutable collection.
    auto self = std::const_pointer_cast<ItemCollection>(shared_from_this());
    for (const Record& r : _records) out.push_back(ItemInfo{r.amount, r.item, self});
}

int ItemCollection::GetItemAmount(Ref<ItemDefinition> definition) const {
    int total = 0;
    for (const Record& r : _records)
        if (r.item->definition() == definition) total += r.amount;
    return total;
}

bool ItemCollection::Contains(const Item& item) const {
    return std::any_of(_records.begin(), _records.end(), [&](const Record& r) { return r.item.get() == &item; });
}

}  // namespace Korvane::Platform
