// Scene components that connect scene objects to shared variables without code: assign components follow
// a variable and hand each newly published value to a scene event; attach components publish a value of
// their own scene at their start step; the timeline pair binds an object to a named track.
#pragma once

#include <string>

#include "platform/anim/playable_director.h"
#include "platform/assets/asset_reference.h"
#include "platform/assets/assets.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/variables.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

// ---- assign ----

template <class TVar>
class AssignVariableBase : public Platform::Behaviour {
public:
    using T = typename TVar::ValueType;
    Platform::SceneEvent<T>& OnVariableExistEvent() { return _onVariableExist; }

    // Self is the concrete component, so its own type builder records the fields declared in this
    // base. Each concrete class has to call this from its Reflect, or these fields are not
    // described.
    template <class Self>
    static void ReflectBase(Platform::TypeBuilder<Self>& type) {
        type.Field("_variable", &AssignVariableBase::_variable)
            .Field("_onVariableExist", &AssignVariableBase::_onVariableExist);
    }

    // Keep this unchanged while the component is enabled: OnDisable removes the handler from
    // whatever variable is held at that time, not from the one OnEnable used.
    Platform::Ref<TVar> _variable;
    Platform::SceneEvent<T> _onVariableExist;

protected:
    // Only sets made while enabled reach it: the value held at enable time is not handed over.
    void OnEnable() override {
        // Subscribing at enable lets this component hear an attach component that publishes in its
        // later Start. One enabled after that Start waits for the next set.
        if (TVar* variable = _variable.Get()) variable->OnChange.Add(this, &AssignVariableBase::OnVariableExist);
    }
    void OnDisable() override {
        if (TVar* variable = _variable.Get()) variable->OnChange.Remove(this, &AssignVariableBase::OnVariableExist);
    }
    // The handler is registered through a pointer to this virtual method, so a notification
    // reaches the override in SceneObjectAssign.
    virtual void OnVariableExist(T value) {
        // An absent object is dropped, so clearing the variable raises no event and listeners keep
        // what they were last given. A numeric variable used here would lose its zero in the same
        // way.
        if (value) _onVariableExist.Invoke(value);
    }
};

// Follows a variable as AssignVariableBase does, but names it by asset reference and loads it at
// the first enable. The loaded variable stays in _variable, so later enables subscribe again
// without another load.
template <class TVar>
class AssignVariableByAssetReferenceBase : public Platform::Behaviour {
public:
    using T = typename TVar::ValueType;

    template <class Self>
    static void ReflectBase(Platform::TypeBuilder<Self>& type) {
        type.Field("_variableAssetReference", &AssignVariableByAssetReferenceBase::_variableAssetReference)
            .Field("_onVariableExist", &AssignVariableByAssetReferenceBase::_onVariableExist);
    }

    // Read only while _variable is empty; changing it after a successful load does not switch the
    // component to another variable.
    Platform::AssetReference _variableAssetReference;
    Platform::SceneEvent<T> _onVariableExist;
    Platform::Ref<TVar> _variable;  // the loaded variable, kept (variables are never unloaded)

protected:
    void OnEnable() override {
        // The load blocks, so the subscription below is in place before OnEnable returns. If it
        // yields nothing, no handler is added and the next enable tries again.
        if (!_variable) _variable = Platform::Assets::LoadAssetBlocking<TVar>(_variableAssetReference);
        if (TVar* variable = _variable.Get())
            variable->OnChange.Add(this, &AssignVariableByAssetReferenceBase::OnVariableExist);
    }
    // Does not load: after a failed load in OnEnable there is no handler to take back.
    void OnDisable() override {
        if (TVar* variable = _variable.Get())
            variable->OnChange.Remove(this, &AssignVariableByAssetReferenceBase::OnVariableExist);
    }
    virtual void OnVariableExist(T value) {
        if (value) _onVariableExist.Invoke(value);
    }
};

