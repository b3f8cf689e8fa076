// Props that push or spin their rigid body every physics step, for a time or for ever, with an optional ramp,
// a speed cap and per-axis filtering. Designers start them in the first frame or from scene events.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// What the force adder and the torquer share: the start rule, the ramp and the driving routine. Each says
// what one step applies.
class RigidbodyDriver : public Platform::Behaviour {
public:
    void StartAddingForce();

    Platform::Vector3 Direction() const { return _direction; }
    void SetDirection(Platform::Vector3 direction) { _direction = direction; }
    float Force() const { return _force; }
    void SetForce(float force) { _force = force; }
    bool IsStarted() const { return _isStarted; }

    bool _onStart = false;
    std::uint32_t _rigidbodyConstraints = Platform::RigidbodyConstraints::None;
    Platform::Ref<Platform::Rigidbody> _rigidbody;
    Platform::Vector3 _direction{0.f};
    bool _isLocal = false;
    bool _canChangeDirectionAfterStart = false;
    bool _roundDirectionToOneAxis = false;
    float _force = 0;
    Platform::ForceMode _forceMode = Platform::ForceMode::Force;
    float _accelerationTime = 0;
    float _maxVelocity = 0;
    bool _ignoreXVelocity = false;
    bool _ignoreYVelocity = false;
    bool _ignoreZVelocity = false;
    float _forceTime = 0;
    bool _infinityForceTime = false;
    bool _isStarted = false;

protected:
    template <class T>
    static void ReflectDriver(Platform::TypeBuilder<T>& type) {
        type.Field("_onStart", &RigidbodyDriver::_onStart)
            .Field("_rigidbodyConstraints", &RigidbodyDriver::_rigidbodyConstraints)
            .Field("_rigidbody", &RigidbodyDriver::_rigidbody)
            .Field("_direction", &RigidbodyDriver::_direction)
            .Field("_isLocal", &RigidbodyDriver::_isLocal)
            .Field("_canChangeDirectionAfterStart", &RigidbodyDriver::_canChangeDirectionAfterStart)
            .Field("_roundDirectionToOneAxis", &RigidbodyDriver::_roundDirectionToOneAxis)
            .Field("_force", &RigidbodyDriver::_force)
            .Field("_forceMode", &RigidbodyDriver::_forceMode)
            .Field("_accelerationTime", &RigidbodyDriver::_accelerationTime)
            .Field("_maxVelocity", &RigidbodyDriver::_maxVelocity)
            .Field("_ignoreXVelocity", &RigidbodyDriver::_ignoreXVelocity)
            .Field("_ignoreYVelocity", &RigidbodyDriver::_ignoreYVelocity)
            .Field("_ignoreZVelocity", &RigidbodyDriver::_ignoreZVelocity)
            .Field("_forceTime", &RigidbodyDriver::_forceTime)
            .Field("_infinityForceTime", &RigidbodyDriver::_infinityForceTime)
            .Field("_isStarted", &RigidbodyDriver::_isStarted)
            .Method("StartAddingForce", &RigidbodyDriver::StartAddingForce);
    }

    void Start() override;
    // One physics step's push along d (world space, filtered), then the cap.
    virtual void Apply(Platform::Rigidbody& body, Platform::Vector3 d, float step) = 0;

private:
    static Platform::Routine Drive(Platform::Ref<RigidbodyDriver> self);
};

class RigidbodyForceAdder final : public RigidbodyDriver {
public:
    static void Reflect(Platform::TypeBuilder<RigidbodyForceAdder>& type);

    Platform::Vector3 ForcePosition() const { return _forcePosition; }
    void SetForcePosition(Platform::Vector3 position) { _forcePosition = position; }

    bool _addForceAtPosition = false;
    Platform::Vector3 _forcePosition{0.f};

protected:
    void Apply(Platform::Rigidbody& body, Platform::Vector3 d, float step) override;
};

// The direction is a torque axis; the cap applies to the angular speed.
class RigidbodyTorquer final : public RigidbodyDriver {
public:
    static void Reflect(Platform::TypeBuilder<RigidbodyTorquer>& type);

protected:
    void Apply(Platform::Rigidbody& body, Platform::Vector3 d, float step) override;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
