// The ability buttons of the HUD: one button, icon and reload plate per ability slot.
#pragma once

#include <vector>

#include "platform/assets/sprite.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace Korvane::Scripts::UI {

class PlayerAbilityUIListener final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<PlayerAbilityUIListener>& type);

    // A slot the HUD has no button, icon or plate for is logged and ignored.
    void OnSetAbility(int slot, Platform::Sprite* icon, Platform::Color color);
    void OnSwitchAbilities(bool enabled);
    // The plate fills from 0 to 1 over the reload, on game time.
    void OnReloadAbility(int slot, float seconds);

    const std::vector<int>& ActiveAbilities() const { return _activeAbilities; }

    std::vector<Platform::Ref<Platform::Button>> _abilitySceneObjects;
    std::vector<Platform::Ref<Platform::Image>> _abilityPlates;
    std::vector<Platform::Ref<Platform::Image>> _abilityImages;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class T>
    static bool InRange(const std::vector<Platform::Ref<T>>& list, int slot);
    // The slot's entry, or null; a slot outside the list is logged.
    template <class T>
    T* Slot(const std::vector<Platform::Ref<T>>& list, int slot, const char* what) const;

    std::vector<int> _activeAbilities;  // the slots set so far in this scene; only grows
};

}  // namespace Korvane::Scripts::UI
