// What an item is: its name (the asset's name), its category and its typed attributes. `itemAttributes` are
// the starting values every item made from the definition carries as its own (a weapon's uses left).
#pragma once

#include <string>
#include <string_view>

#include "platform/assets/data_asset.h"
#include "platform/core/ref.h"
#include "platform/inventory/item_attributes.h"
#include "platform/inventory/item_category.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class ItemDefinition final : public DataAsset {
public:
    const std::string& Name() const { return name(); }
    Ref<ItemCategory> Category() const { return _category; }
    void SetCategory(Ref<ItemCategory> category) { _category = category; }

    template <class T>
    bool TryGetAttribute(std::string_view attribute, T& out) const {
        return AttributeAccess::TryGet(_attributes, attribute, out);
    }
    template <class T>
    T GetAttribute(std::string_view attribute, T def) const {
        TryGetAttribute(attribute, def);
        return def;
    }
    template <class T>
    void SetAttribute(std::string attribute, const T& value) {
        _attributes[std::move(attribute)] = AttributeAccess::Box(value);
    }
    template <class T>
    void SetItemDefault(std::string attribute, const T& value) {
        _itemAttributes[std::move(attribute)] = AttributeAccess::Box(value);
    }

    const AttributeMap& Attributes() const { return _attributes; }
    const AttributeMap& ItemDefaults() const { return _itemAttributes; }

    static void Reflect(TypeBuilder<ItemDefinition>& type);

private:
    Ref<ItemCategory> _category;
    AttributeMap _attributes;
    AttributeMap _itemAttributes;
};

}  // namespace Korvane::Platform
