/*
 * Chooses the idle, aim and action clips that belong to the shown item and plays them on one layer
 * of the clip monitor. Equipping an item, or starting with a pre-made one, loads its animation set
 * and begins the idle clip. UseEquipment then moves between idle and aim, and starts the action
 * clip when the item reports a use. When that clip ends, OnActionEnd goes back to aim or idle
 * according to the latest _isUsing.
 */
#include "characters/motor_inventory_equipment.h"

#include "characters/equippable.h"
#include "characters/motor_clip_monitor.h"

namespace Korvane::Scripts::Characters {

using DataAssets::EquipmentAnimationInfo;
using DataAssets::EquipmentClipTransition;

namespace {
Platform::ClipTransition ToTransition(const EquipmentClipTransition& clip) {
    Platform::ClipTransition transition;
    transition.clip = clip.clip;
    transition.fadeDuration = clip.fade;
    transition.speed = clip.speed;
    return transition;
}
}  // namespace

void MotorInventoryEquipment::Reflect(Platform::TypeBuilder<MotorInventoryEquipment>& type) {
    type.Field("_clipMonitor", &MotorInventoryEquipment::_clipMonitor);
}
KORVANE_REGISTER_COMPONENT(MotorInventoryEquipment, InventoryEquipment);

// A null definition, or one without the attribute, leaves the reference empty. UseEquipment then
// still uses the item but plays no clip.
void MotorInventoryEquipment::TakeAnimation(const Platform::ItemDefinition* definition) {
    _currentEquipmentAnimation =
        definition != nullptr
            ? definition->GetAttribute<Platform::Ref<EquipmentAnimationInfo>>("AnimationType", {})
            : Platform::Ref<EquipmentAnimationInfo>{};
    if (const EquipmentAnimationInfo* animation = _currentEquipmentAnimation.Get())
        PlayClip(animation->Idle(), animation->IdleMask(), kEquipFade);
}

void MotorInventoryEquipment::PlayClip(const EquipmentClipTransition& clip, Platform::AvatarMask* mask,
                                       float fade, std::function<void()> onEnd) {
    // Without a monitor the request is dropped, and onEnd is not called.
    if (MotorClipMonitor* monitor = _clipMonitor.Get())
        monitor->PlayAnimation(ToTransition(clip), fade, Platform::Ref<Platform::AvatarMask>(mask),
                               kEquipmentLayer, std::move(onEnd), false, false);
}

bool MotorInventoryEquipment::IsPlaying(const EquipmentClipTransition& clip) const {
    const MotorClipMonitor* monitor = _clipMonitor.Get();
    return monitor != nullptr && monitor->IsAnimationPlaying(clip.clip.Get(), kEquipmentLayer);
}

void MotorInventoryEquipment::OnStart() {
    InventoryEquipment::OnStart();
    // Pre-made equipment was never equipped through the inventory: its clips come from its own definition.
    if (_equipmentAlreadyCreated)
        if (const Equippable* shown = CurrentEquippable()) TakeAnimation(shown->ItemDefinition.Get());
}

void MotorInventoryEquipment::OnItemEquipped(const Platform::ItemInfo& itemInfo) {
    if (IsEquippedCollection(itemInfo)) TakeAnimation(itemInfo.definition().Get());
    InventoryEquipment::OnItemEquipped(itemInfo);
}

void MotorInventoryEquipment::OnItemRemoved(const Platform::ItemInfo& itemInfo) {
    // Only removing the item on display stops the layer; removing another one leaves the current
    // clip running.
    if (IsEquippedCollection(itemInfo) && Shows(itemInfo.definition().Get()))
        if (MotorClipMonitor* monitor = _clipMonitor.Get()) monitor->StopActionAnimation(kEquipmentLayer);
    InventoryEquipment::OnItemRemoved(itemInfo);
}

void MotorInventoryEquipment::UseEquipment(bool inUse) {
    _isUsing = inUse;
    Equippable* equippable = CurrentEquippable();
    if (equippable == nullptr) return;
    const EquipmentAnimationInfo* animation = _currentEquipmentAnimation.Get();
    // A running action clip is not cut short by aim or idle; OnActionEnd picks the next clip. The
    // other IsPlaying tests let callers repeat the same value without restarting a clip from its
    // beginning.
    if (animation != nullptr && !IsPlaying(animation->Action())) {
        if (inUse && !IsPlaying(animation->Aim()))
            PlayClip(animation->Aim(), animation->AimMask(), kAimFade);
        else if (!inUse && !IsPlaying(animation->Idle()))
            PlayClip(animation->Idle(), animation->IdleMask(), kAimFade);
    }
    // Use comes before the animation check, so an item without an animation set still works.
    if (!equippable->Use(inUse) || animation == nullptr) return;
    // The callback may run after this slot is destroyed, so it holds a Ref and looks the slot up
    // again instead of capturing a raw pointer.
    Platform::Ref<MotorInventoryEquipment> self{this};
    PlayClip(animation->Action(), animation->ActionMask(), 0.f, [self] {
        if (MotorInventoryEquipment* slot = self.Get()) slot->OnActionEnd();
    });
}

void MotorInventoryEquipment::OnActionEnd() {
    const EquipmentAnimationInfo* animation = _currentEquipmentAnimation.Get();
    // If another clip has taken the layer by now, it is left alone.
    if (animation == nullptr || !IsPlaying(animation->Action())) return;
    // Read when the clip ends, not when it began: letting go of fire halfway through the action
    // leads to idle.
    if (_isUsing)
        PlayClip(animation->Aim(), animation->AimMask(), kAimFade);
    else
        PlayClip(animation->Idle(), animation->IdleMask(), kAimFade);
}

}  // namespace Korvane::Scripts::Characters
