/*
 * Builds the source streams that start a chain. Calling one registers nothing: the lambda in the
 * Stream runs at each subscription, makes a child of the subscriber's link and hands StreamSystem
 * a tick or a timer. A source that ends flags at most that child link, so values still waiting
 * downstream, as in Delay, can be delivered.
 */
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/streams/stream.h"

namespace Korvane::Platform::Streams {

namespace {
using Link = std::shared_ptr<detail::StreamLink>;
using Channel = StreamSystem::Channel;

// A component that is not a Behaviour has no enabled state to read here, so ComponentActive falls
// through to its scene object's state. An owner that is neither a scene object nor a component
// passes.
bool GateOpen(Object& owner, StreamGate gate) {
    if (gate == StreamGate::Always) return true;
    if (auto* so = dynamic_cast<SceneObject*>(&owner)) return so->activeInHierarchy();
    if (auto* component = dynamic_cast<Component*>(&owner)) {
        if (gate == StreamGate::ComponentActive)
            if (auto* behaviour = dynamic_cast<Behaviour*>(component)) return behaviour->isActiveAndEnabled();
        return component->sceneObject().activeInHierarchy();
    }
    return true;
}

// A per-pass source. With an owner it completes on the owner's death; `once` completes after one value.
Stream<Unit> Ticks(Channel channel, Ref<Object> owner, bool hasOwner, StreamGate gate, bool once) {
    return Stream<Unit>([=](StreamObserver<Unit> down, const Link& link) {
        Link own = detail::StreamLink::ChildOf(link);
        StreamSystem::Current().AddTick(channel, own, [=] {
            if (hasOwner) {
                Object* o = owner.Get();
                // hasOwner is separate from the reference, so a null owner completes the stream on
                // the first pass instead of running ungated.
                if (o == nullptr) {
                    own->disposed = true;
                    down.onCompleted();
                    return;
                }
                // A closed gate only skips this pass; values resume once it opens.
                if (!GateOpen(*o, gate)) return;
            }
            if (once) own->disposed = true;
            down.onNext(Unit{});
            if (once) down.onCompleted();
        });
    });
}
}  // namespace

Stream<Unit> EveryUpdate() { return Ticks(Channel::Update, {}, false, StreamGate::Always, false); }
Stream<Unit> EveryLateUpdate() { return Ticks(Channel::LateUpdate, {}, false, StreamGate::Always, false); }
Stream<Unit> EveryFixedUpdate() { return Ticks(Channel::FixedUpdate, {}, false, StreamGate::Always, false); }
Stream<Unit> UpdateOf(Ref<Object> owner, StreamGate gate) {
    return Ticks(Channel::Update, owner, true, gate, false);
}
Stream<Unit> LateUpdateOf(Ref<Object> owner, StreamGate gate) {
    return Ticks(Channel::LateUpdate, owner, true, gate, false);
}
Stream<Unit> FixedUpdateOf(Ref<Object> owner, StreamGate gate) {
    return Ticks(Channel::FixedUpdate, owner, true, gate, false);
}
Stream<Unit> NextLateUpdate() { return Ticks(Channel::LateUpdate, {}, false, StreamGate::Always, true); }
// A frame may run no physics step, and runs none while timeScale is 0, so the value can come many
// frames later.
Stream<Unit> AfterNextPhysicsStep() {
    return Ticks(Channel::AfterPhysicsStep, {}, false, StreamGate::Always, true);
}

Stream<std::int64_t> Timer(float dueSeconds, Clock clock) {
    return Stream<std::int64_t>([=](StreamObserver<std::int64_t> down, const Link& link) {
        Link own = detail::StreamLink::ChildOf(link);
        StreamSystem::Current().AddTimer(clock, dueSeconds, -1, own, [down] {
            down.onNext(0);
            down.onCompleted();
        });
    });
}

Stream<std::int64_t> Interval(float periodSeconds, Clock clock) {
    return Stream<std::int64_t>([=](StreamObserver<std::int64_t> down, const Link& link) {
        auto count = std::make_shared<std::int64_t>(0);
        // Zero, negative, infinite and NaN periods become 0, which fires once in each later frame.
        const double period = std::isfinite(periodSeconds) && periodSeconds > 0 ? periodSeconds : 0.0;
        // The first value waits one full period. Subscribed at clock 0 with period 0.5 and frames
        // 0.3 apart, 0 comes at 0.6 and 1 at 1.2.
        StreamSystem::Current().AddTimer(clock, period, period, detail::StreamLink::ChildOf(link),
                                         [down, count] { down.onNext((*count)++); });
    });
}

Stream<std::int64_t> TimerFrame(int frames) {
    return Stream<std::int64_t>([=](StreamObserver<std::int64_t> down, const Link& link) {
        Link own = detail::StreamLink::ChildOf(link);
        // At frame 10, a count of 0 or less gives 11 and 3 gives 13, so the tick never delivers in
        // the frame it was made.
        const std::int64_t at = Engine::Current().TimeData().frameCount + std::max(1, frames);
        StreamSystem::Current().AddTick(Channel::Update, own, [own, at, down] {
            if (Engine::Current().TimeData().frameCount < at) return;
            own->disposed = true;
            down.onNext(0);
            down.onCompleted();
        });
    });
}

}  // namespace Korvane::Platform::Streams
