/*
 * Runs coroutines as tasks, each a stack of frames with the innermost child on top. Awaiting one
 * of the wait types stores a RoutineWait in the promise of the frame that suspends; ResumeDue and
 * ResumeFixedUpdate read the wait of the top frame and call Step when it is over. Step resumes
 * from the top down until a frame waits again or the stack is empty. Stopping only sets a flag
 * while a task is inside its step, and its frames are destroyed once that step returns. Stopped
 * and finished tasks leave the list in Sweep, at the end of ResumeDue.
 */
#include "platform/routines/routine.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {

// The task whose step is running: a nested `co_await child` joins its stack.
thread_local RoutineTask* t_currentTask = nullptr;

// Name() returns a reference, so it needs a lasting string to refer to once the task is gone.
const std::string kEmptyName;

// The frame stamp lets IsDue refuse to end a wait in the frame that began it.
RoutineWait MakeWait(RoutineWait::Kind kind) {
    RoutineWait w;
    w.kind = kind;
    w.sinceFrame = Engine::Current().TimeData().frameCount;
    return w;
}

}  // namespace

// ---- awaitables ----

void detail::WaitAwaiter::await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }

detail::WaitAwaiter NextFrame::operator co_await() const { return {MakeWait(RoutineWait::Kind::NextFrame)}; }

detail::WaitAwaiter WaitFrames::operator co_await() const {
    RoutineWait w = MakeWait(RoutineWait::Kind::Frames);
    // Zero or a negative count waits one frame. A wait of 3 begun in frame 10 ends in frame 13.
    w.frames = std::max(frames, 1);
    return {std::move(w)};
}

detail::WaitAwaiter WaitForSeconds::operator co_await() const {
    RoutineWait w = MakeWait(RoutineWait::Kind::ScaledSeconds);
    // The deadline is fixed when the wait begins. With zero or negative seconds it has already
    // passed, yet the frame stamp still holds the routine until a later frame.
    w.until = Engine::Current().TimeData().time + seconds;
    return {std::move(w)};
}

detail::WaitAwaiter WaitForSecondsRealtime::operator co_await() const {
    RoutineWait w = MakeWait(RoutineWait::Kind::RealSeconds);
    w.until = Engine::Current().TimeData().unscaledTime + seconds;
    return {std::move(w)};
}

detail::WaitAwaiter WaitUntil::operator co_await() const {
    RoutineWait w = MakeWait(RoutineWait::Kind::Until);
    w.predicate = predicate;
    return {std::move(w)};
}

detail::WaitAwaiter WaitWhile::operator co_await() const {
    RoutineWait w = MakeWait(RoutineWait::Kind::While);
    w.predicate = predicate;
    return {std::move(w)};
}

detail::WaitAwaiter WaitForFixedUpdate::operator co_await() const {
    return {MakeWait(RoutineWait::Kind::FixedUpdate)};
}

detail::WaitAwaiter WaitForRoutine::operator co_await() const {
    RoutineWait w = MakeWait(RoutineWait::Kind::Task);
    // Holds the other task weakly, so waiting does not keep it alive; an empty handle or a
    // vanished task counts as ended.
    w.task = handle.Task();
    return {std::move(w)};
}

// Awaiting an empty Routine skips the suspend, and the parent simply goes on.
bool Routine::ChildAwaiter::await_ready() { return !child; }

// Returning false lets the parent continue at once, which happens when the child ends within its
// first step. Returning true leaves the parent suspended under the child, and Step resumes it
// after the child has ended.
bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
    // The child joins the task's stack before its first step, so its own children stack above it.
    RoutineTask* task = t_currentTask;
    if (task != nullptr) task->stack.push_back(child);
    child.resume();
    if (child.done()) {
        // The error is copied out first because the promise that holds it dies with the frame. The
        // handle also leaves the stack before destroy, so the task never keeps a dangling one.
        std::exception_ptr error = child.promise().error;
        if (task != nullptr && !task->stack.empty() && task->stack.back() == child) task->stack.pop_back();
        child.destroy();
        child = nullptr;
        if (error) std::rethrow_exception(error);  // lands in the parent's unhandled_exception
        return false;
    }
    parent.promise().wait = RoutineWait{};  // waits on the child above it
    if (task == nullptr) child.destroy();   // no task to carry it: nothing could ever resume it
    child = nullptr;
    return true;
}

void Routine::ChildAwaiter::await_resume() {}

// ---- handles and tasks ----

bool RoutineHandle::IsRunning() const {
    auto task = _task.lock();
    return task && !task->stopped && !task->finished;
}

void RoutineHandle::Stop() {
    // A handle may outlive both its task and the engine; in either case this does nothing.
    if (auto task = _task.lock(); task && Engine::Exists()) Engine::Current().Routines().Stop(*task);
}

const std::string& RoutineHandle::Name() const {
    auto task = _task.lock();
    return task ? task->name : kEmptyName;
}

RoutineTask::~RoutineTask() { DestroyFrames(); }

// Destroys innermost first, since a child may still refer to objects living in its parent's frame.
void RoutineTask::DestroyFrames() {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
    stack.clear();
}

// ---- scheduler ----

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() {
    // All tasks are marked before the list is cleared, so code run by frame destructors sees every
    // one of them as no longer running.
    for (auto& task : _tasks) task->stopped = true;
    _tasks.clear();
}

// An invalid routine gives an empty handle. The task joins the list before its first step, and it
// may already be finished when the handle is returned.
RoutineHandle RoutineScheduler::Start(Routine routine, Ref<Object> owner, Behaviour* behaviour) {
    if (!routine.IsValid()) return {};
    auto task = std::make_shared<RoutineTask>();
    task->name = routine.debugName;
    task->owner = owner;
    task->behaviour = behaviour;
    task->order = _nextOrder++;
    task->stack.push_back(routine.Release());
    _tasks.push_back(task);
    Step(task);  // the first step runs now, up to the first wait
    return RoutineHandle{task};
}

