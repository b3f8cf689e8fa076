/*
 * Runs three phases in a row: a start clip, a timed spin and an end clip. The end of the start
 * clip calls StartSwordSwinging, which launches the Spin routine; Spin drives and hurts for
 * _abilityTime and then calls OnSwingingEnd, whose clip leads to OnEndClipEnd. Invincibility,
 * gravity, the looping sound and the swords are changed in one phase and given back in a later
 * one, so a change to one phase must be matched in its partner.
 */
#include "characters/abilities/reze_ability.h"

#include <vector>

#include <fmt/format.h>

#include "characters/abilities/ability_routes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/time.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/tags/tag.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Ref;
using Platform::Vector3;
using TagExtensions = HelpfulScripts::Tags::TagExtensions;

void RezeAbility::Reflect(Platform::TypeBuilder<RezeAbility>& type) {
    type.Field("_swordLeftTemplate", &RezeAbility::_swordLeftTemplate)
        .Field("_swordRightTemplate", &RezeAbility::_swordRightTemplate)
        .Field("_abilityTime", &RezeAbility::_abilityTime)
        .Field("_damage", &RezeAbility::_damage)
        .Field("_moveSpeed", &RezeAbility::_moveSpeed)
        .Field("_sphereCastRadius", &RezeAbility::_sphereCastRadius)
        .Field("_targetLayerMask", &RezeAbility::_targetLayerMask)
        .Field("_startAbilityAnimation", &RezeAbility::_startAbilityAnimation)
        .Field("_loopAbilityAnimation", &RezeAbility::_loopAbilityAnimation)
        .Field("_endAbilityAnimation", &RezeAbility::_endAbilityAnimation);
}
KORVANE_REGISTER_COMPONENT(RezeAbility, CharacterAbility);

// Searches the hero's children, inactive ones included, for the first tagged object. The result
// may be null, which costs that hand its sword but does not stop the ability; the owner must be
// checked beforehand.
Platform::Transform* RezeAbility::FindHand(const char* tagName) const {
    const MainCharacterController* owner = Owner();
    std::vector<HelpfulScripts::Tags::Tags*> tagged;
    owner->sceneObject().GetComponentsInChildren(tagged, true);
    for (const HelpfulScripts::Tags::Tags* list : tagged)
        if (TagExtensions::HasTag(&list->sceneObject(), tagName)) return &list->transform();
    Platform::Debug::LogWarning(
        fmt::format("[RezeAbility]: no object tagged {0} under {1}; no sword in that hand", tagName,
                    owner->sceneObject().name()));
    return nullptr;
}

void RezeAbility::UseAbility() {
    MainCharacterController* owner = Owner();
    if (owner == nullptr) return;
    Platform::Transform* left = FindHand("PlayerLeftHand");
    Platform::Transform* right = FindHand("PlayerRightHand");
    CharacterAbility::UseAbility();
    // Lasts through the start clip and the spin; OnSwingingEnd takes it back before the end clip
    // plays.
    owner->IsInvincible = true;
    owner->SetMovementValues(true, true);
    if (MotorInventoryEquipment* equipment = Equipment()) equipment->HideAllEquipments();
    // Swords left from an earlier use go first, or their handles would be overwritten and the
    // objects would stay in the hands.
    DestroyHeld(_swords[0]);
    DestroyHeld(_swords[1]);
    if (left != nullptr) _swords[0] = Spawn(_swordLeftTemplate, left);
    if (right != nullptr) _swords[1] = Spawn(_swordRightTemplate, right);
    PlayWithEnd(_startAbilityAnimation, 0.1f, {}, 0, true, true, &RezeAbility::StartSwordSwinging);
}

