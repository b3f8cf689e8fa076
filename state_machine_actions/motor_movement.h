// The character actions: each acts on the MainCharacterController of its target (by default the machine's
// own object) and finishes at enter unless `everyFrame` keeps it running. A target without a controller
// makes the action finish without effect.
#pragma once

#include "characters/main_character_controller.h"
#include "platform/fsm/fsm_action.h"
#include "platform/motor/movement_modes.h"
#include "platform/physics/collider.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::StateMachineActions {

// The shared base: the owner-default target and its cached controller. No behaviour of its own.
class MotorMovement : public Platform::ComponentAction<Characters::MainCharacterController> {
public:
    static void Reflect(Platform::TypeBuilder<MotorMovement>& type);
    ~MotorMovement() override = 0;  // abstract: content names the concrete actions

    Platform::FsmOwnerDefault sceneObject;

protected:
    // The target's controller, or null; the lookup is cached while the target stays the same.
    Characters::MainCharacterController* Controller();
};

class MotorSetAgentPosition final : public MotorMovement {
public:
    static void Reflect(Platform::TypeBuilder<MotorSetAgentPosition>& type);
    Platform::FsmVector3 targetPosition;

protected:
    void OnEnter() override;
};

// The name is the one designer content stores.
class MotorSetMovemenMode final : public MotorMovement {
public:
    static void Reflect(Platform::TypeBuilder<MotorSetMovemenMode>& type);
    void Reset() override { movementMode = Platform::MovementMode::None; }
    Platform::MovementMode movementMode = Platform::MovementMode::None;

protected:
    void OnEnter() override;
};

class MotorSetMovementDirection final : public MotorMovement {
public:
    static void Reflect(Platform::TypeBuilder<MotorSetMovementDirection>& type);
    Platform::FsmVector3 targetDirection;
    bool everyFrame = false;

protected:
    void OnEnter() override;
    void OnUpdate() override;

private:
    void Apply();
};

class MotorSetRotateMode final : public MotorMovement {
public:
    using CustomRotationMode = Characters::MainCharacterController::CustomRotationModeType;
    static void Reflect(Platform::TypeBuilder<MotorSetRotateMode>& type);
    void Reset() override { rotationMode = Platform::RotationMode::None; }

    Platform::RotationMode rotationMode = Platform::RotationMode::None;
    CustomRotationMode customRotationMode = CustomRotationMode::None;
    Platform::FsmVector3 customDirection;
    Platform::FsmVector3 customPosition;
    Platform::FsmSceneObject customSceneObject;

protected:
    void OnEnter() override;
};

class MotorSetRotationRate final : public MotorMovement {
public:
    static void Reflect(Platform::TypeBuilder<MotorSetRotationRate>& type);
    Platform::FsmFloat rotationRate;

protected:
    void OnEnter() override;
};

class MotorStopNavMeshAgent final : public MotorMovement {
public:
    static void Reflect(Platform::TypeBuilder<MotorStopNavMeshAgent>&) {}

protected:
    void OnEnter() override;
};

// Walking caps path following at half speed.
class MotorSwitchWalkRun final : public MotorMovement {
public:
    static void Reflect(Platform::TypeBuilder<MotorSwitchWalkRun>& type);
    Platform::FsmBool IsWalk;

protected:
    void OnEnter() override;
};

class SwitchCapsuleCollider final : public Platform::ComponentAction<Platform::CapsuleCollider> {
public:
    static void Reflect(Platform::TypeBuilder<SwitchCapsuleCollider>& type);
    Platform::FsmOwnerDefault sceneObject;
    Platform::FsmBool enable;

protected:
    void OnEnter() override;
};

}  // namespace Korvane::Scripts::StateMachineActions
