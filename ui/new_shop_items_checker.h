// The shop button's badge: how many heroes and weapons sold for soft currency the player does not own yet and
// can already afford. Recounted at start and on every soft-currency change.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"

namespace Korvane::Scripts::UI {

class NewShopItemsChecker final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<NewShopItemsChecker>& type);

    void UpdateAvailableItemsPlate(int currencyCount);
    // Price row i describes catalogue entry i; a row past the end of the catalogue is not counted.
    static int GetAvailableItemsCount(int currencyCount);
    bool IsNewShopItemsAvailable() const { return _availableItems > 0; }

    Platform::Ref<Platform::SceneObject> _newItemPlate;
    Platform::Ref<Platform::Text> _newItemCount;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    int _availableItems = 0;
};

}  // namespace Korvane::Scripts::UI
