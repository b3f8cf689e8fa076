// Listener components: each forwards one configured message to a scene event while it is enabled.
#pragma once

#include "platform/assets/sprite.h"
#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/core/scene_object.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/data_assets/variables.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {

// Ties the subscription to the component's enabled state and leaves the kind of handler to the
// derived classes, since its type depends on the arguments the message carries.
class BaseEventListener : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<BaseEventListener>& type) {
        type.Field("_eventMessage", &BaseEventListener::_eventMessage);
    }
    // For code that places listeners; content sets the field. Read at the next enable and disable.
    void SetEventMessage(EventMessage message) { _eventMessage = message; }

protected:
    // The message is read at each of these steps, so a changed field takes effect at the next enable.
    void OnEnable() override { AddListener(); }
    void OnDisable() override { RemoveListener(); }

    // Empty, so the base alone subscribes to nothing. A derived class overrides both hooks
    // together: whatever AddListener registers, RemoveListener has to take back.
    virtual void AddListener() {}
    virtual void RemoveListener() {}

    EventMessage _eventMessage{};
};

// The listener for messages without arguments. It stands apart from the template below but works
// the same way.
class EventListener final : public BaseEventListener {
public:
    // Describes only the scene event; _eventMessage is described by the base's Reflect.
    static void Reflect(Platform::TypeBuilder<EventListener>& type) {
        type.Field("_engineEvent", &EventListener::_engineEvent);
    }
    // Handed out by reference, so handlers added through it land on the very event that
    // InvokeEngineListener fires.
    Platform::SceneEvent<>& EngineEvent() { return _engineEvent; }

protected:
    // The object, the member function and the name string are repeated in RemoveListener. Change
    // them in both places, or the removal no longer describes what was added.
    void AddListener() override {
        EventController::AddListener(_eventMessage, this, &EventListener::InvokeEngineListener, "InvokeEngineListener");
    }
    void RemoveListener() override {
        EventController::RemoveListener(_eventMessage, this, &EventListener::InvokeEngineListener,
                                        "InvokeEngineListener");
    }

private:
    void InvokeEngineListener() { _engineEvent.Invoke(); }

    Platform::SceneEvent<> _engineEvent;
};

// T... sets the handler's parameters and the scene event's signature at once, so the two can't
// drift apart: with float, float the handler takes two floats and passes them to a
// SceneEvent<float, float>.
template <class... T>
class BaseParameterEventListener : public BaseEventListener {
public:
    Platform::SceneEvent<T...>& EngineEvent() { return _engineEvent; }

    template <class Self>
    static void ReflectEvent(Platform::TypeBuilder<Self>& type) {
        // The pointer is to the base's member although the builder is for the concrete class Self,
        // because the field lives in this template and the declared classes add none of their own.
        type.Field("_engineEvent", &BaseParameterEventListener::_engineEvent);
    }

protected:
    void AddListener() override {
        // InvokeEngineListener is virtual, so a call through this member pointer reaches a derived
        // class's override if there is one.
        EventController::AddListener(_eventMessage, this, &BaseParameterEventListener::InvokeEngineListener,
                                     "InvokeEngineListener");
    }
    void RemoveListener() override {
        EventController::RemoveListener(_eventMessage, this, &BaseParameterEventListener::InvokeEngineListener,
                                        "InvokeEngineListener");
    }
    virtual void InvokeEngineListener(T... args) { _engineEvent.Invoke(args...); }

    Platform::SceneEvent<T...> _engineEvent;
};

// Needs only a name and the argument types: subscription, forwarding and the event all come from
// the template. Reflect is the one member written per class, as its builder is typed by the
// concrete class.
#define KORVANE_DECLARE_LISTENER(Name, ...)                                                                 \
    class Name final : public BaseParameterEventListener<__VA_ARGS__> {                                    \
    public:                                                                                                \
        static void Reflect(Platform::TypeBuilder<Name>& type) { BaseParameterEventListener::ReflectEvent(type); } \
    }

KORVANE_DECLARE_LISTENER(EventListenerAudioElement, Scripts::DataAssets::AudioElement*);
// The counterpart of EventInvokerBool, though the two names differ; both carry a bool.
KORVANE_DECLARE_LISTENER(EventListenerBoolean, bool);
KORVANE_DECLARE_LISTENER(EventListenerFloat, float);
KORVANE_DECLARE_LISTENER(EventListenerFloatFloat, float, float);
KORVANE_DECLARE_LISTENER(EventListenerSceneObject, Platform::SceneObject*);
KORVANE_DECLARE_LISTENER(EventListenerObject, Platform::Object*);
KORVANE_DECLARE_LISTENER(EventListenerSprite, Platform::Sprite*);
KORVANE_DECLARE_LISTENER(EventListenerString, std::string);
KORVANE_DECLARE_LISTENER(EventListenerVariablePopupNames, DataAssets::VariablePopupNames*);
KORVANE_DECLARE_LISTENER(EventListenerVector2, Platform::Vector2);
KORVANE_DECLARE_LISTENER(EventListenerVector3, Platform::Vector3);

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
