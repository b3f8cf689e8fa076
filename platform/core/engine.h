// The one engine context: every piece of platform state lives here, so a test can start from a clean world.
// Static facades (Time, SceneManager, Physics ...) forward to Engine::Current().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/project_settings.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

class Behaviour;
class Component;
class SceneObject;
class Transform;
class RoutineScheduler;

// The phases of one frame, in order. Modules hook into them through EngineSubsystem.
enum class FramePhase {
    HandOver,            // worker results, asset completions, async scene progress
    ApplicationNotices,  // pause, resume, quit
    Input,
    StartPass,
    PhysicsFixedUpdate,  // per step: after behaviours' FixedUpdate
    PhysicsTweens,       // per step: fixed-update tweens
    PhysicsSimulate,     // per step: push transforms, simulate, write poses back
    PhysicsContacts,     // per step: exits, then enters
    PhysicsMotors,       // per step: character motors
    PhysicsEndOfStep,    // per step: WaitForFixedUpdate, after-step streams
    Update,              // after behaviours' Update
    Routines,
    Streams,
    Animation,
    LateUpdate,  // after behaviours' LateUpdate
    Tweens,
    Timers,
    Render,
    Destruction,
    SceneLoad,
    End,
};

// Module state owned by the engine: created on first use, destroyed at shutdown in reverse order.
class EngineSubsystem {
public:
    virtual ~EngineSubsystem() = default;
    virtual void OnPhase(FramePhase /*phase*/) {}
    virtual void OnSingleSceneLoad() {}  // before the old scenes unload
    virtual void OnShutdown() {}         // before any object is destroyed
};

struct EngineConfig {
    ProjectSettings settings;
    std::filesystem::path saveDir;    // persistent data folder; empty: a temporary folder per engine
    std::filesystem::path contentDir;  // the content root, when content is mounted
    bool consoleLog = true;
    std::uint32_t randomSeed = 0;
};

struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 0.3333f;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtimeSinceStartup = 0;
    std::int64_t frameCount = 0;
    bool inFixedTimeStep = false;
    int targetFrameRate = -1;
    double physicsAccumulator = 0;
    int physicsStepsLastFrame = 0;
};

// Behaviours that receive per-frame calls, ordered by (execution order, enable order). Entries removed during
// a pass leave a hole that is closed after it, so a pass never skips or repeats anyone.
class BehaviourList {
public:
    void Add(Behaviour& behaviour);
    void Remove(Behaviour& behaviour);
    template <class F>
    void ForEach(F&& call) {
        ++_iterating;
        for (auto& [order, bucket] : _buckets) {
            const std::size_t n = bucket.size();
            for (std::size_t i = 0; i < n; ++i)
                if (Behaviour* b = bucket[i]) call(*b);
        }
        --_iterating;
        if (_iterating == 0 && _holes > 0) Compact();
    }
    std::size_t Size() const { return _count; }

private:
    void Compact();
    std::map<int, std::vector<Behaviour*>> _buckets;
    std::size_t _holes = 0;
    std::size_t _count = 0;
    int _iterating = 0;
};

class Engine {
public:
    static Engine& Create(EngineConfig config = {});
    static void Shutdown();
    static Engine& Current();
    static bool Exists() { return s_current != nullptr; }

    // Process-wide: static tables of higher layers clear themselves whenever an engine shuts down.
    static void AddResetHook(std::function<void()> hook);
    // Runs once before the first scene of every engine loads (the tag registry's set-up).
    static void AddBeforeFirstSceneHook(std::function<void()> hook);

    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    ObjectRegistry& Registry() { return _registry; }
    ProjectSettings& Settings() { return _config.settings; }
    const EngineConfig& Config() const { return _config; }
    const std::filesystem::path& SaveDir() const { return _saveDir; }
    TimeState& TimeData() { return _time; }
    RoutineScheduler& Routines() { return *_routines; }

