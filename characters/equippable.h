// The root of every equipment template: what the holder's slot initialises with the inventory item it stands
// for, and asks once per step to act (Use). It reads its tuning from the item definition's attributes,
// spends the item's own uses left (0 = unlimited), makes noise for listening enemies, plays the use sound and
// tells the HUD (player equipment only) over the bus.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/inventory/item_collection.h"
#include "platform/inventory/item_definition.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::HelpfulScripts::Utils {
class NoiseAINotifier;
}

namespace Korvane::Scripts::Characters {

class InventoryEquipment;

class Equippable : public Platform::Behaviour {
public:
    static constexpr const char* kUsageCountAttribute = "UsageCount";

    static void Reflect(Platform::TypeBuilder<Equippable>& type);

    virtual void InitEquippable(const Platform::ItemInfo& itemInfo);
    // True only when the equipment acted in this call.
    virtual bool Use(bool inUse);
    virtual void PlayUseSound();
    virtual void DisableAllEvents();
    // Runs when the slot removes the equipment and when the component is destroyed; twice does no harm.
    virtual void OnEquippableDestroy() {}

    void DecreaseUsageCount(int n);
    void MakeNoise(Platform::Vector3 center);

    InventoryEquipment* EquipmentHolder() const;
    const Platform::ItemInfo& ItemInfo() const { return _itemInfo; }
    int UsageCount() const { return _usageCount; }
    bool IsUsing() const { return _isUsing; }
    bool IsEventsDisabled() const { return _isEventsDisabled; }

    // Raised when a limited equipment has spent its last use.
    Platform::Signal<> OnEquipmentDestroy;

    // ---- designer fields ----
    Platform::Ref<Platform::ItemDefinition> ItemDefinition;
    Platform::Ref<HelpfulScripts::Utils::NoiseAINotifier> _noiseAINotifier;
    Platform::Ref<Platform::AudioSource> _audioSource;
    Platform::Ref<Platform::AudioClip> _useSound;
    bool _playLoop = false;

protected:
    void OnDestroy() override;
    // The holder's position and forward: the slot's object stands for the holder.
    Platform::Transform* HolderTransform() const;
    template <class T>
    T Attribute(const char* name, T def) const {
        const Platform::ItemDefinition* definition = ItemDefinition.Get();
        return definition != nullptr ? definition->GetAttribute<T>(name, def) : def;
    }

    Platform::Ref<InventoryEquipment> _equipmentHolder;
    bool _isEventsDisabled = false;
    bool _isUsing = false;
    float _noiseRadius = 0;
    int _usageCount = 0;
    Platform::ItemInfo _itemInfo;

private:
    void SendSprite() const;
};

}  // namespace Korvane::Scripts::Characters
