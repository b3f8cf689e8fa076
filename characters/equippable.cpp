/*
 * Runs one piece of equipment from set-up to its last use. InitEquippable must come first, since
 * it finds the holder and loads the noise radius and uses left that the other methods work with;
 * DisableAllEvents has to precede it, or the first HUD messages still go out. Use records the
 * state that PlayUseSound checks, and DecreaseUsageCount writes what is left back to the inventory
 * item, so the count outlives this instance.
 */
#include "characters/equippable.h"

#include <fmt/format.h>

#include "characters/inventory_equipment.h"
#include "game_data/asset_container.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/log/debug.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/gameplay/noise_ai_notifier.h"

namespace Korvane::Scripts::Characters {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

void Equippable::Reflect(Platform::TypeBuilder<Equippable>& type) {
    type.Field("ItemDefinition", &Equippable::ItemDefinition)
        .Field("_noiseAINotifier", &Equippable::_noiseAINotifier)
        .Field("_audioSource", &Equippable::_audioSource)
        .Field("_useSound", &Equippable::_useSound)
        .Field("_playLoop", &Equippable::_playLoop);
}
KORVANE_REGISTER_COMPONENT(Equippable, Platform::Behaviour);

InventoryEquipment* Equippable::EquipmentHolder() const {
    return _equipmentHolder.Get();
}

Platform::Transform* Equippable::HolderTransform() const {
    // Before InitEquippable, or with no slot found above it, the equipment's own transform stands
    // in, so the result is never null.
    if (InventoryEquipment* holder = _equipmentHolder.Get()) return &holder->transform();
    return &transform();
}

void Equippable::InitEquippable(const Platform::ItemInfo& itemInfo) {
    _equipmentHolder = sceneObject().GetComponentInParent<InventoryEquipment>(true);
    _itemInfo = itemInfo;
    _noiseRadius = Attribute<float>("NoiseRadius", 0.f);
    // The noise radius is read from the definition, but uses left come from the item itself, so
    // two items of one definition can hold different counts.
    _usageCount = itemInfo.item ? itemInfo.item->GetAttribute<int>(kUsageCountAttribute, 0) : 0;
    if (!_isEventsDisabled) {
        SendSprite();
        EventController::Raise<EventMessage::IsEquipmentUsageLimited>(_usageCount > 0);
        // An unlimited item sends only the flag, as false, and no count.
        if (_usageCount > 0) EventController::Raise<EventMessage::SetEquipmentUsageCount>(_usageCount);
    }
    if (Platform::AudioSource* source = _audioSource.Get()) source->loop = _playLoop;
}

// The icon is the first catalogue weapon whose name contains the definition's name.
void Equippable::SendSprite() const {
    const Platform::ItemDefinition* definition = ItemDefinition.Get();
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    DataAssets::WeaponInfos* weapons = container != nullptr ? container->WeaponInfos() : nullptr;
    if (definition == nullptr || weapons == nullptr) return;
    for (const Platform::Ref<DataAssets::WeaponInfo>& weapon : weapons->WeaponsInfos()) {
        DataAssets::WeaponInfo* info = weapon.Get();
        // The match is case-sensitive and may sit anywhere in the name: a definition called Rifle
        // takes the icon of Sniper Rifle if that entry comes first.
        if (info == nullptr || info->WeaponName.find(definition->Name()) == std::string::npos) continue;
        EventController::Raise<EventMessage::SetEquipmentSprite>(info->WeaponIcon());
        return;
    }
    Platform::Debug::LogError(fmt::format(
        "[Equippable]: No weapon in the catalogue carries the item's name | name = {0}", definition->Name()));
}

bool Equippable::Use(bool inUse) {
    _isUsing = inUse;
    // Only a looping sound is cut on release; a one-shot is left to play out.
    if (!inUse)
        if (Platform::AudioSource* source = _audioSource.Get();
            source != nullptr && _playLoop && source->isPlaying())
            source->Stop();
    return false;
}

void Equippable::PlayUseSound() {
    Platform::AudioSource* source = _audioSource.Get();
    if (!_isUsing || source == nullptr) return;
    if (_playLoop) {
        // A loop already running is left alone, so repeated calls do not restart it.
        if (source->isPlaying()) return;
        source->SetClip(_useSound);
        source->Play();
        return;
    }
    source->PlayOneShot(_useSound);
}

void Equippable::DisableAllEvents() {
    _isEventsDisabled = true;
}

void Equippable::DecreaseUsageCount(int n) {
    // Zero means unlimited, so this return keeps such an item from being counted down and reported
    // as used up.
    if (_usageCount == 0) return;
    _usageCount -= n;
    if (_itemInfo.item) _itemInfo.item->SetAttribute<int>(kUsageCountAttribute, _usageCount);
    // The final count goes out before the used-up notice: the slot equips the next item inside that notice,
    // and a count sent after it would land on the new weapon's HUD.
    if (!_isEventsDisabled) EventController::Raise<EventMessage::SetEquipmentUsageCount>(_usageCount);
    if (_usageCount > 0) return;
    // A listener may release this very object during the notice, as the slot does; the reference
    // is then empty and no member may be touched.
    Platform::Ref<Equippable> self{this};
    OnEquipmentDestroy.Invoke();
    if (!self) return;
    if (sceneObject().IsLoaderInstance())
        Platform::Assets::ReleaseInstance(Platform::Ref<Platform::SceneObject>(&sceneObject()));
}

void Equippable::MakeNoise(Platform::Vector3 center) {
    if (HelpfulScripts::Utils::NoiseAINotifier* notifier = _noiseAINotifier.Get())
        notifier->MakeNoise(center, _noiseRadius);
}

void Equippable::OnDestroy() {
    OnEquippableDestroy();
}

}  // namespace Korvane::Scripts::Characters
