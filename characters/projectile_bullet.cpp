/*
 * Finds what a bullet hits by sweeping a sphere along each stretch of path it is given. Init
 * prepares the radius, the layer mask and the buffers once, and StartProjectile clears the contact
 * memory for a new flight. Travel compares the colliders met in this step with those of the step
 * before, reports the new ones through the callback, plays the impact and may complete the bullet.
 * The trail and impact objects are unparented in Init, so they are positioned and destroyed
 * separately from the bullet.
 */
#include "characters/projectile_bullet.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderers.h"
#include "toolkit/gameplay/noise_ai_notifier.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters {

using Platform::Vector3;

void ProjectileBullet::Reflect(Platform::TypeBuilder<ProjectileBullet>& type) {
    type.Field("_trailFX", &ProjectileBullet::_trailFX)
        .Field("_impactFX", &ProjectileBullet::_impactFX)
        .Field("_goThrough", &ProjectileBullet::_goThrough);
}
KORVANE_REGISTER_COMPONENT(ProjectileBullet, ProjectileBase);

void ProjectileBullet::Init(float speed, CollisionCallback onCollision, float maxLifeTime) {
    ProjectileBase::Init(speed, std::move(onCollision), maxLifeTime);
    // The trail and the impact stay in the world where the bullet left them.
    if (Platform::TrailRenderer* trail = _trailFX.Get()) trail->transform().SetParent(nullptr, true);
    if (Platform::ParticleSystem* impact = _impactFX.Get()) impact->transform().SetParent(nullptr, true);
    if (const auto* sphere = GetComponent<Platform::SphereCollider>()) {
        const Vector3 scale = sphere->transform().lossyScale();
        // The largest axis of the scale is used, so radius 0.1 at scale (1, 2, 1) sweeps 0.2. The
        // floor of 0.001 keeps the sphere from shrinking to nothing.
        _radius = std::max(sphere->radius * std::max({scale.x, scale.y, scale.z}), 0.001f);
    }
    const int layer = sceneObject().layer();
    _hitMask = 0;
    // Builds one bit per layer: if only layers 0 and 3 collide with the bullet's layer, the mask
    // is 9. It is computed once, so later changes to the bullet's layer or to the collision
    // settings are not picked up.
    for (int other = 0; other < Platform::kLayerCount; ++other)
        if (!Platform::Physics::GetIgnoreLayerCollision(layer, other)) _hitMask |= 1u << other;
    _touching.reserve(kMaxHitsPerStep);
    _touchedBefore.reserve(kMaxHitsPerStep);
}

void ProjectileBullet::StartProjectile(Vector3 start, Vector3 direction) {
    // A collider touched at the end of the last flight must count as new in this one.
    _touching.clear();
    ProjectileBase::StartProjectile(start, direction);
    if (Platform::TrailRenderer* trail = _trailFX.Get()) {
        trail->transform().SetPosition(start);
        // Cleared after the move, so no streak is drawn from the old place to the new start.
        trail->Clear();
        trail->SetEnabled(true);
    }
}

void ProjectileBullet::OnComplete() {
    ProjectileBase::OnComplete();
    if (Platform::TrailRenderer* trail = _trailFX.Get()) trail->SetEnabled(false);
}

bool ProjectileBullet::Ignored(const Platform::Collider& other) const {
    return !_tagsToIgnore.empty() &&
           HelpfulScripts::Tags::TagExtensions::HasAnyTag(&other.sceneObject(), _tagsToIgnore);
}

void ProjectileBullet::Travel(Vector3 from, Vector3 to) {
    const Vector3 path = to - from;
    const float length = Platform::Magnitude(path);
    // A step without movement would otherwise divide by zero.
    const Vector3 direction = length > 0.f ? path / length : Vector3(0.f);
    const int count = Platform::Physics::SphereCastNonAlloc(from, _radius, direction, _hits, length, _hitMask,
                                                            Platform::QueryTriggerInteraction::Ignore);
    // Swapping reuses both reserved buffers. For a piercing bullet, a wall met in steps 1 and 2 is
    // reported in step 1 only; if step 3 misses it and step 4 meets it again, it is reported once
    // more.
    _touchedBefore.swap(_touching);
    _touching.clear();
    for (int i = 0; i < count; ++i) {
        const Platform::RaycastHit& hit = _hits[static_cast<std::size_t>(i)];
        Platform::Collider* other = hit.collider.Get();
        if (other == nullptr || other->isTrigger() || Ignored(*other)) continue;
        const Platform::InstanceId id = other->GetInstanceID();
        // Recorded before the check for old contacts, so a collider that stays touched is still
        // remembered in the next step. The capacity test keeps this list from allocating in
        // flight.
        if (_touching.size() < _touching.capacity()) _touching.push_back(id);
        if (std::find(_touchedBefore.begin(), _touchedBefore.end(), id) != _touchedBefore.end()) continue;
        // The sphere's centre at contact: starting at the origin along z with distance 2.5, it is
        // (0, 0, 2.5).
        const Vector3 bulletAt = from + direction * hit.distance;
        const Vector3 point = other->ClosestPointOnBounds(bulletAt);
        if (_collisionCallback) _collisionCallback(*other, _direction, point);
        if (!_isStarted) return;  // the hit ended the flight (an explosion, a pool release)
        if (Platform::ParticleSystem* impact = _impactFX.Get()) {
            if (HelpfulScripts::Utils::NoiseAINotifier* notifier = _aiNotifier.Get())
                notifier->MakeNoiseFromSelfOrigin(_noiseRadius);
            impact->transform().SetPosition(point);
            impact->Play();
        }
        if (!_goThrough) {
            // The bullet stops at the contact instead of the end of the step; OnComplete then
            // clears _isStarted, which keeps FixedUpdate from moving it further.
            transform().SetPosition(bulletAt);
            OnComplete();
            return;
        }
    }
}

void ProjectileBullet::DestroyDetachedParts() {
    // Releasing the bullet's instance does not take these along, since Init removed them from its
    // hierarchy.
    if (Platform::TrailRenderer* trail = _trailFX.Get()) Platform::Object::Destroy(&trail->sceneObject());
    if (Platform::ParticleSystem* impact = _impactFX.Get()) Platform::Object::Destroy(&impact->sceneObject());
}

}  // namespace Korvane::Scripts::Characters
