/*
 * Loads a shared scene-object variable and listens to its OnChange while enabled, which leads to
 * OnPlayerSpawn. That handler looks for the minimap camera under the announced object, gives it to
 * the renderer and takes it out of the player's hierarchy. Item registration follows the first
 * successful camera hand-over and does not run again for this component.
 */
#include "world/map/minimap_renderer_assigner.h"

#include <vector>

#include "platform/assets/assets.h"
#include "platform/core/find.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"

namespace Korvane::Scripts::Map {

void MinimapRendererAssigner::OnEnable() {
    _dataPlayerSceneObject =
        Platform::Assets::LoadAssetBlocking<HelpfulScripts::DataAssets::VariableSceneObject>(_dataPlayerSceneObjectRef);
    // If the load yields no variable, nothing new is subscribed.
    if (auto* variable = _dataPlayerSceneObject.Get())
        _playerSpawned = Platform::ScopedConnection(
            variable->OnChange, variable->OnChange.Add(this, &MinimapRendererAssigner::OnPlayerSpawn));
}

void MinimapRendererAssigner::OnDisable() { _playerSpawned.Disconnect(); }

void MinimapRendererAssigner::OnPlayerSpawn(Platform::Ref<Platform::SceneObject> player) {
    Platform::SceneObject* spawned = player.Get();
    Platform::MinimapRenderer* renderer = _minimapRenderer.Get();
    if (spawned == nullptr || renderer == nullptr) return;
    Platform::MinimapCamera* minimapCamera = spawned->GetComponentInChildren<Platform::MinimapCamera>();
    // A player without a minimap camera leaves the renderer on the view it has.
    if (minimapCamera == nullptr) return;
    renderer->SetCameraToShow(Platform::Ref(minimapCamera->sceneObject().GetComponent<Platform::Camera>()));
    // The lookup above has to come first: once detached, the camera is no longer among the
    // player's children.
    minimapCamera->transform().SetParent(nullptr, true);
    // OnDisable does not reset this flag, so a later player changes the camera without registering
    // the items twice.
    if (_alreadyAssigned) return;
    std::vector<Platform::MinimapItem*> items;
    Platform::FindObjectsOfType(items);
    for (Platform::MinimapItem* item : items) renderer->RegisterItem(Platform::Ref(item));
    _alreadyAssigned = true;
}

KORVANE_REGISTER_COMPONENT(MinimapRendererAssigner, Platform::Behaviour);

}  // namespace Korvane::Scripts::Map
