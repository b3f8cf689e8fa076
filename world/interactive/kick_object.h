// A moving prop (a rolling log, a swinging beam) that kicks the characters it touches: the strength follows
// its speed, and above designer speeds the kick draws blood, tears apart or kills.
//
// Velocity samples: before each physics step (FixedUpdate) and, when the kick follows the velocity, again
// at the end of each step. Contacts are reported after the simulation and before the end-of-step sample, so
// a contact sees the sample taken before its step.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"

namespace Korvane::Platform {
class Collider;
class Rigidbody;
}

namespace Korvane::Scripts::Characters {
class MainCharacterController;
}

namespace Korvane::Scripts::World {

class KickObject final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<KickObject>& type);

    void DoKick(Characters::MainCharacterController* character);
    Platform::Vector3 CachedVelocity() const {
        return _cachedVelocity;
    }

    float _minVelocityToKick = 0;
    bool _kickVectorBasedOnVelocity = false;
    Platform::Ref<Platform::Rigidbody> _rigidbody;
    bool _kickVectorBasedOnHitPoint = false;
    Platform::Ref<Platform::Collider> _collider;
    Platform::Vector3 _fixedKickVector{0.f};
    bool _kickForceBasedOnVelocity = true;
    float _fixedKickForce = 0;
    float _upwardModifier = 0;
    bool _kickOnCollisionEnter = false;
    bool _kickOnTriggerEnter = false;
    float _damage = 0;
    bool _killOnKick = false;
    float _minVelocityToKill = 0;
    bool _canBlood = false;
    float _minVelocityToBlood = 0;
    bool _canGore = false;
    float _minVelocityToGore = 0;

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Platform::Collision& collision) override;
    void OnTriggerEnter(Platform::Collider& other) override;

private:
    void SampleVelocity();
    static Platform::Routine SampleAfterEachStep(Platform::Ref<KickObject> self);

    Platform::Vector3 _cachedVelocity{0.f};
};

}  // namespace Korvane::Scripts::World
