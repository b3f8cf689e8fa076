/*
 * Registers StartEventRelay as a component type whose base is Behaviour.
 */
#include "platform/content/start_event_relay.h"

namespace Korvane::Platform {

KORVANE_REGISTER_COMPONENT(StartEventRelay, Behaviour);

}  // namespace Korvane::Platform
