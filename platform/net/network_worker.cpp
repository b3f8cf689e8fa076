#include "platform/net/network_worker.h"

#include <asio/post.hpp>

#include "platform/log/debug.h"
#include "platform/time/main_thread_dispatcher.h"

namespace Korvane::Platform {

NetworkWorker::NetworkWorker()
    : _workGuard(asio::make_work_guard(_context)),
      _lifetime(std::make_shared<const bool>(true)),
      _lifetimeView(_lifetime) {
    // Made after the engine quit (its subsystems already shut down): stays stopped, refusing all work.
    if (Engine::Exists() && Engine::Current().HasQuit()) {
        _stopped = true;
        _lifetime.reset();
        _workGuard.reset();
        return;
    }
    _thread = std::thread([this] { Run(); });
}

NetworkWorker::~NetworkWorker() {
    Stop();
}

void NetworkWorker::Run() {
    // A handler's exception leaves run(); running again resumes the remaining work, so one bad completion
    // never stops the worker or reaches std::terminate.
    for (;;) {
        try {
            _context.run();
            return;
        } catch (const std::exception& e) {
            Debug::LogException(e, "NetworkWorker.Run");
        } catch (...) {
            Debug::LogException("unknown exception", "NetworkWorker.Run");
        }
    }
}

void NetworkWorker::Post(std::function<void()> work) {
    if (_stopped.load()) return;
    asio::post(_context, [work = std::move(work)] { Engine::Guard("NetworkWorker.Post", work); });
}

void NetworkWorker::DeliverToMain(std::function<void()> work) const {
    MainThreadDispatcher::Post([lifetime = _lifetimeView, work = std::move(work)] {
        if (lifetime.expired()) return;
        work();
    });
}

void NetworkWorker::AddCancelHook(std::function<void()> hook) {
    if (_stopped.load()) return;
    _cancelHooks.push_back(std::move(hook));
}

void NetworkWorker::Stop() {
    if (_stopped.exchange(true)) return;
    _lifetime.reset();
    // The hooks run on the worker, where the operations live; the context stops right after, so nothing
    // that the cancellation wakes up runs (its handlers are destroyed with the context, closing what they
    // hold).
    asio::post(_context, [this, hooks = std::move(_cancelHooks)] {
        for (const auto& hook : hooks) Engine::Guard("NetworkWorker.Cancel", hook);
        _context.stop();
    });
    _workGuard.reset();
    if (_thread.joinable()) _thread.join();
}

}  // namespace Korvane::Platform
