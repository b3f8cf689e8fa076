/*
 * Turns two input axes into motion of a rigidbody. Update samples the axes into _input and
 * FixedUpdate passes the latest sample to Steer, so forces are applied at the physics rate
 * whatever the frame rate. Steer does the rest in order: direction, turn, thrust, brakes, speed
 * limit and engine pitch.
 */
#include "world/map/boat_controller.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"
#include "toolkit/utils/helpers_and_extensions.h"

namespace Korvane::Scripts::Map {

using Platform::Vector3;

// The camera is looked up once, here, so a camera that becomes the main one later is not followed.
void BoatController::Start() {
    if (Platform::Camera* camera = Platform::Camera::main().Get()) _cameraTransform = Platform::Ref(&camera->transform());
    if (Platform::Rigidbody* body = _rigidbody.Get()) body->maxAngularVelocity = _maxAngularVelocity;
    if (Platform::AudioSource* source = _audioSource.Get()) {
        if (DataAssets::AudioElement* engine = _engineSound.Get()) source->SetClip(Platform::Ref(engine->GetAudioClip()));
        source->loop = true;
        source->SetPitch(_minPitch);
        source->Play();
    }
}

void BoatController::Update() {
    _input = Platform::Vector2(Platform::Input::GetAxis("Horizontal"), Platform::Input::GetAxis("Vertical"));
}

void BoatController::FixedUpdate() { Steer(_input); }

void BoatController::Steer(Platform::Vector2 input) {
    Platform::Rigidbody* body = _rigidbody.Get();
    if (body == nullptr) return;
    const Vector3 up(0.f, 1.f, 0.f);
    const Vector3 stick(input.x, 0.f, input.y);
    // Without a camera the stick is read in world space.
    const Platform::Transform* camera = _cameraTransform.Get();
    const Vector3 wanted = camera != nullptr ? HelpfulScripts::Utils::HelpersAndExtensions::RelativeTo(stick, *camera, true)
                                             : stick;
    const Vector3 forward = Platform::SafeNormalize(body->transform().forward());
    const Vector3 direction = Platform::SafeNormalize(wanted);

    // A centred stick has no direction: no turn and no thrust (the normalised zero vector is zero).
    const bool steering = Platform::SqrMagnitude(direction) > 0.f;
    // The signed angle is scaled so that 10 degrees off gives 0.4 of the turn rate, while 90
    // degrees is clamped to 1.
    const float turn = steering ? std::clamp(Platform::SignedAngle(forward, direction, up) / kFullTurnDegrees, -1.f, 1.f) : 0.f;
    body->SetAngularVelocity(up * turn * _angularSpeed);
    // Both vectors have unit length, so the dot product is the cosine between them: 1 straight
    // ahead, 0.5 at 60 degrees, and negative behind, which pushes the boat backwards.
    body->AddForce(forward * _moveSpeed * Platform::Dot(forward, direction), Platform::ForceMode::VelocityChange);
    // The brakes test the raw stick axes, not the camera-relative direction, so steering purely
    // sideways still brakes the movement.
    if (input.y == 0.f) body->AddForce(-body->velocity() * _breakMoveSpeed);
    if (input.x == 0.f) body->AddTorque(-body->angularVelocity() * _breakAngularSpeed);
    body->SetVelocity(Platform::ClampMagnitude(body->velocity(), _maxMoveSpeed));

    if (Platform::AudioSource* source = _audioSource.Get()) {
        // A top speed of zero would divide by zero, so the pitch then stays at its minimum. At
        // half the top speed the pitch lies midway between its limits.
        const float factor = _maxMoveSpeed > 0.f ? std::clamp(Platform::Magnitude(body->velocity()) / _maxMoveSpeed, 0.f, 1.f) : 0.f;
        source->SetPitch(Platform::Mathf::Lerp(_minPitch, _maxPitch, factor));
    }
}

KORVANE_REGISTER_COMPONENT(BoatController, Platform::Behaviour);

}  // namespace Korvane::Scripts::Map
