/*
 * Takes an ability slot from the use message to the end of its reload. CheckAbility filters each
 * UseAbility message by slot, reload, shared lock and owner state, then calls the virtual
 * UseAbility. The base UseAbility takes the lock and starts the reload timer but does not free the
 * lock, so a derived ability has to call ReleaseLock when its action ends. InitializeAbility must
 * run first, because CheckAbility refuses without an owner. The other helpers give derived
 * abilities sounds, timers, clip events and spawned objects.
 */
#include "characters/abilities/character_ability.h"

#include <utility>

#include "characters/main_character_controller.h"
#include "characters/motor_clip_monitor.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/anim/clip_player.h"
#include "platform/assets/assets.h"
#include "platform/assets/sprite.h"
#include "platform/audio/audio_source.h"
#include "platform/core/instantiate.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Characters::Abilities {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::Ref;

void CharacterAbility::Reflect(Platform::TypeBuilder<CharacterAbility>& type) {
    type.Field("_abilityIcon", &CharacterAbility::_abilityIcon)
        .Field("_abilityIconColor", &CharacterAbility::_abilityIconColor)
        .Field("_reloadTime", &CharacterAbility::_reloadTime)
        .Field("_audioSource", &CharacterAbility::_audioSource)
        .Field("_useAbilitySounds", &CharacterAbility::_useAbilitySounds)
        .Method("CheckAbility", &CharacterAbility::CheckAbility)
        .Method("OnOneOfAbilityUsing", &CharacterAbility::OnOneOfAbilityUsing);
}
KORVANE_REGISTER_COMPONENT(CharacterAbility, Platform::Behaviour);

// Each subscription here needs its twin in OnDisable, with the same message and method.
void CharacterAbility::OnEnable() {
    EventController::Subscribe<EventMessage::UseAbility>(this, &CharacterAbility::CheckAbility);
    EventController::Subscribe<EventMessage::IsOneOfAbilityUsing>(this, &CharacterAbility::OnOneOfAbilityUsing);
}

void CharacterAbility::OnDisable() {
    EventController::Unsubscribe<EventMessage::UseAbility>(this, &CharacterAbility::CheckAbility);
    EventController::Unsubscribe<EventMessage::IsOneOfAbilityUsing>(this, &CharacterAbility::OnOneOfAbilityUsing);
}

void CharacterAbility::InitializeAbility(MainCharacterController* owner, int slot) {
    _characterController = owner;
    _abilityIndex = slot;
    if (_abilityIcon.RuntimeKeyIsValid()) {
        auto handle = Platform::Assets::LoadAssetAsync<Platform::Sprite>(_abilityIcon);
        // Blocks until the load is done, so the message below carries the finished sprite and not
        // an empty handle.
        handle.WaitForCompletion();
        _icon = handle.Result();
    }
    // Raised without a valid icon key too; on a first call the slot then gets a null sprite
    // together with the colour.
    EventController::Raise<EventMessage::SetAbilityUI>(slot, _icon.Get(), _abilityIconColor);
}

Platform::Sprite* CharacterAbility::Icon() const { return _icon.Get(); }

// Mirrors the last lock message from whichever ability sent it, this one included, so it does not
// tell who holds the lock; _holdsLock does.
void CharacterAbility::OnOneOfAbilityUsing(bool value) { _isOneOfAbilityUsing = value; }

bool CharacterAbility::OwnerIsCustom() const {
    const MainCharacterController* owner = Owner();
    return owner != nullptr && owner->GetMovementMode() == Platform::MovementMode::Custom;
}

// Not the opposite of OwnerIsCustom: both are false without an owner or in a mode that is neither
// Walking nor Custom.
bool CharacterAbility::OwnerWalks() const {
    const MainCharacterController* owner = Owner();
    return owner != nullptr && owner->GetMovementMode() == Platform::MovementMode::Walking;
}

void CharacterAbility::CheckAbility(int slot) {
    if (slot != _abilityIndex || _isReloading || _isOneOfAbilityUsing) return;
    const MainCharacterController* owner = Owner();
    if (owner == nullptr || !owner->IsGrounded() || owner->Health() <= 0) return;
    // A lying or getting-up hero is grounded too; an ability then would override the knock-down's clips.
    if (!OwnerWalks()) return;
    UseAbility();
}

void CharacterAbility::UseAbility() {
    // Set before the message goes out, so HoldsLock already reads true for whoever handles it.
    _holdsLock = true;
    EventController::Raise<EventMessage::IsOneOfAbilityUsing>(true);
    EventController::Raise<EventMessage::ReloadAbility>(_abilityIndex, _reloadTime);
    _isReloading = true;
    // Reload and lock run separately. With a _reloadTime of 5 and a ReleaseLock after 1 second,
    // other slots are free from second 1 and this one from second 5. Capturing a bare this works
    // because After checks its own handle before it calls the action.
    After(_reloadTime, [this] { _isReloading = false; });
}

