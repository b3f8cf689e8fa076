/*
 * Fills a mission's card when it is shown and keeps its icons current afterwards. InitializePopup
 * stores the player and the mission first, since the title, target rows and icon handlers read
 * them, then wires the buttons and subscribes to hero and inventory changes. Showing the popup
 * again replaces the listeners and subscriptions of the previous show. The buttons either raise a
 * popup event on the bus or hand the mission's ID to the catalogue, and changes to the player come
 * back through the player's own events.
 */
#include "ui/popups/mission_popup.h"

#include <fmt/format.h>

#include "game_data/asset_container.h"
#include "game_data/hero_info.h"
#include "game_data/weapon_info.h"
#include "platform/log/debug.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/popups/popup_args.h"

namespace Korvane::Scripts::UI {

namespace {

using Game::AssetContainer;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

// Gives null both for an index past the end and for an empty entry, so a caller needs only one
// test.
template <class T>
T* At(const std::vector<Platform::Ref<T>>& list, std::size_t index) {
    return index < list.size() ? list[index].Get() : nullptr;
}

}  // namespace

void MissionPopup::Reflect(Platform::TypeBuilder<MissionPopup>& type) {
    type.Field("_missionIDText", &MissionPopup::_missionIDText)
        .Field("_characterIcon", &MissionPopup::_characterIcon)
        .Field("_addCharacterButton", &MissionPopup::_addCharacterButton)
        .Field("_weaponIcons", &MissionPopup::_weaponIcons)
        .Field("_addWeaponButtons", &MissionPopup::_addWeaponButtons)
        .Field("_targetSceneObjects", &MissionPopup::_targetSceneObjects)
        .Field("_targetTexts", &MissionPopup::_targetTexts)
        .Field("_startMissionButton", &MissionPopup::_startMissionButton)
        .Method("OpenHeroSelectionWindow", &MissionPopup::OpenHeroSelectionWindow)
        .Method("OpenWeaponSelectionWindow", &MissionPopup::OpenWeaponSelectionWindow);
}

void MissionPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    AssetContainer* container = AssetContainer::Instance();
    _playerInfo = container != nullptr ? container->PlayerInfo() : nullptr;
    const PopupArgsReader reader(popupName, args);
    _missionInfo = reader.Object<DataAssets::MissionInfo>(0);

    if (Platform::Text* title = _missionIDText.Get()) {
        // The template text is taken once, before it is overwritten. A title "Mission" with
        // LevelID 2 becomes "Mission #3"; without the kept copy, a later show would append to that
        // result.
        if (!_titleTemplate) _titleTemplate = title->text;
        // Missions are numbered from 1 on screen.
        if (const DataAssets::MissionInfo* mission = _missionInfo.Get())
            title->text = fmt::format("{0} #{1}", *_titleTemplate, mission->LevelID + 1);
    }
    ShowTargets();
    WireButtons();

    // The old connections go first, so a popup shown twice isn't notified twice, and one that now
    // finds no player isn't still tied to the earlier one.
    _heroChange.Disconnect();
    _inventoryChange.Disconnect();
    if (DataAssets::PlayerInfo* player = _playerInfo.Get()) {
        _heroChange = Platform::ScopedConnection(
            player->OnPlayerHeroInfoChange, player->OnPlayerHeroInfoChange.Add(this, &MissionPopup::OnPlayerHeroInfoChange));
        _inventoryChange = Platform::ScopedConnection(
            player->OnInventoryChange, player->OnInventoryChange.Add(this, &MissionPopup::OnPlayerInventoryChange));
    }
    // The subscriptions cover later changes, so the handlers are called once by hand to show the
    // present hero and weapons. Without a player both return early.
    OnPlayerHeroInfoChange();
    OnPlayerInventoryChange();
}

// A target's type picks the row, and its position in the list picks the count: types 2 and 0 with
// counts 5 and 1 show 5 in row 2 and 1 in row 0. The rows are hidden first, so none stays from the
// mission shown before. A target that fails a check is logged and skipped, and the rest still
// show.
void MissionPopup::ShowTargets() {
    for (const auto& row : _targetSceneObjects)
        if (Platform::SceneObject* object = row.Get()) object->SetActive(false);
    const DataAssets::MissionInfo* mission = _missionInfo.Get();
    if (mission == nullptr) return;
    const auto& types = mission->TargetTypes();
    for (std::size_t j = 0; j < types.size(); ++j) {
        const int type = static_cast<int>(types[j]);
        // The catalogue checks these lists when it comes up; a row the template lacks is a content fault.
        if (type < 0 || static_cast<std::size_t>(type) >= _targetSceneObjects.size() ||
            static_cast<std::size_t>(type) >= _targetTexts.size()) {
            Platform::Debug::LogError(fmt::format(
                "[MissionPopup]: No target row for the target type | mission = {0} | index = {1} | type = {2} | rows = {3}",
                mission->name(), j, type, std::min(_targetSceneObjects.size(), _targetTexts.size())));
            continue;
        }
        if (j >= mission->TargetCounts.size()) {
            Platform::Debug::LogError(fmt::format(
                "[MissionPopup]: No target count for the target type | mission = {0} | index = {1} | counts = {2}",
                mission->name(), j, mission->TargetCounts.size()));
            continue;
        }
        if (Platform::SceneObject* row = _targetSceneObjects[static_cast<std::size_t>(type)].Get())
            row->SetActive(true);
        if (Platform::Text* text = _targetTexts[static_cast<std::size_t>(type)].Get())
            text->text = std::to_string(mission->TargetCounts[j]);
    }
}

