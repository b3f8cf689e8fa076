// The entries of the hero and weapon lists and the views that show one: plain records built by the popups,
// and the abstract entry views the lists' rows carry on their root objects.
#pragma once

#include "game_data/hero_info.h"
#include "game_data/weapon_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Korvane::Scripts::UI {

struct HeroInfoItemModel {
    Platform::Ref<DataAssets::HeroInfo> HeroInfo;
};

struct WeaponInfoItemModel {
    Platform::Ref<DataAssets::WeaponInfo> WeaponInfo;
    // The weapon slot the selection window fills; the shop card ignores it.
    int SlotIndex = 0;
};

// SetData rebinds everything the view shows: rows are reused for other entries as the list scrolls.
class HeroInfoViewBase : public Platform::Behaviour {
public:
    virtual void SetData(const HeroInfoItemModel& model) = 0;
};

class WeaponInfoViewBase : public Platform::Behaviour {
public:
    virtual void SetData(const WeaponInfoItemModel& model) = 0;
};

}  // namespace Korvane::Scripts::UI
