/*
 * Carries out a kick whose strike lands one second after its animation event. UseAbility roots and
 * shields the hero and starts the clip, the clip's event reaches OnKick, and OnKick checks the
 * hero and schedules Blast, where a sphere cast finds the bodies to hurt and throw. Blast comes
 * from a timer and tests for the owner, not for the clip. The clip's end handler lifts the shield,
 * stops the effects and drops the event binding that UseAbility made.
 */
#include "characters/abilities/rud_oziv_iva_ability.h"

#include "characters/abilities/ability_routes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/effects.h"
#include "platform/render/particle_system.h"
#include "toolkit/tags/tag_extensions.h"
#include "characters/damage_dealer.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Vector3;
using TagExtensions = HelpfulScripts::Tags::TagExtensions;

void RudOzivIvaAbility::Reflect(Platform::TypeBuilder<RudOzivIvaAbility>& type) {
    type.Field("_kickDistance", &RudOzivIvaAbility::_kickDistance)
        .Field("_kickRadius", &RudOzivIvaAbility::_kickRadius)
        .Field("_maxForce", &RudOzivIvaAbility::_maxForce)
        .Field("_maxUpwardForce", &RudOzivIvaAbility::_maxUpwardForce)
        .Field("_maxDamage", &RudOzivIvaAbility::_maxDamage)
        .Field("_goreMaximumCoeff", &RudOzivIvaAbility::_goreMaximumCoeff)
        .Field("_kickLayerMask", &RudOzivIvaAbility::_kickLayerMask)
        .Field("_smokeFX", &RudOzivIvaAbility::_smokeFX)
        .Field("_cameraShakeStart", &RudOzivIvaAbility::_cameraShakeStart)
        .Field("_cameraShakeFull", &RudOzivIvaAbility::_cameraShakeFull)
        .Field("_kickAnimation", &RudOzivIvaAbility::_kickAnimation)
        .Field("_kickAnimationEventName", &RudOzivIvaAbility::_kickAnimationEventName);
}
KORVANE_REGISTER_COMPONENT(RudOzivIvaAbility, CharacterAbility);

// The smoke is detached from its parent so that it stays where Blast puts it instead of moving
// along with the hero.
void RudOzivIvaAbility::InitializeAbility(MainCharacterController* owner, int slot) {
    CharacterAbility::InitializeAbility(owner, slot);
    if (Platform::ParticleSystem* smoke = _smokeFX.Get()) smoke->transform().SetParent(nullptr);
}

void RudOzivIvaAbility::OnDestroy() {
    // A shake player on another object has to be destroyed separately; one sitting on the
    // ability's own object goes with it and is skipped.
    for (const auto& shake : {_cameraShakeStart, _cameraShakeFull})
        if (Platform::FeedbackPlayer* player = shake.Get())
            if (&player->sceneObject() != &sceneObject()) Platform::Object::Destroy(&player->sceneObject());
}

void RudOzivIvaAbility::UseAbility() {
    MainCharacterController* owner = Owner();
    if (owner == nullptr) return;
    CharacterAbility::UseAbility();
    owner->SetMovementValues(true, false);
    if (MotorInventoryEquipment* equipment = Equipment()) equipment->HideAllEquipments();
    owner->IsInvincible = true;
    // A binding left from an earlier use is dropped first, otherwise one clip event would call
    // OnKick twice.
    if (_unbindKick) _unbindKick();
    _unbindKick = BindClipEvent(_kickAnimation, 0, _kickAnimationEventName, [this] { OnKick(); });
    PlayWithEnd(_kickAnimation, 0.f, {}, 0, true, false, &RudOzivIvaAbility::OnKickAnimationEnd);
}

void RudOzivIvaAbility::OnKick() {
    const MainCharacterController* owner = Owner();
    // These tests hold for the moment of the event: a dead or non-walking hero gets no sound, no
    // shake and no blast.
    if (owner == nullptr || owner->Health() <= 0 || !OwnerWalks()) return;
    PlayAbilitySound();
    if (Platform::FeedbackPlayer* shake = _cameraShakeStart.Get()) shake->PlayFeedbacks();
    After(1.f, [this] { Blast(); });
}

