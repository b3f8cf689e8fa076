// The audio model: where every source's play, stop and mute goes (a backend), the global switches, and the
// listener. Headless there is no mixer; a backend is told what would be heard.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/reflect/enum_table.h"

namespace Korvane::Platform {

class AudioSource;

#define KORVANE_AUDIO_GROUPS(X) X(Default, 0) X(Music, 1) X(Effects, 2)
KORVANE_ENUM(AudioGroup, int, KORVANE_AUDIO_GROUPS)

enum class AudioEventKind { Play, PlayOneShot, Stop, Pause, UnPause, Volume, Mute, EffectsMute };

const char* ToString(AudioEventKind kind);

struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Play;
    InstanceId source = 0;
    std::string sourceName;  // the source's object name
    std::string clipName;
    float volume = 0;    // the source's volume; for one-shots times the volume scale
    bool muted = false;  // silent for any reason: own mute, the effects switch, its group
    double time = 0;     // unscaled time
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual void Submit(const AudioEvent& event) = 0;
};

class NullAudioBackend final : public IAudioBackend {
public:
    void Submit(const AudioEvent& /*event*/) override {}
};

// Keeps every event, for tests to read.
class RecordingAudioBackend final : public IAudioBackend {
public:
    void Submit(const AudioEvent& event) override { _events.push_back(event); }
    const std::vector<AudioEvent>& Events() const { return _events; }
    int Count(AudioEventKind kind) const;
    int Count(AudioEventKind kind, std::string_view clipName) const;
    void Clear() { _events.clear(); }

private:
    std::vector<AudioEvent> _events;
};

class Audio {
public:
    // Every live source: loaded scenes in load order, then the persistent scene, hierarchy pre-order.
    static void GetAllSources(std::vector<Ref<AudioSource>>& out, bool includeInactive = false);

    // The effects switch: while set, every source is silent except those marked ignoreEffectsMute (the
    // sound manager's own channels, which follow their own switches). Checked whenever a source is heard,
    // so sources made or started later are silent too.
    static void SetEffectsMuted(bool muted);
    static bool IsEffectsMuted();
    static void SetGroupMute(AudioGroup group, bool muted);
    static bool IsGroupMuted(AudioGroup group);

    static void SetBackend(std::unique_ptr<IAudioBackend> backend);  // null: back to the silent backend
    static IAudioBackend& Backend();
    // Installs a fresh recording backend and returns it.
    static RecordingAudioBackend& UseRecordingBackend();
};

// Where the sound is heard from. The volume is global, as on a device.
class AudioListener final : public Behaviour {
public:
    static float volume();
    static void SetVolume(float volume);  // clamped to 0..1
};

// The module's state for one engine.
class AudioSystem final : public EngineSubsystem {
public:
    static AudioSystem& Get() { return Engine::Current().Subsystem<AudioSystem>(); }
    void Submit(AudioEvent event);

    std::unique_ptr<IAudioBackend> backend = std::make_unique<NullAudioBackend>();
    bool effectsMuted = false;
    std::array<bool, 3> groupMuted{};
    float listenerVolume = 1;
};

}  // namespace Korvane::Platform
