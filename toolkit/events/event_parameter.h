// A message paired with one argument, for data assets that raise configured messages on their occasions.
#pragma once

#include "platform/reflect/type_builder.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/event_message.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {

template <class T>
struct EventParameter {
    EventSystem::EventMessage _eventMessage{};
    T _parameter{};

    EventSystem::EventMessage EventMessage() const { return _eventMessage; }
    const T& Parameter() const { return _parameter; }

    static void Reflect(Platform::TypeBuilder<EventParameter>& type) {
        type.Field("_eventMessage", &EventParameter::_eventMessage).Field("_parameter", &EventParameter::_parameter);
    }
};

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
