// The registry entries behind Tween handles. Internal to the tween module.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace Korvane::Platform::detail {

struct TweenCallbacks {
    std::function<void()> onStart, onUpdate, onStep, onComplete, onKill;
    TweenId id;
};

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Cycles one update may cross; a tween whose cycles are shorter than that many per frame runs slow.
    static constexpr int kMaxCyclesPerUpdate = 1000;

    // Fields in the order one update reads them, so a running tween touches as few cache lines as possible;
    // ids and callbacks, rarely read, live behind a pointer.
    float duration = 0;  // one cycle; a speed until the first update when speedBased
    float delay = 0;
    float delayElapsed = 0;
    float elapsed = 0;  // after the delay, loops included
    int loops = 1;
    int loop = 0;  // the current cycle
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    UpdateType updateType = UpdateType::Normal;
    bool unscaled = false;
    bool relative = false;
    bool speedBased = false;
    bool started = false;
    bool startFired = false;
    bool playing = true;
    bool complete = false;
    bool killed = false;
    bool nested = false;  // owned by a sequence
    bool inUpdate = false;
    bool completeRequested = false;
    bool killRequested = false;
    Ref<Object> target;
    Ref<Object> link;
    std::unique_ptr<TweenCallbacks> callbacks;
    std::uint64_t order = 0;

    const TweenId& Id() const {
        static const TweenId none;
        return callbacks ? callbacks->id : none;
    }
    TweenCallbacks& Callbacks() {
        if (!callbacks) callbacks = std::make_unique<TweenCallbacks>();
        return *callbacks;
    }
    bool Endless() const { return loops < 0; }
    float FullDuration() const {
        return Endless() ? std::numeric_limits<float>::infinity() : duration * static_cast<float>(loops);
    }
    bool TargetDead() const { return (!target.IsEmpty() && !target) || (!link.IsEmpty() && !link); }

    // Top-level step: the delay, then the timeline.
    void Advance(float dt) {
        if (delayElapsed < delay) {
            delayElapsed += dt;
            if (delayElapsed < delay) return;
            dt = delayElapsed - delay;
            delayElapsed = delay;
        }
        const float to = elapsed + dt;
        // The common step, inside one cycle with nothing to call back, skips the general walk.
        if (started && !callbacks && !completeRequested && duration > 0 && (Endless() || to < FullDuration())) {
            // Compared, never converted: for a tiny duration the quotient is no int.
            const double reached = static_cast<double>(to) / static_cast<double>(duration);
            if (reached >= static_cast<double>(loop) && reached < static_cast<double>(loop) + 1.0) {
                const int cycle = loop;
                elapsed = to;
                float t = (to - static_cast<float>(cycle) * duration) / duration;
                const bool backward = loopType == LoopType::Yoyo && (cycle & 1) == 1;
                if (backward) t = 1 - t;
                Apply(EaseEvaluate(resolvedEase, t), backward);
                return;
            }
        }
        Goto(to, true);
    }
    // Moves to `to` seconds after the delay, running callbacks when asked (not while a sequence plays back).
    void Goto(float to, bool runCallbacks);
    void CompleteNow();
    void KillNow(bool completeFirst);
    // Silent: no callbacks. Nested tweens go with their sequence.
    virtual void MarkKilled() { killed = true; }

    // ---- what a kind of tween provides ----
    virtual void Startup() {}  // capture start values, resolve relative ends
    // progress: the eased position in the cycle (may overshoot [0, 1]); backward: a yoyo cycle.
    virtual void Apply(float progress, bool backward) = 0;
    virtual float Distance() const { return 0; }  // for speed-based tweens
    virtual void EndCycle(bool /*restartFollows*/) {}  // incremental shifts, sequence rewinds
    virtual void Rewind() { RewindState(); }

protected:
    void RewindState();
    void Fire(std::function<void()> TweenCallbacks::*which, const char* context);

    Ease resolvedEase = Ease::Linear;

private:
    void ApplyAt(int cycle, float inCycle);
};

class SequenceCore final : public TweenCore {
public:
    struct Item {
        float at = 0;
        std::shared_ptr<TweenCore> tween;  // or a callback
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> items;  // timeline order; equal times keep insertion order
    float lastAppendAt = 0;
    bool relativeChildren = false;

    SequenceCore() { ease = Ease::Linear; }
    void Add(float at, Item item);
    void Adopt(const std::shared_ptr<TweenCore>& child);
    void Apply(float progress, bool backward) override;
    void EndCycle(bool restartFollows) override;
    void Rewind() override;
    void MarkKilled() override;
};

// The engine's registry of running tweens.
class TweenSystem final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Tweens;
    static TweenSystem& Current();

    void Add(const std::shared_ptr<TweenCore>& tween);
    void OnPhase(FramePhase phase) override;
    void OnShutdown() override;

    // Top-level tweens that are not killed, in creation order.
    template <class F>
    void ForEachLive(F&& visit) {
        const std::size_t n = _tweens.size();
        for (std::size_t i = 0; i < n; ++i) {
            TweenCore* t = _tweens[i].get();
            if (!t->killed && !t->nested) visit(*t);
        }
    }
    template <class F>
    void ForEachPointer(F&& visit) {
        const std::size_t n = _tweens.size();
        for (std::size_t i = 0; i < n; ++i) visit(_tweens[i]);
    }
    std::size_t EntryCount() const { return _tweens.size(); }

    Ease defaultEase = Ease::OutQuad;

private:
    void Run(bool fixed);
    void Reap();

    std::vector<std::shared_ptr<TweenCore>> _tweens;
    std::uint64_t _nextOrder = 1;
    int _running = 0;
};

}  // namespace Korvane::Platform::detail
