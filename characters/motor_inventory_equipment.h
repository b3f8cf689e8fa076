// The equipment slot every character uses: on top of the slot it plays the equipment kind's idle, aim and
// action clips on layer 1 of the character's clip monitor. The clips come from the item definition's
// "AnimationType"; equipment without one (or pre-made equipment whose definition names none) plays no clips.
#pragma once

#include "characters/inventory_equipment.h"
#include "game_data/equipment_animation_info.h"

namespace Korvane::Scripts::Characters {

class MotorClipMonitor;

class MotorInventoryEquipment final : public InventoryEquipment {
public:
    static constexpr int kEquipmentLayer = 1;
    static constexpr float kEquipFade = 0.25f;
    static constexpr float kAimFade = 0.1f;

    static void Reflect(Platform::TypeBuilder<MotorInventoryEquipment>& type);

    void UseEquipment(bool inUse) override;

    const DataAssets::EquipmentAnimationInfo* CurrentEquipmentAnimation() const {
        return _currentEquipmentAnimation.Get();
    }

    // ---- designer fields ----
    Platform::Ref<MotorClipMonitor> _clipMonitor;

protected:
    void OnStart() override;
    void OnItemEquipped(const Platform::ItemInfo& itemInfo) override;
    void OnItemRemoved(const Platform::ItemInfo& itemInfo) override;

private:
    void TakeAnimation(const Platform::ItemDefinition* definition);
    void PlayClip(const DataAssets::EquipmentClipTransition& clip, Platform::AvatarMask* mask, float fade,
                  std::function<void()> onEnd = {});
    bool IsPlaying(const DataAssets::EquipmentClipTransition& clip) const;
    void OnActionEnd();

    Platform::Ref<DataAssets::EquipmentAnimationInfo> _currentEquipmentAnimation;
};

}  // namespace Korvane::Scripts::Characters
