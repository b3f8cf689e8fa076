// Invoker components: each raises one configured message when a button, a scene event or a clip event
// calls it. The typed ones hold no value: the caller supplies it (a slider's value, a toggle's state).
#pragma once

#include "platform/assets/sprite.h"
#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/data_assets/variables.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {

// Raises its message with no arguments. The field is read at the moment of the call, so
// SetEventMessage takes effect from the next Raise on.
class EventInvokerBase : public Platform::Behaviour {
public:
    void Raise() { EventController::Invoke(_eventMessage); }
    // For code that places invokers; content sets the field.
    void SetEventMessage(EventMessage message) { _eventMessage = message; }

    static void Reflect(Platform::TypeBuilder<EventInvokerBase>& type) {
        type.Field("_eventMessage", &EventInvokerBase::_eventMessage)
            .Method("Raise", static_cast<void (EventInvokerBase::*)()>(&EventInvokerBase::Raise));
    }

protected:
    // Value-initialised to 0, which is SetEquipmentUsageCount in event_message.h and not an empty
    // value, so the field has to be set before Raise means anything else.
    EventMessage _eventMessage{};
};

template <class... T>
class EventInvokerWithParameterBase : public EventInvokerBase {
public:
    using EventInvokerBase::Raise;
    // A Raise declared here would hide the base's Raise(), hence the using-declaration above: both
    // forms stay callable.
    virtual void Raise(T... args) { EventController::Invoke(_eventMessage, args...); }

    template <class Self>
    static void ReflectRaise(Platform::TypeBuilder<Self>& type) {
        // Raise names two overloads here, so its address alone is ambiguous; the cast picks the
        // one that takes T...
        type.Method("Raise", static_cast<void (EventInvokerWithParameterBase::*)(T...)>(
                                 &EventInvokerWithParameterBase::Raise));
    }
};

// The argument types are variadic because they contain commas: EventInvokerFloatFloat passes
// float, float and gets Raise(float, float). The class ends without its semicolon, which each use
// supplies.
#define KORVANE_DECLARE_INVOKER(Name, ...)                                                                     \
    class Name final : public EventInvokerWithParameterBase<__VA_ARGS__> {                                    \
    public:                                                                                                   \
        static void Reflect(Platform::TypeBuilder<Name>& type) { EventInvokerWithParameterBase::ReflectRaise(type); } \
    }

KORVANE_DECLARE_INVOKER(EventInvokerAudioElement, Scripts::DataAssets::AudioElement*);
KORVANE_DECLARE_INVOKER(EventInvokerBool, bool);
KORVANE_DECLARE_INVOKER(EventInvokerFloat, float);
KORVANE_DECLARE_INVOKER(EventInvokerFloatFloat, float, float);
KORVANE_DECLARE_INVOKER(EventInvokerInt, int);
KORVANE_DECLARE_INVOKER(EventInvokerSprite, Platform::Sprite*);
KORVANE_DECLARE_INVOKER(EventInvokerString, std::string);
KORVANE_DECLARE_INVOKER(EventInvokerVariablePopupNames, DataAssets::VariablePopupNames*);
KORVANE_DECLARE_INVOKER(EventInvokerVector2, Platform::Vector2);
KORVANE_DECLARE_INVOKER(EventInvokerVector3, Platform::Vector3);

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
