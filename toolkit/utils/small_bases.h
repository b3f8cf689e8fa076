// Small scene bases: the scene-ready notice, named clip events turned into scene events, and an inert
// placeholder that content still places.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// Tells the scene loader that its scene is ready, at its first frame.
class BaseManager : public Platform::Behaviour {
protected:
    void Start() override;
};

class AnimationEventActions final : public Platform::Behaviour {
public:
    struct EventName {
        std::string _name;
        Platform::SceneEvent<> _event;
        const std::string& Name() const { return _name; }
        const Platform::SceneEvent<>& Event() const { return _event; }
        static void Reflect(Platform::TypeBuilder<EventName>& type) {
            type.Field("_name", &EventName::_name).Field("_event", &EventName::_event);
        }
    };

    // Clip events call this by name: every entry of that exact name fires, in array order.
    void InvokeAnimationEvent(const std::string& eventName);

    static void Reflect(Platform::TypeBuilder<AnimationEventActions>& type) {
        type.Field("_animationEvents", &AnimationEventActions::_animationEvents)
            .Method("InvokeAnimationEvent", &AnimationEventActions::InvokeAnimationEvent);
    }

    std::vector<EventName> _animationEvents;
};

class InvokeEngineEventDelay final : public Platform::Behaviour {};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
