/*
 * Collects closures from other threads in one mutex-guarded queue and runs them in a batch. Post
 * appends under the lock; Drain takes the whole list, then runs it unlocked.
 */
#include "platform/time/main_thread_dispatcher.h"

#include <mutex>
#include <vector>

#include "platform/core/engine.h"

namespace Korvane::Platform {

namespace {
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
};

// Process-wide, not per engine: a worker thread may post while an engine is being replaced.
Queue& TheQueue() {
    static Queue queue;
    return queue;
}
}  // namespace

void MainThreadDispatcher::Post(std::function<void()> work) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.work.push_back(std::move(work));
}

void MainThreadDispatcher::Drain() {
    std::vector<std::function<void()>> batch;
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        // Swapping empties the queue before any work runs. Work may therefore call Post without
        // deadlocking, and what it posts waits for the next Drain.
        batch.swap(q.work);
    }
    for (auto& work : batch) Engine::Guard("MainThreadDispatcher.Post", work);
}

std::size_t MainThreadDispatcher::PendingCount() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.work.size();
}

void MainThreadDispatcher::Clear() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.work.clear();
}

}  // namespace Korvane::Platform
