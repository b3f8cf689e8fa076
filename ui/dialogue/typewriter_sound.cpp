/*
 * Listens to a typewriter while enabled and answers its revealed characters with a one-shot from
 * the audio element. The typewriter listened to is remembered, so OnDisable removes the listener
 * from that one even if the field has changed.
 */
#include "ui/dialogue/typewriter_sound.h"

#include "platform/random/random.h"

namespace Korvane::Scripts::UI {

void TypewriterSound::Reflect(Platform::TypeBuilder<TypewriterSound>& type) {
    type.Field("_typewriter", &TypewriterSound::_typewriter)
        .Field("_audioSource", &TypewriterSound::_audioSource)
        .Field("_audioElement", &TypewriterSound::_audioElement)
        .Field("_pitchRandomValue", &TypewriterSound::_pitchRandomValue)
        .Field("_ignoreCharacter", &TypewriterSound::_ignoreCharacter);
}
KORVANE_REGISTER_COMPONENT(TypewriterSound, Platform::Behaviour);

void TypewriterSound::OnEnable() {
    Platform::Typewriter* typewriter = _typewriter.Get();
    if (typewriter == nullptr) return;
    const Platform::Ref<TypewriterSound> self(this);
    _listenedTypewriter = typewriter;
    _listener = typewriter->onCharacterVisible.AddListener(
        [self](char character) {
            if (TypewriterSound* sound = self.Get()) sound->OnCharacterVisible(character);
        },
        Platform::Ref<Platform::Object>(this));
}

void TypewriterSound::OnDisable() {
    if (Platform::Typewriter* typewriter = _listenedTypewriter.Get()) typewriter->onCharacterVisible.RemoveListener(_listener);
    _listenedTypewriter = {};
}

void TypewriterSound::OnCharacterVisible(char character) {
    // The string is a set of single characters: with ".," both the full stop and the comma are
    // silent, and an empty string silences nothing.
    if (_ignoreCharacter.find(character) != std::string::npos) return;
    Platform::AudioSource* source = _audioSource.Get();
    DataAssets::AudioElement* element = _audioElement.Get();
    if (source == nullptr || element == nullptr) return;
    // The value is the spread to either side of 1: 0.1 gives a pitch between 0.9 and 1.1, and the
    // default 0 keeps it at 1.
    source->SetPitch(Platform::Random::Range(1 - _pitchRandomValue, 1 + _pitchRandomValue));
    source->PlayOneShot(Platform::Ref<Platform::AudioClip>(element->GetAudioClip()), element->DefaultVolume());
}

}  // namespace Korvane::Scripts::UI
