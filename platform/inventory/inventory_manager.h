// The inventory framework's manager: one persistent instance in the start scene. Start-up waits until it has
// set itself up (IsInitialized) before it reads the catalogues.
#pragma once

#include "platform/core/component.h"
#include "platform/core/single_instance.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class InventoryManager final : public Behaviour {
public:
    static InventoryManager* Instance() { return SingleInstance<InventoryManager>::Instance(); }
    static bool Exists() { return Instance() != nullptr; }
    // True once the live instance has finished its creation step.
    static bool IsInitialized();

    static void Reflect(TypeBuilder<InventoryManager>&) {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool _initialized = false;
};

}  // namespace Korvane::Platform
