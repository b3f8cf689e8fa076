// Fires a configured scene event once after a fixed or random wait, in scaled or real time.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// The wait itself runs as a routine in RoutineController, named after this component's instance
// ID. Length, clock and a copy of the event are fixed when it starts, so editing the fields
// mid-wait affects the next start.
class TimerEvent final : public Platform::Behaviour {
public:
    // StartTimer is registered twice, and the casts pick which overload each entry means.
    static void Reflect(Platform::TypeBuilder<TimerEvent>& type) {
        type.Field("_onStart", &TimerEvent::_onStart)
            .Field("_isRandomTime", &TimerEvent::_isRandomTime)
            .Field("_time", &TimerEvent::_time)
            .Field("_minRandomTime", &TimerEvent::_minRandomTime)
            .Field("_maxRandomTime", &TimerEvent::_maxRandomTime)
            .Field("_ignoreTimeScale", &TimerEvent::_ignoreTimeScale)
            .Field("_onTimerCompleted", &TimerEvent::_onTimerCompleted)
            .Method("StartTimer", static_cast<void (TimerEvent::*)()>(&TimerEvent::StartTimer))
            .Method("StartTimer", static_cast<void (TimerEvent::*)(float)>(&TimerEvent::StartTimer))
            .Method("SetTime", &TimerEvent::SetTime);
    }

    void StartTimer();
    // Replaces a wait still running, which then never fires.
    void StartTimer(float time);
    // Has no effect on a running wait, nor on StartTimer() while _isRandomTime is set.
    void SetTime(float time) { _time = time; }
    // Adds a listener and keeps those already there, configured ones included.
    void SetEvent(std::function<void()> action);

    bool _onStart = false;
    bool _isRandomTime = false;
    float _time = 0;
    // Bounds of the random wait, drawn anew by each StartTimer() call; _time is then ignored.
    float _minRandomTime = 0;
    float _maxRandomTime = 0;
    bool _ignoreTimeScale = false;
    Platform::SceneEvent<> _onTimerCompleted;

protected:
    void Start() override;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
