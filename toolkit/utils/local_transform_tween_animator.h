// Moves its own object through a path of marker transforms for a numbered state, firing scene events at
// given times along the way. Paths are taken once, when the component is created; the markers' world
// positions are expressed in this object's own local space and then used as its local position, so content
// places the animated object at its parent's origin, unrotated and unscaled, with the markers as its siblings.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "platform/streams/disposable.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class TransformState {
public:
    class TimeEvent {
    public:
        static void Reflect(Platform::TypeBuilder<TimeEvent>& type) {
            type.Field("_time", &TimeEvent::_time).Field("_engineEvent", &TimeEvent::_engineEvent);
        }
        float _time = 0;
        Platform::SceneEvent<> _engineEvent;
    };

    static void Reflect(Platform::TypeBuilder<TransformState>& type) {
        type.Field("_stateID", &TransformState::_stateID)
            .Field("_transformTargets", &TransformState::_transformTargets)
            .Field("_time", &TransformState::_time)
            .Field("_ease", &TransformState::_ease)
            .Field("_timeEvents", &TransformState::_timeEvents);
    }

    int StateID() const { return _stateID; }
    const std::vector<Platform::Ref<Platform::Transform>>& TransformTargets() const { return _transformTargets; }
    float Time() const { return _time; }
    Platform::Ease Ease() const { return _ease; }
    std::vector<TimeEvent>& TimeEvents() { return _timeEvents; }

    int _stateID = 0;
    std::vector<Platform::Ref<Platform::Transform>> _transformTargets;
    float _time = 0;
    Platform::Ease _ease = Platform::Ease::Linear;
    std::vector<TimeEvent> _timeEvents;
};

class LocalTransformTweenAnimator final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<LocalTransformTweenAnimator>& type) {
        type.Field("_transformStates", &LocalTransformTweenAnimator::_transformStates)
            .Method("SetTransformState", &LocalTransformTweenAnimator::SetTransformStateById);
    }

    void SetTransformState(int stateID, std::function<void()> callback);
    bool IsTransformStateTweening(int stateID) const;
    std::vector<Platform::Tween> GetTransformStateTweenByStateID(int stateID) const;

    std::vector<TransformState> _transformStates;

protected:
    void Awake() override;

private:
    void SetTransformStateById(int stateID) { SetTransformState(stateID, {}); }
    // A state is found by its id; an id no state has is logged and ignored.
    const TransformState* FindState(int stateID) const;

    std::map<int, std::vector<Platform::Vector3>> _positionStates;
    std::map<int, std::vector<Platform::Vector3>> _rotationStates;
    std::map<int, std::string> _tweenIdStates;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
