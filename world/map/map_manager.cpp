/*
 * Prepares the map scene and decides what the player sees on arrival. Two independent signals
 * drive it: the MapLoaded message starts the overlay, analytics and popup steps, and a change of
 * the shared player variable triggers the placement at a spawn point. Both are connected in
 * OnEnable and released in OnDisable. The saved progress read here is what the level scene writes
 * on completion.
 */
#include "world/map/map_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "platform/assets/assets.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"
#include "platform/time/time.h"
#include "services/analytics/analytics.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/sound_manager.h"

namespace Korvane::Scripts::Map {

using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::EventSystem::PopupArgs;
using Platform::SaveStore;
using Utils::GameValues;
using Utils::GameValuesKeys;

void MapManager::OnEnable() {
    Platform::Time::SetTargetFrameRate(60);
    EventController::Subscribe<EventMessage::MapLoaded>(this, &MapManager::OnMapLoaded);
    _dataPlayerSceneObject =
        Platform::Assets::LoadAssetBlocking<HelpfulScripts::DataAssets::VariableSceneObject>(_playerSceneObjectRef);
    // The variable is loaded first because the connection hangs on its change signal; if the load
    // yields nothing, the player is not moved by this class.
    if (auto* variable = _dataPlayerSceneObject.Get())
        _playerSettled = Platform::ScopedConnection(variable->OnChange, variable->OnChange.Add(this, &MapManager::OnPlayerSettled));
    if (auto* sound = HelpfulScripts::Utils::SoundManager::Instance()) {
        sound->ResetMusicVolume();
        if (DataAssets::AudioElement* music = _mapMusic.Get()) sound->PlayMusic(music, music->DefaultVolume());
    }
}

void MapManager::OnDisable() {
    EventController::Unsubscribe<EventMessage::MapLoaded>(this, &MapManager::OnMapLoaded);
    _playerSettled.Disconnect();
}

// A waiting time of zero or less means the daily reward is due. It is queued rather than shown
// directly, since the completion check just before may have raised a popup of its own.
void MapManager::OnMapLoaded() {
    EventController::Raise<EventMessage::HideSceneLoaderFader>();
    Utils::Analytics::SendDesignEvent(Utils::Analytics::EventName::MapShown);
    CheckLevelsCompletion();
    if (Utils::Helpers::DailyRewardWaitingTimeLeft() <= 0)
        EventController::Raise<EventMessage::SetPopupInQueueByEnum>(PopupNames::DailyRewardsPopup, PopupArgs{});
}

void MapManager::CheckLevelsCompletion() {
    // Mission IDs start at zero, so with a count of 10 the last mission is 9. Without a saved
    // count the result is -1, an ID no mission has.
    const int last = SaveStore::LoadInt(GameValuesKeys::Key(GameValues::AllLevelsCount), 0) - 1;
    const bool done = SaveStore::LoadBool(GameValuesKeys::Key(GameValues::IsLevelCompleted, last), false);
    const std::string shownKey = GameValuesKeys::Key(GameValues::IsComingSoonPopupShowed);
    if (!done) {
        // Missions added later show the popup again once their last one is done.
        (void)SaveStore::SaveBool(shownKey, false);
        return;
    }
    // The saved flag keeps the popup to one showing across visits to the map.
    if (SaveStore::LoadBool(shownKey, false)) return;
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::ComingSoonPopup, PopupArgs{});
    (void)SaveStore::SaveBool(shownKey, true);
}

void MapManager::OnPlayerSettled(Platform::Ref<Platform::SceneObject> /*player*/) {
    // The variable's value, not the argument, is the player: a later change may already have replaced it.
    const auto* variable = _dataPlayerSceneObject.Get();
    Platform::SceneObject* player = variable != nullptr ? variable->Value().Get() : nullptr;
    const int count = static_cast<int>(_spawnPoints.size());
    if (player == nullptr || count == 0) return;
    const int lastOpened = Utils::Helpers::GetLastOpenedLevelID(-1);
    // The next mission is the one after the last opened, as long as it has a point. With five
    // points, a saved 2 gives index 3, a saved 4 stays at 4, and no save (-1) gives 0. A saved 9
    // is out of range and is clamped to 4 below.
    int index = lastOpened + 1 < count ? lastOpened + 1 : lastOpened;
    if (index < 0 || index >= count) {
        // A save from a longer map (or a damaged value) has no point of its own: the last point is nearest.
        if (!_clampLogged)
            Platform::Debug::LogWarning(fmt::format(
                "[MapManager]: No spawn point for the saved mission, the player goes to the last point | "
                "LastOpenedLevelID = {0} | spawn points = {1}",
                lastOpened, count));
        _clampLogged = true;
        index = std::clamp(index, 0, count - 1);
    }
    const Platform::Transform* point = _spawnPoints[static_cast<std::size_t>(index)].Get();
    // An empty slot in the list leaves the player where it is.
    if (point == nullptr) return;
    player->transform().SetPosition(point->position());
}

KORVANE_REGISTER_COMPONENT(MapManager, Platform::Behaviour);

}  // namespace Korvane::Scripts::Map
