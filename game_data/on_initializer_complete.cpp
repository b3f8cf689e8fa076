/*
 * Refreshes the daily rewards, then reads the last opened level to choose between starting mission
 * 0 through the catalogue and asking for the map scene over the event bus.
 */
#include "game_data/on_initializer_complete.h"

#include <string>

#include "game_data/asset_container.h"
#include "game_data/helpers.h"
#include "platform/log/debug.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Game {

void OnInitializerComplete::OnInitializationComplete() {
    Utils::Helpers::CheckDailyRewardsAvailability();
    // The fallback passed in is also the value tested, so -1 means nothing is stored; a stored 0
    // goes to the map.
    if (Utils::Helpers::GetLastOpenedLevelID(-1) == -1) {
        AssetContainer* container = AssetContainer::Instance();
        DataAssets::MissionInfos* missions = container != nullptr ? container->MissionInfos() : nullptr;
        if (missions == nullptr) {
            Platform::Debug::LogError("[OnInitializerComplete]: There is no mission catalogue to start mission 0");
            return;
        }
        missions->StartMission(0);
        return;
    }
    // SceneLoader drops this message until its Start has run.
    HelpfulScripts::EventSystem::EventController::Raise<HelpfulScripts::EventSystem::EventMessage::LoadScene>(
        std::string(kMapSceneName));
}

KORVANE_REGISTER_COMPONENT(OnInitializerComplete, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
