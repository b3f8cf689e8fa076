// The data actions: attributes, save-key names, tags, and the shared data-asset variables.
#pragma once

#include "characters/attributes.h"
#include "game_data/game_values.h"
#include "platform/fsm/fsm_action.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/shared_enums.h"
#include "toolkit/data_assets/variables.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::StateMachineActions {

using HelpfulScripts::DataAssets::AttributeNames;

// Copies one attribute of the target into a machine variable, once or on each update.
class GetAttributeValue final : public Platform::ComponentAction<Characters::Attributes> {
public:
    static void Reflect(Platform::TypeBuilder<GetAttributeValue>& type);
    // Reset selects None while the member initialiser selects Health, so an action that was reset
    // and one that was merely constructed read different attributes.
    void Reset() override { attributeName = AttributeNames::None; }

    Platform::FsmOwnerDefault sceneObject;
    AttributeNames attributeName = AttributeNames::Health;
    bool everyFrame = false;
    Platform::FsmFloat attribute;

protected:
    void OnEnter() override;
    // Needs no test of everyFrame: when it is off, OnEnter has already finished the action.
    void OnUpdate() override { Read(); }

private:
    void Read();
};

// Reads the upper limit of an attribute once at enter; unlike GetAttributeValue it has no
// repeating mode, so a limit that changes later in the visit is not picked up.
class GetAttributeMaxValue final : public Platform::ComponentAction<Characters::Attributes> {
public:
    static void Reflect(Platform::TypeBuilder<GetAttributeMaxValue>& type);
    void Reset() override { attributeName = AttributeNames::None; }

    Platform::FsmOwnerDefault sceneObject;
    AttributeNames attributeName = AttributeNames::Health;
    Platform::FsmFloat attribute;

protected:
    void OnEnter() override;
};

// A machine that must act on a number (a target's health read by GetAttributeValue) has no other way to
// branch on it: the runtime's transitions take events only.
class CompareFloat final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<CompareFloat>& type);

    Platform::FsmFloat value;
    Platform::FsmFloat threshold;
    // Also sent when value equals threshold, so a health check against 0 fires at exactly 0.
    Platform::FsmEvent atOrBelowEvent;
    Platform::FsmEvent aboveEvent;
    bool everyFrame = false;

protected:
    void OnEnter() override;
    void OnUpdate() override { Compare(); }

private:
    void Compare();
};

// Lets a machine use the name of a GameValues member as a string without typing it by hand.
class GetConstantGameValuesName final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<GetConstantGameValuesName>& type);
    // The braces value-initialise the enum, so an unset field holds the member with value 0, if
    // there is one.
    Utils::GameValues variableString{};
    Platform::FsmString storeValue;

protected:
    void OnEnter() override;
};

// Searches a machine array for an object carrying the tag and reports the result both as a bool
// and as one of two events.
class GetSceneObjectFromListByTag final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<GetSceneObjectFromListByTag>& type);
    Platform::FsmArray sceneObjectsArray;
    Platform::Ref<HelpfulScripts::Tags::Tag> tag;
    bool everyFrame = false;
    // Meaningful only while storeIsFound is true, since a failed search does not clear it.
    Platform::FsmSceneObject storeValue;
    Platform::FsmBool storeIsFound;
    Platform::FsmEvent sceneObjectWasFoundEvent;
    Platform::FsmEvent sceneObjectWasNotFoundEvent;

protected:
    void OnEnter() override;
    void OnUpdate() override { Search(); }

private:
    void Search();
};

// Branches on a tag once at enter; an empty object sends neither event.
class ObjectHasTag final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<ObjectHasTag>& type);
    Platform::FsmSceneObject taggedSceneObject;
    Platform::Ref<HelpfulScripts::Tags::Tag> tag;
    Platform::FsmEvent hasTagEvent;
    Platform::FsmEvent hasNotTagEvent;

protected:
    void OnEnter() override;
};

// With `waitUntilExist` it waits for the next assignment of an object, even when the variable already held
// one at enter (that one is stored all the same).
class DataVariableGetSceneObject final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<DataVariableGetSceneObject>& type);
    Platform::Ref<HelpfulScripts::DataAssets::VariableSceneObject> variableSceneObject;
    // When false, the action stores what the variable holds now, if anything, and finishes at
    // enter.
    bool waitUntilExist = false;
    Platform::FsmSceneObject storeValue;

protected:
    void OnEnter() override;
    void OnUpdate() override;
    // Cleared on leaving, or the next visit would finish at its first update without waiting for a
    // new assignment.
    void OnExit() override { _variableExist = false; }

private:
    void OnVariableChanged(Platform::Ref<Platform::SceneObject> value);
    // True once a non-null object has been assigned during this visit; an object found at enter
    // does not set it.
    bool _variableExist = false;
};

// Takes a single copy at enter; later changes of the variable do not reach storeValue.
class DataVariableGetString final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<DataVariableGetString>& type);
    Platform::Ref<HelpfulScripts::DataAssets::VariableString> variableString;
    Platform::FsmString storeValue;

protected:
    void OnEnter() override;
};

// Every set notifies the variable's listeners, even with the object it already holds.
class DataVariableSetSceneObject final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<DataVariableSetSceneObject>& type);
    Platform::Ref<HelpfulScripts::DataAssets::VariableSceneObject> variableSceneObject;
    Platform::FsmSceneObject value;

protected:
    void OnEnter() override;
};

}  // namespace Korvane::Scripts::StateMachineActions
