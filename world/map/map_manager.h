// The hub between missions. When the streamed world has loaded it lifts the loading overlay, reports the map,
// shows the coming-soon popup once the last mission is done, and queues the daily rewards while one is due;
// whenever the player object appears it goes to the spawn point of the mission to play next.
#pragma once

#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/data_assets/variables.h"

namespace Korvane::Scripts::Map {

class MapManager final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<MapManager>& type) {
        type.Field("_playerSceneObjectRef", &MapManager::_playerSceneObjectRef)
            .Field("_spawnPoints", &MapManager::_spawnPoints)
            .Field("_mapMusic", &MapManager::_mapMusic);
    }

    void CheckLevelsCompletion();

    Platform::AssetReference _playerSceneObjectRef;
    std::vector<Platform::Ref<Platform::Transform>> _spawnPoints;
    Platform::Ref<DataAssets::AudioElement> _mapMusic;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnMapLoaded();
    void OnPlayerSettled(Platform::Ref<Platform::SceneObject> player);

    Platform::Ref<HelpfulScripts::DataAssets::VariableSceneObject> _dataPlayerSceneObject;
    Platform::ScopedConnection _playerSettled;
    bool _clampLogged = false;
};

}  // namespace Korvane::Scripts::Map
