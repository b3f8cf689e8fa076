/*
 * Drives a rigid body from a coroutine, one push or spin per physics step. StartAddingForce checks
 * whether a start is allowed, prepares the shared direction and launches Drive. Drive keeps its
 * own countdown, turns and filters the direction each step, then hands it to the subclass's Apply,
 * which moves or forces the body and caps its speed. Direction and force are read from the
 * component on every step, so changes to them reach drives that are already running.
 */
#include "toolkit/drivers/rigidbody_drivers.h"

#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "toolkit/utils/helpers_and_extensions.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

void RigidbodyDriver::Start() {
    if (_onStart) StartAddingForce();
}

// _isStarted stays set after a timed drive ends, so a later call gets through only with
// _canChangeDirectionAfterStart.
void RigidbodyDriver::StartAddingForce() {
    Platform::Rigidbody* body = _rigidbody.Get();
    if (!body || !enabled() || (_isStarted && !_canChangeDirectionAfterStart)) return;
    body->constraints = _rigidbodyConstraints;
    _direction = Platform::SafeNormalize(_direction);
    if (_roundDirectionToOneAxis) _direction = HelpersAndExtensions::AxisRound(_direction);
    _isStarted = true;
    // Every allowed start drives too; the running ones go on, so their pushes add up.
    StartCoroutine(Drive(Platform::Ref<RigidbodyDriver>(this)));
}

// Static and given a Ref, because the coroutine can outlive the component: it looks the driver up
// again after each wait instead of holding this.
Platform::Routine RigidbodyDriver::Drive(Platform::Ref<RigidbodyDriver> self) {
    if (self->_forceMode == Platform::ForceMode::VelocityChange) {
        // The target must be saved before _force is zeroed, since the tween reads its starting
        // value from _force and Apply uses the ramped value.
        const float target = self->_force;
        self->_force = 0;
        Platform::Tw::To([self] { return self ? self->_force : 0.f; },
                         [self](float force) {
                             if (RigidbodyDriver* driver = self.Get()) driver->_force = force;
                         },
                         target, self->_accelerationTime)
            .SetUpdate(Platform::UpdateType::Fixed)
            .SetLink(Platform::Ref<Platform::Object>(self.Get()));
    }
    // Time is taken off before each push: 0.05 s with a 0.02 s step leaves 0.03, 0.01, -0.01,
    // which makes three pushes.
    float remaining = self->_forceTime;
    while (true) {
        RigidbodyDriver* driver = self.Get();
        if (!driver || (!driver->_infinityForceTime && !(remaining > 0.f))) co_return;
        co_await Platform::WaitForFixedUpdate{};
        driver = self.Get();
        if (!driver) co_return;
        const float step = Platform::Time::fixedDeltaTime();
        remaining -= step;
        Platform::Rigidbody* body = driver->_rigidbody.Get();
        // The countdown still runs while the body is gone.
        if (!body) continue;
        Platform::Vector3 d = driver->_direction;
        if (driver->_isLocal) d = Platform::SafeNormalize(body->transform().TransformDirection(d));
        // Filtering follows the turn to world space, so it drops world axes. The rest is not
        // rescaled: (0.6, 0.8, 0) without y pushes at 0.6 strength.
        if (driver->_ignoreXVelocity) d.x = 0;
        if (driver->_ignoreYVelocity) d.y = 0;
        if (driver->_ignoreZVelocity) d.z = 0;
        driver->Apply(*body, d, step);
    }
}

void RigidbodyForceAdder::Reflect(Platform::TypeBuilder<RigidbodyForceAdder>& type) {
    ReflectDriver(type);
    type.Field("_addForceAtPosition", &RigidbodyForceAdder::_addForceAtPosition)
        .Field("_forcePosition", &RigidbodyForceAdder::_forcePosition);
}

void RigidbodyForceAdder::Apply(Platform::Rigidbody& body, Platform::Vector3 d, float step) {
    if (_addForceAtPosition) {
        body.AddForceAtPosition(d * _force, _forcePosition, _forceMode);
    } else if (_forceMode != Platform::ForceMode::VelocityChange) {
        body.AddForce(d * _force, _forceMode);
    } else if (body.isKinematic()) {
        // From this component's own place, not the body's: content places the driver on the body's object.
        body.MovePosition(transform().position() + d * _force * step);
    } else {
        body.AddForce(d * _force, Platform::ForceMode::VelocityChange);
    }
    if (_maxVelocity > 0) body.SetVelocity(Platform::ClampMagnitude(body.velocity(), _maxVelocity));
}

void RigidbodyTorquer::Reflect(Platform::TypeBuilder<RigidbodyTorquer>& type) { ReflectDriver(type); }

void RigidbodyTorquer::Apply(Platform::Rigidbody& body, Platform::Vector3 d, float step) {
    if (body.isKinematic() && _forceMode == Platform::ForceMode::VelocityChange)
        body.MoveRotation(Platform::Euler(transform().eulerAngles() + d * _force * step));
    else
        body.AddTorque(d * _force, _forceMode);
    if (_maxVelocity > 0) body.SetAngularVelocity(Platform::ClampMagnitude(body.angularVelocity(), _maxVelocity));
}

KORVANE_REGISTER_COMPONENT(RigidbodyDriver, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(RigidbodyForceAdder, RigidbodyDriver);
KORVANE_REGISTER_COMPONENT(RigidbodyTorquer, RigidbodyDriver);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
