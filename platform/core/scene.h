// Scenes and their loading. A scene is built from its source (content, or a registered builder) at the
// frame's scene-load phase; a single-mode load first unloads every scene but the persistent one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/signal.h"

namespace Korvane::Platform {

class SceneObject;

enum class LoadSceneMode { Single, Additive };

class Scene final {
public:
    const std::string& name() const { return _name; }
    int buildIndex() const { return _buildIndex; }
    // The single-mode load that made this scene, or for additive scenes the one in force when they loaded.
    std::uint64_t loadGeneration() const { return _loadGeneration; }
    bool isLoaded() const { return _loaded; }
    // True while the scene's objects are being destroyed by its unload (a quit's or a shutdown's included).
    bool isUnloading() const { return _unloading; }
    bool IsPersistent() const { return _persistent; }
    int handle() const { return _handle; }
    int rootCount() const { return static_cast<int>(_roots.size()); }
    void GetRootObjects(std::vector<SceneObject*>& out) const { out = _roots; }
    const std::vector<SceneObject*>& roots() const { return _roots; }

private:
    friend class Engine;
    friend class SceneObject;
    friend class Transform;
    std::string _name;
    int _buildIndex = -1;
    int _handle = 0;
    std::uint64_t _loadGeneration = 0;
    bool _loaded = false;
    bool _unloading = false;
    bool _persistent = false;
    std::vector<SceneObject*> _roots;
};

// Progress of an asynchronous scene load: 0..0.9 while loading, 1 and done once built.
class SceneLoadOp {
public:
    float progress() const { return _state ? _state->progress : 0.f; }
    bool isDone() const { return _state && _state->done; }
    bool failed() const { return _state && _state->failed; }
    bool IsValid() const { return _state != nullptr; }
    Scene* scene() const { return _state ? _state->scene : nullptr; }

    struct State {
        std::string name;
        LoadSceneMode mode = LoadSceneMode::Single;
        float progress = 0;
        bool done = false;
        bool failed = false;
        bool blocking = false;
        bool unload = false;
        Scene* scene = nullptr;
        std::int64_t requestFrame = 0;
    };
    explicit SceneLoadOp(std::shared_ptr<State> state = nullptr) : _state(std::move(state)) {}

private:
    std::shared_ptr<State> _state;
};

// Builds a scene's objects; returns false when the scene cannot be built (the error is logged by it).
using SceneSource = std::function<bool(std::string_view name, Scene& scene)>;

class SceneManager {
public:
    // Applied at the scene-load phase of this frame.
    static SceneLoadOp LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Progress advances over the next frames; built at the scene-load phase of a later frame.
    static SceneLoadOp LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static SceneLoadOp UnloadSceneAsync(const Scene& scene);
    // Builds the scene at once: for the first scene at boot and for tests.
    static Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);

    static bool SceneExists(std::string_view name);
    static int BuildIndexOf(std::string_view name);
    static Scene& GetActiveScene();
    static void SetActiveScene(Scene& scene);
    static int sceneCount();  // loaded scenes, the persistent one excluded
    static Scene& GetSceneAt(int index);
    static Scene* GetSceneByName(std::string_view name);
    static Scene& PersistentScene();
    static std::uint64_t LoadGeneration();  // +1 on every single-mode load, reloads included

    // Until content provides scenes, C++ builders do: a builder creates the scene's objects.
    static void RegisterBuilder(std::string name, std::function<void(Scene&)> builder);
    static void SetSource(SceneSource source);

    static Signal<Scene&, LoadSceneMode>& sceneLoaded();  // after Awake/OnEnable of the new scene, before Start
    static Signal<Scene&>& sceneUnloaded();
};

}  // namespace Korvane::Platform
