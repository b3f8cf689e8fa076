#include "platform/tween/tween_core.h"

#include <algorithm>
#include <cmath>

namespace Korvane::Platform::detail {

void TweenCore::Fire(std::function<void()> TweenCallbacks::*which, const char* context) {
    if (!callbacks || !((*callbacks).*which)) return;
    // A copy: the callback may replace itself on the handle while it runs.
    const std::function<void()> call = (*callbacks).*which;
    Engine::Guard(context, call);
}

// In a 2 second yoyo, 0.5 seconds into cycle 1 gives t = 0.25, mirrored to 0.75 before easing, so
// the way back retraces the same curve. A zero duration counts as the cycle's end, t = 1.
void TweenCore::ApplyAt(int cycle, float inCycle) {
    float t = duration > 0 ? inCycle / duration : 1.f;
    const bool backward = loopType == LoopType::Yoyo && cycle % 2 == 1;
    if (backward) t = 1 - t;
    Apply(EaseEvaluate(resolvedEase, t), backward);
}

void TweenCore::Goto(float to, bool runCallbacks) {
    if (killed || (complete && to >= elapsed)) return;
    if (!started) {
        started = true;
        resolvedEase = ease == Ease::Unset ? TweenSystem::Current().defaultEase : ease;
        Startup();
        if (speedBased && !nested) {
            const float speed = duration;
            duration = speed > 0 ? Distance() / speed : 0;
        }
        if (runCallbacks && !startFired) {
            startFired = true;
            Fire(&TweenCallbacks::onStart, "Tween.OnStart");
            if (killed) return;
        }
    }
    const int lastCycle = Endless() ? std::numeric_limits<int>::max() : std::max(1, loops) - 1;
    bool finishing = false;
    int cycle = 0;
    float inCycle = 0;
    // The furthest cycle one update may reach: a count of loops far beyond any frame's worth (a unit slip in
    // content) would otherwise ask for billions of cycle ends in one update.
    const int reachable = static_cast<int>(
        std::min(static_cast<double>(loop) + kMaxCyclesPerUpdate, static_cast<double>(lastCycle)));
    bool slowed = false;  // the update stops short of its end; the next ones go on from there
    if (completeRequested) {
        finishing = true;
        cycle = Endless() ? loop : lastCycle;
        if (cycle > reachable) {
            cycle = reachable;
            finishing = false;
            slowed = true;
        }
        inCycle = duration;
        to = duration * static_cast<float>(cycle + 1);
    } else if (duration <= 0) {
        finishing = !Endless();
        cycle = Endless() ? loop : lastCycle;
        if (cycle > reachable) {
            cycle = reachable;
            finishing = false;
        }
        to = 0;
    } else {
        to = std::max(0.f, to);
        // In double and capped: a cycle far shorter than a frame (a unit slip in content) would ask for more
        // cycles than an int holds, or for a billion callbacks in one update. Past the cap the tween runs
        // slow, crossing at most kMaxCyclesPerUpdate cycles per update, and never beyond its last cycle.
        const double cap = std::min(static_cast<double>(loop) + kMaxCyclesPerUpdate, static_cast<double>(lastCycle));
        const double reached = std::floor(static_cast<double>(to) / static_cast<double>(duration));
        if (!Endless() && to >= FullDuration() && static_cast<double>(lastCycle) <= cap) {
            finishing = true;
            to = FullDuration();
            cycle = lastCycle;
            inCycle = duration;
        } else if (reached <= cap) {
            cycle = static_cast<int>(reached);
            inCycle = to - static_cast<float>(cycle) * duration;
        } else {
            cycle = static_cast<int>(cap);
            inCycle = 0;
            to = static_cast<float>(static_cast<double>(duration) * cap);
        }
    }
    while (loop < cycle) {  // cycles crossed going forward
        EndCycle(loop + 1 <= cycle);
        ++loop;
        if (runCallbacks) {
            Fire(&TweenCallbacks::onStep, "Tween.OnStepComplete");
            if (killed) return;
        }
    }
    if (cycle < loop) loop = cycle;  // a sequence playing back
    if (to < elapsed) complete = false;
    elapsed = to;
    ApplyAt(cycle, inCycle);
    if (runCallbacks) {
        inUpdate = true;
        Fire(&TweenCallbacks::onUpdate, "Tween.OnUpdate");
        inUpdate = false;
        if (killed) return;
        if (completeRequested && !finishing && !slowed) {  // Complete() from inside that update: finish now, once
            Goto(elapsed, runCallbacks);
            return;
        }
    }
    if (!finishing || complete) return;
    complete = true;
    completeRequested = false;
    if (runCallbacks) {
        Fire(&TweenCallbacks::onStep, "Tween.OnStepComplete");
        if (killed) return;
        Fire(&TweenCallbacks::onComplete, "Tween.OnComplete");
        if (killed) return;
    }
    if (!nested || killRequested) {
        MarkKilled();
        if (runCallbacks) Fire(&TweenCallbacks::onKill, "Tween.OnKill");
    }
}

void TweenCore::CompleteNow() {
    if (killed || complete) return;
    completeRequested = true;
    if (inUpdate) return;  // the running update finishes it
    Goto(elapsed, true);
}

void TweenCore::KillNow(bool completeFirst) {
    if (killed) return;
    if (completeFirst && !complete) {
        // Kept as a flag because a call from inside OnUpdate returns early: the running Goto then
        // finishes the tween and kills it.
        killRequested = true;
        CompleteNow();
        if (inUpdate || killed) return;
    }
    MarkKilled();
    Fire(&TweenCallbacks::onKill, "Tween.OnKill");
}

// Leaves started set, so the captured start values serve the next run and OnStart does not fire
// again.
void TweenCore::RewindState() {
    if (!started) return;
    ApplyAt(0, 0);
    elapsed = 0;
    loop = 0;
    complete = false;
}

// Grows the timeline to the item's end: at 1, with a delay of 0.5 and two cycles of 2 seconds,
// that is 5.5. An endless child would make it infinite, so Adopt must cut its loops first.
void SequenceCore::Add(float at, Item item) {
    item.at = std::max(0.f, at);
    auto pos = std::upper_bound(items.begin(), items.end(), item.at,
                                [](float t, const Item& i) { return t < i.at; });
    float end = item.at;
    if (item.tween) end += item.tween->delay + item.tween->FullDuration();
    items.insert(pos, std::move(item));
    duration = std::max(duration, end);
}

void SequenceCore::Adopt(const std::shared_ptr<TweenCore>& child) {
    child->nested = true;
    if (child->Endless()) child->loops = 1;
    child->updateType = updateType;
    child->unscaled = unscaled;
    if (relativeChildren) child->relative = true;
}

void SequenceCore::Apply(float progress, bool backward) {
    const float s = progress * duration;
    for (std::size_t i = 0; i < items.size() && !killed; ++i) {
        Item& item = items[i];
        if (!item.tween) {
            if (backward) {
                if (s < item.at) item.fired = false;
            } else if (!item.fired && s >= item.at) {
                // Marked and copied before the call, because the callback may add items and so
                // move the vector's storage.
                item.fired = true;
                const std::function<void()> call = item.callback;
                Engine::Guard("Sequence.Callback", call);
            }
            continue;
        }
        TweenCore& child = *item.tween;
        if (child.killed) continue;
        float local = s - item.at - child.delay;
        // A child not yet reached stays unstarted, so it reads its start values only when its turn
        // comes, after earlier items have run.
        if (local <= 0 && !child.started) continue;
        child.Goto(std::max(0.f, local), !backward);
    }
}

void SequenceCore::EndCycle(bool restartFollows) {
    // Finish the cycle that ends, so callbacks and end values of everything in it happen.
    const bool backward = loopType == LoopType::Yoyo && loop % 2 == 1;
    Apply(backward ? 0.f : 1.f, backward);
    // A yoyo goes back from where it stands and needs no rewind. Otherwise items rewind last to
    // first, so when two tweens drive one property the earlier one's start value is written last.
    if (restartFollows && loopType != LoopType::Yoyo)
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            it->fired = false;
            if (it->tween) it->tween->Rewind();
        }
}