void CharacterAbility::ReleaseLock() {
    if (!_holdsLock) return;
    // Cleared before the message goes out, so a second ReleaseLock, even one made while the
    // message is handled, stops at the guard and sends nothing.
    _holdsLock = false;
    EventController::Raise<EventMessage::IsOneOfAbilityUsing>(false);
}

void CharacterAbility::PlayAbilitySound(bool unlessPlaying) {
    Platform::AudioSource* source = _audioSource.Get();
    // Only the first list entry is ever played; an empty list, a null entry or a missing source
    // means silence.
    if (source == nullptr || _useAbilitySounds.empty() || !_useAbilitySounds[0]) return;
    if (unlessPlaying && source->isPlaying()) return;
    if (Platform::AudioClip* clip = _useAbilitySounds[0]->GetAudioClip()) source->PlayOneShot(clip);
}

void CharacterAbility::After(float seconds, std::function<void()> action) {
    // The callback runs only while this ability exists; the link kills the sequence with it.
    Platform::Tw::Sequence()
        .AppendInterval(seconds)
        .AppendCallback([self = Ref<CharacterAbility>(this), action = std::move(action)] {
            if (self) action();
        })
        .SetLink(Ref<Platform::Object>(this));
}

MotorClipMonitor* CharacterAbility::Monitor() const {
    const MainCharacterController* owner = Owner();
    return owner != nullptr ? owner->ClipMonitor() : nullptr;
}

MotorInventoryEquipment* CharacterAbility::Equipment() const {
    const MainCharacterController* owner = Owner();
    return owner != nullptr ? owner->InventoryEquipment() : nullptr;
}

Platform::Transform* CharacterAbility::Holder() const {
    // Equipment without a holder falls through to the owner's transform just as missing equipment
    // does, so the result is null only without an owner.
    if (const MotorInventoryEquipment* equipment = Equipment())
        if (Platform::Transform* holder = equipment->EquipmentHolder()) return holder;
    const MainCharacterController* owner = Owner();
    return owner != nullptr ? &owner->transform() : nullptr;
}

bool CharacterAbility::ClipPlays(const Platform::ClipTransition& transition, int layer) const {
    const MotorClipMonitor* monitor = Monitor();
    return monitor != nullptr && monitor->IsAnimationPlaying(transition, layer);
}

Platform::SceneObject* CharacterAbility::Spawn(const Ref<Platform::SceneObject>& original, Platform::Transform* parent) {
    const Platform::SceneObject* prototype = original.Get();
    if (prototype == nullptr) return nullptr;
    // Content prototypes are kept inactive; what an ability makes of them is meant to be seen and to run.
    Platform::SceneObject* instance = Platform::Instantiate(*prototype, parent, false);
    // Activated only after it was created under its parent, and needed because a copy of an
    // inactive prototype would otherwise stay inactive.
    if (instance != nullptr) instance->SetActive(true);
    return instance;
}

void CharacterAbility::DestroyHeld(Ref<Platform::SceneObject>& held) {
    if (Platform::SceneObject* object = held.Get()) Platform::Object::Destroy(object);
    // The caller's handle is cleared through the reference, so calling this twice is harmless: the
    // second call finds nothing to destroy.
    held = {};
}

// Returns the function that removes the binding. The token is kept nowhere else, so a caller that
// drops the result can no longer unbind.
std::function<void()> CharacterAbility::BindClipEvent(const Platform::ClipTransition& transition, int layer,
                                                      const std::string& name, std::function<void()> call) {
    const MotorClipMonitor* monitor = Monitor();
    Platform::ClipPlayer* clips = monitor != nullptr ? monitor->_clipComponent.Get() : nullptr;
    // With no player or clip nothing is bound and call will not run, but the caller still gets a
    // callable function and need not test it.
    if (clips == nullptr || !transition.clip) return [] {};
    Platform::AnimState& state = clips->StateFor(transition.clip, layer);
    const Platform::AnimEventToken token =
        state.BindEvent(name, [self = Ref<CharacterAbility>(this), call = std::move(call)] {
            if (self) call();
        });
    // The unbind holds the clip player by handle: a state lives as long as its player.
    return [player = Ref<Platform::ClipPlayer>(clips), clip = transition.clip, layer, token] {
        // Looks the state up again by the same clip and layer instead of keeping a reference,
        // which would dangle once the player is gone. Both keys must match those used for binding,
        // since the token came from that state.
        if (Platform::ClipPlayer* p = player.Get()) p->StateFor(clip, layer).UnbindEvent(token);
    };
}

}  // namespace Korvane::Scripts::Characters::Abilities
