// Resumable procedures on C++20 coroutines. A routine's first step runs inside Start; later steps run at the
// routines phase of the frame once their wait is over. Routines hold Ref<T>, never `this`, across a wait.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/core/ref.h"

namespace Korvane::Platform {

class Behaviour;
struct RoutineTask;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, Frames, ScaledSeconds, RealSeconds, Until, While, FixedUpdate, Task };
    Kind kind = Kind::None;
    double until = 0;          // clock value at which a seconds-wait ends
    int frames = 0;            // remaining frames of a Frames wait
    std::int64_t sinceFrame = 0;  // the frame it began: no wait ends in the frame it began
    std::function<bool()> predicate;
    std::weak_ptr<RoutineTask> task;
    bool fixedStepSeen = false;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        std::coroutine_handle<promise_type> awaitedChild;  // nested routine running inside this one

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept
        : debugName(std::move(other.debugName)), _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            _handle = std::exchange(other._handle, nullptr);
            debugName = std::move(other.debugName);
        }
        return *this;
    }
    ~Routine() { Destroy(); }

    bool IsValid() const { return static_cast<bool>(_handle); }
    Handle Release() { return std::exchange(_handle, nullptr); }

    // `co_await child;` runs the child's first step at once and resumes the parent when the child ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready();
        bool await_suspend(std::coroutine_handle<promise_type> parent);
        void await_resume();
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

    std::string debugName;

private:
    void Destroy() {
        if (_handle) _handle.destroy();
        _handle = nullptr;
    }
    Handle _handle;
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : _task(std::move(task)) {}
    bool IsRunning() const;
    void Stop();
    const std::string& Name() const;
    std::weak_ptr<RoutineTask> Task() const { return _task; }

private:
    std::weak_ptr<RoutineTask> _task;
};

// ---- awaitables ----
namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame {
    detail::WaitAwaiter operator co_await() const;
};
// Every awaitable has a constructor: GCC 12 destroys an aggregate temporary inside `co_await` twice, at the
// wrong address, so `co_await WaitUntil{...}` must never be aggregate initialisation.
struct WaitFrames {
    explicit WaitFrames(int n = 1) : frames(n) {}
    int frames = 1;
    detail::WaitAwaiter operator co_await() const;
};
struct WaitForSeconds {  // scaled game time
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds = 0;
    detail::WaitAwaiter operator co_await() const;
};
struct WaitForSecondsRealtime {  // unscaled time
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds = 0;
    detail::WaitAwaiter operator co_await() const;
};
struct WaitUntil {  // checked once per frame from the next frame on
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    detail::WaitAwaiter operator co_await() const;
};
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    detail::WaitAwaiter operator co_await() const;
};
struct WaitForFixedUpdate {  // the end of the next physics step
    detail::WaitAwaiter operator co_await() const;
};
struct WaitForRoutine {  // a routine started elsewhere
    explicit WaitForRoutine(RoutineHandle h) : handle(std::move(h)) {}
    RoutineHandle handle;
    detail::WaitAwaiter operator co_await() const;
};

// One running routine: a stack of coroutine frames (the routine and the children it awaits).
struct RoutineTask {
    std::vector<Routine::Handle> stack;
    Ref<Object> owner;  // its death ends the routine before any resume
    Behaviour* behaviour = nullptr;  // for StopCoroutine bookkeeping; checked through `owner`
    std::string name;
    std::uint64_t order = 0;
    bool stopped = false;
    bool finished = false;
    bool running = false;  // inside a step: its frames are destroyed after the step, not during it
    ~RoutineTask();
    void DestroyFrames();
};

// All running routines of one engine, resumed in start order.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineHandle Start(Routine routine, Ref<Object> owner = {}, Behaviour* behaviour = nullptr);
    void Stop(RoutineTask& task);
    void StopAllOf(InstanceId owner);
    void StopAll();

    void ResumeDue();           // the routines phase
    void ResumeFixedUpdate();   // end of each physics step
    std::size_t RunningCount() const;

private:
    void Step(const std::shared_ptr<RoutineTask>& task);
    bool IsDue(const RoutineWait& wait) const;
    void Sweep();

    std::vector<std::shared_ptr<RoutineTask>> _tasks;
    std::uint64_t _nextOrder = 1;
    int _resuming = 0;
};

// The runner that survives scene loads.
class PersistentRoutines {
public:
    static RoutineHandle Start(Routine routine, Ref<Object> owner = {});
    static void StopAll();
};

}  // namespace Korvane::Platform
