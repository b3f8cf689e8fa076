// Hands the spawned player's minimap camera to the minimap renderer (detached from the player, so the view
// does not turn with the boat) and, the first time, registers the scene's minimap items for highlighting.
#pragma once

#include "platform/assets/asset_reference.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/reflect/type_builder.h"
#include "platform/render/minimap.h"
#include "toolkit/data_assets/variables.h"

namespace Korvane::Scripts::Map {

class MinimapRendererAssigner final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<MinimapRendererAssigner>& type) {
        type.Field("_dataPlayerSceneObjectRef", &MinimapRendererAssigner::_dataPlayerSceneObjectRef)
            .Field("_minimapRenderer", &MinimapRendererAssigner::_minimapRenderer);
    }

    void OnPlayerSpawn(Platform::Ref<Platform::SceneObject> player);

    Platform::AssetReference _dataPlayerSceneObjectRef;
    Platform::Ref<Platform::MinimapRenderer> _minimapRenderer;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::Ref<HelpfulScripts::DataAssets::VariableSceneObject> _dataPlayerSceneObject;
    Platform::ScopedConnection _playerSpawned;
    bool _alreadyAssigned = false;
};

}  // namespace Korvane::Scripts::Map
