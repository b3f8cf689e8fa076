/*
 * Implements small state machine actions that copy data into machine variables or turn a condition
 * into an event. Most do their work at enter and finish at once; those with an everyFrame flag
 * stay active and repeat the same step on update. When a source is missing, the outputs keep what
 * they held. The one action that waits, DataVariableGetSceneObject, subscribes to a variable and
 * finishes from its update.
 */
#include "state_machine_actions/data_actions.h"

#include "platform/core/scene_object.h"
#include "platform/reflect/enum_table.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::StateMachineActions {

using HelpfulScripts::Tags::TagExtensions;

void GetAttributeValue::Reflect(Platform::TypeBuilder<GetAttributeValue>& type) {
    type.Field("sceneObject", &GetAttributeValue::sceneObject)
        .Field("attributeName", &GetAttributeValue::attributeName)
        .Field("everyFrame", &GetAttributeValue::everyFrame)
        .Field("attribute", &GetAttributeValue::attribute);
}
// The owner is resolved on each read, so a repeating action follows a changed target. If no
// component is found, the output keeps its last value.
void GetAttributeValue::Read() {
    if (UpdateCache(sceneObject.Resolve(Fsm())))
        attribute.SetValue(cachedComponent->GetAttributeValue(attributeName));
}
void GetAttributeValue::OnEnter() {
    Read();
    if (!everyFrame) Finish();
}

void GetAttributeMaxValue::Reflect(Platform::TypeBuilder<GetAttributeMaxValue>& type) {
    type.Field("sceneObject", &GetAttributeMaxValue::sceneObject)
        .Field("attributeName", &GetAttributeMaxValue::attributeName)
        .Field("attribute", &GetAttributeMaxValue::attribute);
}
// Finishes even when the component is missing, so a state waiting on this action is not held up.
void GetAttributeMaxValue::OnEnter() {
    if (UpdateCache(sceneObject.Resolve(Fsm())))
        attribute.SetValue(cachedComponent->GetAttributeMaxValue(attributeName));
    Finish();
}

void CompareFloat::Reflect(Platform::TypeBuilder<CompareFloat>& type) {
    type.Field("value", &CompareFloat::value)
        .Field("threshold", &CompareFloat::threshold)
        .Field("atOrBelowEvent", &CompareFloat::atOrBelowEvent)
        .Field("aboveEvent", &CompareFloat::aboveEvent)
        .Field("everyFrame", &CompareFloat::everyFrame);
}
// Equality counts as at or below: with a threshold of 25, a value of 25 sends atOrBelowEvent and
// 25.5 sends aboveEvent. Nothing remembers the previous outcome, so a repeating action sends its
// event on each comparison, not just when the value crosses the limit.
void CompareFloat::Compare() {
    // A NaN is above nothing and at or below nothing: neither event.
    const float v = value.Value();
    const float limit = threshold.Value();
    if (v <= limit)
        SendEvent(atOrBelowEvent);
    else if (v > limit)
        SendEvent(aboveEvent);
}
void CompareFloat::OnEnter() {
    Compare();
    if (!everyFrame) Finish();
}

void GetConstantGameValuesName::Reflect(Platform::TypeBuilder<GetConstantGameValuesName>& type) {
    type.Field("variableString", &GetConstantGameValuesName::variableString)
        .Field("storeValue", &GetConstantGameValuesName::storeValue);
}
void GetConstantGameValuesName::OnEnter() {
    // Writes the text that ToString gives for the selected enum member, so the output depends on
    // how that member is spelled.
    storeValue.SetValue(Platform::ToString(variableString));
    Finish();
}

void GetSceneObjectFromListByTag::Reflect(Platform::TypeBuilder<GetSceneObjectFromListByTag>& type) {
    type.Field("sceneObjectsArray", &GetSceneObjectFromListByTag::sceneObjectsArray)
        .Field("tag", &GetSceneObjectFromListByTag::tag)
        .Field("everyFrame", &GetSceneObjectFromListByTag::everyFrame)
        .Field("storeValue", &GetSceneObjectFromListByTag::storeValue)
        .Field("storeIsFound", &GetSceneObjectFromListByTag::storeIsFound)
        .Field("sceneObjectWasFoundEvent", &GetSceneObjectFromListByTag::sceneObjectWasFoundEvent)
        .Field("sceneObjectWasNotFoundEvent", &GetSceneObjectFromListByTag::sceneObjectWasNotFoundEvent);
}
void GetSceneObjectFromListByTag::OnEnter() {
    Search();
    if (!everyFrame) Finish();
}
// Takes the first match in array order. Elements that hold no object reference, an empty one, or
// an object that is not a SceneObject are skipped: in {number, empty reference, untagged A, tagged
// B, tagged C} the result is B.
void GetSceneObjectFromListByTag::Search() {
    bool found = false;
    for (const Platform::Value& element : sceneObjectsArray.Value()) {
        const auto* ref = std::get_if<Platform::Ref<Platform::Object>>(&element);
        auto* object = ref != nullptr ? dynamic_cast<Platform::SceneObject*>(ref->Get()) : nullptr;
        if (object != nullptr && TagExtensions::HasTag(object, tag.Get())) {
            storeValue.SetValue(Platform::Ref<Platform::SceneObject>(object));
            found = true;
            break;
        }
    }
    // Written before the event, so a state entered through it can already read the outcome. On a
    // miss storeValue is not cleared and may still hold the object of an earlier search.
    storeIsFound.SetValue(found);
    SendEvent(found ? sceneObjectWasFoundEvent : sceneObjectWasNotFoundEvent);
}

