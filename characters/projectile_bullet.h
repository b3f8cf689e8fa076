// A bullet: it hits what its trigger collider starts touching along its path. Each physics step sweeps the
// stretch the bullet covers (a sphere of its collider's radius against the layers its own layer collides
// with, triggers left out), so a fast bullet meets thin walls and characters instead of skipping them. A
// collider counts once while it stays touched; a piercing bullet (`_goThrough`) reports every collider it
// crosses and ends at the end of its lifetime, any other ends at its first hit.
#pragma once

#include <array>
#include <vector>

#include "characters/projectile_base.h"
#include "platform/core/object.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Platform {
class ParticleSystem;
class TrailRenderer;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters {

class ProjectileBullet final : public ProjectileBase {
public:
    static constexpr float kDefaultRadius = 0.05f;
    static constexpr int kMaxHitsPerStep = 8;

    static void Reflect(Platform::TypeBuilder<ProjectileBullet>& type);

    void Init(float speed, CollisionCallback onCollision, float maxLifeTime) override;
    void StartProjectile(Platform::Vector3 start, Platform::Vector3 direction) override;
    void OnComplete() override;

    // ---- designer fields ----
    Platform::Ref<Platform::TrailRenderer> _trailFX;
    Platform::Ref<Platform::ParticleSystem> _impactFX;
    bool _goThrough = false;

protected:
    void Travel(Platform::Vector3 from, Platform::Vector3 to) override;
    void DestroyDetachedParts() override;

private:
    bool Ignored(const Platform::Collider& other) const;

    float _radius = kDefaultRadius;
    std::uint32_t _hitMask = Platform::kAllLayers;
    std::array<Platform::RaycastHit, kMaxHitsPerStep> _hits{};
    // Colliders touched at the end of the last step and during this one: only new ones are hits.
    std::vector<Platform::InstanceId> _touching;
    std::vector<Platform::InstanceId> _touchedBefore;
};

}  // namespace Korvane::Scripts::Characters
