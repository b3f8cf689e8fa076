/*
 * Claims the single manager slot on creation and frees it on destruction; readiness is read from
 * whichever instance holds the slot.
 */
#include "platform/inventory/inventory_manager.h"

namespace Korvane::Platform {

bool InventoryManager::IsInitialized() {
    const InventoryManager* manager = Instance();
    return manager != nullptr && manager->_initialized;
}

void InventoryManager::Awake() {
    // An instance that fails the claim stays uninitialized.
    if (!SingleInstance<InventoryManager>::Claim(*this, true)) return;
    _initialized = true;
}

void InventoryManager::OnDestroy() {
    SingleInstance<InventoryManager>::ReleaseIfSelf(*this);
}

KORVANE_REGISTER_COMPONENT(InventoryManager, Behaviour);

}  // namespace Korvane::Platform
