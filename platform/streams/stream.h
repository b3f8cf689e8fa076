// Per-frame streams: a source (a frame phase, a timer) and a chain of operators, run when subscribed. A
// Stream value only describes the chain; each Subscribe makes an independent subscription.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/ref.h"
#include "platform/streams/disposable.h"
#include "platform/streams/stream_system.h"
#include "platform/time/main_thread_dispatcher.h"

namespace Korvane::Platform {

struct Unit {
    friend bool operator==(Unit, Unit) { return true; }
};

template <class T>
struct StreamObserver {
    std::function<void(const T&)> onNext;
    std::function<void()> onCompleted;
};

template <class T>
class Stream {
public:
    using Link = std::shared_ptr<detail::StreamLink>;
    // Wires an observer to the source under a link; nothing of the subscription may run once the link is
    // disposed.
    using SubscribeFn = std::function<void(StreamObserver<T>, const Link&)>;

    explicit Stream(SubscribeFn subscribe) : _subscribe(std::move(subscribe)) {}

    Stream Where(std::function<bool(const T&)> predicate) const {
        return Stream([up = _subscribe, predicate](StreamObserver<T> down, const Link& link) {
            up(StreamObserver<T>{[down, predicate](const T& v) {
                                     if (predicate(v)) down.onNext(v);
                                 },
                                 down.onCompleted},
               link);
        });
    }

    // Passes values while the predicate holds; the first that fails completes the stream.
    Stream TakeWhile(std::function<bool(const T&)> predicate) const {
        return Stream([up = _subscribe, predicate](StreamObserver<T> down, const Link& link) {
            Link upstream = detail::StreamLink::ChildOf(link);
            up(StreamObserver<T>{[down, predicate, upstream](const T& v) {
                                     if (predicate(v)) {
                                         down.onNext(v);
                                         return;
                                     }
                                     upstream->disposed = true;
                                     down.onCompleted();
                                 },
                                 [down, upstream] {
                                     upstream->disposed = true;
                                     down.onCompleted();
                                 }},
               upstream);
        });
    }

    Stream Take(int count) const {
        return Stream([up = _subscribe, count](StreamObserver<T> down, const Link& link) {
            Link upstream = detail::StreamLink::ChildOf(link);
            if (count <= 0) {
                upstream->disposed = true;
                StreamSystem::Current().AddTimer(Clock::Unscaled, 0, -1, link, down.onCompleted);
                return;
            }
            auto left = std::make_shared<int>(count);
            up(StreamObserver<T>{[down, upstream, left](const T& v) {
                                     down.onNext(v);
                                     if (--*left > 0 || upstream->IsDisposed()) return;
                                     upstream->disposed = true;
                                     down.onCompleted();
                                 },
                                 [down, upstream] {
                                     upstream->disposed = true;
                                     down.onCompleted();
                                 }},
               upstream);
        });
    }
    Stream First() const { return Take(1); }

    Stream Skip(int count) const {
        return Stream([up = _subscribe, count](StreamObserver<T> down, const Link& link) {
            auto left = std::make_shared<int>(count);
            up(StreamObserver<T>{[down, left](const T& v) {
                                     if (*left > 0) {
                                         --*left;
                                         return;
                                     }
                                     down.onNext(v);
                                 },
                                 down.onCompleted},
               link);
        });
    }

    // Every value and the completion arrive `seconds` later on the given clock, at the timers phase. Values
    // in flight survive an upstream that ends (First().Delay(1) still delivers); disposing drops them.
    Stream Delay(float seconds, Clock clock = Clock::Scaled) const {
        return Stream([up = _subscribe, seconds, clock](StreamObserver<T> down, const Link& link) {
            up(StreamObserver<T>{[down, link, seconds, clock](const T& v) {
                                     StreamSystem::Current().AddTimer(clock, seconds, -1, link,
                                                                      [down, v] { down.onNext(v); });
                                 },
                                 [down, link, seconds, clock] {
                                     StreamSystem::Current().AddTimer(clock, seconds, -1, link, down.onCompleted);
                                 }},
               detail::StreamLink::ChildOf(link));
        });
    }

