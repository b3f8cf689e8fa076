#include "toolkit/utils/routine_task.h"

#include <fmt/format.h>

#include "platform/log/debug.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

// The wrapped routine's frame belongs to the wrapper: it goes when the wrapper's frame goes, whether the
// wrapper ended, was stopped, or the runner was torn down.
struct OwnedFrame {
    Platform::Routine::Handle handle;
    explicit OwnedFrame(Platform::Routine::Handle h) : handle(h) {}
    OwnedFrame(const OwnedFrame&) = delete;
    OwnedFrame& operator=(const OwnedFrame&) = delete;
    ~OwnedFrame() {
        if (handle) handle.destroy();
    }
};

}  // namespace

std::shared_ptr<RoutineTask> RoutineTask::Make(Platform::Routine routine, std::string id, EndCallback callback) {
    return std::shared_ptr<RoutineTask>(new RoutineTask(std::move(routine), std::move(id), std::move(callback)));
}

RoutineTask::RoutineTask(Platform::Routine routine, std::string id, EndCallback callback)
    : _routine(std::move(routine)), _id(std::move(id)), _callback(std::move(callback)) {}

Platform::Routine RoutineTask::Start(std::function<void()> onComplete) {
    Platform::Routine wrapper = Wrap(shared_from_this(), std::move(_routine), std::move(onComplete));
    wrapper.debugName = _id.empty() ? std::string("RoutineTask") : _id;
    return wrapper;
}

Platform::Routine RoutineTask::Wrap(std::shared_ptr<RoutineTask> self, Platform::Routine inner,
                                    std::function<void()> onComplete) {
    if (self->State != RoutineState::Ready || !inner.IsValid()) {
        Platform::Debug::LogError(
            fmt::format("Unable to start routine in state: {0}", Platform::ToString(self->State)));
        co_return;
    }
    self->State = RoutineState::Running;
    OwnedFrame frame(inner.Release());
    Platform::Routine::Handle h = frame.handle;
    for (;;) {
        h.resume();
        if (self->State == RoutineState::Finished) co_return;  // stopped from inside its own step
        if (h.done()) {
            if (std::exception_ptr error = h.promise().error) std::rethrow_exception(error);
            break;
        }
        if (h.promise().wait.kind == Platform::RoutineWait::Kind::None) {
            // The routine awaits a child that now sits above this wrapper on the runner; the runner resumes
            // the wrapper in the step in which the child ends.
            co_await Platform::NextFrame{};
        } else {
            // A named awaiter: this compiler mishandles temporaries with non-trivial members in co_await.
            Platform::detail::WaitAwaiter forward{h.promise().wait};
            co_await forward;
        }
        while (self->State == RoutineState::Paused) co_await Platform::NextFrame{};
        if (self->State == RoutineState::Finished) co_return;
    }
    self->State = RoutineState::Finished;
    if (self->_callback) self->_callback(self->_id, self.get());
    if (onComplete) onComplete();
}

void RoutineTask::Stop() {
    if (State == RoutineState::Finished) return;
    if (_callback) _callback(_id, this);
    State = RoutineState::Finished;
    _runnerHandle.Stop();
}

void RoutineTask::Pause() {
    if (State != RoutineState::Running) {
        Platform::Debug::LogError(fmt::format("Unable to pause routine in state: {0}", Platform::ToString(State)));
        return;
    }
    State = RoutineState::Paused;
}

void RoutineTask::Resume() {
    if (State != RoutineState::Paused) {
        Platform::Debug::LogError(fmt::format("Unable to resume routine in state: {0}", Platform::ToString(State)));
        return;
    }
    State = RoutineState::Running;
}

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
