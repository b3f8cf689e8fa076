// The mission card the world map opens for an unlocked mission: its number, one row per target type with its
// count, the current hero and the three weapon slots (each a button to its selection window), and the start.
// It follows the loadout through PlayerInfo's change events while it is open.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game_data/mission_info.h"
#include "game_data/player_info.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/core/scene_object.h"
#include "platform/core/signal.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

class MissionPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<MissionPopup>& type);

    // args: [the MissionInfo]. Safe to run again on the open popup: one number in the title, one listener
    // per button, one subscription per event.
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    void OnPlayerHeroInfoChange();
    void OnPlayerInventoryChange();
    void OpenHeroSelectionWindow();
    void OpenWeaponSelectionWindow(int slotIndex);

    DataAssets::MissionInfo* Mission() const { return _missionInfo.Get(); }

    Platform::Ref<Platform::Text> _missionIDText;
    Platform::Ref<Platform::Image> _characterIcon;
    Platform::Ref<Platform::Button> _addCharacterButton;
    std::vector<Platform::Ref<Platform::Image>> _weaponIcons;
    std::vector<Platform::Ref<Platform::Button>> _addWeaponButtons;
    std::vector<Platform::Ref<Platform::SceneObject>> _targetSceneObjects;
    std::vector<Platform::Ref<Platform::Text>> _targetTexts;
    Platform::Ref<Platform::Button> _startMissionButton;

protected:
    void OnDestroy() override;

private:
    void ShowTargets();
    void WireButtons();
    void RemoveButtonListeners();
    void StartMission();

    Platform::Ref<DataAssets::PlayerInfo> _playerInfo;
    Platform::Ref<DataAssets::MissionInfo> _missionInfo;
    // The title as the template has it, taken once, so a second initialisation adds no second number.
    std::optional<std::string> _titleTemplate;
    Platform::ListenerId _characterListener = 0;
    std::vector<Platform::ListenerId> _weaponListeners;
    Platform::ListenerId _startListener = 0;
    Platform::ScopedConnection _heroChange;
    Platform::ScopedConnection _inventoryChange;
};

}  // namespace Korvane::Scripts::UI
