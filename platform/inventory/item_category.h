// A named kind of item in a hierarchy ("Pistol" under "Weapon" under "Equippable"). Content gives the name as
// the asset's name and the parents as asset references; a category may have several parents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/data_asset.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class ItemCategory final : public DataAsset {
public:
    const std::string& Name() const { return name(); }
    const std::vector<Ref<ItemCategory>>& Parents() const { return _parents; }
    void AddParent(Ref<ItemCategory> parent) { _parents.push_back(parent); }

    // True for this category's own name or any ancestor's. A cycle written by mistake in content ends the walk
    // instead of looping.
    bool IsOrInherits(std::string_view categoryName) const;

    static void Reflect(TypeBuilder<ItemCategory>& type) { type.Field("parents", &ItemCategory::_parents); }

private:
    std::vector<Ref<ItemCategory>> _parents;
};

}  // namespace Korvane::Platform
