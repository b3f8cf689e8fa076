// The melee weapon: a strike sweeps a box (1.5 half extents, centred 1 unit above the holder) along the
// holder's forward for `HitZoneDistance` and hits the bodies carrying one of `_kickableTags`, never the
// holder's own. Its cooldown falls by the scaled frame time on each Use call; there is no gap and no
// first-use delay.
#pragma once

#include <vector>

#include "characters/weapon.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::Characters {

class Melee final : public Weapon {
public:
    static constexpr float kHalfExtent = 1.5f;
    static constexpr int kHitBuffer = 2;

    static void Reflect(Platform::TypeBuilder<Melee>& type);

    void InitEquippable(const Platform::ItemInfo& itemInfo) override;
    bool Use(bool inUse) override;

    // ---- designer fields ----
    std::vector<Platform::Ref<HelpfulScripts::Tags::Tag>> _kickableTags;

protected:
    void LateUpdate() override;
    bool PushesKickables() const override { return true; }

private:
    void MeleeKick();

    float _hitZoneDistance = 0;
    int _pendingStrikes = 0;
};

}  // namespace Korvane::Scripts::Characters
