/*
 * Runs routines on one persistent RoutineManager, keeps the keyed ones in a table and feeds queued
 * ones through a single processor task. A keyed start stores a RoutineTask, then hands its wrapper
 * to the runner; when the task ends or is stopped, it calls back into Remove to drop its entry.
 * The state is static: EnsureTables sets it up on first use and ResetTables clears it for the next
 * engine.
 */
#include "toolkit/utils/routine_controller.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/core/engine.h"
#include "platform/core/find.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { RoutineController::ResetTables(); });
    return true;
}();

// Routines without a debugName all share the group "Routine", so stopping that group drops them
// together.
std::string TextForm(const Platform::Routine& routine) {
    return routine.debugName.empty() ? std::string("Routine") : routine.debugName;
}

}  // namespace

// The search counts this instance too, so a size of 1 means it is the sole manager.
void RoutineManager::Awake() {
    std::vector<RoutineManager*> managers;
    Platform::FindObjectsOfType(managers, true);
    if (managers.size() < 2) {
        Platform::Engine::Current().DontDestroyOnLoad(transform().root().sceneObject());
    } else {
        // Only an instance the loader made is released; a scene-placed duplicate stays inert.
        Platform::Assets::ReleaseInstance(Platform::Ref<Platform::SceneObject>(&sceneObject()));
    }
}
KORVANE_REGISTER_COMPONENT(RoutineManager, Platform::Behaviour);

void RoutineController::ResetTables() {
    _initialized = false;
    _routineManager.Reset();
    _routines.clear();
    _queuedRoutines.clear();
    _processQueuedRoutine.reset();
}

// The runner is looked up or made once per engine. If it is destroyed later, the flag stays set
// and Runner() yields null until ResetTables runs.
void RoutineController::EnsureTables() {
    if (_initialized) return;
    _initialized = true;
    _routines.clear();
    _queuedRoutines.clear();
    _processQueuedRoutine.reset();
    RoutineManager* manager = Platform::FindFirstObjectOfType<RoutineManager>(true);
    if (manager == nullptr) {
        Platform::SceneObject* object = Platform::SceneObject::Create("RoutineManager");
        manager = object->AddComponent<RoutineManager>();
    }
    _routineManager = Platform::Ref<RoutineManager>(manager);
}

RoutineManager* RoutineController::Runner() {
    EnsureTables();
    return _routineManager.Get();
}

// Both checks come before the key is touched, so a missing routine does not stop the run that
// holds the key now. onComplete is called only when the routine reaches its own end, not after
// Stop.
std::shared_ptr<RoutineTask> RoutineController::StartRoutine(Platform::Routine routine, const std::string& id,
                                                             std::function<void()> onComplete) {
    RoutineManager* runner = Runner();
    if (runner == nullptr) return nullptr;
    if (!routine.IsValid()) {
        Platform::Debug::LogError("Routine is null");
        return nullptr;
    }
    auto task = RoutineTask::Make(std::move(routine), id,
                                  [](const std::string& key, const RoutineTask* t) { Remove(key, t); });
    if (!id.empty()) {
        if (auto it = _routines.find(id); it != _routines.end()) {
            // The copy keeps the task alive while Stop runs, because the end callback drops the
            // map's reference partway through.
            std::shared_ptr<RoutineTask> previous = it->second;  // Stop removes the entry
            previous->Stop();
        }
        // Stored before the run starts, so the end callback finds the entry however soon the
        // routine ends.
        _routines[id] = task;
    }
    Platform::Routine wrapper = task->Start(std::move(onComplete));
    task->BindRunner(Platform::PersistentRoutines::Start(std::move(wrapper), Platform::Ref<Platform::Object>(runner)));
    return task;
}

// Only the key is forgotten: the run itself goes on.
void RoutineController::Remove(const std::string& id) {
    if (!id.empty()) _routines.erase(id);
}

void RoutineController::Remove(const std::string& id, const RoutineTask* task) {
    if (id.empty()) return;
    if (auto it = _routines.find(id); it != _routines.end() && it->second.get() == task) _routines.erase(it);
}

std::shared_ptr<RoutineTask> RoutineController::Find(const std::string& id) {
    auto it = _routines.find(id);
    return it == _routines.end() ? nullptr : it->second;
}

// Ends keyed, keyless and queued runs alike, since they all start with the runner as owner. Task
// states are not changed here, so AddRoutineToQueue also has to ask IsOnRunner.
void RoutineController::StopAllRoutines() {
    RoutineManager* runner = Runner();
    if (runner == nullptr) return;
    StopAllQueuedRoutines();
    _routines.clear();
    Platform::Engine::Current().Routines().StopAllOf(runner->GetInstanceID());
    Platform::Debug::LogError("All routines are stopped");
}

// Groups are served in order of first use, and an emptied group keeps its place. With A1 running
// and B1 waiting, adding A2 to group A gives the order A1, A2, B1.
void RoutineController::AddRoutineToQueue(Platform::Routine routine, std::string group) {
    if (!routine.IsValid()) {
        Platform::Debug::LogError("Routine is null");
        return;
    }
    EnsureTables();
    if (group.empty()) group = TextForm(routine);
    auto it = std::find_if(_queuedRoutines.begin(), _queuedRoutines.end(),
                           [&](const auto& entry) { return entry.first == group; });
    if (it == _queuedRoutines.end()) {
        _queuedRoutines.emplace_back(group, std::deque<Platform::Routine>{});
        it = std::prev(_queuedRoutines.end());
    }
    it->second.push_back(std::move(routine));
    // A processor whose run a full stop ended reads dead here, so the queue never stalls.
    if (_processQueuedRoutine && _processQueuedRoutine->State != RoutineState::Finished &&
        _processQueuedRoutine->IsOnRunner())
        return;
    _processQueuedRoutine = StartRoutine(ProcessQueuedRoutines(), {});
}

// The search restarts from the front on each pass and no iterator is held across the wait, because
// the list may change or be cleared while a routine runs.
Platform::Routine RoutineController::ProcessQueuedRoutines() {
    for (;;) {
        auto group = std::find_if(_queuedRoutines.begin(), _queuedRoutines.end(),
                                  [](const auto& entry) { return !entry.second.empty(); });
        if (group == _queuedRoutines.end()) co_return;
        RoutineManager* runner = _routineManager.Get();
        if (runner == nullptr) co_return;
        // Taken off the queue before it starts, so StopQueuedRoutines drops only what still waits
        // and leaves this one running.
        Platform::Routine next = std::move(group->second.front());
        group->second.pop_front();
        Platform::RoutineHandle run =
            Platform::PersistentRoutines::Start(std::move(next), Platform::Ref<Platform::Object>(runner));
        // A named awaitable: this compiler mishandles temporaries with non-trivial members in co_await.
        const Platform::WaitForRoutine untilEnded{std::move(run)};
        co_await untilEnded;
    }
}

// The routine serves only to derive a group name when none is given.
void RoutineController::StopQueuedRoutines(const Platform::Routine& routine, std::string group) {
    if (!_initialized) return;
    if (group.empty()) group = TextForm(routine);
    auto it = std::find_if(_queuedRoutines.begin(), _queuedRoutines.end(),
                           [&](const auto& entry) { return entry.first == group; });
    if (it == _queuedRoutines.end()) return;
    Platform::Debug::Log("Queued routines are stopped");
    it->second.clear();
}

void RoutineController::StopAllQueuedRoutines() { _queuedRoutines.clear(); }

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