    // Every value and the completion arrive at the update-streams phase `frames` frames later.
    Stream DelayFrame(int frames) const {
        if (frames <= 0) return *this;
        return Stream([up = _subscribe, frames](StreamObserver<T> down, const Link& link) {
            auto later = [link, frames](std::function<void()> deliver) {
                const std::int64_t at = Engine::Current().TimeData().frameCount + frames;
                Link once = detail::StreamLink::ChildOf(link);
                StreamSystem::Current().AddTick(StreamSystem::Channel::Update, once, [once, at, deliver] {
                    if (Engine::Current().TimeData().frameCount < at) return;
                    once->disposed = true;
                    deliver();
                });
            };
            up(StreamObserver<T>{[down, later](const T& v) { later([down, v] { down.onNext(v); }); },
                                 [down, later] { later(down.onCompleted); }},
               detail::StreamLink::ChildOf(link));
        });
    }

    // Delivers through the main-thread hand-over at the start of the next frame, in order.
    Stream ObserveOnMainThread() const {
        return Stream([up = _subscribe](StreamObserver<T> down, const Link& link) {
            auto post = [link](std::function<void()> deliver) {
                MainThreadDispatcher::Post([link, deliver, epoch = StreamSystem::Epoch()] {
                    if (epoch != StreamSystem::Epoch() || link->IsDisposed()) return;
                    detail::RunGuarded(*link, "Streams.ObserveOnMainThread", deliver);
                });
            };
            up(StreamObserver<T>{[down, post](const T& v) { post([down, v] { down.onNext(v); }); },
                                 [down, post] { post(down.onCompleted); }},
               detail::StreamLink::ChildOf(link));
        });
    }

    // An exception escaping any step ends the subscription and goes to onError (or the log without one).
    Disposable Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = {},
                         std::function<void(std::exception_ptr)> onError = {}) const {
        auto root = std::make_shared<detail::StreamLink>();
        root->onError = std::move(onError);
        // The root owns no observer, so capturing it here makes no cycle.
        _subscribe(StreamObserver<T>{[root, onNext = std::move(onNext)](const T& v) {
                                         if (!root->disposed && onNext) onNext(v);
                                     },
                                     [root, onCompleted = std::move(onCompleted)] {
                                         if (root->disposed) return;
                                         root->disposed = true;
                                         if (onCompleted) onCompleted();
                                     }},
                   root);
        return Disposable(root);
    }

private:
    SubscribeFn _subscribe;
};

// Liveness gating of owner-bound streams. Every variant completes when the owner is destroyed.
enum class StreamGate {
    Always,           // fires every pass
    ObjectActive,     // while the owner's scene object is active in the hierarchy
    ComponentActive,  // as ObjectActive, and while the owner (a behaviour) is enabled
};

namespace Streams {
Stream<Unit> EveryUpdate();
Stream<Unit> EveryLateUpdate();
Stream<Unit> EveryFixedUpdate();
// For a component the gate reads its scene object; a non-scene owner is only checked for liveness.
Stream<Unit> UpdateOf(Ref<Object> owner, StreamGate gate = StreamGate::ObjectActive);
Stream<Unit> LateUpdateOf(Ref<Object> owner, StreamGate gate = StreamGate::ObjectActive);
Stream<Unit> FixedUpdateOf(Ref<Object> owner, StreamGate gate = StreamGate::ObjectActive);
// One value at the next late-update phase (this frame's, when subscribed before it), then completion.
Stream<Unit> NextLateUpdate();
// One value at the end of the next physics step, then completion.
Stream<Unit> AfterNextPhysicsStep();
// One value (0) once the clock advanced dueSeconds, never in the frame it was subscribed; then completion.
Stream<std::int64_t> Timer(float dueSeconds, Clock clock = Clock::Scaled);
// 0, 1, 2 ... every periodSeconds on the clock, at most once per frame.
Stream<std::int64_t> Interval(float periodSeconds, Clock clock = Clock::Scaled);
// One value (0) at the update-streams phase `frames` frames from now, then completion.
Stream<std::int64_t> TimerFrame(int frames);
}  // namespace Streams

}  // namespace Korvane::Platform
