/*
 * Defers work to a later main-thread batch and checks, just before running it, that the engine,
 * the service and the requester still exist.
 */
#include "platform/services/hand_over.h"

#include "platform/core/engine.h"
#include "platform/time/main_thread_dispatcher.h"

namespace Korvane::Platform {

namespace {
void PostGuarded(std::weak_ptr<int> alive, std::function<void()> work, Ref<Object> requester,
                 int framesLeft) {
    MainThreadDispatcher::Post(
        [alive = std::move(alive), work = std::move(work), requester, framesLeft]() mutable {
            if (alive.expired() || !Engine::Exists()) return;
            if (framesLeft > 0) {
                // Re-posting lands in the next frame's batch: the dispatcher swaps its queue before running
                // it.
                PostGuarded(std::move(alive), std::move(work), requester, framesLeft - 1);
                return;
            }
            // An empty requester means none was named, so the work runs; only one that was named
            // and has died drops it.
            if (!requester.IsEmpty() && !requester) return;
            work();
        });
}
}  // namespace

void HandOver::Post(std::function<void()> work, Ref<Object> requester, int extraFrames) const {
    // Negative counts become 0; extraFrames = 2 re-posts twice and runs in the third batch.
    PostGuarded(_alive, std::move(work), requester, extraFrames < 0 ? 0 : extraFrames);
}

}  // namespace Korvane::Platform
