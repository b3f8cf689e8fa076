// A sound player on a scene object: one main voice (Play) and any number of overlapping one-shots. Voices run
// on unscaled time, so a frozen game still hears its sounds end; a voice ends after length / |pitch| seconds
// unless it loops. Muting silences without stopping progress.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class AudioSource final : public Behaviour {
public:
    bool loop = false;
    bool playOnAwake = true;  // plays whenever the source becomes enabled
    AudioGroup group = AudioGroup::Default;
    bool ignoreEffectsMute = false;

    Ref<AudioClip> clip() const { return _clip; }
    // A new clip stops the main voice; one-shots go on.
    void SetClip(Ref<AudioClip> clip);
    float volume() const { return _volume; }
    void SetVolume(float volume);  // clamped to 0..1
    bool mute() const { return _mute; }
    void SetMute(bool mute);
    float pitch() const { return _pitch; }
    void SetPitch(float pitch);  // clamped to -3..3; 0 holds the voices where they are

    // Starts the clip from its beginning (a playing voice restarts). Refused with a warning on a disabled
    // source or an inactive object; does nothing without a clip.
    void Play();
    void Stop();  // the main voice and the one-shots
    void Pause();
    void UnPause();
    // Overlaps everything else on this source; never cut by another one-shot or by Play.
    void PlayOneShot(Ref<AudioClip> clip, float volumeScale = 1);

    // True while the main voice or any one-shot is running (not paused).
    bool isPlaying() const;
    // Seconds into the main voice's clip; 0 when it is not playing.
    float time() const;
    void SetTime(float seconds);
    int ActiveOneShots() const;
    // Not silenced by its own mute, the effects switch or its group.
    bool IsAudible() const;

    static void Reflect(TypeBuilder<AudioSource>& type) {
        type.Property("clip", &AudioSource::clip, &AudioSource::SetClip)
            .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
            .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
            .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
            .Field("loop", &AudioSource::loop)
            .Field("playOnAwake", &AudioSource::playOnAwake)
            .Field("group", &AudioSource::group)
            .Field("ignoreEffectsMute", &AudioSource::ignoreEffectsMute)
            .Method("Play", &AudioSource::Play)
            .Method("Stop", &AudioSource::Stop)
            .Method("Pause", &AudioSource::Pause)
            .Method("UnPause", &AudioSource::UnPause);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Voice {
        std::string clipName;
        float length = 0;
        double position = 0;
        bool loop = false;
        bool Finished() const { return !loop && position >= length; }
    };
    // Brings every voice's position up to now and drops finished one-shots.
    void Sync() const;
    void Send(AudioEventKind kind, const std::string& clipName, float volume) const;
    const std::string& MainClipName() const;

    Ref<AudioClip> _clip;
    float _volume = 1;
    bool _mute = false;
    float _pitch = 1;
    bool _paused = false;
    mutable std::optional<Voice> _main;
    mutable std::vector<Voice> _oneShots;
    mutable double _stamp = 0;
};

}  // namespace Korvane::Platform
