/*
 * Polls the motor each frame and plays step sounds while it is grounded and has a movement
 * direction. Update decides when a sound is due, either by the step timer or, in loop mode, on
 * every moving frame; PlayStepSound decides which sound that is. Loop mode needs both
 * _onlyOneFootstepSound and _playOnLoop; with _playOnLoop alone, the timed steps by ground tag are
 * used.
 */
#include "characters/motor_footstepper.h"

#include "platform/audio/audio_source.h"
#include "platform/math/mathf.h"
#include "platform/motor/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/data_assets/list_assets.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters {

void MotorFootstepper::Reflect(Platform::TypeBuilder<MotorFootstepper>& type) {
    type.Field("_mainCharacterController", &MotorFootstepper::_mainCharacterController)
        .Field("_timeBetweenSteps", &MotorFootstepper::_timeBetweenSteps)
        .Field("_pitchRange", &MotorFootstepper::_pitchRange)
        .Field("_audioSource", &MotorFootstepper::_audioSource)
        .Field("_soundsManager", &MotorFootstepper::_soundsManager)
        .Field("_onlyOneFootstepSound", &MotorFootstepper::_onlyOneFootstepSound)
        .Field("_footstepSound", &MotorFootstepper::_footstepSound)
        .Field("_playOnLoop", &MotorFootstepper::_playOnLoop);
}
KORVANE_REGISTER_COMPONENT(MotorFootstepper, Platform::Behaviour);

void MotorFootstepper::Update() {
    Platform::CharacterMotor* motor = _mainCharacterController.Get();
    if (motor == nullptr) return;
    // Judged by the movement direction, not the speed reached, so steps go on for as long as the
    // motor holds a direction.
    const bool moving = motor->IsGrounded() && Platform::Magnitude(motor->GetMovementDirection()) > 0.f;
    const bool looping = _onlyOneFootstepSound && _playOnLoop;
    if (moving) {
        if (looping)
            PlayStepSound();
        else
            _timeBetweenStepsElapsed += Platform::Time::deltaTime();
    } else if (looping) {
        if (Platform::AudioSource* source = _audioSource.Get(); source && source->isPlaying()) source->Stop();
    }
    // The overshoot is dropped: at 0.25 s between steps and 0.1 s frames, the sum reaches 0.3 on
    // the third frame and restarts from 0. The timer restarts even if PlayStepSound then finds
    // nothing to play.
    if (_timeBetweenStepsElapsed >= _timeBetweenSteps) {
        _timeBetweenStepsElapsed = 0;
        PlayStepSound();
    }
}

void MotorFootstepper::PlayStepSound() {
    Platform::AudioSource* source = _audioSource.Get();
    if (source == nullptr) return;
    source->SetPitch(Platform::Random::Range(_pitchRange.x, _pitchRange.y));
    if (_onlyOneFootstepSound) {
        DataAssets::AudioElement* sound = _footstepSound.Get();
        if (sound == nullptr) return;
        if (!_playOnLoop) {
            // One-shots take the volume as an argument; the loop below sets it on the source
            // itself.
            source->PlayOneShot(sound->GetAudioClip(), sound->DefaultVolume());
        } else if (!source->isPlaying()) {
            // Loop mode comes here on each moving frame; the isPlaying check keeps the clip from
            // starting over every time.
            source->loop = true;
            source->SetClip(sound->GetAudioClip());
            source->SetVolume(sound->DefaultVolume());
            source->Play();
        }
        return;
    }
    const Platform::CharacterMotor* motor = _mainCharacterController.Get();
    HelpfulScripts::DataAssets::SoundsManager* sounds = _soundsManager.Get();
    if (motor == nullptr || sounds == nullptr) return;
    const Platform::Collider* ground = motor->GetGroundCollider().Get();
    // No ground collider means no tags to match, so the step stays silent.
    if (ground == nullptr) return;
    // The search does not stop at the first match: ground carrying the tags of two elements plays
    // both sounds in one step.
    for (const auto& element : sounds->TaggedAudioElements())
        if (element && HelpfulScripts::Tags::TagExtensions::HasTag(&ground->sceneObject(), element->Tag()))
            source->PlayOneShot(element->GetAudioClip(), element->DefaultVolume());
}

}  // namespace Korvane::Scripts::Characters
