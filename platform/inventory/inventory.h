// The inventory of one character: a main collection ("Main") and the equipped one ("Equipped"). The
// component's notices cover both collections: onItemAdded and onItemRemoved are raised synchronously after
// the change, with a copy of what changed, to the handlers present when the notice began.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/signal.h"
#include "platform/inventory/item_collection.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

// A start item of an inventory as content writes it: {"definition": {"$asset": ...}, "amount": 1}.
struct ItemAmount {
    Ref<ItemDefinition> definition;
    int amount = 1;

    static void Reflect(TypeBuilder<ItemAmount>& type) {
        type.Field("definition", &ItemAmount::definition).Field("amount", &ItemAmount::amount);
    }
};

class Inventory final : public Behaviour {
public:
    static constexpr std::string_view kMainCollection = "Main";
    static constexpr std::string_view kEquippedCollection = "Equipped";

    Inventory();
    ~Inventory() override;

    ItemCollection& MainItemCollection() { return *_main; }
    ItemCollection& EquippedItemCollection() { return *_equipped; }
    // "Main" or "Equipped"; null for any other name.
    ItemCollection* GetItemCollection(std::string_view collectionName);

    // By definition and amount, into or out of the main collection.
    ItemInfo AddItem(Ref<ItemDefinition> definition, int amount = 1) { return _main->AddItem(definition, amount); }
    ItemInfo RemoveItem(Ref<ItemDefinition> definition, int amount = 1) {
        return _main->RemoveItem(definition, amount);
    }
    int GetItemAmount(Ref<ItemDefinition> definition) const {
        return _main->GetItemAmount(definition) + _equipped->GetItemAmount(definition);
    }

    Signal<const ItemInfo&> onItemAdded;
    Signal<const ItemInfo&> onItemRemoved;

    static void Reflect(TypeBuilder<Inventory>& type) { type.Field("_startItems", &Inventory::_startItems); }

protected:
    void Awake() override;

private:
    void Forward(ItemCollection& collection);

    std::vector<ItemAmount> _startItems;
    std::shared_ptr<ItemCollection> _main;
    std::shared_ptr<ItemCollection> _equipped;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);  // forwarding closures check it before use
};

}  // namespace Korvane::Platform
