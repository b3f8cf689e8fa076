#include "game_data/persistent_scene_object.h"

#include "platform/assets/assets.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace Korvane::Scripts::Game {

void PersistentSceneObject::Awake() {
    Platform::SceneObject& self = sceneObject();
    bool another = false;
    Platform::Engine::Current().ForEachSceneObject([&](Platform::SceneObject& other) {
        if (&other != &self && !other.IsDestroyRequested() && other.name() == self.name()) another = true;
    }, false);
    if (another) {
        // Only copies the asset loader made are released; a copy placed in a scene stays, as the loader's
        // release leaves such objects alone.
        Platform::Assets::ReleaseInstance(Platform::Ref<Platform::SceneObject>(&self));
        return;
    }
    Platform::Engine::Current().DontDestroyOnLoad(self.transform().root().sceneObject());
}

KORVANE_REGISTER_COMPONENT(PersistentSceneObject, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