void MissionPopup::WireButtons() {
    RemoveButtonListeners();
    Platform::Ref<MissionPopup> self(this);
    if (Platform::Button* hero = _addCharacterButton.Get())
        _characterListener = hero->onClick.AddListener([self] {
            if (MissionPopup* popup = self.Get()) popup->OpenHeroSelectionWindow();
        });
    // One entry per button, at the same index, with 0 for a missing button, so
    // RemoveButtonListeners can match each ID to its button.
    _weaponListeners.assign(_addWeaponButtons.size(), 0);
    for (std::size_t i = 0; i < _addWeaponButtons.size(); ++i) {
        Platform::Button* button = _addWeaponButtons[i].Get();
        if (button == nullptr) continue;
        // Copied into the handler by value, so each button keeps its own slot number after the
        // loop has moved on.
        const int slot = static_cast<int>(i);
        _weaponListeners[i] = button->onClick.AddListener([self, slot] {
            if (MissionPopup* popup = self.Get()) popup->OpenWeaponSelectionWindow(slot);
        });
    }
    if (Platform::Button* start = _startMissionButton.Get())
        _startListener = start->onClick.AddListener([self] {
            if (MissionPopup* popup = self.Get()) popup->StartMission();
        });
}

// An ID of 0 means that no listener was added. The IDs are cleared after removal, so a second
// call, or one before the first wiring, does nothing.
void MissionPopup::RemoveButtonListeners() {
    if (Platform::Button* hero = _addCharacterButton.Get(); hero != nullptr && _characterListener != 0)
        hero->onClick.RemoveListener(_characterListener);
    _characterListener = 0;
    for (std::size_t i = 0; i < _weaponListeners.size(); ++i)
        if (Platform::Button* button = At(_addWeaponButtons, i); button != nullptr && _weaponListeners[i] != 0)
            button->onClick.RemoveListener(_weaponListeners[i]);
    _weaponListeners.clear();
    if (Platform::Button* start = _startMissionButton.Get(); start != nullptr && _startListener != 0)
        start->onClick.RemoveListener(_startListener);
    _startListener = 0;
}

void MissionPopup::StartMission() {
    const DataAssets::MissionInfo* mission = _missionInfo.Get();
    AssetContainer* container = AssetContainer::Instance();
    DataAssets::MissionInfos* missions = container != nullptr ? container->MissionInfos() : nullptr;
    if (mission == nullptr || missions == nullptr) {
        Platform::Debug::LogError("[MissionPopup]: Start without a mission or a mission catalogue");
        return;
    }
    missions->StartMission(mission->LevelID);
}

// Runs for the first fill and at each hero change. Without a player, hero or icon element, the
// picture stays as it is.
void MissionPopup::OnPlayerHeroInfoChange() {
    DataAssets::PlayerInfo* player = _playerInfo.Get();
    DataAssets::HeroInfo* hero = player != nullptr ? player->PlayerHeroInfo() : nullptr;
    Platform::Image* icon = _characterIcon.Get();
    if (hero == nullptr || icon == nullptr) return;
    icon->sprite = hero->CharacterIcon();
}

void MissionPopup::OnPlayerInventoryChange() {
    const DataAssets::PlayerInfo* player = _playerInfo.Get();
    if (player == nullptr) return;
    // An icon's position is the weapon slot it shows, the same numbering that
    // OpenWeaponSelectionWindow checks and passes on.
    for (std::size_t i = 0; i < _weaponIcons.size(); ++i) {
        DataAssets::WeaponInfo* weapon = player->GetWeaponInfo(static_cast<int>(i));
        Platform::Image* icon = _weaponIcons[i].Get();
        // An empty slot keeps the icon it shows.
        if (weapon == nullptr || icon == nullptr) continue;
        icon->sprite = weapon->WeaponIcon();
    }
}

void MissionPopup::OpenHeroSelectionWindow() {
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::HeroSelectionPopup, PopupArgs{});
}

// The method is registered in Reflect as well as called by the button handlers, so the slot is
// checked here. With 3 icons, slots 0 to 2 pass, while 3 and -1 are logged and open nothing.
void MissionPopup::OpenWeaponSelectionWindow(int slotIndex) {
    if (slotIndex < 0 || static_cast<std::size_t>(slotIndex) >= _weaponIcons.size()) {
        Platform::Debug::LogError(fmt::format("[MissionPopup]: Weapon slot outside the slots | slot = {0} | slots = {1}",
                                              slotIndex, _weaponIcons.size()));
        return;
    }
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::WeaponSelectionPopup,
                                                          PopupArgs{std::int32_t{slotIndex}});
}

// Asks both catalogues to release all their assets, not only those shown here. A missing container
// or catalogue skips just its release; the disconnects and the base class's own teardown still
// run.
void MissionPopup::OnDestroy() {
    if (AssetContainer* container = AssetContainer::Instance()) {
        if (auto* heroes = container->HeroInfos()) heroes->ReleaseAllAssets();
        if (auto* weapons = container->WeaponInfos()) weapons->ReleaseAllAssets();
    }
    _heroChange.Disconnect();
    _inventoryChange.Disconnect();
    PopupUI::OnDestroy();
}

KORVANE_REGISTER_COMPONENT(MissionPopup, PopupUI);

}  // namespace Korvane::Scripts::UI
