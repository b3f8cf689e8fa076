// The event actions: raise an event-bus message from a state, with no argument, one string or two floats.
// Their content names carry the area ("StateMachineActions.EventInvokerString"), because the bus's invoker
// components own the plain names.
#pragma once

#include "platform/fsm/fsm_action.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/events/event_message.h"

namespace Korvane::Scripts::StateMachineActions {

class EventInvokerBase : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<EventInvokerBase>& type);

    HelpfulScripts::EventSystem::EventMessage eventMessage{};  // content: "EventMessage"
    bool EveryFrame = false;

protected:
    void OnEnter() override;
    void OnUpdate() override { Raise(); }
    virtual void Raise();
};

template <class T>
class EventInvokerWithParameterBase : public EventInvokerBase {
public:
    template <class Self>
    static void ReflectParameter(Platform::TypeBuilder<Self>& type) {
        type.Field("Parameter", &EventInvokerWithParameterBase::Parameter);
    }
    Platform::FsmVar<T> Parameter;
};

template <class T1, class T2>
class EventInvokerWithParameterBase2 : public EventInvokerBase {
public:
    template <class Self>
    static void ReflectParameters(Platform::TypeBuilder<Self>& type) {
        type.Field("Parameter1", &EventInvokerWithParameterBase2::Parameter1)
            .Field("Parameter2", &EventInvokerWithParameterBase2::Parameter2);
    }
    Platform::FsmVar<T1> Parameter1;
    Platform::FsmVar<T2> Parameter2;
};

// For the messages whose one argument is a string (LoadScene, TalkingHeadShow, SetBossName ...).
class EventInvokerString final : public EventInvokerWithParameterBase<std::string> {
public:
    static void Reflect(Platform::TypeBuilder<EventInvokerString>& type) { ReflectParameter(type); }

protected:
    void Raise() override;
};

// For the (float, float) messages (SetPlayerHealthAttribute, SetBossAttributeHealth ...).
class EventInvokerFloatFloat final : public EventInvokerWithParameterBase2<float, float> {
public:
    static void Reflect(Platform::TypeBuilder<EventInvokerFloatFloat>& type) { ReflectParameters(type); }

protected:
    void Raise() override;
};

}  // namespace Korvane::Scripts::StateMachineActions
