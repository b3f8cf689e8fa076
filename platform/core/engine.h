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
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/project_settings.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/core/subsystem_order.h"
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

// Module state owned by the engine: created on first use, destroyed at shutdown in reverse order of creation.
// Within a frame phase subsystems run in the order of SubsystemSlot (platform/core/subsystem_order.h); one
// that overrides OnPhase names its place there with `static constexpr SubsystemSlot kSlot`.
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

// Behaviours that receive per-frame calls, ordered by (execution order, enable order). A removed entry leaves
// a hole, so a pass never skips or repeats anyone, and leaving costs the same whatever the list's length.
// Holes are closed together once they are a quarter of the list (after a pass, when one is running), so an
// object switched on and off every frame, as pooled ones are, never pays for a walk of the whole list. A
// behaviour can be in several lists at once; each list keeps its own position in it (`slot` picks which).
class BehaviourList {
public:
    explicit BehaviourList(int slot) : _slot(slot) {}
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
        if (_iterating == 0 && TooManyHoles()) Compact();
    }
    std::size_t Size() const { return _count; }

private:
    bool TooManyHoles() const { return _holes > kHoleSlack && _holes * 3 > _count; }
    void Compact();
    static constexpr std::size_t kHoleSlack = 16;  // a short list is walked past a few holes, not compacted
    int& IndexOf(Behaviour& behaviour) const;
    int _slot;
    std::map<int, std::vector<Behaviour*>> _buckets;
    std::size_t _holes = 0;
    std::size_t _count = 0;
    int _iterating = 0;
};

class Engine {
public:
    static Engine& Create(EngineConfig config = {});
    static void Shutdown();
    // The running engine; with none, an InvalidOperationError (nothing is created behind the caller's back).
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

    // Created on first use; placed in phase order by its SubsystemSlot.
    template <class T>
    T& Subsystem() {
        static_assert(std::is_base_of_v<EngineSubsystem, T>, "a subsystem derives from EngineSubsystem");
        constexpr int slot = SlotOf<T>();
        auto it = _subsystems.find(typeid(T));
        if (it != _subsystems.end()) return static_cast<T&>(*it->second);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        AddSubsystem(typeid(T), std::move(owned), slot);
        return ref;
    }
    template <class T>
    T* FindSubsystem() {
        auto it = _subsystems.find(typeid(T));
        return it == _subsystems.end() ? nullptr : static_cast<T*>(it->second);
    }

    // ---- frame loop (platform/time/frame_loop.cpp); its single steps are FrameLoop's ----
    void RunFrame(float realDeltaSeconds);
    void RunFrames(int count, float deltaSeconds = 1.f / 60);
    // Steps frames until the predicate holds; false when maxFrames ran out first.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames, float deltaSeconds = 1.f / 60);
    void QueuePause(bool paused);
    void QueueQuit();
    bool HasQuit() const { return _quitDone; }

    // ---- object lifecycle (platform/core/engine.cpp); the steps behind SceneObject, Object and Behaviour
    // calls are private to those ----
    void DontDestroyOnLoad(SceneObject& object);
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

    // Every object in deterministic order: scenes in load order, then the persistent scene; pre-order inside.
    void ForEachSceneObject(const std::function<void(SceneObject&)>& visit, bool includeInactive);

    // ---- scenes ----
    SceneLoadOp RequestSceneLoad(std::string_view name, LoadSceneMode mode, bool async);
    SceneLoadOp RequestSceneUnload(const Scene& scene);
    Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode);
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

    // Runs a callback the engine owes someone, logging what escapes it ("[Engine]: Exception in ...").
    template <class F>
    static void Guard(const char* context, F&& call);

private:
    friend class FrameLoop;
    // They forward their own lifecycle calls here (Create, AddComponent, SetActive, Destroy, SetEnabled ...).
    friend class Object;
    friend class SceneObject;
    friend class Transform;
    friend class Behaviour;

    SceneObject& NewSceneObject(std::unique_ptr<Transform> transform, std::string name, Transform* parent);
    Component& AttachComponent(SceneObject& owner, std::unique_ptr<Component> component);
    void RequestDestroy(Object& object, float delaySeconds);
    void DestroyNow(Object& object);
    void SetActive(SceneObject& object, bool active);
    // Recomputes active-in-hierarchy below an object after a change of its own flag or of its parent.
    void RefreshActivation(SceneObject& object);
    void SetBehaviourEnabled(Behaviour& behaviour, bool enabled);

    explicit Engine(EngineConfig config);
    void TearDown();

    template <class T>
    static constexpr int SlotOf() {
        if constexpr (requires { T::kSlot; }) {
            static_assert(std::is_same_v<std::remove_cv_t<decltype(T::kSlot)>, SubsystemSlot>,
                          "kSlot is a SubsystemSlot");
            return static_cast<int>(T::kSlot);
        } else {
            // OnPhase seen as the base's own: the subsystem takes no part in the phases and needs no place.
            static_assert(requires { requires std::is_same_v<decltype(&T::OnPhase), void (EngineSubsystem::*)(FramePhase)>; },
                          "a subsystem that overrides OnPhase needs its place: add it to SubsystemSlot "
                          "(platform/core/subsystem_order.h) and declare `static constexpr SubsystemSlot kSlot`");
            return kNoSlot;
        }
    }
    static constexpr int kNoSlot = static_cast<int>(SubsystemSlot::Count);
    void AddSubsystem(std::type_index type, std::unique_ptr<EngineSubsystem> subsystem, int slot);

    // ---- frame-loop steps, reached through FrameLoop ----
    // Calls the subsystems' hook for a phase, in SubsystemSlot order.
    void NotifyPhase(FramePhase phase);
    // Every enabled behaviour of an active object, started or not (pause and quit notices reach them all).
    std::vector<Ref<Behaviour>> EnabledBehaviours();
    // The per-frame calls of started behaviours whose class has them, in (execution order, enable order).
    void RunFixedUpdates();
    void RunUpdates();
    void RunLateUpdates();
    void CallStartPass();
    void ProcessDestroyQueue();
    void ProcessDelayedDestroys();
    void ProcessSceneLoads();
    void AdvanceAsyncSceneLoads();
    void RunBeforeFirstSceneHooks();
    void AddToFrameLists(Behaviour& behaviour);
    void RemoveFromFrameLists(Behaviour& behaviour);
    // Disabled and its routines stopped: the first half of leaving the frame, shared by deactivation and
    // destruction. OnDestroy is the second half, for destruction only.
    void RetireBehaviour(Behaviour& behaviour);
    void CallOnDestroy(Behaviour& behaviour);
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

    static std::unique_ptr<Engine> s_current;

    EngineConfig _config;
    std::filesystem::path _saveDir;
    bool _ownsSaveDir = false;
    ObjectRegistry _registry;
    TimeState _time;
    std::unique_ptr<RoutineScheduler> _routines;
    std::unordered_map<std::type_index, EngineSubsystem*> _subsystems;
    std::vector<std::unique_ptr<EngineSubsystem>> _subsystemOrder;  // creation order: shutdown runs it backwards
    struct PhaseEntry {
        int slot;
        EngineSubsystem* subsystem;
    };
    std::vector<PhaseEntry> _phaseOrder;  // SubsystemSlot order; those without a place after, by creation

    // Started and enabled, for the notices; then one list per per-frame call, holding only classes that have it.
    BehaviourList _active{0};
    BehaviourList _fixedUpdates{1};
    BehaviourList _updates{2};
    BehaviourList _lateUpdates{3};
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
    bool _tornDown = false;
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
