// Routines that outlive the scene that started them, found by key: starting under a key in use stops the
// run that held it. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <list>

#include "platform/core/ref.h"
#include "platform/routines/routine.h"
#include "toolkit/utils/routine_manager.h"
#include "toolkit/utils/routine_task.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class RoutineController final {
public:
    // Null when the runner no longer exists or the routine is missing ("Routine is null").
    static std::shared_ptr<RoutineTask> StartRoutine(Platform::Routine routine, const std::string& id = {},
                                                     std::function<void()> onComplete = {});
    static void Remove(const std::string& id);
    // Forgets the entry only while it holds that task.
    static void Remove(const std::string& id, const RoutineTask* task);
    static void StopAllRoutines();

    static void AddRoutineToQueue(Platform::Routine routine, std::string group = {});
    static void StopQueuedRoutines(const Platform::Routine& routine, std::string group);
    static void StopAllQueuedRoutines();

    // The task running under a key, or null.
    static std::shared_ptr<RoutineTask> Find(const std::string& id);
    static RoutineManager* Runner();
    // Engine reset hook: every engine starts with empty tables and finds or makes its own runner.
    static void ResetTables();

private:
    static void EnsureTables();
    static Platform::Routine ProcessQueuedRoutines();

    static inline bool _initialized = false;
    static inline Platform::Ref<RoutineManager> _routineManager;
    static inline std::map<std::string, std::shared_ptr<RoutineTask>> _routines;
    // Groups in the order they were first used; one processor serves them all.
    static inline std::list<std::pair<std::string, std::deque<Platform::Routine>>> _queuedRoutines;
    static inline std::shared_ptr<RoutineTask> _processQueuedRoutine;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
