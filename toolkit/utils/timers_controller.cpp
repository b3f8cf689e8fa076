/*
 * Runs tagged countdowns from two static maps, one with the seconds left and one with the state of
 * each tick chain. StartTimer stores the seconds and schedules a single unscaled tick; each tick
 * takes one second off and schedules the next, until one finds nothing left and EndCountdown
 * removes the tag and runs its action. Bound fields and added end actions poll the seconds map
 * every frame and take a missing tag as the end, so the timer has to be started before they are
 * attached. Their subscriptions and the pending ticks sit in DisposablesController under string
 * tags.
 */
#include "toolkit/utils/timers_controller.h"

#include <cmath>
#include <cstdint>
#include <exception>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/log/debug.h"
#include "platform/streams/stream.h"
#include "toolkit/utils/disposables_controller.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

// Registered during static initialization, so the maps are emptied on an engine reset without any
// caller having to ask for it.
const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { TimersController::ResetForEngine(); });
    return true;
}();

// Keys both _countdowns and the disposables registry, while _timers uses the bare tag. Mixing the
// two forms makes a lookup miss.
const std::string kTimerKeyPrefix = "[TimersController]: ";

// An exception_ptr can't be read directly, so it is rethrown here to reach its message. A null
// pointer logs nothing.
void LogError(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Platform::Debug::LogError(fmt::format("[TimersController] OnError: {0}", e.what()));
    } catch (...) {
        Platform::Debug::LogError("[TimersController] OnError: unknown error");
    }
}

// Equal keys must give equal text, since that text decides whether an added action replaces an
// earlier one. Method bytes take two hex digits each, so 0x0a reads "0a" and not "a".
std::string KeyText(const Platform::HandlerKey& key) {
    std::string text = fmt::format("{0}", key.ownerId);
    for (unsigned char byte : key.method) text += fmt::format("{:02x}", byte);
    return text + fmt::format("{0}", key.closureId);
}

// The 0 to 59 part of a duration, which Bind compares to decide on a redraw: 125.7 gives 5, and
// negative input gives 0.
int SecondsComponent(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::floor(std::max(seconds, 0.0)));
    return static_cast<int>(whole % 60);
}

}  // namespace

// One countdown's tick chain: every tick subscribes the next, so a long hitch gives one tick, not a burst.
// The pending tick is kept under "[TimersController]: {tag}" in the tagged-disposables registry.
struct TimersController::Countdown {
    // Stops a tick that is already being delivered when its countdown is replaced or ended.
    bool cancelled = false;
    Action onTimerEnd;
};

void TimersController::ResetForEngine() {
    // Ticks hold only weak pointers, so dropping the countdowns here also makes the ticks still
    // pending do nothing.
    _timers.clear();
    _countdowns.clear();
}

std::string TimersController::StartTimer(double timeLeft, const std::string& timerTag, Action onTimerEnd) {
    const std::string key = kTimerKeyPrefix + timerTag;
    // Restarting a tag drops the old countdown without running its end action. The flag is set
    // before the disposal so that the old chain can't schedule another tick.
    if (auto it = _countdowns.find(key); it != _countdowns.end()) {
        it->second->cancelled = true;
        DisposablesController::DisposeByTag(key);
        _countdowns.erase(it);
    }
    // Overwritten, not erased first, so fields and end actions already waiting on this tag carry
    // on with the new countdown.
    _timers[timerTag] = timeLeft;
    auto countdown = std::make_shared<Countdown>();
    countdown->onTimerEnd = std::move(onTimerEnd);
    _countdowns[key] = countdown;
    // Zero or less ends at the next frame; otherwise the first tick comes one real second from now.
    ScheduleTick(timerTag, countdown, timeLeft > 0 ? 1.f : 0.f);
    return timerTag;
}

void TimersController::ScheduleTick(const std::string& timerTag, const std::shared_ptr<Countdown>& countdown,
                                    float dueSeconds) {
    // A strong pointer here would let a pending tick keep a countdown alive after the map has let
    // it go.
    std::weak_ptr<Countdown> weak = countdown;
    Platform::Disposable tick = Platform::Streams::Timer(dueSeconds, Platform::Clock::Unscaled)
                                    .Subscribe(
                                        [timerTag, weak](const std::int64_t&) {
                                            auto self = weak.lock();
                                            if (!self || self->cancelled) return;
                                            auto it = _timers.find(timerTag);
                                            // The check comes before the subtraction, so zero is
                                            // shown for a full second: a start at 3 goes to 2, 1
                                            // and 0 on the first three ticks and ends on the
                                            // fourth.
                                            if (it != _timers.end() && it->second > 0) {
                                                it->second -= 1;
                                                ScheduleTick(timerTag, self, 1.f);
                                                return;
                                            }
                                            EndCountdown(timerTag, self);
                                        },
                                        {}, LogError);
    // Must be the same tag that StartTimer disposes, or a restart would leave the old tick
    // subscribed.
    DisposablesController::TagDisposable(std::move(tick), kTimerKeyPrefix + timerTag);
}

