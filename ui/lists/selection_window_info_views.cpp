/*
 * Binds a hero or weapon to a selection row and turns a tap into a loadout change. SetData fetches
 * the current PlayerInfo, clears the plate, replaces the tap handler and subscribes to the loadout
 * if the row is not subscribed yet. A tap writes to PlayerInfo, whose change signal clears the
 * plates of the listening entries; the tapped entry then lights its own plate and saves the
 * choice. The hero entry unsubscribes when disabled or destroyed, the weapon entry only when
 * destroyed.
 */
#include "ui/lists/selection_window_info_views.h"

#include <string>

#include "game_data/asset_container.h"
#include "game_data/helpers.h"
#include "platform/log/debug.h"
#include "toolkit/utils/sound_manager.h"
#include "ui/lists/list_icons.h"

namespace Korvane::Scripts::UI {

KORVANE_REGISTER_COMPONENT(SelectionWindowHeroInfoView, HeroInfoViewBase);
KORVANE_REGISTER_COMPONENT(SelectionWindowWeaponInfoView, WeaponInfoViewBase);

namespace {
// Null when there is no container yet or it holds no PlayerInfo; a row bound then shows its icon
// but cannot select.
DataAssets::PlayerInfo* ContainerPlayerInfo() {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    return container != nullptr ? container->PlayerInfo() : nullptr;
}

void PlayClick(const Platform::Ref<DataAssets::AudioElement>& sound) {
    if (auto* manager = HelpfulScripts::Utils::SoundManager::Instance())
        manager->PlaySoundEffect(sound.Get());
}

void SetPlate(const Platform::Ref<Platform::Image>& plate, bool on) {
    if (Platform::Image* image = plate.Get()) image->sceneObject().SetActive(on);
}

bool PlateOn(const Platform::Ref<Platform::Image>& plate) {
    const Platform::Image* image = plate.Get();
    return image != nullptr && image->sceneObject().activeSelf();
}
}  // namespace

// ---- hero entry ----

void SelectionWindowHeroInfoView::SetData(const HeroInfoItemModel& model) {
    _playerInfo = ContainerPlayerInfo();
    // A rebound row starts unmarked, even if its entry is the player's current hero: only a tap
    // lights the plate.
    SetPlate(_selectionPlate, false);
    _heroInfo = model.HeroInfo;
    DataAssets::HeroInfo* hero = _heroInfo.Get();
    // A null sprite is passed on as well, so a missing hero clears the icon left by the row's
    // previous entry.
    ListIcons::Show(_heroIcon.Get(), hero != nullptr ? hero->CharacterIcon() : nullptr);
    if (Platform::Button* button = _button.Get()) {
        // Without this, a row bound three times would run OnHeroSelect three times per tap. It
        // also drops listeners that other code added to this button.
        button->onClick.RemoveAllListeners();
        const Platform::Ref<SelectionWindowHeroInfoView> self(this);
        button->onClick.AddListener([self] {
            if (self) self.Get()->OnHeroSelect();
        });
    }
    DataAssets::PlayerInfo* player = _playerInfo.Get();
    // The handle doubles as the "already subscribed" flag, so rebinding while scrolling adds no
    // second callback. With no PlayerInfo it stays empty and the next SetData tries again.
    if (player != nullptr && _listening.IsEmpty())
        _listening = player->OnPlayerHeroInfoChange.Add(this, &SelectionWindowHeroInfoView::OnPlayerHeroInfoChange);
}

void SelectionWindowHeroInfoView::OnHeroSelect() {
    PlayClick(_clickSound);
    DataAssets::HeroInfo* hero = _heroInfo.Get();
    DataAssets::PlayerInfo* player = _playerInfo.Get();
    if (hero == nullptr || player == nullptr) {
        Platform::Debug::LogError("[SelectionWindowHeroInfoView]: " + sceneObject().name() + " has no " +
                                  (hero == nullptr ? "hero" : "PlayerInfo") + " to select");
        return;
    }
    player->SetPlayerHeroInfo(hero);  // its change turns every entry's plate off
    SetPlate(_selectionPlate, true);
    // The save result is dropped on purpose: if saving fails, the hero stays selected in
    // PlayerInfo and the plate stays lit.
    static_cast<void>(Utils::Helpers::SaveSelectedHero(*hero));
}

void SelectionWindowHeroInfoView::OnPlayerHeroInfoChange() {
    SetPlate(_selectionPlate, false);
}

bool SelectionWindowHeroInfoView::IsPlateOn() const {
    return PlateOn(_selectionPlate);
}

// Runs from both OnDisable and OnDestroy; the empty handle makes the second call do nothing.
// Resetting the handle is also what lets the next SetData subscribe again.
void SelectionWindowHeroInfoView::StopListening() {
    if (_listening.IsEmpty()) return;
    if (DataAssets::PlayerInfo* player = _playerInfo.Get()) player->OnPlayerHeroInfoChange.Remove(_listening);
    _listening = {};
}

// ---- weapon entry ----

void SelectionWindowWeaponInfoView::SetData(const WeaponInfoItemModel& model) {
    _playerInfo = ContainerPlayerInfo();
    SetPlate(_selectionPlate, false);
    _weaponInfo = model.WeaponInfo;
    _slotIndex = model.SlotIndex;
    DataAssets::WeaponInfo* weapon = _weaponInfo.Get();
    ListIcons::Show(_weaponIcon.Get(), weapon != nullptr ? weapon->WeaponIcon() : nullptr);
    if (Platform::Button* button = _button.Get()) {
        button->onClick.RemoveAllListeners();
        const Platform::Ref<SelectionWindowWeaponInfoView> self(this);
        button->onClick.AddListener([self] {
            if (self) self.Get()->OnWeaponSelect();
        });
    }
    DataAssets::PlayerInfo* player = _playerInfo.Get();
    // The flag is set only once a PlayerInfo was there to subscribe to, so a row bound too early
    // still gets its callback at a later SetData.
    if (!_callbackAlreadySettled && player != nullptr) {
        _listening = player->OnInventoryChange.Add(this, &SelectionWindowWeaponInfoView::OnInventoryChange);
        _callbackAlreadySettled = true;
    }
}

void SelectionWindowWeaponInfoView::OnWeaponSelect() {
    PlayClick(_clickSound);
    DataAssets::WeaponInfo* weapon = _weaponInfo.Get();
    DataAssets::PlayerInfo* player = _playerInfo.Get();
    if (weapon == nullptr || player == nullptr) {
        Platform::Debug::LogError("[SelectionWindowWeaponInfoView]: " + sceneObject().name() + " has no " +
                                  (weapon == nullptr ? "weapon" : "PlayerInfo") + " to select");
        return;
    }
    // With a loadout of three, slots 0 to 2 pass while -1 and 3 are refused. The check comes
    // before both the loadout change and the save, so neither sees a bad slot.
    if (_slotIndex < 0 || _slotIndex >= player->GetInventorySize()) {
        // Nothing is put in or saved for a slot the loadout does not have.
        Platform::Debug::LogError("[SelectionWindowWeaponInfoView]: slot " + std::to_string(_slotIndex) +
                                  " is outside the loadout of " + std::to_string(player->GetInventorySize()) +
                                  " | weapon = " + weapon->WeaponName);
        return;
    }
    player->SetWeaponInfo(_slotIndex, weapon);  // its change turns every entry's plate off
    // Must follow SetWeaponInfo: lit earlier, the plate would be cleared again by this entry's own
    // OnInventoryChange.
    SetPlate(_selectionPlate, true);
    static_cast<void>(Utils::Helpers::SaveSelectedWeapon(_slotIndex, *weapon));
}

void SelectionWindowWeaponInfoView::OnInventoryChange() {
    SetPlate(_selectionPlate, false);
}

bool SelectionWindowWeaponInfoView::IsPlateOn() const {
    return PlateOn(_selectionPlate);
}

void SelectionWindowWeaponInfoView::OnDestroy() {
    if (DataAssets::PlayerInfo* player = _playerInfo.Get(); player != nullptr && !_listening.IsEmpty())
        player->OnInventoryChange.Remove(_listening);
    _listening = {};
}

}  // namespace Korvane::Scripts::UI
