/*
 * StartProjectile only arms the charge; Update sets the deadline on the first frame after that and
 * explodes on a later one. Both flags are reset at each start, so a projectile started again
 * explodes again.
 */
#include "characters/explodable_projectile.h"

#include <fmt/format.h>

#include "characters/weapon_targets.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/time/time.h"

namespace Korvane::Scripts::Characters {

void ExplodableProjectile::Reflect(Platform::TypeBuilder<ExplodableProjectile>& type) {
    type.Field("_explodableObject", &ExplodableProjectile::_explodableObject);
}
KORVANE_REGISTER_COMPONENT(ExplodableProjectile, ProjectileBase);

void ExplodableProjectile::StartProjectile(Platform::Vector3 start, Platform::Vector3 direction) {
    ProjectileBase::StartProjectile(start, direction);
    _explosionArmed = true;
    _explosionTimed = false;
}

void ExplodableProjectile::Update() {
    ProjectileBase::Update();
    if (!_explosionArmed) return;
    if (!_explosionTimed) {
        _explosionTimed = true;
        // With a lifetime of 8, the blast is due 2 after this frame's time.
        _explodeAt = Platform::Time::time() + _maxLifeTime / 4.0;
        return;
    }
    if (Platform::Time::time() < _explodeAt) return;
    _explosionArmed = false;
    // Exploding may destroy this projectile, and OnComplete must not run on it then. A missing or
    // unsuitable component is logged, and the projectile still completes.
    Platform::Ref<ExplodableProjectile> self{this};
    if (auto* explosive = dynamic_cast<ExplosionTarget*>(_explodableObject.Get()))
        explosive->Explode();
    else
        Platform::Debug::LogError(
            fmt::format("[ExplodableProjectile]: Nothing to explode | name = {0}", sceneObject().name()));
    if (self) OnComplete();
}

}  // namespace Korvane::Scripts::Characters