void RoutineScheduler::Stop(RoutineTask& task) {
    if (task.stopped || task.finished) return;
    task.stopped = true;
    // Destroying a coroutine while it executes is undefined behaviour, so a routine that stops
    // itself keeps its frames until Step cleans up.
    if (!task.running) task.DestroyFrames();
}

void RoutineScheduler::StopAllOf(InstanceId owner) {
    for (auto& task : _tasks)
        if (task->owner.Id() == owner) Stop(*task);
}

void RoutineScheduler::StopAll() {
    for (auto& task : _tasks) Stop(*task);
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(_tasks.begin(), _tasks.end(), [](auto& t) { return !t->stopped && !t->finished; }));
}

bool RoutineScheduler::IsDue(const RoutineWait& wait) const {
    const TimeState& time = Engine::Current().TimeData();
    // Waits on another task are exempt from the frame check and may end in the frame they began.
    if (time.frameCount <= wait.sinceFrame && wait.kind != RoutineWait::Kind::Task) return false;
    switch (wait.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame: return true;
        case RoutineWait::Kind::Frames: return time.frameCount >= wait.sinceFrame + wait.frames;
        case RoutineWait::Kind::ScaledSeconds: return time.time >= wait.until;
        case RoutineWait::Kind::RealSeconds: return time.unscaledTime >= wait.until;
        // With an empty predicate, Until never ends, while While ends at its first check.
        case RoutineWait::Kind::Until: return wait.predicate && wait.predicate();
        case RoutineWait::Kind::While: return !wait.predicate || !wait.predicate();
        case RoutineWait::Kind::FixedUpdate: return false;  // only the end of a physics step resumes it
        case RoutineWait::Kind::Task: {
            auto other = wait.task.lock();
            return !other || other->stopped || other->finished;
        }
    }
    return true;
}

void RoutineScheduler::Step(const std::shared_ptr<RoutineTask>& task) {
    // A step can start another routine, whose first step nests here. The outer task is put back
    // afterwards, so that later child awaits join the right stack.
    RoutineTask* previous = t_currentTask;
    t_currentTask = task.get();
    task->running = true;
    try {
        // Resume the innermost frame; when it ends, its parent continues in the same step.
        while (!task->stack.empty() && !task->stopped) {
            Routine::Handle top = task->stack.back();
            top.resume();
            if (task->stopped) break;
            // A child that ended at once has already been popped, so the top is unchanged and the
            // next test decides.
            if (task->stack.back() != top) break;  // it awaited a child that is now waiting
            if (!top.done()) break;                   // waiting
            std::exception_ptr error = top.promise().error;
            top.destroy();
            task->stack.pop_back();
            if (error) std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        // An exception that reaches this point ends only this task; the scheduler carries on with
        // the others.
        Debug::LogException(e, task->name.empty() ? "Routine" : task->name);
        task->stopped = true;
    } catch (...) {
        Debug::LogException("unknown exception", task->name.empty() ? "Routine" : task->name);
        task->stopped = true;
    }
    task->running = false;
    t_currentTask = previous;
    if (task->stack.empty()) task->finished = true;
    if (task->stopped || task->finished) task->DestroyFrames();
}

void RoutineScheduler::ResumeDue() {
    ++_resuming;
    // Routines started during this pass wait for the next one: only those present now are visited.
    const std::size_t n = _tasks.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The copy keeps the task alive and stays valid if a routine started during the step makes
        // the vector reallocate.
        std::shared_ptr<RoutineTask> task = _tasks[i];
        if (task->stopped || task->finished || task->stack.empty()) continue;
        // Tasks started without an owner skip this check; one whose owner has died is stopped
        // before any of its code runs again.
        if (!task->owner.IsEmpty() && !task->owner) {
            Stop(*task);
            continue;
        }
        bool due = false;
        // Predicates are called from IsDue and may throw; that stops this routine alone.
        try {
            due = IsDue(task->stack.back().promise().wait);
        } catch (const std::exception& e) {
            Debug::LogException(e, task->name.empty() ? "Routine" : task->name);
            Stop(*task);
            continue;
        }
        if (due) Step(task);
    }
    --_resuming;
    Sweep();
}

// Resumes only tasks whose top frame waits for a physics step. The frame stamp is not consulted,
// so several physics steps in one frame can each resume the same routine.
void RoutineScheduler::ResumeFixedUpdate() {
    const std::size_t n = _tasks.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineTask> task = _tasks[i];
        if (task->stopped || task->finished || task->stack.empty()) continue;
        if (task->stack.back().promise().wait.kind != RoutineWait::Kind::FixedUpdate) continue;
        if (!task->owner.IsEmpty() && !task->owner) {
            Stop(*task);
            continue;
        }
        Step(task);
    }
}

void RoutineScheduler::Sweep() {
    // Erasing would shift the indexes of a pass still under way, so the sweep is left to the
    // outermost one.
    if (_resuming > 0) return;
    std::erase_if(_tasks, [](const std::shared_ptr<RoutineTask>& t) {
        return (t->stopped || t->finished) && !t->running;
    });
}

RoutineHandle PersistentRoutines::Start(Routine routine, Ref<Object> owner) {
    return Engine::Current().Routines().Start(std::move(routine), owner);
}

// Stops every task of the scheduler, whichever way it was started.
void PersistentRoutines::StopAll() { Engine::Current().Routines().StopAll(); }

}  // namespace Korvane::Platform
