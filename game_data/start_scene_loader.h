// Loads one configured scene asynchronously from its first frame and raises its progress on the bus each
// frame until the load is done.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/scene.h"
#include "platform/reflect/type_builder.h"
#include "platform/streams/disposable.h"
#include "toolkit/events/event_message.h"

namespace Korvane::Scripts::Game {

class StartSceneLoader final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<StartSceneLoader>& type) {
        type.Field("_sceneName", &StartSceneLoader::_sceneName)
            .Field("_setLoadingProgress", &StartSceneLoader::_setLoadingProgress)
            .Method("StartSceneLoading", &StartSceneLoader::StartSceneLoading);
    }

    void StartSceneLoading();
    float LoadingProgress() const { return _sceneLoading.progress(); }

protected:
    void Start() override { StartSceneLoading(); }

private:
    std::string _sceneName;
    HelpfulScripts::EventSystem::EventMessage _setLoadingProgress{};
    Platform::SceneLoadOp _sceneLoading;
    Platform::Disposable _progress;
};

}  // namespace Korvane::Scripts::Game
