// Footstep sounds while the character walks on the ground: one sound (or a loop) for every ground, or the
// sounds of the ground's tags. The step timer carries over a stop: the first step after a pause comes after
// the time that was left.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {
class AudioSource;
class CharacterMotor;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::DataAssets {
class AudioElement;
}

namespace Korvane::Scripts::HelpfulScripts::DataAssets {
class SoundsManager;
}

namespace Korvane::Scripts::Characters {

class MotorFootstepper final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<MotorFootstepper>& type);

    Platform::Ref<Platform::CharacterMotor> _mainCharacterController;
    float _timeBetweenSteps = 0.25f;
    Platform::Vector2 _pitchRange{0.9f, 1.1f};
    Platform::Ref<Platform::AudioSource> _audioSource;
    Platform::Ref<HelpfulScripts::DataAssets::SoundsManager> _soundsManager;
    bool _onlyOneFootstepSound = false;
    Platform::Ref<DataAssets::AudioElement> _footstepSound;
    bool _playOnLoop = false;

protected:
    void Update() override;

private:
    void PlayStepSound();

    float _timeBetweenStepsElapsed = 0;
};

}  // namespace Korvane::Scripts::Characters
