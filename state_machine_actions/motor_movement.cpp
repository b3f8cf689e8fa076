/*
 * Each action here acts once on a component of its target when its state is entered, then
 * finishes; MotorSetMovementDirection can instead repeat on each update. The motor actions share
 * one path: OnEnter asks Controller() for the target's controller, hands over the field values if
 * there is one, and calls Finish whether or not it was found. A missing controller therefore never
 * holds up the state machine by itself, except where everyFrame keeps the action running.
 * SwitchCapsuleCollider follows the same pattern with its own collider cache. The Reflect
 * functions bind the field names used in content to the members.
 */
#include "state_machine_actions/motor_movement.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace Korvane::Scripts::StateMachineActions {

using Characters::MainCharacterController;

void MotorMovement::Reflect(Platform::TypeBuilder<MotorMovement>& type) {
    type.Field("sceneObject", &MotorMovement::sceneObject);
}

// A pure virtual destructor still needs a body, because the destructor of every derived action
// calls it; without this line the program would not link.
MotorMovement::~MotorMovement() = default;

// The target is resolved again on each call, so callers should ask anew instead of keeping the
// pointer between updates. UpdateCache must succeed before cachedComponent is read, as its result
// says whether the cache holds a component of the current target.
MainCharacterController* MotorMovement::Controller() {
    return UpdateCache(sceneObject.Resolve(Fsm())) ? cachedComponent.Get() : nullptr;
}

void MotorSetAgentPosition::Reflect(Platform::TypeBuilder<MotorSetAgentPosition>& type) {
    type.Field("targetPosition", &MotorSetAgentPosition::targetPosition);
}
void MotorSetAgentPosition::OnEnter() {
    if (MainCharacterController* controller = Controller())
        controller->SetPosition(targetPosition.Value(), false);
    Finish();
}

void MotorSetMovemenMode::Reflect(Platform::TypeBuilder<MotorSetMovemenMode>& type) {
    type.Field("movementMode", &MotorSetMovemenMode::movementMode);
}
void MotorSetMovemenMode::OnEnter() {
    if (MainCharacterController* controller = Controller()) controller->SetMovementMode(movementMode, 0);
    Finish();
}

void MotorSetMovementDirection::Reflect(Platform::TypeBuilder<MotorSetMovementDirection>& type) {
    type.Field("targetDirection", &MotorSetMovementDirection::targetDirection)
        .Field("everyFrame", &MotorSetMovementDirection::everyFrame);
}
// The direction is read from its field on each call, so with everyFrame a changing variable steers
// the character as it changes.
void MotorSetMovementDirection::Apply() {
    if (MainCharacterController* controller = Controller())
        controller->SetMovementDirection(targetDirection.Value());
}
void MotorSetMovementDirection::OnEnter() {
    Apply();
    // With everyFrame the action does not finish itself, even when no controller was found: Apply
    // then does nothing and looks again at the next update.
    if (!everyFrame) Finish();
}
void MotorSetMovementDirection::OnUpdate() {
    Apply();
}

void MotorSetRotateMode::Reflect(Platform::TypeBuilder<MotorSetRotateMode>& type) {
    type.Field("rotationMode", &MotorSetRotateMode::rotationMode)
        .Field("customRotationMode", &MotorSetRotateMode::customRotationMode)
        .Field("customDirection", &MotorSetRotateMode::customDirection)
        .Field("customPosition", &MotorSetRotateMode::customPosition)
        .Field("customSceneObject", &MotorSetRotateMode::customSceneObject);
}
void MotorSetRotateMode::OnEnter() {
    // Finishing first covers both ways out of this method; the writes below still run in the same
    // call.
    Finish();
    MainCharacterController* controller = Controller();
    if (controller == nullptr) return;
    controller->SetRotationMode(rotationMode);
    controller->SetCustomRotateMode(customRotationMode);
    // Each custom mode reads its own target, so the target written is the one the chosen mode turns to; an
    // input that belongs to another mode is ignored even when it is set.
    switch (customRotationMode) {
        case CustomRotationMode::LookAtTargetDirection:
            // An unset input leaves the controller with the target direction it already had. The
            // position and transform cases below keep to the same rule.
            if (!customDirection.IsNone()) controller->SetRotationTargetDirection(customDirection.Value());
            break;
        case CustomRotationMode::LookAtTargetPosition:
            if (!customPosition.IsNone()) controller->SetRotationTargetPosition(customPosition.Value());
            break;
        case CustomRotationMode::LookAtTargetTransform:
            if (!customSceneObject.IsNone()) {
                Platform::SceneObject* target = customSceneObject.Value().Get();
                // A set input whose object is gone still writes, passing null, so the controller
                // does not go on turning to an earlier transform. This differs from an unset
                // input, which writes nothing.
                controller->SetRotationTargetTransform(target != nullptr ? &target->transform() : nullptr);
            }
            break;
        case CustomRotationMode::None:
            break;
    }
}

void MotorSetRotationRate::Reflect(Platform::TypeBuilder<MotorSetRotationRate>& type) {
    type.Field("rotationRate", &MotorSetRotationRate::rotationRate);
}
void MotorSetRotationRate::OnEnter() {
    // This is the same controller field that MotorNavMesh::BaseEnter fills from angularSpeed, so
    // whichever action runs later decides the rate.
    if (MainCharacterController* controller = Controller()) controller->rotationRate = rotationRate.Value();
    Finish();
}

void MotorStopNavMeshAgent::OnEnter() {
    if (MainCharacterController* controller = Controller()) controller->StopMovement();
    Finish();
}

void MotorSwitchWalkRun::Reflect(Platform::TypeBuilder<MotorSwitchWalkRun>& type) {
    type.Field("IsWalk", &MotorSwitchWalkRun::IsWalk);
}
void MotorSwitchWalkRun::OnEnter() {
    if (MainCharacterController* controller = Controller())
        controller->SetHalfMovementDirection(IsWalk.Value());
    Finish();
}

void SwitchCapsuleCollider::Reflect(Platform::TypeBuilder<SwitchCapsuleCollider>& type) {
    // The target field is listed here because this action does not derive from MotorMovement and
    // so gets no sceneObject from it.
    type.Field("sceneObject", &SwitchCapsuleCollider::sceneObject)
        .Field("enable", &SwitchCapsuleCollider::enable);
}
void SwitchCapsuleCollider::OnEnter() {
    if (UpdateCache(sceneObject.Resolve(Fsm()))) cachedComponent->SetEnabled(enable.Value());
    Finish();
}

// The second argument is the base whose Reflect lists the inherited fields; the motor actions name
// MotorMovement and do not list sceneObject again.
KORVANE_REGISTER_FSM_ACTION(MotorMovement, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(MotorSetAgentPosition, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(MotorSetMovemenMode, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(MotorSetMovementDirection, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(MotorSetRotateMode, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(MotorSetRotationRate, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(MotorStopNavMeshAgent, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(MotorSwitchWalkRun, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(SwitchCapsuleCollider, Platform::FsmAction);

}  // namespace Korvane::Scripts::StateMachineActions
