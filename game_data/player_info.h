// The player's loadout, shared by every scene: the selected hero, the weapon slots (at least three) and the
// shared ability templates every hero gets. Every set notifies, even when the value is unchanged.
#pragma once

#include <vector>

#include "game_data/hero_info.h"
#include "game_data/weapon_info.h"
#include "platform/core/scene_object.h"
#include "platform/core/signal.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::DataAssets {

class PlayerInfo final : public NotUnloadableDataAsset {
public:
    static constexpr int kMinimumSlots = 3;  // start-up and the reset address slots 0 to 2

    HeroInfo* PlayerHeroInfo() const { return _playerHeroInfo.Get(); }
    void SetPlayerHeroInfo(HeroInfo* hero);

    int GetInventorySize() const { return static_cast<int>(_inventroyItems.size()); }
    // Null for an index outside the slots, or an empty slot.
    WeaponInfo* GetWeaponInfo(int index) const;
    // An index outside the slots is logged and ignored.
    void SetWeaponInfo(int index, WeaponInfo* weaponInfo);

    const std::vector<Platform::Ref<Platform::SceneObject>>& GetMainAbilities() const { return MainAbilities; }

    // Slots 1 and 2 are emptied; slot 0 keeps its weapon.
    void OnResetValues() override;

    Platform::Signal<> OnPlayerHeroInfoChange;
    Platform::Signal<> OnInventoryChange;

    std::vector<Platform::Ref<Platform::SceneObject>> MainAbilities;

    static void Reflect(Platform::TypeBuilder<PlayerInfo>& type) {
        type.Field("_playerHeroInfo", &PlayerInfo::_playerHeroInfo)
            .Field("_inventroyItems", &PlayerInfo::_inventroyItems)
            .Field("MainAbilities", &PlayerInfo::MainAbilities);
    }

private:
    Platform::Ref<HeroInfo> _playerHeroInfo;
    std::vector<Platform::Ref<WeaponInfo>> _inventroyItems;
};

}  // namespace Korvane::Scripts::DataAssets
