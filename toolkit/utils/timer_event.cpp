#include "toolkit/utils/timer_event.h"

#include <fmt/format.h>

#include "platform/random/random.h"
#include "platform/routines/routine.h"
#include "toolkit/utils/routine_controller.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

// The wait outlives the component: it keeps a copy of the event as it stood at the start, and fires the
// component's own event instead while the component is still there. Dead listeners are skipped either way.
Platform::Routine WaitAndFire(Platform::Ref<TimerEvent> self, Platform::SceneEvent<> snapshot, float time,
                              bool realtime) {
    if (realtime)
        co_await Platform::WaitForSecondsRealtime{time};
    else
        co_await Platform::WaitForSeconds{time};
    if (TimerEvent* component = self.Get())
        component->_onTimerCompleted.Invoke();
    else
        snapshot.Invoke();
}

}  // namespace

void TimerEvent::Start() {
    if (_onStart) StartTimer();
}

void TimerEvent::StartTimer() {
    StartTimer(_isRandomTime ? Platform::Random::Range(_minRandomTime, _maxRandomTime) : _time);
}

void TimerEvent::StartTimer(float time) {
    RoutineController::StartRoutine(
        WaitAndFire(Platform::Ref<TimerEvent>(this), _onTimerCompleted, time, _ignoreTimeScale),
        fmt::format("{0}TimerRoutine", GetInstanceID()));
}

void TimerEvent::SetEvent(std::function<void()> action) { _onTimerCompleted.AddListener(std::move(action)); }

KORVANE_REGISTER_COMPONENT(TimerEvent, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
