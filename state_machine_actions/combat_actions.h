// The combat actions: hurting a character, hearing that it was hurt, and holding its equipment's use.
#pragma once

#include "characters/inventory_equipment.h"
#include "platform/core/signal.h"
#include "platform/time/time.h"
#include "state_machine_actions/motor_movement.h"

namespace Korvane::Scripts::StateMachineActions {

class MotorDamage final : public Platform::ComponentAction<Characters::MainCharacterController> {
public:
    static void Reflect(Platform::TypeBuilder<MotorDamage>& type);

    Platform::FsmOwnerDefault target;
    Platform::FsmFloat damageValue;
    Platform::FsmFloat damageForce;
    Platform::FsmFloat damageUpwardForce;
    Platform::FsmVector3 damageVector;
    Platform::FsmBool withBlood;
    Platform::FsmBool withGore;
    Platform::FsmBool forceFall;
    Platform::FsmBool forceDeath;

protected:
    void OnEnter() override;
};

// Runs until the first hit of the visit unless no transition takes damageEvent, in which case every later hit
// of the visit overwrites the outputs again.
class MotorGetCharacterDamageInfo final : public MotorMovement {
public:
    static void Reflect(Platform::TypeBuilder<MotorGetCharacterDamageInfo>& type);

    Platform::FsmFloat storeDamageValue;
    Platform::FsmVector3 storeDamageVector;
    Platform::FsmEvent damageEvent;

protected:
    void OnEnter() override;

private:
    void OnDamage(float value, Platform::Vector3 force);
};

// `Use` at enter and, with `everyFrame`, at every physics step while the clock runs; no release at exit.
template <class Base>
class EquipmentUseAction : public Base {
public:
    template <class Self>
    static void ReflectUse(Platform::TypeBuilder<Self>& type) {
        type.Field("Use", &EquipmentUseAction::Use).Field("everyFrame", &EquipmentUseAction::everyFrame);
    }
    Platform::FsmBool Use;
    bool everyFrame = false;

protected:
    void OnPreprocess() override { this->RequestFixedUpdate(); }
    void OnEnter() override {
        Apply();
        if (!everyFrame) this->Finish();
    }
    void OnFixedUpdate() override {
        if (Platform::Time::timeScale() != 0.f) Apply();
    }
    virtual void Apply() = 0;
};

// Passes `Use` through the controller's gate (ignored during custom movement, death or a stopped clock).
class MotorUseEquipment final : public EquipmentUseAction<MotorMovement> {
public:
    static void Reflect(Platform::TypeBuilder<MotorUseEquipment>& type) { ReflectUse(type); }

protected:
    void Apply() override;
};

// Passes `Use` straight to the equipment slot of the target.
class UseEquipment final
    : public EquipmentUseAction<Platform::ComponentAction<Characters::InventoryEquipment>> {
public:
    static void Reflect(Platform::TypeBuilder<UseEquipment>& type);
    Platform::FsmOwnerDefault sceneObject;

protected:
    void Apply() override;
};

}  // namespace Korvane::Scripts::StateMachineActions
