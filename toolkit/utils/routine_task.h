// One run of one routine on the persistent runner: it can be paused, resumed and stopped between the steps
// of the routine it wraps, and it reports its end to whoever keeps it by key.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/routines/routine.h"
#include "toolkit/utils/routine_state.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class RoutineTask final : public std::enable_shared_from_this<RoutineTask> {
public:
    // Called with the key and the task itself, so a keeper forgets the entry only while it still holds this
    // task (a stale Stop never drops the key of the task that replaced it).
    using EndCallback = std::function<void(const std::string& id, const RoutineTask* task)>;

    static std::shared_ptr<RoutineTask> Make(Platform::Routine routine, std::string id, EndCallback callback);

    // The wrapper routine the runner advances; a task makes it once, a second call yields a wrapper that
    // logs "Unable to start routine in state: ..." and ends.
    Platform::Routine Start(std::function<void()> onComplete = {});
    void Stop();
    void Pause();
    void Resume();

    RoutineState State = RoutineState::Ready;
    const std::string& Id() const { return _id; }

    // The wrapper's run on the runner: Stop drops it there at once, so no wait of a stopped task is looked at
    // again.
    void BindRunner(Platform::RoutineHandle handle) { _runnerHandle = std::move(handle); }
    bool IsOnRunner() const { return _runnerHandle.IsRunning(); }

private:
    RoutineTask(Platform::Routine routine, std::string id, EndCallback callback);
    static Platform::Routine Wrap(std::shared_ptr<RoutineTask> self, Platform::Routine inner,
                                  std::function<void()> onComplete);

    Platform::Routine _routine;
    std::string _id;
    EndCallback _callback;
    Platform::RoutineHandle _runnerHandle;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
