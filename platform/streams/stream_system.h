// The frame loop's side of streams: per-phase tick lists and the timer queue on the two clocks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/streams/disposable.h"

namespace Korvane::Platform {

enum class Clock { Scaled, Unscaled };

class StreamSystem final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Streams;
    enum class Channel { Update, LateUpdate, FixedUpdate, AfterPhysicsStep };

    static StreamSystem& Current() { return Engine::Current().Subsystem<StreamSystem>(); }

    // `fire` runs once per pass of the channel until the link is disposed. Entries added during a pass first
    // run in the next one.
    void AddTick(Channel channel, std::shared_ptr<detail::StreamLink> link, std::function<void()> fire);
    // Fires at the timers phase of the first frame after this one whose clock reached now + delay. A period of
    // zero or more re-arms it (next due = due + period, at most one firing per frame); a negative one fires
    // once.
    void AddTimer(Clock clock, double delaySeconds, double periodSeconds, std::shared_ptr<detail::StreamLink> link,
                  std::function<void()> fire);
    void AddOwner(std::shared_ptr<detail::StreamLink> link, Ref<Object> owner);

    // Bumped per engine: work posted to the main thread by a subscription of an older engine is dropped.
    static std::uint64_t Epoch() { return s_epoch; }

    StreamSystem();
    void OnPhase(FramePhase phase) override;
    void OnShutdown() override;
    std::size_t LiveCount() const;

private:
    struct Tick {
        std::shared_ptr<detail::StreamLink> link;
        std::function<void()> fire;
    };
    struct Timer {
        std::shared_ptr<detail::StreamLink> link;
        std::function<void()> fire;
        Clock clock;
        double due;
        double period;
        std::uint64_t order;
        std::int64_t madeInFrame;
        bool done = false;
    };
    struct Owned {
        std::weak_ptr<detail::StreamLink> link;
        Ref<Object> owner;
    };

    void RunTicks(Channel channel, const char* context);
    void RunTimers();
    void DisposeOrphans();
    void Reap();

    std::vector<std::unique_ptr<Tick>> _ticks[4];  // unique_ptr: a pass may append while an entry runs
    std::vector<std::unique_ptr<Timer>> _timers;
    std::vector<Owned> _owned;
    std::uint64_t _nextOrder = 1;
    int _running = 0;
    static inline std::uint64_t s_epoch = 0;
};

}  // namespace Korvane::Platform
