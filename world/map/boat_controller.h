// The boat on the map: physics steering relative to the camera. It turns toward the stick's direction at a
// rate that reaches full at 25 degrees off its heading, thrusts by how far the stick agrees with its heading,
// brakes on a released axis, keeps under its top speed, and pitches its engine sound with the speed.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/audio_element.h"

namespace Korvane::Scripts::Map {

class BoatController final : public Platform::Behaviour {
public:
    static constexpr float kFullTurnDegrees = 25.f;

    static void Reflect(Platform::TypeBuilder<BoatController>& type) {
        type.Field("_rigidbody", &BoatController::_rigidbody)
            .Field("_moveSpeed", &BoatController::_moveSpeed)
            .Field("_maxMoveSpeed", &BoatController::_maxMoveSpeed)
            .Field("_angularSpeed", &BoatController::_angularSpeed)
            .Field("_maxAngularVelocity", &BoatController::_maxAngularVelocity)
            .Field("_breakMoveSpeed", &BoatController::_breakMoveSpeed)
            .Field("_breakAngularSpeed", &BoatController::_breakAngularSpeed)
            .Field("_minPitch", &BoatController::_minPitch)
            .Field("_maxPitch", &BoatController::_maxPitch)
            .Field("_audioSource", &BoatController::_audioSource)
            .Field("_engineSound", &BoatController::_engineSound);
    }

    // One physics step of steering for a stick value; public so the steering can be driven without the input.
    void Steer(Platform::Vector2 input);
    Platform::Vector2 Input() const { return _input; }

    Platform::Ref<Platform::Rigidbody> _rigidbody;
    float _moveSpeed = 0;
    float _maxMoveSpeed = 0;
    float _angularSpeed = 0;
    float _maxAngularVelocity = 0;
    float _breakMoveSpeed = 0;
    float _breakAngularSpeed = 0;
    float _minPitch = 1;
    float _maxPitch = 1;
    Platform::Ref<Platform::AudioSource> _audioSource;
    Platform::Ref<DataAssets::AudioElement> _engineSound;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    Platform::Ref<Platform::Transform> _cameraTransform;
    Platform::Vector2 _input{0.f};
};

}  // namespace Korvane::Scripts::Map
