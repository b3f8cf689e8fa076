/*
 * Keeps one grenade through hand, flight and cleanup: UseAbility spawns it with physics off and
 * starts the clip, the clip's event calls Throw, and the end callback restores the hero and frees
 * the lock. The _thrown flag links the steps, telling a grenade in flight, which is left alone,
 * from one in the hand, which may be destroyed.
 */
#include "characters/abilities/duduv_ability.h"

#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Vector3;

void DuduvAbility::Reflect(Platform::TypeBuilder<DuduvAbility>& type) {
    type.Field("_grenadeTemplate", &DuduvAbility::_grenadeTemplate)
        .Field("_throwVelocity", &DuduvAbility::_throwVelocity)
        .Field("_upBodyAvatarMask", &DuduvAbility::_upBodyAvatarMask)
        .Field("_throwAnimation", &DuduvAbility::_throwAnimation)
        .Field("_animationCallbackName", &DuduvAbility::_animationCallbackName);
}
KORVANE_REGISTER_COMPONENT(DuduvAbility, CharacterAbility);

void DuduvAbility::InitializeAbility(MainCharacterController* owner, int slot) {
    CharacterAbility::InitializeAbility(owner, slot);
}

// The layer the clip really plays on: 1 with a mask, 0 without. Both the event binding and the end
// check must use it, because the play call itself asks for layer 1 in either case.
int DuduvAbility::ThrowLayer() const { return _upBodyAvatarMask ? 1 : 0; }

Platform::Rigidbody* DuduvAbility::Grenade() const { return _grenadeRigidbody.Get(); }

void DuduvAbility::UseAbility() {
    if (Owner() == nullptr) return;
    CharacterAbility::UseAbility();
    if (MotorInventoryEquipment* equipment = Equipment()) equipment->HideAllEquipments();
    // Reads the flag of the previous use, so it must come before _thrown is reset; a grenade
    // already in flight survives a new throw.
    if (!_thrown) DestroyHeld(_grenade);
    _grenade = Spawn(_grenadeTemplate, Holder());
    _thrown = false;
    _grenadeRigidbody = _grenade ? _grenade->GetComponentInChildren<Platform::Rigidbody>(true) : nullptr;
    // In the hand the body must follow its parent, not gravity, and the disabled collider keeps it
    // from pushing the hero.
    if (Platform::Rigidbody* body = _grenadeRigidbody.Get()) body->SetIsKinematic(true);
    if (_grenade)
        if (auto* collider = _grenade->GetComponentInChildren<Platform::Collider>(true)) collider->SetEnabled(false);
    if (_unbindThrow) _unbindThrow();
    // The animation front plays an unmasked clip on layer 0 whatever layer is asked.
    _unbindThrow = BindClipEvent(_throwAnimation, ThrowLayer(), _animationCallbackName, [this] { Throw(); });
    PlayWithEnd(_throwAnimation, 0.1f, _upBodyAvatarMask, 1, false, true, &DuduvAbility::OnThrowAnimationEnd);
}

void DuduvAbility::Throw() {
    const MainCharacterController* owner = Owner();
    Platform::SceneObject* grenade = _grenade.Get();
    // A repeated event finds _thrown set and cannot launch the same grenade twice.
    if (owner == nullptr || grenade == nullptr || _thrown) return;
    _thrown = true;
    grenade->transform().SetParent(nullptr);
    if (auto* collider = grenade->GetComponentInChildren<Platform::Collider>(true)) collider->SetEnabled(true);
    if (Platform::Rigidbody* body = _grenadeRigidbody.Get()) {
        // Made dynamic first, since a kinematic body is not driven by its velocity. Facing (0, 0,
        // 1) with _throwVelocity 10 gives (0, 0, 10) and a spin of (0, 0, 3) about the line of
        // flight.
        body->SetIsKinematic(false);
        const Vector3 forward = Platform::SafeNormalize(owner->GetForwardVector());
        body->SetVelocity(forward * _throwVelocity);
        body->SetAngularVelocity(forward * 3.f);
    }
}

void DuduvAbility::OnThrowAnimationEnd() {
    if (Owner() != nullptr && ClipPlays(_throwAnimation, ThrowLayer())) {
        if (MotorClipMonitor* monitor = Monitor()) monitor->ResetLocomotionAnimation();
        if (MotorInventoryEquipment* equipment = Equipment()) equipment->ReturnEquipment();
    }
    ReleaseLock();
    if (_unbindThrow) _unbindThrow();
    _unbindThrow = {};
    // Cut before its event: nothing was thrown, and nothing stays in the hand.
    if (!_thrown) {
        DestroyHeld(_grenade);
        _grenadeRigidbody = {};
    }
}

}  // namespace Korvane::Scripts::Characters::Abilities
