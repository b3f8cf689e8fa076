/*
 * Plays one music track at a time with fades between tracks, and one-shot sound effects on a
 * second source. A track change fades the current track to 0, then its completion handler releases
 * the old asset and starts the track held as next. Two tweens drive the music volume, the change
 * fade and the ordinary fade, and their active state decides how later requests are treated. Only
 * the instance that wins the claim in Awake listens to the sound events.
 */
#include "toolkit/utils/sound_manager.h"

#include "platform/core/single_instance.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

using Instances = Platform::SingleInstance<SoundManager>;
using EventSystem::EventController;
using EventSystem::EventMessage;

// The names PlaySoundEffect and SetMusicVolume are bound to the On... handlers, the same ones
// Awake subscribes to events.
void SoundManager::Reflect(Platform::TypeBuilder<SoundManager>& type) {
    type.Field("_musicAudioSource", &SoundManager::_musicAudioSource)
        .Field("_sfxAudioSource", &SoundManager::_sfxAudioSource)
        .Method("ResetMusicVolume", &SoundManager::ResetMusicVolume)
        .Method("SwitchMusic", &SoundManager::SwitchMusic)
        .Method("SwitchSFX", &SoundManager::SwitchSFX)
        .Method("PlaySoundEffect", &SoundManager::OnPlaySoundEffect)
        .Method("SetMusicVolume", &SoundManager::OnSetMusicVolume);
}

SoundManager* SoundManager::Instance() { return Instances::Instance(); }

void SoundManager::Awake() {
    if (!Instances::Claim(*this, true)) return;
    // Set only after a successful claim, so a rejected duplicate does not unsubscribe in OnDestroy
    // what it never subscribed.
    _initialized = true;
    EventController::Subscribe<EventMessage::PlaySoundEffect>(this, &SoundManager::OnPlaySoundEffect,
                                                              "SoundManager.PlaySoundEffect");
    EventController::Subscribe<EventMessage::SetMusicVolume>(this, &SoundManager::OnSetMusicVolume,
                                                             "SoundManager.SetMusicVolume");
}

void SoundManager::OnDestroy() {
    Instances::ReleaseIfSelf(*this);
    if (!_initialized) return;
    EventController::Unsubscribe<EventMessage::PlaySoundEffect>(this, &SoundManager::OnPlaySoundEffect,
                                                                "SoundManager.PlaySoundEffect");
    EventController::Unsubscribe<EventMessage::SetMusicVolume>(this, &SoundManager::OnSetMusicVolume,
                                                               "SoundManager.SetMusicVolume");
}

// A null element asks for silence. Asking again for the track that is playing, or already due
// next, changes nothing, not even its volume. If A plays and B then C are requested during the
// fade, the fade restarts from the current volume, C replaces B and B never starts.
void SoundManager::PlayMusic(AudioElement* element, float volume) {
    if (_changeFade.IsActive()) {
        if (element == _nextMusicAudioElement.Get()) return;
        if (element != nullptr && element == _musicAudioElement.Get()) {
            // Back to the track still fading out: the change is called off and the track comes back up.
            _changeFade.Kill();
            _nextMusicAudioElement.Reset();
            FadeMusicTo(volume, kChangeFadeSeconds);
            return;
        }
    } else {
        if (element == _musicAudioElement.Get()) return;
        // With nothing playing there is nothing to fade out, so the track starts at once.
        if (!_musicAudioElement) {
            StartTrack(element, volume);
            return;
        }
    }

    // Both fades write the same source volume, so the old ones must end before the change fade
    // begins.
    _musicFade.Kill();
    _changeFade.Kill();
    Platform::Tw::Kill(Platform::TweenId(std::string(_musicFadeTweenID)));
    Platform::Tw::Kill(Platform::TweenId(std::string(_changeMusicFadeTweenID)));
    _nextMusicAudioElement = Platform::Ref<AudioElement>(element);
    _nextMusicVolume = volume;
    Platform::Ref<SoundManager> self(this);
    Platform::Ref<Platform::AudioSource> source = _musicAudioSource;
    if (!source) return;
    _changeFade = Platform::Tw::To([source] { return source->volume(); },
                                   [source](float v) { source->SetVolume(v); }, 0, kChangeFadeSeconds,
                                   Platform::Ref<Platform::Object>(source.Get()))
                      .SetId(_changeMusicFadeTweenID)
                      .SetUpdate(true)
                      .SetLink(Platform::Ref<Platform::Object>(this))
                      .OnComplete([self] {
                          if (!self) return;
                          // The old asset is released only once the fade to 0 has completed, so
                          // the track is not cut off while audible.
                          if (AudioElement* old = self->_musicAudioElement.Get()) old->ReleaseAsset();
                          // Read before the reset below, which marks the change as done. A next
                          // element destroyed during the fade reads as null here and ends in
                          // silence, like a request for null.
                          AudioElement* next = self->_nextMusicAudioElement.Get();
                          self->_nextMusicAudioElement.Reset();
                          self->_musicAudioElement.Reset();
                          if (next == nullptr) {
                              if (Platform::AudioSource* music = self->_musicAudioSource.Get()) music->Stop();
                              return;
                          }
                          self->StartTrack(next, self->_nextMusicVolume);
                      });
}

