// The game's two global audio channels: one looping music channel that cross-fades between tracks, and one
// effects channel of overlapping one-shots. A persistent single instance; every fade runs on real time so it
// goes on while the game is paused or frozen.
#pragma once

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/tween/tween.h"
#include "toolkit/data_assets/audio_element.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class SoundManager final : public Platform::Behaviour {
public:
    using AudioElement = Scripts::DataAssets::AudioElement;

    // Other code mutes every audio source but those whose parent's name contains this text.
    static constexpr const char* kOwnSourcesMarker = "SoundManager";
    static constexpr const char* _musicFadeTweenID = "MusicFadeTween";
    static constexpr const char* _changeMusicFadeTweenID = "ChangeMusicFadeTween";
    static constexpr float kChangeFadeSeconds = 2;

    static void Reflect(Platform::TypeBuilder<SoundManager>& type);

    static SoundManager* Instance();

    // Changes the track with a cross-fade. Asking for the track that plays now, or for the one a running
    // change leads to, changes nothing; none fades the music out and leaves it silent.
    void PlayMusic(AudioElement* element, float volume);
    void SetMusicVolume(float volume, float time);
    void SetMusicVolume(float volume);  // over 1 s
    void ResetMusicVolume();
    void PlaySoundEffect(AudioElement* element);
    void PlaySoundEffect(AudioElement* element, float volume);
    void SwitchMusic(bool enable);
    void SwitchSFX(bool enable);

    // For checks and tests: the track playing now and the one a running change leads to.
    AudioElement* CurrentMusic() const { return _musicAudioElement.Get(); }
    bool IsChangingMusic() const { return _changeFade.IsActive(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnPlaySoundEffect(AudioElement* element) { PlaySoundEffect(element); }
    void OnSetMusicVolume(float volume) { SetMusicVolume(volume); }
    void StartTrack(AudioElement* element, float volume);
    void FadeMusicTo(float volume, float time);
    // The volume the music is heading to: the running fade's end, else where it is now.
    float MusicVolumeTarget() const;

    Platform::Ref<Platform::AudioSource> _musicAudioSource;
    Platform::Ref<Platform::AudioSource> _sfxAudioSource;
    Platform::Ref<AudioElement> _musicAudioElement;
    bool _initialized = false;

    // Why explicit: the change is a state of its own (the track it leads to and its volume), and a request
    // must be compared with where the music is going, not with what it plays while fading out.
    Platform::Tween _changeFade;
    Platform::Ref<AudioElement> _nextMusicAudioElement;
    float _nextMusicVolume = 0;
    Platform::Tween _musicFade;
    float _musicFadeTarget = 0;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