void SequenceCore::Rewind() {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        it->fired = false;
        if (it->tween) it->tween->Rewind();
    }
    elapsed = 0;
    loop = 0;
    complete = false;
}

void SequenceCore::MarkKilled() {
    killed = true;
    for (Item& item : items)
        if (item.tween) item.tween->MarkKilled();
}

TweenSystem& TweenSystem::Current() { return Engine::Current().Subsystem<TweenSystem>(); }

void TweenSystem::Add(const std::shared_ptr<TweenCore>& tween) {
    tween->order = _nextOrder++;
    _tweens.push_back(tween);
}

void TweenSystem::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Tweens)
        Run(false);
    else if (phase == FramePhase::PhysicsTweens)
        Run(true);
}

void TweenSystem::Run(bool fixed) {
    const TimeState& time = Engine::Current().TimeData();
    const float scaled = time.deltaTime;
    const float real = time.unscaledDeltaTime;
    const float step = time.fixedDeltaTime;
    // Reap does nothing while this count is above zero, so indexes and raw pointers stay valid
    // when callbacks kill or add tweens.
    ++_running;
    const std::size_t n = _tweens.size();  // tweens made during the pass wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        TweenCore* t = _tweens[i].get();
        if (t->killed || t->nested) continue;
        // Tested before the paused check, so a paused tween also goes with its target.
        if (t->TargetDead()) {
            t->MarkKilled();  // silently: the things its callbacks would touch are gone
            continue;
        }
        if (!t->playing || t->complete || (t->updateType == UpdateType::Fixed) != fixed) continue;
        const float dt = fixed ? step : (t->unscaled ? real : scaled);
        Engine::Guard("Tween.Update", [&] { t->Advance(dt); });
    }
    --_running;
    Reap();
}

void TweenSystem::Reap() {
    if (_running > 0) return;
    // A nested tween only leaves the registry here; its sequence's item still owns it.
    std::erase_if(_tweens, [](const std::shared_ptr<TweenCore>& t) { return t->killed || t->nested; });
}

void TweenSystem::OnShutdown() {
    for (auto& t : _tweens) t->MarkKilled();
    _tweens.clear();
}

}  // namespace Korvane::Platform::detail
