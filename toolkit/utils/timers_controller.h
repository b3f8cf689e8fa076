// Countdowns by tag in seconds that tick once per real second whatever the time scale, and text fields bound
// to them. Main thread only; nothing is saved.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/handler_key.h"
#include "platform/core/ref.h"
#include "platform/streams/disposable.h"
#include "platform/ui/graphic.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class TimersController final {
public:
    using Action = std::function<void()>;

    static std::string StartTimer(double timeLeft, const std::string& timerTag, Action onTimerEnd = {});
    // Seconds left, or -1 with "[TimersController]: There is no timer with the same tag".
    static double GetTimeLeftByTag(const std::string& timerTag);

    // Calls the action once, in the first frame the tag is gone. Adding an equal action (same key) again
    // replaces its earlier wait; a closure is its own key.
    static void AddOnTimerEndAction(const std::string& timerTag, Action onTimerEnd,
                                    Platform::HandlerKey key = Platform::HandlerKey::Closure());
    template <class T>
    static void AddOnTimerEndAction(const std::string& timerTag, T* owner, void (T::*method)()) {
        Platform::Ref<T> self(owner);
        AddOnTimerEndAction(
            timerTag,
            [self, method] {
                if (T* o = self.Get()) (o->*method)();
            },
            Platform::HandlerKey::Member(*owner, method));
    }

    // Shows the countdown in the field and refreshes it when its seconds change; binding a field again
    // replaces its earlier binding. onTimerEnd runs when the tag ends while the field still exists.
    static void BindTextFieldToFormattedTimer(const std::string& timerTag, Platform::Text* textField,
                                              Action onTimerEnd = {});
    template <class Field>
    static void BindTextFieldToFormattedTimer(const std::string& timerTag, Field* textField,
                                              Action onTimerEnd = {}) {
        Platform::Ref<Field> field(textField);
        Bind(timerTag, Platform::Ref<Platform::Object>(textField),
             [field](const std::string& text) {
                 if (Field* f = field.Get()) f->text = text;
             },
             std::move(onTimerEnd));
    }

    // "dd:hh:mm:ss" with days, else "hh:mm:ss" with hours, else "mm:ss"; negative durations read as 0.
    static std::string GetTextTimeFormat(double seconds);

    static void ResetForEngine();

private:
    struct Countdown;
    static void ScheduleTick(const std::string& timerTag, const std::shared_ptr<Countdown>& countdown,
                             float dueSeconds);
    static void EndCountdown(const std::string& timerTag, const std::shared_ptr<Countdown>& countdown);
    static void Bind(const std::string& timerTag, Platform::Ref<Platform::Object> field,
                     std::function<void(const std::string&)> show, Action onTimerEnd);

    static inline std::map<std::string, double> _timers;
    static inline std::map<std::string, std::shared_ptr<Countdown>> _countdowns;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