// The scene-object assigns also hand over the object's transform, after the base event.
template <class Base>
class SceneObjectAssign final : public Base {
public:
    static void Reflect(Platform::TypeBuilder<SceneObjectAssign>& type) {
        // The base describes the variable and its first event; only the transform event is added
        // here.
        Base::ReflectBase(type);
        type.Field("_onSceneObjectExistTransform", &SceneObjectAssign::_onSceneObjectExistTransform);
    }
    Platform::SceneEvent<Platform::Transform*> _onSceneObjectExistTransform;

protected:
    // The parameter type must stay equal to the T of the base, or this no longer overrides the
    // handler.
    void OnVariableExist(Platform::Ref<Platform::SceneObject> value) override {
        Platform::SceneObject* object = value.Get();
        if (object == nullptr) return;
        // The qualified call runs the base version; an unqualified one would call this override
        // again without end.
        Base::OnVariableExist(value);
        // Handlers of the first event may destroy the object, so the handle is read again. If the
        // object is gone by now, the transform event is skipped.
        if (Platform::SceneObject* still = value.Get()) _onSceneObjectExistTransform.Invoke(&still->transform());
    }
};

// Base is a template name that the macro applies to TVar. Order becomes the execution order of the
// declared class, while the reflected fields all come from the base.
#define KORVANE_DECLARE_ASSIGN(Name, Base, TVar, Order)                                                   \
    class Name final : public Base<TVar> {                                                                \
    public:                                                                                               \
        static constexpr int kExecutionOrder = Order;                                                     \
        static void Reflect(Platform::TypeBuilder<Name>& type) { Base<TVar>::ReflectBase(type); }        \
    }

// Order -500 sets this one apart from the four declarations below, which use 0, including the
// by-reference camera assign.
KORVANE_DECLARE_ASSIGN(AssignCameraVariable, AssignVariableBase, VariableCamera, -500);
KORVANE_DECLARE_ASSIGN(AssignObjectVariable, AssignVariableBase, VariableObject, 0);
KORVANE_DECLARE_ASSIGN(AssignAudioClipVariableByAssetReference, AssignVariableByAssetReferenceBase, VariableAudioClip, 0);
KORVANE_DECLARE_ASSIGN(AssignCameraVariableByAssetReference, AssignVariableByAssetReferenceBase, VariableCamera, 0);
KORVANE_DECLARE_ASSIGN(AssignObjectVariableByAssetReference, AssignVariableByAssetReferenceBase, VariableObject, 0);
using AssignSceneObjectVariable = SceneObjectAssign<AssignVariableBase<VariableSceneObject>>;
using AssignSceneObjectVariableByAssetReference =
    SceneObjectAssign<AssignVariableByAssetReferenceBase<VariableSceneObject>>;

// ---- attach ----

template <class TVar>
class AttachToVariableBase : public Platform::Behaviour {
public:
    using T = typename TVar::ValueType;
    template <class Self>
    static void ReflectBase(Platform::TypeBuilder<Self>& type) {
        type.Field("_variable", &AttachToVariableBase::_variable)
            .Field("_valueToAttach", &AttachToVariableBase::_valueToAttach);
    }
    Platform::Ref<TVar> _variable;
    // Starts as an empty T. Start does not check it, so a field left unfilled is published as
    // well.
    T _valueToAttach{};

protected:
    // Publishes once; the variable keeps the value after this object is gone (it then reads absent).
    void Start() override {
        // SetValue stores first and then runs the subscribed handlers before it returns. An absent
        // value replaces the earlier one in the variable, though the assign components pass no
        // event on for it.
        if (TVar* variable = _variable.Get()) variable->SetValue(_valueToAttach);
    }
};

// Publishes its value once as AttachToVariableBase does, with the variable loaded from an asset
// reference in Start instead of being referenced directly.
template <class TVar>
class AttachToVariableByAssetReferenceBase : public Platform::Behaviour {
public:
    using T = typename TVar::ValueType;
    template <class Self>
    static void ReflectBase(Platform::TypeBuilder<Self>& type) {
        type.Field("_assetReference", &AttachToVariableByAssetReferenceBase::_assetReference)
            .Field("_valueToAttach", &AttachToVariableByAssetReferenceBase::_valueToAttach);
    }
    Platform::AssetReference _assetReference;
    T _valueToAttach{};
    Platform::Ref<TVar> _variable;

protected:
    void Start() override {
        // A variable already set is kept and the reference is not read. A load that yields nothing
        // leaves _variable empty, and then nothing is published.
        if (!_variable) _variable = Platform::Assets::LoadAssetBlocking<TVar>(_assetReference);
        if (TVar* variable = _variable.Get()) variable->SetValue(_valueToAttach);
    }
};

