// A pooled projectile of a shooting weapon: started at the muzzle with a direction, it flies for at most its
// lifetime, reports what it touches to its weapon through the callback given at Init, and goes back to the
// pool (inactive) when it completes. A dynamic rigid body is given the start velocity and flown by the
// simulation; a projectile without one, or with a kinematic one, flies itself one physics step at a time
// along the same straight line, so its whole path is swept and nothing thin is skipped.
//
// Lifetime: every start adds a countdown of the lifetime; countdowns only run while the projectile is
// active, and the first one to run out completes it (a projectile reused in flight can end early).
#pragma once

#include <functional>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Platform {
class Collider;
class Rigidbody;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::HelpfulScripts::Utils {
class NoiseAINotifier;
}

namespace Korvane::Scripts::Characters {

class ProjectileBase : public Platform::Behaviour {
public:
    using CollisionCallback = std::function<void(Platform::Collider&, Platform::Vector3, Platform::Vector3)>;

    static void Reflect(Platform::TypeBuilder<ProjectileBase>& type);

    virtual void Init(float speed, CollisionCallback onCollision, float maxLifeTime);
    virtual void StartProjectile(Platform::Vector3 start, Platform::Vector3 direction);
    virtual void OnComplete();
    // Releases the instance with its handle once the projectile is no longer flying.
    virtual void OnProjectileDestroy(Platform::AssetHandle<Platform::SceneObject> handle);

    bool IsStarted() const { return _isStarted; }
    Platform::Vector3 Direction() const { return _direction; }
    std::size_t RunningCountdowns() const { return _countdowns.size(); }
    // The weapon forgets its callback when it goes; a later hit reports nothing.
    void ForgetCallback() { _collisionCallback = nullptr; }

    // ---- designer fields ----
    Platform::Ref<Platform::Rigidbody> _rigidbody;
    std::vector<Platform::Ref<HelpfulScripts::Tags::Tag>> _tagsToIgnore;
    Platform::Ref<HelpfulScripts::Utils::NoiseAINotifier> _aiNotifier;
    float _noiseRadius = 0;

protected:
    void Update() override;
    void FixedUpdate() override;
    // One physics step of flight from `from` to `to` (equal for a start overlap); the bullet sweeps it.
    virtual void Travel(Platform::Vector3 from, Platform::Vector3 to) {
        (void)from;
        (void)to;
    }
    // Detached parts to destroy with the released instance.
    virtual void DestroyDetachedParts() {}
    bool SelfFlown() const;

    bool _isStarted = false;
    float _speed = 0;
    float _maxLifeTime = 0;
    Platform::Vector3 _direction{0.f};
    CollisionCallback _collisionCallback;

private:
    std::vector<float> _countdowns;
    Platform::Vector3 _velocity{0.f};
    Platform::Vector3 _lastPosition{0.f};
    bool _selfFlown = true;  // read at each start: the body's kind does not change in flight
};

}  // namespace Korvane::Scripts::Characters