void TimersController::EndCountdown(const std::string& timerTag, const std::shared_ptr<Countdown>& countdown) {
    const std::string key = kTimerKeyPrefix + timerTag;
    // Compares the pointer as well as the key, so a newer countdown under the same tag is left in
    // place.
    if (auto it = _countdowns.find(key); it != _countdowns.end() && it->second == countdown) _countdowns.erase(it);
    countdown->cancelled = true;
    // This is the signal that the polling subscriptions wait for. It comes before the action, so
    // an action that asks for this tag finds no timer. If the action restarts the tag at once, the
    // pollers never see the gap and go on waiting.
    _timers.erase(timerTag);
    // A countdown the action starts under this tag is a new one: nothing of this one touches it afterwards.
    if (Action action = std::move(countdown->onTimerEnd)) action();
}

double TimersController::GetTimeLeftByTag(const std::string& timerTag) {
    if (auto it = _timers.find(timerTag); it != _timers.end()) return it->second;
    Platform::Debug::LogError("[TimersController]: There is no timer with the same tag");
    return -1;
}

void TimersController::AddOnTimerEndAction(const std::string& timerTag, Action onTimerEnd,
                                           Platform::HandlerKey key) {
    // Without this check an unknown tag would count as already ended, and the action would run on
    // the next update.
    if (!_timers.contains(timerTag)) {
        Platform::Debug::LogError("[TimersController]: First create a timer with the same tag");
        return;
    }
    // Built from the handler key alone, without the timer tag, so an equal action has one wait
    // across all timers.
    const std::string tag = fmt::format("[TimersController]: Action Id {0}", KeyText(key));
    DisposablesController::TagDisposable(
        Platform::Streams::EveryUpdate()
            .Where([timerTag](const Platform::Unit&) { return !_timers.contains(timerTag); })
            .First()
            .Subscribe(
                [onTimerEnd](const Platform::Unit&) {
                    if (onTimerEnd) onTimerEnd();
                },
                {}, LogError),
        tag);
}

void TimersController::BindTextFieldToFormattedTimer(const std::string& timerTag, Platform::Text* textField,
                                                     Action onTimerEnd) {
    // The explicit template argument matters: a plain call would prefer this non-template overload
    // and recurse without end.
    BindTextFieldToFormattedTimer<Platform::Text>(timerTag, textField, std::move(onTimerEnd));
}

void TimersController::Bind(const std::string& timerTag, Platform::Ref<Platform::Object> field,
                            std::function<void(const std::string&)> show, Action onTimerEnd) {
    if (!_timers.contains(timerTag)) {
        Platform::Debug::LogError("[TimersController]: First create a timer with the same tag");
        return;
    }
    // A missing field is skipped silently, unlike a missing timer, which is logged.
    if (!field) return;
    const double left = _timers[timerTag];
    show(GetTextTimeFormat(left));
    // Held by pointer because the callback's own captures are const, yet it has to remember the
    // last value shown.
    auto shownSeconds = std::make_shared<int>(SecondsComponent(left));
    // The field's ID alone is the key, so a field follows one timer at a time, whichever tag it
    // was bound to.
    const std::string key = fmt::format("{0}", field.Id());
    auto done = std::make_shared<bool>(false);
    DisposablesController::TagDisposable(
        Platform::Streams::EveryUpdate().Subscribe(
            [timerTag, field, show, onTimerEnd, shownSeconds, done, key](const Platform::Unit&) {
                if (*done) return;
                auto it = _timers.find(timerTag);
                // A destroyed field ends the binding just as a finished timer does, but then
                // onTimerEnd is not run.
                if (it != _timers.end() && field) {
                    const int seconds = SecondsComponent(it->second);
                    if (seconds != *shownSeconds) {
                        *shownSeconds = seconds;
                        show(GetTextTimeFormat(it->second));
                    }
                    return;
                }
                *done = true;
                // Disposed before the action runs, so a new binding that the action makes for this
                // field under the same key is not removed with the old one.
                DisposablesController::DisposeByTag(key);
                if (field && onTimerEnd) onTimerEnd();
            },
            {}, LogError),
        key);
}

// Fractions are cut off, so 59.9 reads "00:59". 93784 seconds is 86400 + 7200 + 180 + 4 and reads
// "01:02:03:04".
std::string TimersController::GetTextTimeFormat(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::floor(std::max(seconds, 0.0)));
    const std::int64_t days = whole / 86400;
    const int hours = static_cast<int>(whole / 3600 % 24);
    const int minutes = static_cast<int>(whole / 60 % 60);
    const int secs = static_cast<int>(whole % 60);
    if (days > 0) return fmt::format("{:02}:{:02}:{:02}:{:02}", days, hours, minutes, secs);
    if (hours > 0) return fmt::format("{:02}:{:02}:{:02}", hours, minutes, secs);
    return fmt::format("{:02}:{:02}", minutes, secs);
}

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
