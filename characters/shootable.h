// A ranged weapon: it fires projectiles from a pool it loads, blocking, at initialisation (enough for one
// lifetime of continuous fire, plus one) and reuses in turn. Timers (shot gap, first-shot delay, cooldown)
// fall by the physics step on every Use call, whatever the caller's cadence, and only inside Use calls. A
// shot decided in Use is fired at the weapon's next late frame; a shot whose pool was released meanwhile (the
// last use of a limited weapon) is dropped.
#pragma once

#include <vector>

#include "characters/projectile_base.h"
#include "characters/weapon.h"
#include "platform/assets/asset_reference.h"
#include "platform/assets/assets.h"

namespace Korvane::Platform {
class ParticleSystem;
class Transform;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters {

class Shootable : public Weapon {
public:
    static constexpr float _firstShotTimeDelay = 0.25f;
    static constexpr float _projectilesMaxLifeTime = 4.0f;
    // A larger pool would mean a blocking load of thousands of instances: it is a tuning error.
    static constexpr int kMaxPoolSize = 256;

    static void Reflect(Platform::TypeBuilder<Shootable>& type);

    void InitEquippable(const Platform::ItemInfo& itemInfo) override;
    bool Use(bool inUse) override;
    void DisableAllEvents() override;
    void OnEquippableDestroy() override;

    // N(4 / g) + 1 with g the shot gap, or the cooldown without one; halves round to even. 0 (with an error
    // logged) when CheckShotTiming refuses the pair.
    static int PoolSize(float shotGap, float cooldown);
    // Both times 0 or more (and finite), and not both 0; otherwise false with an error that says which rule
    // the pair breaks. `korvane validate` holds item content to the same rule.
    static bool CheckShotTiming(float shotGap, float cooldown);

    // A projectile of this weapon touched `target`: the weapon's hit when the target's layer is attacked.
    void OnProjectileCollision(Platform::Collider& target, Platform::Vector3 direction, Platform::Vector3 position);

    const std::vector<Platform::Ref<ProjectileBase>>& Projectiles() const { return _projectiles; }
    int ProjectileIndex() const { return _projectileIndex; }

    // ---- designer fields ----
    Platform::Ref<Platform::Transform> _shotOrigin;
    Platform::AssetReference _projectileAsset;
    Platform::Ref<Platform::ParticleSystem> _shotFX;
    Platform::Ref<Platform::FeedbackPlayer> _shotFeedback;

protected:
    void Update() override;
    void LateUpdate() override;

    virtual void InitProjectiles(int count);
    void PlayShotFX();
    virtual void Shoot();
    // The muzzle's forward, level; the holder's when the muzzle points straight up or down. Zero when both
    // do.
    Platform::Vector3 LevelDirection(Platform::Vector3 direction) const;

    float _shotGap = 0;
    float _projectileSpeed = 0;
    std::vector<Platform::Ref<ProjectileBase>> _projectiles;
    std::vector<Platform::AssetHandle<Platform::SceneObject>> _projectileOperationHandles;
    int _projectileIndex = 0;
    float _gapTimeLeft = 0;
    float _firstShotTimeDelayLeft = 0;
    Platform::Vector3 _projectilyDirection{0.f};

private:
    int _pendingShots = 0;
    bool _reportingReload = false;
};

}  // namespace Korvane::Scripts::Characters
