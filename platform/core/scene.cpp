/*
 * Forwards the static scene calls to the current engine, which holds the loaded scenes, the load
 * requests, the builders and the load signals. Nothing is cached here: each call asks for the
 * current engine again. Only the lookups by index and by name add logic of their own, and both
 * read the engine's list of loaded scenes.
 */
#include "platform/core/scene.h"

#include "platform/core/engine.h"
#include "platform/core/errors.h"

namespace Korvane::Platform {

// The final argument is the only difference from the asynchronous form, so both go through one
// request path in the engine.
SceneLoadOp SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    return Engine::Current().RequestSceneLoad(name, mode, false);
}

SceneLoadOp SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    return Engine::Current().RequestSceneLoad(name, mode, true);
}

SceneLoadOp SceneManager::UnloadSceneAsync(const Scene& scene) { return Engine::Current().RequestSceneUnload(scene); }

Scene* SceneManager::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    return Engine::Current().LoadSceneNow(name, mode);
}

bool SceneManager::SceneExists(std::string_view name) { return Engine::Current().SceneExists(name); }
int SceneManager::BuildIndexOf(std::string_view name) { return Engine::Current().BuildIndexOf(name); }
Scene& SceneManager::GetActiveScene() { return Engine::Current().ActiveScene(); }
void SceneManager::SetActiveScene(Scene& scene) { Engine::Current().SetActiveScene(scene); }
int SceneManager::sceneCount() { return static_cast<int>(Engine::Current().LoadedScenes().size()); }

Scene& SceneManager::GetSceneAt(int index) {
    const auto& scenes = Engine::Current().LoadedScenes();
    // The index is tested while still signed, because a negative one cast to size_t would become
    // huge. With two scenes loaded, 0 and 1 pass and 2 throws.
    if (index < 0 || index >= static_cast<int>(scenes.size()))
        throw ArgumentError("[SceneManager]: scene index out of range | index = " + std::to_string(index));
    return *scenes[static_cast<std::size_t>(index)];
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    // The first match in list order wins when loaded scenes share a name.
    for (Scene* scene : Engine::Current().LoadedScenes())
        if (scene->name() == name) return scene;
    return nullptr;
}

Scene& SceneManager::PersistentScene() { return Engine::Current().Persistent(); }
std::uint64_t SceneManager::LoadGeneration() { return Engine::Current().LoadGeneration(); }

void SceneManager::RegisterBuilder(std::string name, std::function<void(Scene&)> builder) {
    Engine::Current().RegisterSceneBuilder(std::move(name), std::move(builder));
}

void SceneManager::SetSource(SceneSource source) { Engine::Current().SetSceneSource(std::move(source)); }

Signal<Scene&, LoadSceneMode>& SceneManager::sceneLoaded() { return Engine::Current().SceneLoaded(); }
Signal<Scene&>& SceneManager::sceneUnloaded() { return Engine::Current().SceneUnloaded(); }

}  // namespace Korvane::Platform
