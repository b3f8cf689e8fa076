// One item: made from a definition, with attribute values of its own that start from the definition's item
// defaults. An item keeps its identity and values when it moves between collections.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/ref.h"
#include "platform/inventory/item_attributes.h"
#include "platform/inventory/item_definition.h"

namespace Korvane::Platform {

class Item final {
public:
    explicit Item(Ref<ItemDefinition> definition);

    Ref<ItemDefinition> definition() const { return _definition; }
    std::uint64_t id() const { return _id; }

    // The item's own value; else the definition's attribute of that name; else `def`.
    template <class T>
    T GetAttribute(std::string_view attribute, T def) const {
        if (AttributeAccess::TryGet(_values, attribute, def)) return def;
        if (const ItemDefinition* d = _definition.Get()) d->TryGetAttribute(attribute, def);
        return def;
    }
    // False (nothing changed) when the item already holds that attribute with another kind of value.
    template <class T>
    bool SetAttribute(std::string_view attribute, const T& value) {
        AttributeValue boxed = AttributeAccess::Box(value);
        auto it = _values.find(attribute);
        if (it == _values.end()) {
            _values.emplace(std::string(attribute), std::move(boxed));
            return true;
        }
        if (it->second.index() != boxed.index()) return false;
        it->second = std::move(boxed);
        return true;
    }
    const AttributeMap& OwnAttributes() const { return _values; }

private:
    Ref<ItemDefinition> _definition;
    std::uint64_t _id;
    AttributeMap _values;
};

}  // namespace Korvane::Platform
