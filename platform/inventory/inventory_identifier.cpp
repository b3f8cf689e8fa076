/*
 * Keeps one process-wide map from number to inventory, filled at start and emptied on destruction.
 * Register claims a number, Unregister gives it up, and Find looks it up without changing the map.
 * The `_registered` flag ties the two ends together: it is set only after a successful claim, so a
 * component that was refused does not remove the holder's entry.
 */
#include "platform/inventory/inventory_identifier.h"

#include <unordered_map>

#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/inventory/inventory.h"
#include "platform/inventory/inventory_manager.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {

// Weak entries: a registration never keeps an inventory alive, and one destroyed without unregistering
// reads as absent.
std::unordered_map<int, Ref<Inventory>>& Registry() {
    static std::unordered_map<int, Ref<Inventory>> registry;
    return registry;
}

}  // namespace

void InventoryIdentifier::Reflect(TypeBuilder<InventoryIdentifier>& type) {
    type.Field("id", &InventoryIdentifier::id)
        .Method("Register", &InventoryIdentifier::Register)
        .Method("Unregister", &InventoryIdentifier::Unregister);
}

void InventoryIdentifier::Start() { Register(); }

void InventoryIdentifier::OnDestroy() { Unregister(); }

void InventoryIdentifier::Register() {
    if (_registered) return;
    Inventory* inventory = GetComponent<Inventory>();
    // Returning here leaves `_registered` false, so a later call can still succeed once the
    // manager and inventory exist.
    if (!InventoryManager::Exists() || inventory == nullptr) {
        Debug::LogWarning(fmt::format("[InventoryIdentifier]: Nothing to register | name = {0}, id = {1}, "
                                      "manager = {2}, inventory = {3}",
                                      sceneObject().name(), id, InventoryManager::Exists(), inventory != nullptr));
        return;
    }
    auto& registry = Registry();
    // try_emplace leaves an existing entry untouched, which lets the next check look at the
    // current holder before anything is overwritten.
    auto [entry, added] = registry.try_emplace(id, Ref<Inventory>{inventory});
    // Only a live, different inventory blocks the claim. If the holder of id 7 has been destroyed,
    // its entry reads null and the newcomer takes over 7.
    if (!added && entry->second.Get() != nullptr && entry->second.Get() != inventory) {
        Debug::LogError(fmt::format("[InventoryIdentifier]: Id already registered | name = {0}, id = {1}",
                                    sceneObject().name(), id));
        return;
    }
    entry->second = Ref<Inventory>{inventory};
    _registered = true;
}

void InventoryIdentifier::Unregister() {
    if (!_registered) return;
    _registered = false;
    auto& registry = Registry();
    auto entry = registry.find(id);
    Inventory* own = GetComponent<Inventory>();
    // The entry is erased only if it is this object's or dead, so another live inventory under the
    // same number stays findable.
    if (entry != registry.end() && (entry->second.Get() == own || entry->second.Get() == nullptr))
        registry.erase(entry);
}

Inventory* InventoryIdentifier::Find(int id) {
    auto& registry = Registry();
    auto entry = registry.find(id);
    return entry == registry.end() ? nullptr : entry->second.Get();
}

KORVANE_REGISTER_COMPONENT(InventoryIdentifier, Behaviour);

}  // namespace Korvane::Platform