void ObjectHasTag::Reflect(Platform::TypeBuilder<ObjectHasTag>& type) {
    type.Field("taggedSceneObject", &ObjectHasTag::taggedSceneObject)
        .Field("tag", &ObjectHasTag::tag)
        .Field("hasTagEvent", &ObjectHasTag::hasTagEvent)
        .Field("hasNotTagEvent", &ObjectHasTag::hasNotTagEvent);
}
// A missing object counts as neither tagged nor untagged: the action finishes without an event.
void ObjectHasTag::OnEnter() {
    Finish();
    const Platform::SceneObject* object = taggedSceneObject.Value().Get();
    if (object == nullptr) return;
    SendEvent(TagExtensions::HasTag(object, tag.Get()) ? hasTagEvent : hasNotTagEvent);
}

void DataVariableGetSceneObject::Reflect(Platform::TypeBuilder<DataVariableGetSceneObject>& type) {
    type.Field("variableSceneObject", &DataVariableGetSceneObject::variableSceneObject)
        .Field("waitUntilExist", &DataVariableGetSceneObject::waitUntilExist)
        .Field("storeValue", &DataVariableGetSceneObject::storeValue);
}
void DataVariableGetSceneObject::OnEnter() {
    auto* variable = variableSceneObject.Get();
    // An object already present is stored at once, whether or not the action goes on to wait.
    if (variable != nullptr && variable->Value()) storeValue.SetValue(variable->Value());
    // A null variable has no signal to subscribe to, so waiting is skipped even when it was asked
    // for.
    if (!waitUntilExist || variable == nullptr) {
        Finish();
        return;
    }
    // The connection is tracked by the visit, so the handler does not outlive the state.
    Track(Platform::ScopedConnection(
        variable->OnChange, variable->OnChange.Add(this, &DataVariableGetSceneObject::OnVariableChanged)));
}
// Assigning null does not end the wait. If several objects are assigned before the next update,
// the last one stays in storeValue.
void DataVariableGetSceneObject::OnVariableChanged(Platform::Ref<Platform::SceneObject> value) {
    if (!value) return;
    storeValue.SetValue(value);
    // Only a flag is raised inside the signal; OnUpdate does the finishing.
    _variableExist = true;
}
void DataVariableGetSceneObject::OnUpdate() {
    if (_variableExist) Finish();
}

void DataVariableGetString::Reflect(Platform::TypeBuilder<DataVariableGetString>& type) {
    type.Field("variableString", &DataVariableGetString::variableString)
        .Field("storeValue", &DataVariableGetString::storeValue);
}
// A null variable leaves storeValue as it was, and the action still finishes.
void DataVariableGetString::OnEnter() {
    if (const auto* variable = variableString.Get()) storeValue.SetValue(variable->Value());
    Finish();
}

void DataVariableSetSceneObject::Reflect(Platform::TypeBuilder<DataVariableSetSceneObject>& type) {
    type.Field("variableSceneObject", &DataVariableSetSceneObject::variableSceneObject)
        .Field("value", &DataVariableSetSceneObject::value);
}
// The value is passed on unchecked, so an empty reference is assigned too and can serve to clear
// the variable.
void DataVariableSetSceneObject::OnEnter() {
    if (auto* variable = variableSceneObject.Get()) variable->SetValue(value.Value());
    Finish();
}

KORVANE_REGISTER_FSM_ACTION(GetAttributeValue, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(GetAttributeMaxValue, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(CompareFloat, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(GetConstantGameValuesName, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(GetSceneObjectFromListByTag, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(ObjectHasTag, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(DataVariableGetSceneObject, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(DataVariableGetString, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(DataVariableSetSceneObject, Platform::FsmAction);

}  // namespace Korvane::Scripts::StateMachineActions