void RudOzivIvaAbility::Blast() {
    MainCharacterController* owner = Owner();
    if (owner == nullptr) return;
    ++_blasts;
    if (Platform::FeedbackPlayer* shake = _cameraShakeFull.Get()) shake->PlayFeedbacks();
    _hits = {};
    const Vector3 origin = owner->GetPosition();
    // The cast starts one unit above the hero's position, while the distances below are measured
    // from the position itself. At most kHitSlots hits fit the buffer, and the loop reads just the
    // count returned.
    const int count = Platform::Physics::SphereCastNonAlloc(
        origin + Platform::kVectorUp, _kickRadius, Platform::SafeNormalize(owner->GetForwardVector()), _hits,
        _kickDistance, _kickLayerMask, Platform::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i) {
        const Platform::RaycastHit& hit = _hits[static_cast<std::size_t>(i)];
        Platform::Rigidbody* body = hit.rigidbody.Get();
        if (body == nullptr) continue;
        Platform::SceneObject& object = body->sceneObject();
        // The damageable tag is required of enemies too: a body with "EnemiesTag" alone is skipped
        // here.
        if (AbilityRoutes::BelongsTo(object, owner->sceneObject()) || !TagExtensions::HasTag(&object, "DamagableTag"))
            continue;
        const Vector3 at = body->position();
        const float d = Platform::Distance(origin, at);
        // With _kickDistance 10, a body 4 away gets k = 0.6, so a _maxDamage of 50 becomes 30. A
        // zero distance gives k = 0 instead of a division by zero.
        const float k = _kickDistance != 0.f ? 1.f - d / _kickDistance : 0.f;
        const Vector3 dir = Platform::SafeNormalize(at - origin);
        // The height part of dir is unused; lift comes from _maxUpwardForce. With k 0.6, dir (0.6,
        // 0, 0.8), _maxForce 20 and _maxUpwardForce 5 the force is (7.2, 3, 9.6).
        const Vector3 force(dir.x * k * _maxForce, k * _maxUpwardForce, dir.z * k * _maxForce);
        if (TagExtensions::HasTag(&object, "EnemiesTag")) {
            // Enemies get the force through HurtCharacter, not through AddForce. The gore
            // comparison turns true once k reaches the coefficient: with 0.7, a k of 0.6 gives
            // false and 0.8 gives true.
            if (auto* character = object.GetComponent<MainCharacterController>())
                AbilityRoutes::HurtCharacter(*character, _maxDamage * k, force, false, _goreMaximumCoeff <= k, false,
                                             false);
        } else {
            // The push needs no DamageDealer; a tagged body without one is thrown but takes no
            // damage.
            body->AddForce(force, Platform::ForceMode::Impulse);
            if (auto* dealer = object.GetComponent<HelpfulScripts::Utils::DamageDealer>())
                dealer->TakeDamage(_maxDamage * k, force, hit.point);
        }
    }
    if (Platform::ParticleSystem* smoke = _smokeFX.Get()) {
        smoke->transform().SetPositionAndRotation(owner->GetPosition(), owner->GetRotation());
        smoke->Play();
    }
}

// Each step stands on its own, so the shakes, the lock and the smoke are dealt with even when the
// owner is gone.
void RudOzivIvaAbility::OnKickEnd() {
    if (MainCharacterController* owner = Owner()) owner->IsInvincible = false;
    if (Platform::FeedbackPlayer* shake = _cameraShakeStart.Get()) shake->StopFeedbacks();
    if (Platform::FeedbackPlayer* shake = _cameraShakeFull.Get()) shake->StopFeedbacks();
    ReleaseLock();
    if (Platform::ParticleSystem* smoke = _smokeFX.Get()) smoke->Stop();
}

void RudOzivIvaAbility::OnKickAnimationEnd() {
    OnKickEnd();
    if (_unbindKick) _unbindKick();
    _unbindKick = {};
    MainCharacterController* owner = Owner();
    // Locomotion, movement and equipment are given back here only if the kick clip is still found
    // on layer 0; the steps around this block run either way.
    if (owner != nullptr && ClipPlays(_kickAnimation, 0)) {
        if (MotorClipMonitor* monitor = Monitor()) monitor->ResetLocomotionAnimation();
        owner->SetMovementValues(false, false);
        if (MotorInventoryEquipment* equipment = Equipment()) equipment->ReturnEquipment();
    }
}

}  // namespace Korvane::Scripts::Characters::Abilities
