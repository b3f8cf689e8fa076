/*
 * Sizes the pool for a shot of several projectiles and fires them together. InitEquippable reads
 * the projectile count, then the base init calls back into InitProjectiles, which swaps the
 * single-shot pool size for FanPoolSize. When the base fires a pending shot, Shoot searches the
 * pool for inactive entries instead of taking the next slot, so a projectile still active is not
 * restarted.
 */
#include "characters/range_shootable.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"

namespace Korvane::Scripts::Characters {

using Platform::Vector3;

void RangeShootable::Reflect(Platform::TypeBuilder<RangeShootable>&) {}
KORVANE_REGISTER_COMPONENT(RangeShootable, Shootable);

int RangeShootable::FanPoolSize(float shotGap, float cooldown, int fractionsCount) {
    if (fractionsCount <= 0) {
        Platform::Debug::LogError(fmt::format(
            "[RangeShootable]: A fan weapon needs a FractionsCount above 0 | FractionsCount = {0}",
            fractionsCount));
        return 0;
    }
    if (!CheckShotTiming(shotGap, cooldown)) return 0;
    const float gap = shotGap != 0.f ? shotGap : cooldown;
    // The single-shot pool of a gap n times shorter, whose "+1" is the fan's last one.
    const int perLifetime = PoolSize(gap / static_cast<float>(fractionsCount), 0.f);
    if (perLifetime == 0) return 0;
    // With a gap of 0.5 and 3 per shot: 4 / (0.5 / 3) = 24, plus 1 from PoolSize, plus 3 = 28. A
    // pool already capped stays at the cap.
    return std::min(perLifetime + fractionsCount, kMaxPoolSize);
}

// Dividing by n + 1 keeps x strictly between −1 and 1. Four directions get x −0.6, −0.2, 0.2 and
// 0.6, so an even count sends none straight ahead.
Vector3 RangeShootable::LocalFanDirection(int i, int n) {
    return Vector3(2.f * static_cast<float>(i) / static_cast<float>(n + 1) - 1.f, 0.f, 1.f);
}

void RangeShootable::InitEquippable(const Platform::ItemInfo& itemInfo) {
    // The pool size depends on it, so it is read before the pool is made.
    _fractionsCount = Attribute<int>("FractionsCount", 0);
    Shootable::InitEquippable(itemInfo);
}

void RangeShootable::InitProjectiles(int) {
    Shootable::InitProjectiles(FanPoolSize(_shotGap, _cooldown, _fractionsCount));
}

void RangeShootable::Shoot() {
    Platform::Transform* origin = _shotOrigin.Get();
    if (origin == nullptr) return;
    int started = 0;
    for (const Platform::Ref<ProjectileBase>& entry : _projectiles) {
        if (started >= _fractionsCount) break;
        ProjectileBase* projectile = entry.Get();
        if (projectile == nullptr || projectile->sceneObject().activeSelf()) continue;
        // Counted first because directions are numbered from 1. With two idle projectiles for a
        // fan of three, x −0.5 and 0 are fired and 0.5 is left out.
        ++started;
        const Vector3 world =
            Platform::SafeNormalize(origin->TransformDirection(LocalFanDirection(started, _fractionsCount)));
        const Vector3 direction = LevelDirection(world);
        if (direction == Vector3(0.f)) return;
        projectile->StartProjectile(origin->position(), direction);
    }
}

}  // namespace Korvane::Scripts::Characters