void SoundManager::StartTrack(AudioElement* element, float volume) {
    if (element == nullptr) return;
    Platform::AudioSource* music = _musicAudioSource.Get();
    if (music == nullptr) return;
    _musicAudioElement = Platform::Ref<AudioElement>(element);
    // The volume drops to 0 before Play, because FadeMusicTo starts from whatever the source
    // holds; otherwise the new track would begin at the old level.
    music->SetVolume(0);
    music->SetClip(Platform::Ref<Platform::AudioClip>(element->GetAudioClip()));
    music->Play();
    FadeMusicTo(volume, kChangeFadeSeconds);
}

void SoundManager::FadeMusicTo(float volume, float time) {
    Platform::Ref<Platform::AudioSource> source = _musicAudioSource;
    if (!source) return;
    _musicFade.Kill();
    Platform::Tw::Kill(Platform::TweenId(std::string(_musicFadeTweenID)));
    // Remembered because the source's volume shows only how far the fade has come, not where it is
    // heading.
    _musicFadeTarget = volume;
    _musicFade = Platform::Tw::To([source] { return source->volume(); },
                                  [source](float v) { source->SetVolume(v); }, volume, time,
                                  Platform::Ref<Platform::Object>(source.Get()))
                     .SetId(_musicFadeTweenID)
                     .SetUpdate(true)
                     .SetLink(Platform::Ref<Platform::Object>(this));
}

// Callers compare against the target, not the momentary volume. In a fade from 0 to 0.8 that has
// reached 0.3, a request for 0.8 is ignored as already under way, while a request for 0.3 starts a
// new fade.
float SoundManager::MusicVolumeTarget() const {
    if (_musicFade.IsActive()) return _musicFadeTarget;
    const Platform::AudioSource* music = _musicAudioSource.Get();
    return music != nullptr ? music->volume() : 0.f;
}

// Ignored during a track change, since a second fade would work against the fade-out; the next
// track comes in at the volume given to PlayMusic.
void SoundManager::SetMusicVolume(float volume, float time) {
    if (_changeFade.IsActive()) return;
    if (MusicVolumeTarget() == volume) return;
    FadeMusicTo(volume, time);
}

void SoundManager::SetMusicVolume(float volume) { SetMusicVolume(volume, 1); }

// Without a current track there is no default volume to return to, so the source is left as it is.
void SoundManager::ResetMusicVolume() {
    const AudioElement* current = _musicAudioElement.Get();
    if (current == nullptr) return;
    if (current->DefaultVolume() == MusicVolumeTarget()) return;
    FadeMusicTo(current->DefaultVolume(), 1);
}

void SoundManager::PlaySoundEffect(AudioElement* element) {
    if (element == nullptr) return;
    PlaySoundEffect(element, element->DefaultVolume());
}

void SoundManager::PlaySoundEffect(AudioElement* element, float volume) {
    if (element == nullptr) return;
    Platform::AudioSource* sfx = _sfxAudioSource.Get();
    if (sfx == nullptr) return;
    // The volume goes with this one call; the source's own volume is not changed.
    sfx->PlayOneShot(Platform::Ref<Platform::AudioClip>(element->GetAudioClip()), volume);
}

// Muting leaves the volume and any running fade alone, so music switched back on is at the level
// the fades have reached by then.
void SoundManager::SwitchMusic(bool enable) {
    if (Platform::AudioSource* music = _musicAudioSource.Get()) music->SetMute(!enable);
}

void SoundManager::SwitchSFX(bool enable) {
    if (Platform::AudioSource* sfx = _sfxAudioSource.Get()) sfx->SetMute(!enable);
}

KORVANE_REGISTER_COMPONENT(SoundManager, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
