/*
 * Raises the scene-ready message and fires designer-set events by name.
 */
#include "toolkit/utils/small_bases.h"

#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// A subclass that overrides Start must call this one, or HideSceneLoaderFader is not raised.
void BaseManager::Start() { EventSystem::EventController::Raise<EventSystem::EventMessage::HideSceneLoaderFader>(); }

void AnimationEventActions::InvokeAnimationEvent(const std::string& eventName) {
    // A copy: a fired event may change the component's entries.
    const std::vector<EventName> entries = _animationEvents;
    // Names are compared exactly, including case. An unknown name, or an entry with nothing
    // attached to its event, is passed over silently.
    for (const EventName& entry : entries)
        if (entry._name == eventName && entry._event.HasAny()) entry._event.Invoke();
}

KORVANE_REGISTER_COMPONENT(BaseManager, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AnimationEventActions, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(InvokeEngineEventDelay, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
