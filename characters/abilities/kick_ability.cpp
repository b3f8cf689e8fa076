/*
 * Lands the kick in the same call that starts it: UseAbility roots the hero, starts the clip and
 * runs Kick at once, without waiting for a clip event. Kick picks one target and applies the
 * force, while OnKickEnd gives back movement, equipment and the lock when the clip is over. The
 * hit and the clip are independent, so a kick that misses still plays out and still ends through
 * OnKickEnd.
 */
#include "characters/abilities/kick_ability.h"

#include "characters/abilities/ability_routes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_clip_monitor.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/effects.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Ref;
using Platform::Vector3;
using Tags = HelpfulScripts::Tags::TagExtensions;

void KickAbility::Reflect(Platform::TypeBuilder<KickAbility>& type) {
    type.Field("_kickAnimation", &KickAbility::_kickAnimation)
        .Field("_kickLayerMask", &KickAbility::_kickLayerMask)
        .Field("_kickEffect", &KickAbility::_kickEffect)
        .Field("_kickForce", &KickAbility::_kickForce)
        .Field("_upwardForce", &KickAbility::_upwardForce);
}
KORVANE_REGISTER_COMPONENT(KickAbility, CharacterAbility);

void KickAbility::InitializeAbility(MainCharacterController* owner, int slot) {
    CharacterAbility::InitializeAbility(owner, slot);
    // The effect stays where the kick landed, whatever the hero does next.
    if (Platform::FeedbackPlayer* effect = _kickEffect.Get()) effect->transform().SetParent(nullptr);
}

void KickAbility::OnDestroy() {
    // Detached at setup, the effect would outlive the hero unless destroyed here; the comparison
    // spares the ability's own object if the effect sits on it.
    if (Platform::FeedbackPlayer* effect = _kickEffect.Get())
        if (&effect->sceneObject() != &sceneObject()) Platform::Object::Destroy(&effect->sceneObject());
}

void KickAbility::UseAbility() {
    MainCharacterController* owner = Owner();
    if (owner == nullptr) return;
    CharacterAbility::UseAbility();
    owner->SetMovementValues(true, false);
    if (MotorInventoryEquipment* equipment = Equipment()) equipment->HideAllEquipments();
    if (MotorClipMonitor* monitor = Monitor()) {
        // The callback holds a Ref, so a clip that ends after the ability is destroyed does
        // nothing.
        monitor->PlayAnimation(
            _kickAnimation, 0.f, {}, 0,
            [self = Ref<KickAbility>(this)] {
                if (KickAbility* kick = self.Get()) kick->OnKickEnd();
            },
            true, false);
    }
    Kick();
}

void KickAbility::Kick() {
    MainCharacterController* owner = Owner();
    const Vector3 forward = Platform::SafeNormalize(owner->GetForwardVector());
    // The cast's count is not used and the search below gets the whole array, so a hit left from
    // the last kick could be chosen again without this reset.
    _hits = {};
    // The box starts one unit above the hero's position and sweeps 0.5 ahead: at the origin facing
    // (0, 0, 1), its centre goes from (0, 1, 0) to (0, 1, 0.5). The identity rotation keeps it
    // aligned to the world axes however the hero is turned.
    Platform::Physics::BoxCastNonAlloc(owner->GetPosition() + Platform::kVectorUp, Vector3(1.f), forward, _hits,
                                       Platform::QuaternionIdentity(), 0.5f, _kickLayerMask,
                                       Platform::QueryTriggerInteraction::Ignore);
    const Platform::SceneObject& self = owner->sceneObject();
    // Filtering comes before the choice of the nearest, so an untagged crate at 0.2 does not
    // shield a kickable body at 0.4.
    const Platform::RaycastHit hit = AbilityRoutes::Nearest(_hits, [&](const Platform::RaycastHit& h) {
        return h.rigidbody && !AbilityRoutes::BelongsTo(h.rigidbody->sceneObject(), self) &&
               Tags::HasTag(&h.rigidbody->sceneObject(), "KickableTag");
    });
    if (hit.IsEmpty()) return;
    Platform::Rigidbody& body = *hit.rigidbody.Get();
    // With forward (0, 0, 1), _kickForce 10 and _upwardForce 4 the force is (0, 4, 10).
    const Vector3 force = forward * _kickForce + Platform::kVectorUp * _upwardForce;
    Platform::SceneObject& target = body.sceneObject();
    if (Tags::HasTag(&target, "CharacterTag")) {
        if (auto* character = target.GetComponent<MainCharacterController>())
            AbilityRoutes::HurtCharacter(*character, 0.f, force, false, false, false, false);
    } else {
        AbilityRoutes::PushKickable(body, force, 0.f);
    }
    PlayAbilitySound(true);
    // Plays at the point of the target's bounds closest to the ability's transform, and only after
    // a hit, as a miss has returned above.
    if (Platform::FeedbackPlayer* effect = _kickEffect.Get())
        if (const Platform::Collider* collider = hit.collider.Get())
            effect->PlayFeedbacks(collider->ClosestPointOnBounds(transform().position()));
}

void KickAbility::OnKickEnd() {
    MainCharacterController* owner = Owner();
    MotorClipMonitor* monitor = Monitor();
    // Cut by a knock-down, the get-up brings walking and the equipment back instead.
    if (owner != nullptr && monitor != nullptr && monitor->IsAnimationPlaying(_kickAnimation, 0)) {
        monitor->ResetLocomotionAnimation();
        if (MotorInventoryEquipment* equipment = Equipment()) equipment->ReturnEquipment();
        owner->SetMovementValues(false, false);
    }
    // Outside the check, so a cut clip frees the lock too.
    ReleaseLock();
}

}  // namespace Korvane::Scripts::Characters::Abilities
