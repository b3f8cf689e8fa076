// The engine's network worker: one thread running an asio io_context. Sockets, timers and transfers live on
// it; their results reach the main thread only through MainThreadDispatcher, and only while the worker is
// alive. Shutdown cancels what is in flight, stops the context and joins the thread.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/engine.h"

namespace Korvane::Platform {

// Identifies one network request for cancellation; 0 is never a request.
using NetRequestId = std::uint64_t;

class NetworkWorker final : public EngineSubsystem {
public:
    NetworkWorker();
    ~NetworkWorker() override;
    NetworkWorker(const NetworkWorker&) = delete;
    NetworkWorker& operator=(const NetworkWorker&) = delete;

    // The context the clients build their sockets and timers on; touch those on the worker thread only.
    asio::io_context& Context() { return _context; }

    // Any thread: runs the work on the worker. Dropped once the worker shut down. What the work throws is
    // logged, never let out of the thread.
    void Post(std::function<void()> work);

    // Worker thread: hands work to the main thread (next frame's hand-over). Work that reaches the main
    // thread after the worker shut down is dropped, so an answer can never outlive the engine that asked for
    // it.
    void DeliverToMain(std::function<void()> work) const;

    // Main thread, before shutdown: work the worker runs at shutdown to cancel a client's operations.
    void AddCancelHook(std::function<void()> hook);

    bool IsRunning() const { return !_stopped.load(); }
    bool OnWorkerThread() const { return std::this_thread::get_id() == _thread.get_id(); }

    void OnShutdown() override { Stop(); }

private:
    void Run();
    void Stop();

    asio::io_context _context;
    asio::executor_work_guard<asio::io_context::executor_type> _workGuard;
    std::vector<std::function<void()>> _cancelHooks;
    // Alive until shutdown; deliveries hold a weak view and check it on the main thread.
    std::shared_ptr<const bool> _lifetime;
    std::weak_ptr<const bool> _lifetimeView;
    std::atomic<bool> _stopped{false};
    std::thread _thread;  // last: starts once everything above exists
};

}  // namespace Korvane::Platform
