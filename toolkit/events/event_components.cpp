/*
 * Registers the event listener and invoker components, each with its direct parent class. It holds
 * no logic of its own; the behaviour lives in the classes from the two included headers.
 */
#include "toolkit/events/event_invokers.h"
#include "toolkit/events/event_listeners.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {

// Each typed listener sits directly under BaseEventListener, so they are siblings:
// EventListenerFloat is not registered as a kind of EventListener.
KORVANE_REGISTER_COMPONENT(BaseEventListener, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(EventListener, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerAudioElement, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerBoolean, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerFloat, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerFloatFloat, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerSceneObject, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerObject, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerSprite, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerString, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerVariablePopupNames, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerVector2, BaseEventListener);
KORVANE_REGISTER_COMPONENT(EventListenerVector3, BaseEventListener);

// The invokers follow the same flat shape under their own base. The two lists are not mirror
// images: EventInvokerInt has no listener of the same suffix here, while EventListenerObject and
// EventListenerSceneObject have no such invoker.
KORVANE_REGISTER_COMPONENT(EventInvokerBase, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(EventInvokerAudioElement, EventInvokerBase);
KORVANE_REGISTER_COMPONENT(EventInvokerBool, EventInvokerBase);
KORVANE_REGISTER_COMPONENT(EventInvokerFloat, EventInvokerBase);
KORVANE_REGISTER_COMPONENT(EventInvokerFloatFloat, EventInvokerBase);
KORVANE_REGISTER_COMPONENT(EventInvokerInt, EventInvokerBase);
KORVANE_REGISTER_COMPONENT(EventInvokerSprite, EventInvokerBase);
KORVANE_REGISTER_COMPONENT(EventInvokerString, EventInvokerBase);
KORVANE_REGISTER_COMPONENT(EventInvokerVariablePopupNames, EventInvokerBase);
KORVANE_REGISTER_COMPONENT(EventInvokerVector2, EventInvokerBase);
KORVANE_REGISTER_COMPONENT(EventInvokerVector3, EventInvokerBase);

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
