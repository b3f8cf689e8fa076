/*
 * Runs the flight of a reusable projectile: placing it, moving or tracking it, timing it out and
 * releasing it. Init must come before StartProjectile, which uses its speed and lifetime. During
 * flight FixedUpdate hands each stretch of path to Travel, which a subclass uses to find hits,
 * while Update runs the countdowns. Both can end in OnComplete, and _isStarted is the shared flag
 * that tells the other steps the flight is over.
 */
#include "characters/projectile_base.h"

#include <utility>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigidbody.h"
#include "platform/streams/stream.h"
#include "platform/time/time.h"
#include "toolkit/gameplay/noise_ai_notifier.h"

namespace Korvane::Scripts::Characters {

using Platform::Vector3;

void ProjectileBase::Reflect(Platform::TypeBuilder<ProjectileBase>& type) {
    type.Field("_rigidbody", &ProjectileBase::_rigidbody)
        .Field("_tagsToIgnore", &ProjectileBase::_tagsToIgnore)
        .Field("_aiNotifier", &ProjectileBase::_aiNotifier)
        .Field("_noiseRadius", &ProjectileBase::_noiseRadius);
}
KORVANE_REGISTER_COMPONENT(ProjectileBase, Platform::Behaviour);

void ProjectileBase::Init(float speed, CollisionCallback onCollision, float maxLifeTime) {
    _speed = speed;
    _collisionCallback = std::move(onCollision);
    _maxLifeTime = maxLifeTime;
    // Room for four overlapping starts before the list has to allocate during play.
    _countdowns.reserve(4);
}

bool ProjectileBase::SelfFlown() const {
    const Platform::Rigidbody* body = _rigidbody.Get();
    return body == nullptr || body->isKinematic();
}

void ProjectileBase::StartProjectile(Vector3 start, Vector3 direction) {
    _isStarted = true;
    transform().SetPosition(start);
    // A zero direction keeps the facing it had; it then goes nowhere.
    if (Platform::SqrMagnitude(direction) > 0.f) transform().SetRotation(Platform::LookRotation(direction));
    _direction = direction;
    // Speed does not depend on the length of the given direction: (3, 0, 4) at speed 10 gives (6,
    // 0, 8).
    _velocity = Platform::SafeNormalize(direction) * _speed;
    // Without this, the first sweep of a dynamic body would run from where the previous flight
    // ended to the new start.
    _lastPosition = start;
    _selfFlown = SelfFlown();
    // The body needs no null check here, because SelfFlown returns true when there is none.
    if (!_selfFlown) _rigidbody->SetVelocity(_velocity);
    sceneObject().SetActive(true);
    _countdowns.push_back(_maxLifeTime);
}

void ProjectileBase::Update() {
    if (_countdowns.empty()) return;
    const float dt = Platform::Time::deltaTime();
    for (std::size_t i = 0; i < _countdowns.size();) {
        // Tested before subtracting, so a countdown completes on the update after it reaches zero.
        // With 0.02 left and steps of 0.016 it goes to 0.004, then -0.012, and ends on the third
        // update. OnComplete clears _isStarted, so entries later in the list are dropped in the
        // same pass.
        if (_countdowns[i] > 0 && _isStarted) {
            _countdowns[i] -= dt;
            ++i;
            continue;
        }
        _countdowns.erase(_countdowns.begin() + static_cast<std::ptrdiff_t>(i));
        OnComplete();
    }
}

void ProjectileBase::FixedUpdate() {
    if (!_isStarted) return;
    Platform::Transform& body = transform();
    const Vector3 here = body.position();
    if (!_selfFlown) {
        // The simulation moved it during the last step: that stretch is swept now.
        Travel(_lastPosition, here);
        _lastPosition = here;
        return;
    }
    const Vector3 next = here + _velocity * Platform::Time::fixedDeltaTime();
    Travel(here, next);
    // Travel may have ended the flight and placed the projectile at its hit; moving it on to next
    // would undo that.
    if (!_isStarted) return;
    body.SetPosition(next);
    _lastPosition = next;
}

void ProjectileBase::OnComplete() {
    if (!_isStarted) return;
    _isStarted = false;
    sceneObject().SetActive(false);
}

void ProjectileBase::OnProjectileDestroy(Platform::AssetHandle<Platform::SceneObject> handle) {
    Platform::Ref<ProjectileBase> self{this};
    // Not gated by activity: an idle projectile is inactive. The wait also ends when the projectile is gone
    // by other means (a scene unload), so it never reads a destroyed one.
    Platform::Streams::EveryUpdate()
        .Where([self](const Platform::Unit&) {
            const ProjectileBase* projectile = self.Get();
            return projectile == nullptr || !projectile->_isStarted;
        })
        .First()
        .Subscribe([self, handle](const Platform::Unit&) mutable {
            ProjectileBase* projectile = self.Get();
            if (projectile == nullptr) return;
            // Must run before the release, while the projectile still exists to reach its detached
            // parts.
            projectile->DestroyDetachedParts();
            if (handle.IsValid()) Platform::Assets::ReleaseInstance(handle);
        });
}

}  // namespace Korvane::Scripts::Characters
