/*
 * Implements actions that hurt a character, report the next hit it takes, or pass on the use of
 * its equipment. Each looks up its controller or component when it runs and does nothing to the
 * character when the lookup fails. The equipment actions supply only Apply; their shared base
 * decides when it is called.
 */
#include "state_machine_actions/combat_actions.h"

#include "platform/math/mathf.h"
#include "characters/weapon_targets.h"

namespace Korvane::Scripts::StateMachineActions {

using Characters::MainCharacterController;

void MotorDamage::Reflect(Platform::TypeBuilder<MotorDamage>& type) {
    type.Field("target", &MotorDamage::target)
        .Field("damageValue", &MotorDamage::damageValue)
        .Field("damageForce", &MotorDamage::damageForce)
        .Field("damageUpwardForce", &MotorDamage::damageUpwardForce)
        .Field("damageVector", &MotorDamage::damageVector)
        .Field("withBlood", &MotorDamage::withBlood)
        .Field("withGore", &MotorDamage::withGore)
        .Field("forceFall", &MotorDamage::forceFall)
        .Field("forceDeath", &MotorDamage::forceDeath);
}

// Finishing first covers the early return as well. The length of damageVector does not matter,
// only its direction: a vector of (0, 0, 4) with force 10 and upward force 3 gives (0, 0, 10) +
// (0, 3, 0) = (0, 3, 10).
void MotorDamage::OnEnter() {
    Finish();
    if (!UpdateCache(target.Resolve(Fsm()))) return;
    Characters::CharacterHit hit;
    hit.damage = damageValue.Value();
    // A zero damage vector normalises to zero, which leaves a purely upward push.
    hit.force = Platform::SafeNormalize(damageVector.Value()) * damageForce.Value() +
                Platform::Vector3(0.f, 1.f, 0.f) * damageUpwardForce.Value();
    hit.withBlood = withBlood.Value();
    hit.withGore = withGore.Value();
    hit.forceFall = forceFall.Value();
    hit.forceDeath = forceDeath.Value();
    Characters::DamageCharacter(*cachedComponent.Get(), hit);
}

void MotorGetCharacterDamageInfo::Reflect(Platform::TypeBuilder<MotorGetCharacterDamageInfo>& type) {
    type.Field("storeDamageValue", &MotorGetCharacterDamageInfo::storeDamageValue)
        .Field("storeDamageVector", &MotorGetCharacterDamageInfo::storeDamageVector)
        .Field("damageEvent", &MotorGetCharacterDamageInfo::damageEvent);
}

// Without a controller there is nothing to listen to, so the action ends instead of waiting for a
// hit that cannot come.
void MotorGetCharacterDamageInfo::OnEnter() {
    MainCharacterController* controller = Controller();
    if (controller == nullptr) {
        Finish();
        return;
    }
    // Owned by the visit: leaving the state ends the subscription.
    Track(Platform::ScopedConnection(controller->OnDamage,
                                     controller->OnDamage.Add(this, &MotorGetCharacterDamageInfo::OnDamage)));
}

// Both outputs are written before the event goes out, so whatever reacts to it reads the values of
// this hit.
void MotorGetCharacterDamageInfo::OnDamage(float value, Platform::Vector3 force) {
    storeDamageValue.SetValue(value);
    storeDamageVector.SetValue(force);
    SendEvent(damageEvent);
    Finish();
}

void MotorUseEquipment::Apply() {
    if (MainCharacterController* controller = Controller()) controller->UseEquipment(Use.Value());
}

void UseEquipment::Reflect(Platform::TypeBuilder<UseEquipment>& type) {
    type.Field("sceneObject", &UseEquipment::sceneObject);
    // Adds the fields of the shared base; without this call only sceneObject would be described.
    ReflectUse(type);
}
// The target is resolved on each call, so a repeating action follows a target that changes during
// the visit.
void UseEquipment::Apply() {
    if (UpdateCache(sceneObject.Resolve(Fsm()))) cachedComponent->UseEquipment(Use.Value());
}

KORVANE_REGISTER_FSM_ACTION(MotorDamage, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(MotorGetCharacterDamageInfo, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(MotorUseEquipment, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(UseEquipment, Platform::FsmAction);

}  // namespace Korvane::Scripts::StateMachineActions
