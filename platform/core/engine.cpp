/*
 * Runs the lifecycle of an engine and the objects in its scenes: creation, activation, start,
 * per-frame membership, destruction, scene loads and quit. Objects belong to the registry, while
 * hierarchy, scenes and frame lists hold raw pointers or refs to them, and a destroyed object
 * passes through a graveyard before its memory goes. Content is made between BeginBuild and
 * EndBuild, so Awake and OnEnable wait until the whole tree exists; Start comes later, from
 * CallStartPass. Load, unload, pause and quit requests are queued, to be carried out by later
 * calls. User callbacks may destroy or switch objects at nearly any step, hence the many copies,
 * refs and repeated checks.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <array>
#include <random>
#include <span>

#include "platform/core/component.h"
#include "platform/core/errors.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/random/random.h"
#include "platform/routines/routine.h"

namespace Korvane::Platform {

namespace {

// A function-local static is built on first use, so a hook can be added even during static
// initialization. The list belongs to no engine: its hooks stay registered and run at the end of
// each later Shutdown too.
std::vector<std::function<void()>>& ResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

std::vector<std::function<void()>>& BeforeFirstSceneHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// create_directory returns true only when it made the folder itself, so a name that already exists
// leads to another attempt with a new number, and two engines never share a folder. After 100
// failed attempts it throws.
std::filesystem::path MakeTemporarySaveDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto dir = std::filesystem::temp_directory_path() / ("korvane-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(dir, ec)) return dir;
    }
    throw InvalidOperationError("[Engine]: could not make a temporary save folder");
}

// Calls `visit` on each entry of a copy of `list` until it answers false. Short lists, nearly all of an
// object's components, are copied to the stack.
template <class T, class F>
void ForEachOfCopy(const std::vector<T*>& list, F&& visit) {
    // Up to 8 entries are copied without a heap allocation; a ninth moves the whole copy to the
    // vector. The tail of the array stays uninitialized, so the span must cover list.size()
    // entries and no more.
    constexpr std::size_t kInline = 8;
    std::array<T*, kInline> inlineCopy;
    std::vector<T*> heapCopy;
    std::span<T* const> copy;
    if (list.size() <= kInline) {
        std::copy(list.begin(), list.end(), inlineCopy.begin());
        copy = std::span<T* const>(inlineCopy.data(), list.size());
    } else {
        heapCopy = list;
        copy = heapCopy;
    }
    for (T* entry : copy)
        if (!visit(entry)) return;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Behaviour list

int& BehaviourList::IndexOf(Behaviour& behaviour) const { return behaviour._listIndex[_slot]; }

// An index of -1 means the behaviour is not in this list, which makes a second Add a no-op. Each
// list has its own slot in _listIndex, so one behaviour can sit in several lists at different
// places. Within its execution order it goes last.
void BehaviourList::Add(Behaviour& behaviour) {
    int& index = IndexOf(behaviour);
    if (index >= 0) return;
    auto& bucket = _buckets[behaviour._executionOrder];
    index = static_cast<int>(bucket.size());
    bucket.push_back(&behaviour);
    ++_count;
}

// Leaves a null hole instead of erasing, so a walk in progress keeps its positions. Removing B
// from [A, B, C] gives [A, null, C], with C still at index 2. Compacting waits until no walk is
// running and enough holes have gathered.
void BehaviourList::Remove(Behaviour& behaviour) {
    int& index = IndexOf(behaviour);
    if (index < 0) return;
    auto it = _buckets.find(behaviour._executionOrder);
    if (it != _buckets.end() && index < static_cast<int>(it->second.size()) && it->second[index] == &behaviour) {
        it->second[index] = nullptr;
        ++_holes;
        --_count;
    }
    index = -1;
    if (_iterating == 0 && TooManyHoles()) Compact();
}

// Must not run during a walk, as it shifts entries. [A, null, C] becomes [A, C], and the index
// stored in C changes from 2 to 1 along with it; without that update a later Remove would look in
// the wrong place.
void BehaviourList::Compact() {
    for (auto& [order, bucket] : _buckets) {
        // Entries before the first hole keep their places and their indices.
        std::size_t write = 0;
        while (write < bucket.size() && bucket[write] != nullptr) ++write;
        for (std::size_t read = write; read < bucket.size(); ++read) {
            if (Behaviour* b = bucket[read]) {
                IndexOf(*b) = static_cast<int>(write);
                bucket[write++] = b;
            }
        }
        bucket.resize(write);
    }
    _holes = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Engine creation

std::unique_ptr<Engine> Engine::s_current;

// One engine runs at a time, so a current one is shut down first. The constructor finishes before
// s_current is set, which means that nothing called from it can reach the new engine through
// Current().
Engine& Engine::Create(EngineConfig config) {
    if (s_current != nullptr) Shutdown();
    s_current.reset(new Engine(std::move(config)));
    return *s_current;
}

// The registry becomes current first because objects made from here on are registered in it. A
// seed of 0 means that no fixed seed was asked for. An empty saveDir selects a temporary folder
// that this engine owns and deletes in TearDown; a folder given by the caller is kept.
Engine::Engine(EngineConfig config) : _config(std::move(config)) {
    ObjectRegistry::Current() = &_registry;
    Debug::SetConsoleEnabled(_config.consoleLog);
    Debug::SetCaptureCapacity(_config.settings.logCaptureSize);
    _config.settings.ReadSections();
    _time.fixedDeltaTime = _config.settings.fixedDeltaTime;
    _time.maximumDeltaTime = _config.settings.maximumDeltaTime;
    if (_config.saveDir.empty()) {
        _saveDir = MakeTemporarySaveDir();
        _ownsSaveDir = true;
    } else {
        _saveDir = _config.saveDir;
        std::error_code ec;
        std::filesystem::create_directories(_saveDir, ec);
    }
    _routines = std::make_unique<RoutineScheduler>();
    if (_config.randomSeed != 0) {
        Random::InitState(_config.randomSeed);
    } else {
        Random::Reset();
    }
    // The persistent scene stays out of _loadedScenes, so a single load, which unloads that list,
    // passes it by. TearDown and DeliverQuit therefore have to unload it by name. Both scenes get
    // -1 as they have no place in the project's scene list.
    _persistentScene = &NewScene("DontDestroyOnLoad", -1);
    _persistentScene->_persistent = true;
    _persistentScene->_loaded = true;
    // Until a scene loads, new objects need somewhere to live.
    _activeScene = &NewScene("Untitled", -1);
    _activeScene->_loaded = true;
    _loadedScenes.push_back(_activeScene);
}

// TearDown is called here and not left to the destructor, because unique_ptr::reset clears
// s_current before it deletes the engine, and Current() would then throw inside the last
// callbacks. The reset hooks run when the engine is already gone, so they must not call Current().
void Engine::Shutdown() {
    if (s_current == nullptr) return;
    // Objects' last callbacks run while the engine is still current: they may reach it through Current().
    s_current->ShutDownSubsystems();
    s_current->TearDown();
    s_current.reset();
    for (auto& hook : ResetHooks()) Guard("Engine.ResetHook", hook);
}

Engine::~Engine() { TearDown(); }

// The guard matters on the normal path: Shutdown calls this, and the destructor calls it again.
// Setting _shuttingDown keeps UnloadScene from making a new "Untitled" scene once the last one is
// gone.
void Engine::TearDown() {
    if (_tornDown) return;
    _tornDown = true;
    _shuttingDown = true;
    // Routine frames hold handles and may hold objects' data: they go before any object does.
    _routines->StopAll();
    // The list is copied because UnloadScene erases from _loadedScenes. The persistent scene goes
    // last, and the destroy queue after it picks up whatever the final callbacks asked to destroy.
    for (Scene* scene : std::vector<Scene*>(_loadedScenes)) UnloadScene(*scene);
    UnloadScene(*_persistentScene);
    ProcessDestroyQueue();
    _graveyard.clear();
    // Subsystems go in reverse creation order, then everything the registry still owns (data assets).
    _subsystems.clear();
    _phaseOrder.clear();
    while (!_subsystemOrder.empty()) _subsystemOrder.pop_back();
    // Release hands over ownership and Remove drops the registry's record before the object is
    // deleted, so its destructor runs when it no longer counts as registered. No graveyard is
    // needed here, as the scenes and their callbacks are done.
    for (Object* object : _registry.AllLive()) {
        auto owned = _registry.Release(*object);
        _registry.Remove(*object);
        owned.reset();
    }
    _routines.reset();
    if (ObjectRegistry::Current() == &_registry) ObjectRegistry::Current() = nullptr;
    if (_ownsSaveDir) {
        std::error_code ec;
        std::filesystem::remove_all(_saveDir, ec);
    }
}

Engine& Engine::Current() {
    if (s_current == nullptr)
        throw InvalidOperationError("[Engine]: no engine is running; create one with Engine::Create first");
    return *s_current;
}

void Engine::AddResetHook(std::function<void()> hook) { ResetHooks().push_back(std::move(hook)); }

// These hooks stay in the list for the life of the process, so each new engine runs them again
// before its own first scene.
void Engine::AddBeforeFirstSceneHook(std::function<void()> hook) {
    BeforeFirstSceneHooks().push_back(std::move(hook));
}

// The flag is set before the hooks run, so a hook that itself causes a scene load does not start
// the whole list again.
void Engine::RunBeforeFirstSceneHooks() {
    if (_firstSceneHooksRan) return;
    _firstSceneHooksRan = true;
    for (auto& hook : BeforeFirstSceneHooks()) Guard("Engine.BeforeFirstScene", hook);
}

// Two subsystems may not share a slot, since their phase order would then depend on which was
// created first; kNoSlot is exempt. The check comes before anything is stored, so a throw leaves
// the three containers unchanged.
void Engine::AddSubsystem(std::type_index type, std::unique_ptr<EngineSubsystem> subsystem, int slot) {
    if (slot != kNoSlot) {
        for (const PhaseEntry& entry : _phaseOrder) {
            if (entry.slot != slot) continue;
            throw InvalidOperationError(std::string("[Engine]: two subsystems claim one place in the phase order | ") +
                                        type.name() + " | SubsystemSlot " + std::to_string(slot));
        }
    }
    EngineSubsystem* raw = subsystem.get();
    // _subsystems finds by type, _subsystemOrder owns in creation order, and _phaseOrder is sorted
    // by slot. upper_bound inserts behind equal slots: with slots 1, 3, 3 in place, another 3
    // would go to index 3 and a 2 to index 1.
    _subsystems.emplace(type, raw);
    _subsystemOrder.push_back(std::move(subsystem));
    // Stable: those without a place keep their creation order after every placed one.
    const auto at = std::upper_bound(_phaseOrder.begin(), _phaseOrder.end(), slot,
                                     [](int value, const PhaseEntry& entry) { return value < entry.slot; });
    _phaseOrder.insert(at, PhaseEntry{slot, raw});
}

void Engine::NotifyPhase(FramePhase phase) {
    // By index: a hook may create a subsystem, which is inserted at its place; the walk then goes on after
    // the one that ran, so none runs twice (one placed before it waits for the next phase).
    for (std::size_t i = 0; i < _phaseOrder.size(); ++i) {
        EngineSubsystem* subsystem = _phaseOrder[i].subsystem;
        const std::size_t before = _phaseOrder.size();
        Guard("EngineSubsystem.OnPhase", [&] { subsystem->OnPhase(phase); });
        // After an insertion the running subsystem may have moved right. If it ran at index 2 and
        // a new one went in at index 0, it is now at 3, and i has to catch up or the same
        // subsystem would be notified twice.
        if (_phaseOrder.size() != before)
            while (_phaseOrder[i].subsystem != subsystem) ++i;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Objects and components

SceneObject& Engine::NewSceneObject(std::unique_ptr<Transform> transform, std::string name, Transform* parent) {
    // The registry takes ownership straight away, and the reference taken first stays valid
    // because only the pointer moves, not the object.
    std::unique_ptr<SceneObject> owned{new SceneObject()};
    SceneObject& object = *owned;
    _registry.Adopt(std::move(owned));
    object.SetName(std::move(name));
    // An object made during a build is noted in _built in creation order. EndBuild relies on that
    // list to clear the flag and to run the creation steps that AttachComponent skips meanwhile.
    object._inBuild = _buildDepth > 0;
    if (object._inBuild) _built.push_back(&object);

    transform->SetName(object.name());
    transform->_owner = &object;
    // The transform is attached before the linking below, which reaches it through
    // object.transform(). It is also the first entry in the component list, ahead of anything
    // AttachComponent appends.
    object._components.push_back(transform.get());
    _registry.Adopt(std::move(transform));

    if (parent != nullptr) {
        // A child lives in its parent's scene and starts with the parent's activity.
        object._scene = parent->sceneObject()._scene;
        parent->_children.push_back(&object.transform());
        object.transform()._parent = parent;
        object._activeInHierarchy = parent->sceneObject()._activeInHierarchy;
    } else {
        // A root goes to the scene being built when there is one. Otherwise, and in a build begun
        // with a null target, it goes to the active scene.
        object._scene = _buildTarget != nullptr ? _buildTarget : _activeScene;
        object._scene->_roots.push_back(&object);
    }
    return object;
}

// Owner and component list are set before AwakeAndEnable, so Awake can already use sceneObject().
// On an active object outside a build, Awake and OnEnable have run by the time this returns. On an
// inactive one they wait for RefreshActivation.
Component& Engine::AttachComponent(SceneObject& owner, std::unique_ptr<Component> component) {
    Component& c = *component;
    if (c.name().empty()) c.SetName(owner.name());
    c._owner = &owner;
    owner._components.push_back(&c);
    _registry.Adopt(std::move(component));
    // Inside a build the creation steps wait for its end; on an active object they run now.
    if (!owner._inBuild && owner._activeInHierarchy) AwakeAndEnable(c);
    return c;
}

// Awake runs once in a behaviour's life, OnEnable at each switch to enabled and active. A disabled
// behaviour on an active object still gets Awake; only OnEnable waits. Plain components have no
// callbacks, so they are just marked.
void Engine::AwakeAndEnable(Component& component) {
    if (component.IsDestroyRequested() || !component._owner->_activeInHierarchy) return;
    if (!component.IsBehaviour()) {
        component._awoken = true;
        return;
    }
    auto& b = static_cast<Behaviour&>(component);
    Ref<Behaviour> self{&b};
    if (!b._awoken) {
        b._awoken = true;
        Guard("Behaviour.Awake", [&] { b.Awake(); });
    }
    // Awake may have destroyed, disabled or deactivated its own behaviour, so everything is
    // checked again. It may also have enabled itself: that nested call has then run OnEnable
    // already, and _enableCalled prevents a second one.
    if (self && b._enabled && b._owner->_activeInHierarchy && !b._enableCalled) EnableBehaviour(b);
}

// The flags and lists are updated before OnEnable runs, so a disable from inside the callback
// finds a consistent state to undo. The sequence number later breaks ties between equal execution
// orders in the start pass.
void Engine::EnableBehaviour(Behaviour& b) {
    b._enableCalled = true;
    b._enableSequence = ++_enableSequence;
    // Only started behaviours get per-frame calls, so the per-frame lists hold nothing else.
    if (b._started) AddToFrameLists(b);
    // _startQueued survives a disable, so switching off and on again before the start pass does
    // not queue the behaviour twice. It keeps one entry but sorts by its latest enable.
    if (!b._started && !b._startQueued) {
        b._startQueued = true;
        _pendingStart.emplace_back(&b);
    }
    Guard("Behaviour.OnEnable", [&] { b.OnEnable(); });
}

// OnDisable is paired with an earlier OnEnable: without one this does nothing. Clearing the flag
// first stops a nested disable from calling it again. A pending start stays queued, and
// CallStartPass skips it if the behaviour is still disabled then.
void Engine::DisableBehaviour(Behaviour& b) {
    if (!b._enableCalled) return;
    b._enableCalled = false;
    RemoveFromFrameLists(b);
    Guard("Behaviour.OnDisable", [&] { b.OnDisable(); });
}

// _active takes each started and enabled behaviour, whatever it overrides, because
// EnabledBehaviours reads it for application notices. The other three follow the mask: a class
// that overrides just Update joins _active and _updates.
void Engine::AddToFrameLists(Behaviour& b) {
    _active.Add(b);
    if (HasCall(b._perFrame, PerFrameCall::FixedUpdate)) _fixedUpdates.Add(b);
    if (HasCall(b._perFrame, PerFrameCall::Update)) _updates.Add(b);
    if (HasCall(b._perFrame, PerFrameCall::LateUpdate)) _lateUpdates.Add(b);
}

// The mask is not consulted, since Remove ignores a behaviour that isn't in the list.
void Engine::RemoveFromFrameLists(Behaviour& b) {
    _active.Remove(b);
    _fixedUpdates.Remove(b);
    _updates.Remove(b);
    _lateUpdates.Remove(b);
}

// For deactivation and destruction, which also end routines; SetBehaviourEnabled calls
// DisableBehaviour directly and leaves them running. The stop comes after OnDisable, so it takes
// in routines begun there as well.
void Engine::RetireBehaviour(Behaviour& b) {
    DisableBehaviour(b);
    _routines->StopAllOf(b.GetInstanceID());
}

// A behaviour that never had Awake, for example one whose object was inactive all along, gets no
// OnDestroy either.
void Engine::CallOnDestroy(Behaviour& b) {
    if (!b._awoken) return;
    b._awoken = false;  // once only, even if destroyed again from inside
    Guard("Behaviour.OnDestroy", [&] { b.OnDestroy(); });
}

// The wish is stored even when nothing can happen yet. On an unattached, inactive or still
// building object AwakeAndEnable reads _enabled later, when the object becomes active or its build
// ends.
void Engine::SetBehaviourEnabled(Behaviour& b, bool enabled) {
    if (b._enabled == enabled) return;
    b._enabled = enabled;
    if (b._owner == nullptr || b._owner->_inBuild || !b._owner->_activeInHierarchy || b.IsDestroyRequested()) return;
    if (enabled) {
        AwakeAndEnable(b);
    } else {
        DisableBehaviour(b);
    }
}

void Engine::CallStartPass() {
    // Starts may enable further components; those start in a later round of the same pass.
    for (int round = 0; round < 16 && !_pendingStart.empty(); ++round) {
        // Swapping gives behaviours enabled by a Start a fresh list, so the batch never changes
        // while it is walked. Sixteen rounds bound a chain in which each Start enables another;
        // what remains is pending for the next call.
        std::vector<Ref<Behaviour>> batch;
        batch.swap(_pendingStart);
        // Lower execution order starts first, then earlier enable: orders 0, -100, 0 with
        // sequences 5, 9, 3 start as 9, 3, 5. Dead refs sort to the end, which keeps the
        // comparison a valid ordering.
        std::stable_sort(batch.begin(), batch.end(), [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) {
            const Behaviour* x = a.Get();
            const Behaviour* y = b.Get();
            if (x == nullptr || y == nullptr) return x != nullptr && y == nullptr;
            if (x->_executionOrder != y->_executionOrder) return x->_executionOrder < y->_executionOrder;
            return x->_enableSequence < y->_enableSequence;
        });
        for (const Ref<Behaviour>& ref : batch) {
            Behaviour* b = ref.Get();
            if (b == nullptr) continue;
            b->_startQueued = false;
            // A disabled behaviour is dropped from the queue here, and EnableBehaviour queues it
            // again on its next enable because _startQueued was cleared just before.
            if (b->_started || !b->_enableCalled || b->IsDestroyRequested()) continue;
            // Marked as started and listed before Start runs, so that a Start which disables its
            // own behaviour takes it out of the frame lists again. Listed afterwards, it would
            // stay in them while disabled.
            b->_started = true;
            AddToFrameLists(*b);
            Guard("Behaviour.Start", [&] { b->Start(); });
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Activation

void Engine::SetActive(SceneObject& object, bool active) {
    // _activeSelf is the object's own switch, while _activeInHierarchy also needs every ancestor
    // to be on. Switching an object on under an inactive parent therefore changes the first and
    // runs no callbacks.
    if (object._activeSelf == active) return;
    object._activeSelf = active;
    RefreshActivation(object);
}

void Engine::RefreshActiveInHierarchy(SceneObject& object, bool parentActive,
                                      std::vector<SceneObject*>& activated,
                                      std::vector<SceneObject*>& deactivated) {
    // This pass sets flags and gathers objects without calling user code, so callbacks later see
    // the whole subtree in its final state. When a parent goes off, a child with _activeSelf true
    // is gathered too but keeps its own switch, and so comes back with the parent.
    const bool now = parentActive && object._activeSelf;
    if (now != object._activeInHierarchy) {
        object._activeInHierarchy = now;
        (now ? activated : deactivated).push_back(&object);
    }
    for (Transform* child : object.transform()._children)
        RefreshActiveInHierarchy(child->sceneObject(), now, activated, deactivated);
}

void Engine::RefreshActivation(SceneObject& object) {
    const Transform* parent = object.transform().parent();
    const bool parentActive = parent == nullptr || parent->sceneObject()._activeInHierarchy;
    if (object._inBuild) {
        // Inside a build only the flags change; the creation steps run at the build's end.
        std::vector<SceneObject*> ignoredOn, ignoredOff;
        RefreshActiveInHierarchy(object, parentActive, ignoredOn, ignoredOff);
        return;
    }
    // Callbacks may add or remove components, so each object's list is walked over a copy.
    auto retire = [this](SceneObject& o) {
        // The copy may name a component that an earlier callback destroyed, hence the check
        // through a ref before it is used. There is no early stop: each behaviour still alive must
        // leave the frame.
        ForEachOfCopy(o._components, [&](Component* c) {
            if (Ref<Component>{c} && c->IsBehaviour()) RetireBehaviour(static_cast<Behaviour&>(*c));
            return true;
        });
    };
    auto enable = [this](SceneObject& o) {
        Ref<SceneObject> alive{&o};
        ForEachOfCopy(o._components, [&](Component* c) {
            // Enabling, unlike retiring, stops as soon as a callback destroys or deactivates the
            // object; the components left over must not wake on an inactive one.
            if (!alive || !o._activeInHierarchy) return false;
            if (Ref<Component>{c}) AwakeAndEnable(*c);
            return true;
        });
    };
    if (object.transform()._children.empty()) {
        // One object without children (a pooled bullet's hand-out and return): nothing to gather.
        const bool now = parentActive && object._activeSelf;
        if (now == object._activeInHierarchy) return;
        object._activeInHierarchy = now;
        now ? enable(object) : retire(object);
        return;
    }
    std::vector<SceneObject*> activated, deactivated;
    RefreshActiveInHierarchy(object, parentActive, activated, deactivated);
    for (SceneObject* o : deactivated) retire(*o);
    for (SceneObject* o : activated) enable(*o);
}

// ---------------------------------------------------------------------------------------------------------
// Builds

void Engine::BeginBuild(Scene* target) {
    // Builds nest, and just the outermost sets the target and clears the list. A template
    // instanced while a scene is built joins that scene's build, and its target is ignored.
    if (_buildDepth++ == 0) {
        _buildTarget = target;
        _built.clear();
    }
}

void Engine::EndBuild() {
    // An inner end only lowers the depth: at depth 2 it leaves 1 and returns, so nothing wakes
    // until the outermost build is complete. The list is then swapped out, because the callbacks
    // below may start builds of their own.
    if (--_buildDepth > 0) return;
    _buildTarget = nullptr;
    std::vector<SceneObject*> built;
    built.swap(_built);
    // Pre-order of the built trees gives the tie order; execution order sorts across it.
    struct Entry {
        Component* component;
        int order;
        std::size_t position;
    };
    std::vector<Entry> entries;
    std::size_t position = 0;
    for (SceneObject* o : built) {
        // Flags are settled for the whole list before components are gathered. A parent given to
        // NewSceneObject already exists, so when built in the same build it comes earlier in the
        // list and its flag is ready for the child.
        o->_inBuild = false;
        const Transform* parent = o->transform().parent();
        o->_activeInHierarchy = o->_activeSelf && (parent == nullptr || parent->sceneObject()._activeInHierarchy);
    }
    for (SceneObject* o : built) {
        if (!o->_activeInHierarchy) continue;
        for (Component* c : o->_components) {
            const int order = c->IsBehaviour() ? static_cast<Behaviour*>(c)->_executionOrder : 0;
            entries.push_back({c, order, position++});
        }
    }
    // Objects A and B, each with a transform and one behaviour of order 0 and -100, give positions
    // 0 to 3. B's behaviour, at position 3, wakes first, then positions 0, 1 and 2. Awake and
    // OnEnable run together for one component before the next.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.position < b.position;
    });
    // All refs are taken before the first callback, while the pointers are known to be good. A
    // component destroyed by an earlier Awake then reads as null and is skipped.
    std::vector<Ref<Component>> refs;
    refs.reserve(entries.size());
    for (const Entry& e : entries) refs.emplace_back(e.component);
    for (const Ref<Component>& ref : refs)
        if (Component* c = ref.Get()) AwakeAndEnable(*c);
}

// ---------------------------------------------------------------------------------------------------------
// Destruction

void Engine::RequestDestroy(Object& object, float delaySeconds) {
    // A delayed request only records a deadline: at time 2 with delay 1.5 it falls due at 3.5, and
    // the object stays in use until then. An immediate one sets the flag, which keeps repeated
    // requests from queuing it twice, and the callbacks wait for ProcessDestroyQueue.
    if (!object.IsAlive()) return;
    if (delaySeconds > 0) {
        _delayedDestroys.push_back({Ref<Object>{&object}, _time.time + delaySeconds});
        return;
    }
    if (object._destroyRequested) return;
    if (object.Kind() == ObjectKind::Transform) {
        Debug::LogError("[Engine]: Destroying the transform component is not permitted. Destroy the object instead.");
        return;
    }
    object._destroyRequested = true;
    _destroyQueue.emplace_back(&object);
}

void Engine::ProcessDelayedDestroys() {
    if (_delayedDestroys.empty()) return;
    std::vector<DelayedDestroy> due;
    // Entries whose object has died in the meantime are dropped. The due ones are copied out and
    // passed on after the erase, with delay 0, so they enter the ordinary queue.
    std::erase_if(_delayedDestroys, [&](const DelayedDestroy& d) {
        if (!d.object) return true;
        if (_time.time >= d.deadline) {
            due.push_back(d);
            return true;
        }
        return false;
    });
    for (auto& d : due)
        if (Object* o = d.object.Get()) RequestDestroy(*o, 0);
}

// Callbacks and removal happen before this returns, but FinishDestroy moves the object to the
// graveyard. Its memory stays until the next CollectGarbage, so a caller that is still inside one
// of the object's methods can return.
void Engine::DestroyNow(Object& object) {
    if (!object.IsAlive()) return;
    if (object.Kind() == ObjectKind::Transform) {
        Debug::LogError("[Engine]: Destroying the transform component is not permitted. Destroy the object instead.");
        return;
    }
    object._destroyRequested = true;
    RunDestroyCallbacks(object);
    FinishDestroy(object);
}

void Engine::ProcessDestroyQueue() {
    // Destructions requested by these callbacks join the queue and are handled in the same pass.
    for (std::size_t i = 0; i < _destroyQueue.size(); ++i) {
        Object* object = _destroyQueue[i].Get();
        if (object == nullptr) continue;
        RunDestroyCallbacks(*object);
        if (object->IsAlive()) FinishDestroy(*object);
    }
    _destroyQueue.clear();
    CollectGarbage();
}

void Engine::RunDestroyCallbacks(Object& object) {
    switch (object.Kind()) {
        case ObjectKind::SceneObject: {
            // The subtree is gathered and turned into refs first, since callbacks can change the
            // hierarchy or finish off single objects. Marking objects and components as requested
            // also keeps AwakeAndEnable from waking them again during the teardown.
            std::vector<SceneObject*> subtree;
            static_cast<SceneObject&>(object).ForEachInSubtree([&](SceneObject& o) { subtree.push_back(&o); });
            std::vector<Ref<SceneObject>> refs(subtree.begin(), subtree.end());
            // Every behaviour of the subtree leaves the frame before any OnDestroy runs.
            for (auto& ref : refs) {
                if (SceneObject* o = ref.Get()) {
                    o->_destroyRequested = true;
                    for (Component* c : std::vector<Component*>(o->_components)) {
                        c->_destroyRequested = true;
                        if (c->IsBehaviour() && Ref<Component>{c}) RetireBehaviour(static_cast<Behaviour&>(*c));
                    }
                }
            }
            for (auto& ref : refs)
                if (SceneObject* o = ref.Get())
                    for (Component* c : std::vector<Component*>(o->_components))
                        if (c->IsBehaviour() && Ref<Component>{c}) CallOnDestroy(static_cast<Behaviour&>(*c));
            return;
        }
        case ObjectKind::Behaviour: {
            auto& b = static_cast<Behaviour&>(object);
            Ref<Behaviour> self{&b};
            RetireBehaviour(b);
            // OnDisable, called while retiring, may have destroyed the behaviour itself, so the
            // ref is checked before OnDestroy.
            if (self) CallOnDestroy(b);
            return;
        }
        case ObjectKind::Component:
        case ObjectKind::Transform:
        case ObjectKind::Other: return;
    }
}

// No user callbacks run here; RunDestroyCallbacks must come first. Ownership moves from the
// registry to the graveyard, so refs stop finding the object now while its memory lasts until
// CollectGarbage.
void Engine::FinishDestroy(Object& object) {
    if (object.Kind() == ObjectKind::SceneObject) {
        auto* so = static_cast<SceneObject*>(&object);
        // Only the top of the subtree is unlinked. The links below it stay whole, which the
        // gathering that follows depends on.
        RemoveFromHierarchy(*so);
        std::vector<SceneObject*> subtree;
        so->ForEachInSubtree([&](SceneObject& o) { subtree.push_back(&o); });
        for (SceneObject* o : subtree) {
            for (Component* c : o->_components) {
                auto owned = _registry.Release(*c);
                _registry.Remove(*c);
                if (owned) _graveyard.push_back(std::move(owned));
            }
            auto owned = _registry.Release(*o);
            _registry.Remove(*o);
            if (owned) _graveyard.push_back(std::move(owned));
        }
        return;
    }
    if (object.Kind() == ObjectKind::Component || object.Kind() == ObjectKind::Behaviour) {
        auto* c = static_cast<Component*>(&object);
        // A component destroyed alone must leave its owner's list, or the living object would keep
        // a dangling pointer. In the subtree case above the owner goes too, so no erase is needed.
        if (c->_owner != nullptr) std::erase(c->_owner->_components, c);
    }
    auto owned = _registry.Release(object);
    _registry.Remove(object);
    if (owned) _graveyard.push_back(std::move(owned));
}

void Engine::RemoveFromHierarchy(SceneObject& object) {
    Transform& t = object.transform();
    // An object is listed either among its parent's children or among its scene's roots, never
    // both, so one erase is enough.
    if (t._parent != nullptr) {
        std::erase(t._parent->_children, &t);
        t._parent->Touch();
        t._parent = nullptr;
    } else if (object._scene != nullptr) {
        std::erase(object._scene->_roots, &object);
    }
}

void Engine::CollectGarbage() {
    // Children are freed with their parents' list already detached: no destructor walks the hierarchy.
    _graveyard.clear();
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
    if (object.transform().parent() != nullptr) {
        Debug::LogWarning("[Engine]: DontDestroyOnLoad only works for root objects | name = " + object.name());
        return;
    }
    // Already persistent means nothing to move, and a second entry in the roots would make walks
    // visit the object twice. Descendants get the new scene as well, since each object stores its
    // own.
    if (object._scene == _persistentScene) return;
    if (object._scene != nullptr) std::erase(object._scene->_roots, &object);
    _persistentScene->_roots.push_back(&object);
    object.ForEachInSubtree([&](SceneObject& o) { o._scene = _persistentScene; });
}

void Engine::ForEachSceneObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) {
    auto walk = [&](auto& self, SceneObject& o) -> void {
        // Returning here skips the children too, which loses nothing: below an inactive object no
        // child is active in the hierarchy. A subtree whose top is marked for destruction is left
        // out in the same way.
        if (!includeInactive && !o._activeInHierarchy) return;
        if (o.IsDestroyRequested()) return;
        visit(o);
        for (Transform* child : o.transform()._children) self(self, child->sceneObject());
    };
    // The scene list and each root list are copied, so `visit` may create or destroy roots. Child
    // lists are walked in place, so it must not add or remove children of the objects on the
    // current path.
    std::vector<Scene*> scenes = _loadedScenes;
    scenes.push_back(_persistentScene);
    for (Scene* scene : scenes) {
        const std::vector<SceneObject*> roots = scene->_roots;
        for (SceneObject* root : roots) walk(walk, *root);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Scenes

Scene& Engine::NewScene(std::string name, int buildIndex) {
    // _scenes owns the scene, and UnloadScene clears its flags without erasing it there. That is
    // why a queued unload can keep a plain pointer to it.
    auto scene = std::make_unique<Scene>();
    scene->_name = std::move(name);
    scene->_buildIndex = buildIndex;
    scene->_handle = _nextSceneHandle++;
    scene->_loadGeneration = _loadGeneration;
    _scenes.push_back(std::move(scene));
    return *_scenes.back();
}

// Adds an unknown name to the project's scene list, as RequestSceneLoad refuses names that are not
// in it. Registering a name again replaces its builder and keeps its build index.
void Engine::RegisterSceneBuilder(std::string name, std::function<void(Scene&)> builder) {
    if (BuildIndexOf(name) < 0) _config.settings.scenes.push_back(name);
    _builders[std::move(name)] = std::move(builder);
}

bool Engine::SceneExists(std::string_view name) const { return BuildIndexOf(name) >= 0; }

int Engine::BuildIndexOf(std::string_view name) const {
    const auto& scenes = _config.settings.scenes;
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == name) return static_cast<int>(i);
    return -1;
}

// Even a blocking load is just queued here and built by ProcessSceneLoads. An unknown name gives
// an operation that is already done and failed, so code waiting for done does not wait for ever.
SceneLoadOp Engine::RequestSceneLoad(std::string_view name, LoadSceneMode mode, bool async) {
    auto state = std::make_shared<SceneLoadOp::State>();
    state->name = std::string(name);
    state->mode = mode;
    state->blocking = !async;
    state->requestFrame = _time.frameCount;
    if (!SceneExists(name)) {
        Debug::LogError("[SceneManager]: Scene '" + std::string(name) +
                        "' couldn't be loaded because it is not in the project's scene list");
        state->failed = true;
        state->done = true;
        return SceneLoadOp{state};
    }
    _sceneOps.push_back(state);
    return SceneLoadOp{state};
}

SceneLoadOp Engine::RequestSceneUnload(const Scene& scene) {
    auto state = std::make_shared<SceneLoadOp::State>();
    state->name = scene.name();
    state->unload = true;
    state->scene = const_cast<Scene*>(&scene);
    state->requestFrame = _time.frameCount;
    _sceneOps.push_back(state);
    return SceneLoadOp{state};
}

// An asynchronous load shows 0.9 from the frame after its request until it is built: asked for in
// frame 10, it is still untouched in 10 and reads 0.9 in 11. ProcessSceneLoads sets it to 1.
void Engine::AdvanceAsyncSceneLoads() {
    for (auto& op : _sceneOps)
        if (!op->blocking && !op->unload && op->requestFrame < _time.frameCount) op->progress = 0.9f;
}

void Engine::ProcessSceneLoads() {
    if (_sceneOps.empty()) return;
    std::vector<std::shared_ptr<SceneLoadOp::State>> ops;
    // Swapped out because callbacks during a load may request more loads, which then wait for the
    // next call. Operations put off below go back into the same queue.
    ops.swap(_sceneOps);
    bool singleDone = false;
    for (auto& op : ops) {
        // An asynchronous load is never built in the frame it was asked for; one single load per frame.
        const bool ready = op->blocking || op->unload || op->requestFrame < _time.frameCount;
        // Two single loads queued together are built in two calls, the second replacing the first.
        // Additive loads and unloads are not held back by this rule.
        if (!ready || (op->mode == LoadSceneMode::Single && !op->unload && singleDone)) {
            _sceneOps.push_back(op);
            continue;
        }
        if (op->unload) {
            // The scene may have been unloaded since the request, for instance by a single load
            // earlier in this loop. The operation still ends as done.
            if (op->scene != nullptr && op->scene->_loaded && !op->scene->_persistent) UnloadScene(*op->scene);
            op->progress = 1;
            op->done = true;
            continue;
        }
        if (op->mode == LoadSceneMode::Single) singleDone = true;
        op->scene = LoadSceneNow(op->name, op->mode);
        op->failed = op->scene == nullptr;
        op->progress = 1;
        op->done = true;
    }
}

Scene* Engine::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Debug::LogError("[SceneManager]: Scene '" + std::string(name) +
                        "' couldn't be loaded because it is not in the project's scene list");
        return nullptr;
    }
    RunBeforeFirstSceneHooks();
    if (mode == LoadSceneMode::Single) {
        // Creation order, as shutdown's reverse; by index, as a hook may create a subsystem.
        for (std::size_t i = 0; i < _subsystemOrder.size(); ++i) {
            EngineSubsystem* subsystem = _subsystemOrder[i].get();
            Guard("EngineSubsystem.OnSingleSceneLoad", [&] { subsystem->OnSingleSceneLoad(); });
        }
        // Old scenes and their queued destructions are finished before the new scene is made, so
        // the build finds none of their objects. The generation rises in between: NewScene stamps
        // it on the scene, which sets the new scene apart from those before this load.
        for (Scene* scene : std::vector<Scene*>(_loadedScenes)) UnloadScene(*scene);
        ProcessDestroyQueue();
        _time.physicsAccumulator = 0;
        ++_loadGeneration;
    }
    Scene& scene = NewScene(std::string(name), index);
    scene._loaded = true;
    _loadedScenes.push_back(&scene);
    // An additive load leaves the active scene alone unless there is no loaded one.
    if (mode == LoadSceneMode::Single || _activeScene == nullptr || !_activeScene->_loaded) _activeScene = &scene;
    // A failed build is logged, and the scene stays loaded with whatever was made before the
    // failure. A null result, which marks the operation as failed, is returned just for a name
    // missing from the scene list.
    if (!BuildScene(scene)) {
        Debug::LogError("[SceneManager]: Scene '" + std::string(name) + "' failed to build");
    }
    Guard("SceneManager.sceneLoaded", [&] { _sceneLoaded.Invoke(scene, mode); });
    return &scene;
}

bool Engine::BuildScene(Scene& scene) {
    BeginBuild(&scene);
    bool ok = true;
    try {
        // A builder registered for the name takes precedence over the general scene source. A
        // std::exception from either is caught before EndBuild, so the build depth returns to its
        // old value and later objects are not stuck waiting for a build to end.
        if (auto it = _builders.find(scene._name); it != _builders.end()) {
            it->second(scene);
        } else if (_sceneSource) {
            ok = _sceneSource(scene._name, scene);
        } else {
            Debug::LogError("[SceneManager]: no source can build scene '" + scene._name + "'");
            ok = false;
        }
    } catch (const std::exception& e) {
        Debug::LogException(e, "SceneManager.Build");
        ok = false;
    }
    EndBuild();
    return ok;
}

void Engine::UnloadScene(Scene& scene) {
    if (!scene._loaded) return;
    scene._unloading = true;
    // Roots go in order; their callbacks run now and their handles die before the next scene is built.
    const std::vector<SceneObject*> roots = scene._roots;
    for (SceneObject* root : roots) {
        Ref<SceneObject> ref{root};
        // An earlier root's callbacks may have destroyed this one. The second check below covers a
        // root that destroys itself in its own callbacks, which must not be finished twice.
        if (!ref) continue;
        RunDestroyCallbacks(*root);
        if (ref) FinishDestroy(*root);
    }
    scene._roots.clear();
    scene._unloading = false;
    // The persistent scene is emptied but stays loaded and sends no notice. For others, _loaded is
    // cleared before the event, so an unload requested twice does nothing the second time. The
    // first scene still loaded becomes active.
    if (!scene._persistent) {
        scene._loaded = false;
        std::erase(_loadedScenes, &scene);
        if (_activeScene == &scene) _activeScene = _loadedScenes.empty() ? nullptr : _loadedScenes.front();
        Guard("SceneManager.sceneUnloaded", [&] { _sceneUnloaded.Invoke(scene); });
    }
    if (_activeScene == nullptr && !_shuttingDown) {
        // Something must host objects created before the next scene arrives.
        _activeScene = &NewScene("Untitled", -1);
        _activeScene->_loaded = true;
        _loadedScenes.push_back(_activeScene);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Application notices

std::vector<Ref<Behaviour>> Engine::EnabledBehaviours() {
    // _active holds started behaviours only, so those enabled but still waiting for Start are
    // added from the pending list. The !_started test keeps one from appearing twice.
    std::vector<Ref<Behaviour>> out;
    _active.ForEach([&](Behaviour& b) { out.emplace_back(&b); });
    for (const Ref<Behaviour>& pending : _pendingStart)
        if (const Behaviour* b = pending.Get(); b != nullptr && b->_enableCalled && !b->_started) out.push_back(pending);
    return out;
}

void Engine::ShutDownSubsystems() {
    // DeliverQuit and Shutdown both come here, and the flag lets OnShutdown run once. Reverse
    // creation order means that a subsystem shuts down before those created ahead of it.
    if (_subsystemsShutDown) return;
    _subsystemsShutDown = true;
    for (auto it = _subsystemOrder.rbegin(); it != _subsystemOrder.rend(); ++it)
        Guard("EngineSubsystem.OnShutdown", [&] { (*it)->OnShutdown(); });
}

// Holds one value, not a list: a pause and a resume queued before delivery leave just the resume.
void Engine::QueuePause(bool paused) {
    _pauseQueued = true;
    _pauseValue = paused;
}

void Engine::QueueQuit() { _quitQueued = true; }

// Behaviours hear of the quit while scenes and subsystems still work; then subsystems shut down,
// routines stop and the scenes unload, in the order Shutdown uses. The engine itself stays
// current, and a later Shutdown skips the subsystem step as already done.
void Engine::DeliverQuit() {
    for (auto& ref : EnabledBehaviours())
        if (Behaviour* b = ref.Get()) Guard("Behaviour.OnApplicationQuit", [&] { b->OnApplicationQuit(); });
    ShutDownSubsystems();
    _routines->StopAll();
    for (Scene* scene : std::vector<Scene*>(_loadedScenes)) UnloadScene(*scene);
    UnloadScene(*_persistentScene);
    ProcessDestroyQueue();
    _quitDone = true;
}

}  // namespace Korvane::Platform
