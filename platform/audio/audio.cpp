/*
 * Routes sound events to one replaceable backend and holds the switches that silence sources.
 * Callers fill an AudioEvent and pass it to AudioSystem::Submit, which stamps the time and hands
 * it on. The switches, the listener volume and the backend belong to the current engine's
 * AudioSystem.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/find.h"
#include "platform/time/time.h"

namespace Korvane::Platform {

// A value without a case falls out of the switch and reads "Unknown".
const char* ToString(AudioEventKind kind) {
    switch (kind) {
        case AudioEventKind::Play:
            return "Play";
        case AudioEventKind::PlayOneShot:
            return "PlayOneShot";
        case AudioEventKind::Stop:
            return "Stop";
        case AudioEventKind::Pause:
            return "Pause";
        case AudioEventKind::UnPause:
            return "UnPause";
        case AudioEventKind::Volume:
            return "Volume";
        case AudioEventKind::Mute:
            return "Mute";
        case AudioEventKind::EffectsMute:
            return "EffectsMute";
    }
    return "Unknown";
}

int RecordingAudioBackend::Count(AudioEventKind kind) const {
    return static_cast<int>(
        std::count_if(_events.begin(), _events.end(), [&](const AudioEvent& e) { return e.kind == kind; }));
}

int RecordingAudioBackend::Count(AudioEventKind kind, std::string_view clipName) const {
    return static_cast<int>(std::count_if(_events.begin(), _events.end(), [&](const AudioEvent& e) {
        return e.kind == kind && e.clipName == clipName;
    }));
}

// Overwrites any time the caller set, so events sent this way share the unscaled clock.
void AudioSystem::Submit(AudioEvent event) {
    event.time = Time::unscaledTime();
    Engine::Guard("IAudioBackend.Submit", [&] { backend->Submit(event); });
}

void Audio::GetAllSources(std::vector<Ref<AudioSource>>& out, bool includeInactive) {
    std::vector<AudioSource*> found;
    FindObjectsOfType(found, includeInactive);
    out.assign(found.begin(), found.end());
}

// Sends one event for the switch itself, with source 0 and no names; setting the value it already
// has sends nothing.
void Audio::SetEffectsMuted(bool muted) {
    AudioSystem& audio = AudioSystem::Get();
    if (audio.effectsMuted == muted) return;
    audio.effectsMuted = muted;
    AudioEvent event;
    event.kind = AudioEventKind::EffectsMute;
    event.muted = muted;
    audio.Submit(std::move(event));
}

bool Audio::IsEffectsMuted() {
    return AudioSystem::Get().effectsMuted;
}

// groupMuted has three slots, indexed by the enum values 0 to 2, so a further group needs a larger
// array. No event is sent.
void Audio::SetGroupMute(AudioGroup group, bool muted) {
    AudioSystem::Get().groupMuted[static_cast<std::size_t>(group)] = muted;
}

bool Audio::IsGroupMuted(AudioGroup group) {
    return AudioSystem::Get().groupMuted[static_cast<std::size_t>(group)];
}

// Null becomes a NullAudioBackend, so Submit can use the pointer unchecked.
void Audio::SetBackend(std::unique_ptr<IAudioBackend> backend) {
    AudioSystem::Get().backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

IAudioBackend& Audio::Backend() {
    return *AudioSystem::Get().backend;
}

RecordingAudioBackend& Audio::UseRecordingBackend() {
    auto recording = std::make_unique<RecordingAudioBackend>();
    // Taken before the move: the object stays where it is, and the reference lasts until the
    // backend is replaced.
    RecordingAudioBackend& ref = *recording;
    AudioSystem::Get().backend = std::move(recording);
    return ref;
}

float AudioListener::volume() {
    return AudioSystem::Get().listenerVolume;
}

void AudioListener::SetVolume(float volume) {
    // NaN would pass through std::clamp, so non-finite input reads 0, infinity included; 1.7 reads
    // 1.
    AudioSystem::Get().listenerVolume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
}

}  // namespace Korvane::Platform
