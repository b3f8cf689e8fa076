/*
 * Answers whether a category is, or descends from, a named one by walking its parents with an
 * explicit stack.
 */
#include "platform/inventory/item_category.h"

#include <unordered_set>

namespace Korvane::Platform {

bool ItemCategory::IsOrInherits(std::string_view categoryName) const {
    std::vector<const ItemCategory*> open{this};
    std::unordered_set<const ItemCategory*> seen;
    while (!open.empty()) {
        const ItemCategory* current = open.back();
        open.pop_back();
        // A category reached twice, through a shared ancestor or a cycle, is expanded once, which
        // guarantees the walk ends.
        if (!seen.insert(current).second) continue;
        if (current->Name() == categoryName) return true;
        for (const Ref<ItemCategory>& parent : current->_parents)
            if (const ItemCategory* p = parent.Get()) open.push_back(p);
    }
    return false;
}

KORVANE_REGISTER_DATA_ASSET(ItemCategory, DataAsset);

}  // namespace Korvane::Platform
