// The entries of the hero and weapon selection windows: a tap makes the hero current, or puts the weapon into
// the window's slot, and saves the choice; the plate marks the entry chosen last and goes off when the
// loadout changes.
#pragma once

#include "game_data/player_info.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "toolkit/data_assets/audio_element.h"
#include "ui/lists/info_item_models.h"

namespace Korvane::Scripts::UI {

class SelectionWindowHeroInfoView final : public HeroInfoViewBase {
public:
    Platform::Ref<Platform::Button> _button;
    Platform::Ref<Platform::Image> _heroIcon;
    Platform::Ref<Platform::Image> _selectionPlate;
    Platform::Ref<DataAssets::AudioElement> _clickSound;

    void SetData(const HeroInfoItemModel& model) override;
    void OnHeroSelect();
    void OnPlayerHeroInfoChange();

    bool IsPlateOn() const;
    bool IsListening() const { return !_listening.IsEmpty(); }

    static void Reflect(Platform::TypeBuilder<SelectionWindowHeroInfoView>& type) {
        type.Field("_button", &SelectionWindowHeroInfoView::_button)
            .Field("_heroIcon", &SelectionWindowHeroInfoView::_heroIcon)
            .Field("_selectionPlate", &SelectionWindowHeroInfoView::_selectionPlate)
            .Field("_clickSound", &SelectionWindowHeroInfoView::_clickSound)
            .Method("OnHeroSelect", &SelectionWindowHeroInfoView::OnHeroSelect);
    }

protected:
    // Listening stops when the entry is switched off; the next SetData listens again.
    void OnDisable() override { StopListening(); }
    void OnDestroy() override { StopListening(); }

private:
    void StopListening();

    Platform::Ref<DataAssets::PlayerInfo> _playerInfo;
    Platform::Ref<DataAssets::HeroInfo> _heroInfo;
    Platform::Connection _listening;
};

class SelectionWindowWeaponInfoView final : public WeaponInfoViewBase {
public:
    Platform::Ref<Platform::Button> _button;
    Platform::Ref<Platform::Image> _weaponIcon;
    Platform::Ref<Platform::Image> _selectionPlate;
    Platform::Ref<DataAssets::AudioElement> _clickSound;

    void SetData(const WeaponInfoItemModel& model) override;
    void OnWeaponSelect();
    void OnInventoryChange();

    bool IsPlateOn() const;
    int SlotIndex() const { return _slotIndex; }

    static void Reflect(Platform::TypeBuilder<SelectionWindowWeaponInfoView>& type) {
        type.Field("_button", &SelectionWindowWeaponInfoView::_button)
            .Field("_weaponIcon", &SelectionWindowWeaponInfoView::_weaponIcon)
            .Field("_selectionPlate", &SelectionWindowWeaponInfoView::_selectionPlate)
            .Field("_clickSound", &SelectionWindowWeaponInfoView::_clickSound)
            .Method("OnWeaponSelect", &SelectionWindowWeaponInfoView::OnWeaponSelect);
    }

protected:
    void OnDestroy() override;

private:
    Platform::Ref<DataAssets::PlayerInfo> _playerInfo;
    Platform::Ref<DataAssets::WeaponInfo> _weaponInfo;
    int _slotIndex = 0;
    // Listening to the inventory from the first SetData until the entry goes.
    bool _callbackAlreadySettled = false;
    Platform::Connection _listening;
};

}  // namespace Korvane::Scripts::UI
