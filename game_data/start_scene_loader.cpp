#include "game_data/start_scene_loader.h"

#include "platform/streams/stream.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Scripts::Game {

void StartSceneLoader::StartSceneLoading() {
    if (_sceneLoading.IsValid()) return;
    _sceneLoading = Platform::SceneManager::LoadSceneAsync(_sceneName, Platform::LoadSceneMode::Single);
    // The stream is not bound to this object: the load it reports replaces this scene, and the progress of
    // its last frames must still reach the next scene's listeners.
    Platform::SceneLoadOp operation = _sceneLoading;
    const HelpfulScripts::EventSystem::EventMessage message = _setLoadingProgress;
    _progress = Platform::Streams::EveryUpdate()
                    .TakeWhile([operation](const Platform::Unit&) { return !operation.isDone() && !operation.failed(); })
                    .Subscribe([operation, message](const Platform::Unit&) {
                        HelpfulScripts::EventSystem::EventController::Invoke(message, operation.progress());
                    });
}

KORVANE_REGISTER_COMPONENT(StartSceneLoader, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
