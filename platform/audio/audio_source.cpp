/*
 * Simulates playback without a mixer: a voice is a position that Sync moves on by the unscaled
 * time since the last call, scaled by pitch. Playback calls and queries run Sync before they
 * change or read a voice, so time already passed counts at the old pitch and pause state. Changes
 * then go out through Send as events to AudioSystem.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/time/time.h"

namespace Korvane::Platform {

namespace {
// std::clamp lets NaN through, so non-finite input takes the fallback instead; low must not exceed
// high.
float Clamp(float value, float low, float high, float fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}
}  // namespace

void AudioSource::Sync() const {
    const double now = Time::unscaledTime();
    // Negative pitch also moves forward, at its absolute rate: 1.5 s at pitch -2 adds 3 s, and a
    // looping 2.5 s clip that stood at 0 is then at 0.5. Paused voices add 0, but the stamp still
    // moves, so the pause is not caught up later.
    const double advance = _paused ? 0.0 : (now - _stamp) * std::fabs(_pitch);
    _stamp = now;
    if (_main) {
        // loop is a public field, so the running voice takes over its present value at each Sync.
        _main->loop = loop;
        _main->position += advance;
        if (_main->loop && _main->length > 0)
            _main->position = std::fmod(_main->position, double{_main->length});
        if (_main->Finished()) _main.reset();
    }
    for (Voice& v : _oneShots) v.position += advance;
    std::erase_if(_oneShots, [](const Voice& v) { return v.Finished(); });
}

const std::string& AudioSource::MainClipName() const {
    static const std::string kNone;
    return _main ? _main->clipName : kNone;
}

void AudioSource::Send(AudioEventKind kind, const std::string& clipName, float volume) const {
    AudioEvent event;
    event.kind = kind;
    event.source = GetInstanceID();
    event.sourceName = sceneObject().name();
    event.clipName = clipName;
    event.volume = volume;
    event.muted = !IsAudible();
    AudioSystem::Get().Submit(std::move(event));
}

bool AudioSource::IsAudible() const {
    if (_mute || Audio::IsGroupMuted(group)) return false;
    return ignoreEffectsMute || !Audio::IsEffectsMuted();
}

void AudioSource::SetClip(Ref<AudioClip> clip) {
    if (clip == _clip) return;
    Sync();
    const bool wasPlaying = _main.has_value();
    _clip = clip;
    if (wasPlaying) {
        // Copied before the voice goes, since the Stop event still needs the name.
        const std::string name = _main->clipName;
        _main.reset();
        Send(AudioEventKind::Stop, name, _volume);
    }
}

void AudioSource::SetVolume(float volume) {
    const float next = Clamp(volume, 0.f, 1.f, 0.f);
    if (next == _volume) return;
    _volume = next;
    Send(AudioEventKind::Volume, MainClipName(), _volume);
}

void AudioSource::SetMute(bool mute) {
    if (mute == _mute) return;
    _mute = mute;
    Send(AudioEventKind::Mute, MainClipName(), _volume);
}

void AudioSource::SetPitch(float pitch) {
    Sync();  // the time so far ran at the old rate
    _pitch = Clamp(pitch, -3.f, 3.f, 1.f);
}

void AudioSource::Play() {
    if (!enabled() || !sceneObject().activeInHierarchy()) {
        Debug::LogWarning("[Audio]: Can not play a disabled audio source | name = " + sceneObject().name());
        return;
    }
    const AudioClip* clip = _clip.Get();
    if (clip == nullptr) return;
    Sync();
    _paused = false;
    // The voice keeps its own name and length, so it no longer depends on the clip. A main voice
    // already running is replaced without a Stop event.
    _main = Voice{clip->name(), clip->length(), 0.0, loop};
    Send(AudioEventKind::Play, clip->name(), _volume);
}

void AudioSource::Stop() {
    Sync();
    const bool any = _main.has_value() || !_oneShots.empty();
    const std::string name = MainClipName();
    _main.reset();
    _oneShots.clear();
    _paused = false;
    if (any) Send(AudioEventKind::Stop, name, _volume);
}

void AudioSource::Pause() {
    Sync();
    if (_paused) return;
    _paused = true;
    Send(AudioEventKind::Pause, MainClipName(), _volume);
}

void AudioSource::UnPause() {
    Sync();
    if (!_paused) return;
    _paused = false;
    Send(AudioEventKind::UnPause, MainClipName(), _volume);
}

void AudioSource::PlayOneShot(Ref<AudioClip> clip, float volumeScale) {
    const AudioClip* c = clip.Get();
    if (c == nullptr) return;
    if (!enabled() || !sceneObject().activeInHierarchy()) {
        Debug::LogWarning("[Audio]: Can not play a disabled audio source | name = " + sceneObject().name());
        return;
    }
    Sync();
    _oneShots.push_back(Voice{c->name(), c->length(), 0.0, false});
    // The scale may lift the sent volume above 1; a negative or non-finite scale gives 0.
    Send(AudioEventKind::PlayOneShot, c->name(), _volume * Clamp(volumeScale, 0.f, 1e6f, 0.f));
}

bool AudioSource::isPlaying() const {
    Sync();
    return !_paused && (_main.has_value() || !_oneShots.empty());
}

float AudioSource::time() const {
    Sync();
    return _main ? static_cast<float>(_main->position) : 0.f;
}

void AudioSource::SetTime(float seconds) {
    Sync();
    if (_main) _main->position = Clamp(seconds, 0.f, _main->length, 0.f);
    // Settles a jump to the clip's end at once: with a 2.5 s clip, SetTime(9) clamps to 2.5, where
    // a voice that does not loop is dropped and a looping one wraps to 0.
    Sync();
}

int AudioSource::ActiveOneShots() const {
    Sync();
    return static_cast<int>(_oneShots.size());
}

void AudioSource::OnEnable() {
    _stamp = Time::unscaledTime();
    if (playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() {
    if (_main || !_oneShots.empty()) Stop();
}

}  // namespace Korvane::Platform
