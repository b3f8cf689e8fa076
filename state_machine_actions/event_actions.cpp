/*
 * Raises messages on the event controller from a state machine, with no argument, one string or
 * two floats. The base class handles the timing, at enter and then finishing unless EveryFrame is
 * set, while the derived actions differ only in what Raise passes along.
 */
#include "state_machine_actions/event_actions.h"

#include "toolkit/events/event_controller.h"

namespace Korvane::Scripts::StateMachineActions {

using HelpfulScripts::EventSystem::EventController;

void EventInvokerBase::Reflect(Platform::TypeBuilder<EventInvokerBase>& type) {
    // The described name is EventMessage although the member is eventMessage; the two spellings
    // are independent.
    type.Field("EventMessage", &EventInvokerBase::eventMessage)
        .Field("EveryFrame", &EventInvokerBase::EveryFrame);
}

void EventInvokerBase::OnEnter() {
    Raise();
    if (!EveryFrame) Finish();
}

void EventInvokerBase::Raise() {
    EventController::Invoke(eventMessage);
}

void EventInvokerString::Raise() {
    // The parameter is read at each raise, so a repeating action sends its current value.
    EventController::Invoke(eventMessage, Parameter.Value());
}

void EventInvokerFloatFloat::Raise() {
    EventController::Invoke(eventMessage, Parameter1.Value(), Parameter2.Value());
}

KORVANE_REGISTER_TYPE_(EventInvokerBase, Platform::FsmAction, "StateMachineActions.EventInvokerBase",
                       Platform::TypeKind::Action);
KORVANE_REGISTER_TYPE_(EventInvokerString, EventInvokerBase, "StateMachineActions.EventInvokerString",
                       Platform::TypeKind::Action);
KORVANE_REGISTER_TYPE_(EventInvokerFloatFloat, EventInvokerBase, "StateMachineActions.EventInvokerFloatFloat",
                       Platform::TypeKind::Action);

}  // namespace Korvane::Scripts::StateMachineActions
