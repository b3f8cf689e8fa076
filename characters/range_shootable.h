// The fan weapon: each shot starts up to `_fractionsCount` idle projectiles, spread evenly inside ±45° of
// the muzzle's forward (one goes straight ahead; three go at local x −0.5, 0 and 0.5 over z 1).
#pragma once

#include "characters/shootable.h"

namespace Korvane::Scripts::Characters {

class RangeShootable final : public Shootable {
public:
    static void Reflect(Platform::TypeBuilder<RangeShootable>& type);

    void InitEquippable(const Platform::ItemInfo& itemInfo) override;

    // N(4 / (g / n)) + n + 1, g the shot gap or the cooldown, n the projectiles per shot; 0 when g or n is
    // not above 0.
    static int FanPoolSize(float shotGap, float cooldown, int fractionsCount);
    // The i-th of n directions (i from 1), in the muzzle's local space: (2i / (n + 1) − 1, 0, 1).
    static Platform::Vector3 LocalFanDirection(int i, int n);

protected:
    void InitProjectiles(int count) override;
    void Shoot() override;

private:
    int _fractionsCount = 0;
};

}  // namespace Korvane::Scripts::Characters
