/*
 * Sends one event and finishes, either on entry or from the update that first brings the summed
 * frame time up to the delay.
 */
#include "platform/fsm/send_event_action.h"

#include "platform/reflect/type_builder.h"
#include "platform/time/time.h"

namespace Korvane::Platform {

void SendEventAction::Reflect(TypeBuilder<SendEventAction>& type) {
    type.Field("sendEvent", &SendEventAction::sendEvent).Field("delay", &SendEventAction::delay);
}

void SendEventAction::OnEnter() {
    // The same object serves every visit, so an earlier visit's time must go.
    _elapsed = 0;
    if (delay.IsNone() || delay.Value() <= 0) {
        SendEvent(sendEvent);
        Finish();
    }
}

void SendEventAction::OnUpdate() {
    _elapsed += Time::deltaTime();
    if (_elapsed < delay.Value()) return;
    SendEvent(sendEvent);
    Finish();
}

KORVANE_REGISTER_FSM_ACTION(SendEventAction, FsmAction);

}  // namespace Korvane::Platform