void RezeAbility::StartSwordSwinging() {
    MainCharacterController* owner = Owner();
    if (owner == nullptr) return;
    if (Platform::AudioSource* source = _audioSource.Get()) {
        // The sound repeats until OnSwingingEnd stops the source, so its length need not match
        // _abilityTime.
        source->loop = true;
        if (!_useAbilitySounds.empty() && _useAbilitySounds[0])
            source->SetClip(Ref<Platform::AudioClip>(_useAbilitySounds[0]->GetAudioClip()));
        source->Play();
    }
    // No end step here, because the timer in Spin decides when the loop is over. The type is
    // spelled out since it cannot be deduced from nullptr.
    PlayWithEnd<RezeAbility>(_loopAbilityAnimation, 0.f, {}, 0, true, true, nullptr);
    // Lifts the hero 0.1 off the floor before gravity goes, so the spin glides without rubbing
    // against the ground.
    owner->SetPosition(owner->GetPosition() + Vector3(0.f, 0.1f, 0.f), false);
    // Must be read before gravity is zeroed, or the restore would put back zero. _gravityCached
    // tells OnSwingingEnd that the stored value is valid.
    _cachedGravity = owner->GetGravityVector();
    _gravityCached = true;
    owner->SetGravityVector(Vector3(0.f));
    // Two loops at once would double the damage and end the swing twice.
    _spin.Stop();
    _spin = StartCoroutine(Spin(Ref<RezeAbility>(this)));
}

Platform::Routine RezeAbility::Spin(Ref<RezeAbility> self) {
    // With _abilityTime 2 and frames of 0.5 s the loop makes four passes, each hurting once, and
    // then moves on to the end clip. A time of 0 goes there directly.
    float left = self->_abilityTime;
    while (left > 0) {
        // Resolved anew on each pass, because the ability may be destroyed while the routine
        // waits.
        RezeAbility* reze = self.Get();
        if (reze == nullptr || reze->Owner() == nullptr) co_return;
        left -= Platform::Time::deltaTime();
        reze->HurtAround();
        MainCharacterController* owner = reze->Owner();
        // Written again on each pass from the current facing, so turning steers the glide and a
        // bump slows it for no more than a frame.
        owner->SetVelocity(owner->GetForwardVector() * reze->_moveSpeed);
        co_await Platform::NextFrame{};
    }
    if (RezeAbility* reze = self.Get()) reze->OnSwingingEnd();
}

// Sweeps a sphere, centred one unit above the hero's position, over a mere 0.1, which makes it
// close to a test of what surrounds the hero.
void RezeAbility::HurtAround() {
    const MainCharacterController* owner = Owner();
    _hits = {};
    const int count = Platform::Physics::SphereCastNonAlloc(
        owner->GetPosition() + Platform::kVectorUp, _sphereCastRadius, Platform::SafeNormalize(Vector3(1.f)), _hits,
        0.1f, _targetLayerMask, Platform::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i) {
        Platform::Rigidbody* body = _hits[static_cast<std::size_t>(i)].rigidbody.Get();
        if (body == nullptr) continue;
        const Platform::SceneObject& object = body->sceneObject();
        if (AbilityRoutes::BelongsTo(object, owner->sceneObject())) continue;
        // The ally tag wins: a body that carries both tags is spared.
        if (TagExtensions::HasTag(&object, "AlliesTag") || !TagExtensions::HasTag(&object, "DamagableTag")) continue;
        AbilityRoutes::DamageBody(*body, _damage, _hits[static_cast<std::size_t>(i)].point);
    }
}

void RezeAbility::OnSwingingEnd() {
    MainCharacterController* owner = Owner();
    if (owner == nullptr) return;
    owner->IsInvincible = false;
    // Restored only if a value was stored, then the flag is cleared so that an old gravity is not
    // applied a second time.
    if (_gravityCached) owner->SetGravityVector(_cachedGravity);
    _gravityCached = false;
    if (Platform::AudioSource* source = _audioSource.Get()) source->Stop();
    PlayWithEnd(_endAbilityAnimation, 0.2f, {}, 0, true, true, &RezeAbility::OnEndClipEnd);
}

void RezeAbility::OnEndClipEnd() {
    MainCharacterController* owner = Owner();
    // If another clip has replaced the end clip, movement, equipment and locomotion are left to
    // it; the lock is released in both cases.
    if (owner != nullptr && ClipPlays(_endAbilityAnimation, 0)) {
        owner->SetMovementValues(false, true);
        if (MotorInventoryEquipment* equipment = Equipment()) equipment->ReturnEquipment();
        if (MotorClipMonitor* monitor = Monitor()) monitor->ResetLocomotionAnimation();
    }
    // Cut or not, the swords never stay in the hands.
    DestroyHeld(_swords[0]);
    DestroyHeld(_swords[1]);
    ReleaseLock();
}

}  // namespace Korvane::Scripts::Characters::Abilities
