/*
 * Runs the work of subscriptions inside the frame loop. OnPhase maps a frame phase to a tick list
 * or to the timers. A pass first ends the subscriptions whose owner is gone, then runs the live
 * entries through RunGuarded, and last lets Reap erase the dead ones. Ending a subscription only
 * sets a flag on a link; erasing waits until no pass is running.
 */
#include "platform/streams/stream_system.h"

#include <algorithm>
#include <string>

#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace detail {
void RunGuarded(StreamLink& link, const char* context, const std::function<void()>& step) {
    std::exception_ptr error;
    try {
        step();
        return;
    } catch (...) {
        error = std::current_exception();
    }
    StreamLink& root = link.Root();
    // The root is flagged, not just the failing link, so the links below it read as disposed too.
    // This comes before the handler runs, so onError already sees an ended subscription.
    root.disposed = true;
    if (root.onError) {
        Engine::Guard(context, [&] { root.onError(error); });
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Debug::LogException(e, context);
    } catch (...) {
        Debug::LogException("unknown exception", context);
    }
}
}  // namespace detail

void Disposable::Dispose() {
    if (_link) _link->disposed = true;
}

Disposable& Disposable::AddTo(Ref<Object> owner) {
    if (_link && !_link->IsDisposed()) StreamSystem::Current().AddOwner(_link, owner);
    return *this;
}

void CompositeDisposable::Add(Disposable disposable) {
    if (_disposed) {
        disposable.Dispose();
        return;
    }
    _items.push_back(std::move(disposable));
}

void CompositeDisposable::Dispose() {
    _disposed = true;
    for (Disposable& d : _items) d.Dispose();
    _items.clear();
}

// Together with the bump in OnShutdown, this makes a closure that captured an earlier epoch
// compare unequal and drop its work.
StreamSystem::StreamSystem() { ++s_epoch; }

void StreamSystem::AddTick(Channel channel, std::shared_ptr<detail::StreamLink> link, std::function<void()> fire) {
    _ticks[static_cast<int>(channel)].push_back(std::make_unique<Tick>(Tick{std::move(link), std::move(fire)}));
}

void StreamSystem::AddTimer(Clock clock, double delaySeconds, double periodSeconds,
                            std::shared_ptr<detail::StreamLink> link, std::function<void()> fire) {
    const TimeState& t = Engine::Current().TimeData();
    const double now = clock == Clock::Scaled ? t.time : t.unscaledTime;
    auto timer = std::make_unique<Timer>();
    timer->link = std::move(link);
    timer->fire = std::move(fire);
    timer->clock = clock;
    timer->due = now + std::max(0.0, delaySeconds);
    timer->period = periodSeconds;
    timer->order = _nextOrder++;
    timer->madeInFrame = t.frameCount;
    _timers.push_back(std::move(timer));
}

void StreamSystem::AddOwner(std::shared_ptr<detail::StreamLink> link, Ref<Object> owner) {
    if (!owner) {
        link->disposed = true;
        return;
    }
    // Stored as a weak_ptr, so watching an owner does not keep a finished subscription's link
    // alive.
    _owned.push_back(Owned{link, owner});
}

void StreamSystem::OnPhase(FramePhase phase) {
    switch (phase) {
        case FramePhase::PhysicsFixedUpdate: RunTicks(Channel::FixedUpdate, "Streams.FixedUpdate"); break;
        case FramePhase::PhysicsEndOfStep: RunTicks(Channel::AfterPhysicsStep, "Streams.AfterPhysicsStep"); break;
        case FramePhase::Streams: RunTicks(Channel::Update, "Streams.Update"); break;
        case FramePhase::LateUpdate: RunTicks(Channel::LateUpdate, "Streams.LateUpdate"); break;
        case FramePhase::Timers: RunTimers(); break;
        default: break;
    }
}

void StreamSystem::OnShutdown() {
    ++s_epoch;
    for (auto& list : _ticks)
        for (auto& tick : list) tick->link->disposed = true;
    for (auto& timer : _timers) timer->link->disposed = true;
}

std::size_t StreamSystem::LiveCount() const {
    std::size_t n = 0;
    for (const auto& list : _ticks)
        for (const auto& tick : list) n += tick->link->IsDisposed() ? 0 : 1;
    // A done timer can still have a live link, since Delay hangs several timers on one.
    for (const auto& timer : _timers) n += timer->done || timer->link->IsDisposed() ? 0 : 1;
    return n;
}

void StreamSystem::DisposeOrphans() {
    std::erase_if(_owned, [](const Owned& o) {
        auto link = o.link.lock();
        if (!link || link->IsDisposed()) return true;
        if (o.owner) return false;
        link->disposed = true;
        return true;
    });
}

void StreamSystem::RunTicks(Channel channel, const char* context) {
    DisposeOrphans();
    auto& list = _ticks[static_cast<int>(channel)];
    ++_running;
    // Entries are read by index up to the old size: a callback may append and move the vector's
    // storage, while Reap cannot shrink it as long as _running is above zero.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tick* tick = list[i].get();
        if (tick->link->IsDisposed()) continue;
        detail::RunGuarded(*tick->link, context, tick->fire);
    }
    --_running;
    Reap();
}

void StreamSystem::RunTimers() {
    DisposeOrphans();
    const TimeState& t = Engine::Current().TimeData();
    std::vector<Timer*> due;
    for (auto& timer : _timers) {
        if (timer->done || timer->link->IsDisposed() || timer->madeInFrame >= t.frameCount) continue;
        const double now = timer->clock == Clock::Scaled ? t.time : t.unscaledTime;
        if (now >= timer->due) due.push_back(timer.get());
    }
    // Equal due times fall back to creation order. First().Delay(1) queues its value and its
    // completion at the same clock time, and this keeps the value first.
    std::sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) {
        return a->due != b->due ? a->due < b->due : a->order < b->order;
    });
    ++_running;
    for (Timer* timer : due) {
        // A timer fired earlier in this pass may have ended this one's subscription.
        if (timer->link->IsDisposed()) continue;
        // The step is taken from the old due, not from the clock, so lateness does not add up.
        // With period 0.5 and due 1.0, firing at 1.7 sets due to 1.5, which is already past, so
        // the next frame fires again.
        if (timer->period >= 0)
            timer->due += timer->period;
        else
            timer->done = true;
        detail::RunGuarded(*timer->link, "Streams.Timer", timer->fire);
    }
    --_running;
    Reap();
}

void StreamSystem::Reap() {
    if (_running > 0) return;
    for (auto& list : _ticks)
        std::erase_if(list, [](const std::unique_ptr<Tick>& tick) { return tick->link->IsDisposed(); });
    std::erase_if(_timers,
                  [](const std::unique_ptr<Timer>& timer) { return timer->done || timer->link->IsDisposed(); });
}

}  // namespace Korvane::Platform
