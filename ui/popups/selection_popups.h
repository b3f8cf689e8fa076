// The hero and weapon selection windows the mission popup opens: a list of the heroes, or the weapons, the
// player owns and could pick. A choice updates PlayerInfo and the save through the list's entries; the
// windows stay open after a choice.
#pragma once

#include <vector>

#include "game_data/hero_info.h"
#include "game_data/weapon_info.h"
#include "platform/assets/asset_reference.h"
#include "platform/assets/assets.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "ui/lists/info_adapters.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

class HeroSelectionPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<HeroSelectionPopup>& type) {
        type.Field("_srcollViewParent", &HeroSelectionPopup::_srcollViewParent)
            .Field("_scrollViewTemplate", &HeroSelectionPopup::_scrollViewTemplate);
    }

    // args: none
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    // Lists, in catalogue order, the opened heroes other than the current one. Run again, it releases the
    // list it made before.
    void SetHeroesData();

    HeroInfoAdapter* Adapter() const { return _heroInfoAdapter.Get(); }

    Platform::Ref<Platform::Transform> _srcollViewParent;
    Platform::AssetReference _scrollViewTemplate;

protected:
    void OnDestroy() override;

private:
    Platform::Ref<DataAssets::HeroInfos> _heroInfos;
    Platform::Ref<HeroInfoAdapter> _heroInfoAdapter;
    Platform::AssetHandle<Platform::SceneObject> _scrollViewTemplateOperationHandle;
    Platform::ScopedConnection _initialized;
};

class WeaponSelectionPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<WeaponSelectionPopup>& type) {
        type.Field("_srcollViewParent", &WeaponSelectionPopup::_srcollViewParent)
            .Field("_scrollViewTemplate", &WeaponSelectionPopup::_scrollViewTemplate);
    }

    // args: [the weapon slot to fill]
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    // Lists, in catalogue order, the opened weapons in no slot, each for this window's slot.
    void SetWeaponsData();

    WeaponInfoAdapter* Adapter() const { return _weaponInfoAdapter.Get(); }
    int SlotIndex() const { return _slotIndex; }

    Platform::Ref<Platform::Transform> _srcollViewParent;
    Platform::AssetReference _scrollViewTemplate;

protected:
    void OnDestroy() override;

private:
    Platform::Ref<DataAssets::WeaponInfos> _weaponInfos;
    Platform::Ref<WeaponInfoAdapter> _weaponInfoAdapter;
    Platform::AssetHandle<Platform::SceneObject> _scrollViewTemplateOperationHandle;
    Platform::ScopedConnection _initialized;
    int _slotIndex = 0;
};

}  // namespace Korvane::Scripts::UI
