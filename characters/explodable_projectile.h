// A projectile that blows up a quarter of its lifetime (game time) after its first frame in flight, then
// completes; it has no contact handling of its own. `_explodableObject` names the component that explodes.
#pragma once

#include "characters/projectile_base.h"

namespace Korvane::Scripts::Characters {

class ExplodableProjectile final : public ProjectileBase {
public:
    static void Reflect(Platform::TypeBuilder<ExplodableProjectile>& type);

    void StartProjectile(Platform::Vector3 start, Platform::Vector3 direction) override;

    // ---- designer fields ----
    Platform::Ref<Platform::Component> _explodableObject;

protected:
    void Update() override;

private:
    bool _explosionArmed = false;  // started; the delay begins at the next frame update
    bool _explosionTimed = false;
    double _explodeAt = 0;
};

}  // namespace Korvane::Scripts::Characters