#define KORVANE_DECLARE_ATTACH(Name, Base, TVar)                                                  \
    class Name final : public Base<TVar> {                                                        \
    public:                                                                                       \
        static void Reflect(Platform::TypeBuilder<Name>& type) { Base<TVar>::ReflectBase(type); } \
    }

KORVANE_DECLARE_ATTACH(AttachComponentToObjectVariable, AttachToVariableBase, VariableObject);
// Example: with this and an enabled AssignCameraVariable on the same VariableCamera, Start here
// stores the camera, and the assign's event fires inside that one SetValue call.
KORVANE_DECLARE_ATTACH(AttachToCameraVariable, AttachToVariableBase, VariableCamera);
KORVANE_DECLARE_ATTACH(AttachToSceneObjectVariable, AttachToVariableBase, VariableSceneObject);
KORVANE_DECLARE_ATTACH(AttachComponentToObjectVariableByAssetReference, AttachToVariableByAssetReferenceBase, VariableObject);
KORVANE_DECLARE_ATTACH(AttachToAudioClipVariableByAssetReference, AttachToVariableByAssetReferenceBase, VariableAudioClip);
KORVANE_DECLARE_ATTACH(AttachToCameraVariableByAssetReference, AttachToVariableByAssetReferenceBase, VariableCamera);
KORVANE_DECLARE_ATTACH(AttachToSceneObjectVariableByAssetReference, AttachToVariableByAssetReferenceBase, VariableSceneObject);

// ---- timeline ----

// A holder of one engine object, as a designer fills it in.
struct ObjectToAttach {
    Platform::Ref<Platform::Object> value;
    static void Reflect(Platform::TypeBuilder<ObjectToAttach>& type) { type.Field("value", &ObjectToAttach::value); }
};

// Binds the object to the first output track named exactly _trackName; no such track binds nothing.
bool BindToNamedTrack(Platform::PlayableDirector* director, const std::string& trackName,
                      Platform::Ref<Platform::Object> object);

// Binds an object the component holds itself. The binding happens at Start when _attachOnStart is
// set, or whenever AttachObject is called.
class AttachObjectToTimeline final : public Platform::Behaviour {
public:
    // The result is dropped, so a misspelled track name shows only as a track that was not bound.
    void AttachObject() { BindToNamedTrack(_playableDirector.Get(), _trackName, _objectToAttach.value); }
    static void Reflect(Platform::TypeBuilder<AttachObjectToTimeline>& type) {
        type.Field("_playableDirector", &AttachObjectToTimeline::_playableDirector)
            .Field("_trackName", &AttachObjectToTimeline::_trackName)
            .Field("_objectToAttach", &AttachObjectToTimeline::_objectToAttach)
            .Field("_attachOnStart", &AttachObjectToTimeline::_attachOnStart)
            .Method("AttachObject", &AttachObjectToTimeline::AttachObject);
    }
    Platform::Ref<Platform::PlayableDirector> _playableDirector;
    std::string _trackName;
    ObjectToAttach _objectToAttach;
    bool _attachOnStart = false;

protected:
    void Start() override {
        if (_attachOnStart) AttachObject();
    }
};

// Binds whatever object a shared VariableObject holds when AttachObject runs, so the object can
// come from a component that has no link to this one.
class AttachObjectToTimelineByAssetReference final : public Platform::Behaviour {
public:
    void AttachObject();
    static void Reflect(Platform::TypeBuilder<AttachObjectToTimelineByAssetReference>& type) {
        type.Field("_playableDirector", &AttachObjectToTimelineByAssetReference::_playableDirector)
            .Field("_trackName", &AttachObjectToTimelineByAssetReference::_trackName)
            .Field("_objectToAttach", &AttachObjectToTimelineByAssetReference::_objectToAttach)
            .Field("_attachOnStart", &AttachObjectToTimelineByAssetReference::_attachOnStart)
            .Method("AttachObject", &AttachObjectToTimelineByAssetReference::AttachObject);
    }
    Platform::Ref<Platform::PlayableDirector> _playableDirector;
    std::string _trackName;
    // Must refer to a VariableObject asset, because AttachObject loads it as that type.
    Platform::AssetReference _objectToAttach;
    bool _attachOnStart = false;

protected:
    void Start() override {
        // The variable has to be filled before this runs. An attach component that publishes in a
        // later Start is too late: the track gets the earlier or absent value, and nothing here
        // binds again when the variable changes.
        if (_attachOnStart) AttachObject();
    }
};

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