    template <class T>
    T& Subsystem() {
        auto it = _subsystems.find(typeid(T));
        if (it != _subsystems.end()) return static_cast<T&>(*it->second);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        _subsystems.emplace(typeid(T), owned.get());
        _subsystemOrder.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* FindSubsystem() {
        auto it = _subsystems.find(typeid(T));
        return it == _subsystems.end() ? nullptr : static_cast<T*>(it->second);
    }

    // ---- frame loop (platform/time/frame_loop.cpp) ----
    void RunFrame(float realDeltaSeconds);
    void RunFrames(int count, float deltaSeconds = 1.f / 60);
    // Steps frames until the predicate holds; false when maxFrames ran out first.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames, float deltaSeconds = 1.f / 60);
    void QueuePause(bool paused);
    void QueueQuit();
    bool HasQuit() const { return _quitDone; }
    void RunBeforeFirstSceneHooks();

    // ---- object lifecycle (platform/core/engine.cpp) ----
    SceneObject& NewSceneObject(std::unique_ptr<Transform> transform, std::string name, Transform* parent);
    Component& AttachComponent(SceneObject& owner, std::unique_ptr<Component> component);
    void RequestDestroy(Object& object, float delaySeconds);
    void DestroyNow(Object& object);
    void DontDestroyOnLoad(SceneObject& object);
    void SetActive(SceneObject& object, bool active);
    // Recomputes active-in-hierarchy below an object after a change of its own flag or of its parent.
    void RefreshActivation(SceneObject& object);
    void SetBehaviourEnabled(Behaviour& behaviour, bool enabled);
    // Objects created between these two calls get their creation steps together, sorted by execution order.
    void BeginBuild(Scene* target);
    void EndBuild();
    bool IsBuilding() const { return _buildDepth > 0; }
    // Adopts an object the registry should own and free (data assets, assets).
    template <class T>
    T& Own(std::unique_ptr<T> object) {
        T& ref = *object;
        _registry.Adopt(std::move(object));
        return ref;
    }

    BehaviourList& ActiveBehaviours() { return _active; }
    // Every enabled behaviour of an active object, started or not (pause and quit notices reach them all).
    std::vector<Ref<Behaviour>> EnabledBehaviours();
    // The per-frame calls of started behaviours, in (execution order, enable order).
    void RunFixedUpdates();
    void RunUpdates();
    void RunLateUpdates();
    void CallStartPass();
    void ProcessDestroyQueue();
    void ProcessDelayedDestroys();

    // Every object in deterministic order: scenes in load order, then the persistent scene; pre-order inside.
    void ForEachSceneObject(const std::function<void(SceneObject&)>& visit, bool includeInactive);

    // ---- scenes ----
    SceneLoadOp RequestSceneLoad(std::string_view name, LoadSceneMode mode, bool async);
    SceneLoadOp RequestSceneUnload(const Scene& scene);
    Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode);
    void ProcessSceneLoads();
    void AdvanceAsyncSceneLoads();
    Scene& ActiveScene() { return *_activeScene; }
    void SetActiveScene(Scene& scene) { _activeScene = &scene; }
    Scene& Persistent() { return *_persistentScene; }
    const std::vector<Scene*>& LoadedScenes() const { return _loadedScenes; }
    std::uint64_t LoadGeneration() const { return _loadGeneration; }
    void RegisterSceneBuilder(std::string name, std::function<void(Scene&)> builder);
    void SetSceneSource(SceneSource source) { _sceneSource = std::move(source); }
    bool SceneExists(std::string_view name) const;
    int BuildIndexOf(std::string_view name) const;
    Signal<Scene&, LoadSceneMode>& SceneLoaded() { return _sceneLoaded; }
    Signal<Scene&>& SceneUnloaded() { return _sceneUnloaded; }

    // Calls the subsystems' hook for a phase.
    void NotifyPhase(FramePhase phase);

    // Runs a callback the engine owes someone, logging what escapes it ("[Engine]: Exception in ...").
    template <class F>
    static void Guard(const char* context, F&& call);

private:
    explicit Engine(EngineConfig config);
    void RefreshActiveInHierarchy(SceneObject& object, bool parentActive, std::vector<SceneObject*>& activated,
                                  std::vector<SceneObject*>& deactivated);
    void AwakeAndEnable(Component& component);
    void EnableBehaviour(Behaviour& behaviour);
    void DisableBehaviour(Behaviour& behaviour);
    void RunDestroyCallbacks(Object& object);
    void FinishDestroy(Object& object);
    void RemoveFromHierarchy(SceneObject& object);
    void UnloadScene(Scene& scene);
    Scene& NewScene(std::string name, int buildIndex);
    bool BuildScene(Scene& scene);
    void DeliverQuit();
    void ShutDownSubsystems();
    void CollectGarbage();

    static inline Engine* s_current = nullptr;

    EngineConfig _config;
    std::filesystem::path _saveDir;
    bool _ownsSaveDir = false;
    ObjectRegistry _registry;
    TimeState _time;
    std::unique_ptr<RoutineScheduler> _routines;
    std::unordered_map<std::type_index, EngineSubsystem*> _subsystems;
    std::vector<std::unique_ptr<EngineSubsystem>> _subsystemOrder;

    BehaviourList _active;
    std::vector<Ref<Behaviour>> _pendingStart;
    std::uint64_t _enableSequence = 0;

    int _buildDepth = 0;
    Scene* _buildTarget = nullptr;
    std::vector<SceneObject*> _built;

    std::vector<Ref<Object>> _destroyQueue;
    struct DelayedDestroy {
        Ref<Object> object;
        double deadline;
    };
    std::vector<DelayedDestroy> _delayedDestroys;
    std::vector<std::unique_ptr<Object>> _graveyard;
    std::vector<Object*> _deadUnowned;

    std::vector<std::unique_ptr<Scene>> _scenes;  // kept for the engine's life: Scene& never dangles
    std::vector<Scene*> _loadedScenes;            // load order, persistent excluded
    Scene* _activeScene = nullptr;
    Scene* _persistentScene = nullptr;
    std::uint64_t _loadGeneration = 0;
    int _nextSceneHandle = 1;
    std::map<std::string, std::function<void(Scene&)>, std::less<>> _builders;
    SceneSource _sceneSource;
    std::vector<std::shared_ptr<SceneLoadOp::State>> _sceneOps;
    Signal<Scene&, LoadSceneMode> _sceneLoaded;
    Signal<Scene&> _sceneUnloaded;

    bool _pauseQueued = false;
    bool _pauseValue = false;
    bool _quitQueued = false;
    bool _quitDone = false;
    bool _firstSceneHooksRan = false;
    bool _shuttingDown = false;
    bool _subsystemsShutDown = false;
};

template <class F>
void Engine::Guard(const char* context, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogException(e, context);
    } catch (...) {
        Debug::LogException("unknown exception", context);
    }
}

}  // namespace Korvane::Platform
