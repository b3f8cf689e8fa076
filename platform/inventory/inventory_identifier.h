// Names a character's inventory to the framework by a number, so code that only knows the number (a save, a
// shop grant) finds the live inventory. A character registers while it lives and unregisters when it dies or
// goes away; a second registration under a taken number is refused, so one inventory never hides another.
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class Inventory;

class InventoryIdentifier final : public Behaviour {
public:
    static void Reflect(TypeBuilder<InventoryIdentifier>& type);

    int id = 0;

    // Registers the inventory on this object under `id`; without an inventory manager or an inventory it logs
    // and does nothing. Registering twice is harmless.
    void Register();
    void Unregister();
    bool IsRegistered() const { return _registered; }

    // The live inventory registered under `id`, or null.
    static Inventory* Find(int id);

protected:
    // At start, not awake: the inventory beside it may come later in the object's component list.
    void Start() override;
    void OnDestroy() override;

private:
    bool _registered = false;
};

}  // namespace Korvane::Platform
