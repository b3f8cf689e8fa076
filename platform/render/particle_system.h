// Particle effects without particles: a system plays for its duration (scaled time unless it says otherwise)
// and reports one live particle while it plays. Plays, external forces and trigger colliders are recorded.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class Collider;

// A point that pulls particles; effects that fly to a HUD plate take the plate's field as an external force.
class ParticleSystemForceField final : public Behaviour {
public:
    float endRange = 1;
    float gravity = 1;
    static void Reflect(TypeBuilder<ParticleSystemForceField>& type) {
        type.Field("endRange", &ParticleSystemForceField::endRange).Field("gravity", &ParticleSystemForceField::gravity);
    }
};

class ParticleSystem final : public Behaviour {
public:
    static constexpr int kMaxSlots = 16;  // external forces and trigger colliders

    float duration = 1;          // seconds of one play
    bool loop = false;           // plays until stopped
    bool playOnAwake = true;     // plays whenever it becomes enabled
    bool useUnscaledTime = false;  // effects over a frozen game (time scale 0) still finish

    // Starts a play unless one is running (every call is counted in playCalls).
    void Play();
    // Ends the play; the live particles go with it.
    void Stop();
    void Clear() { ++_clears; }
    bool isPlaying() const { return _playing; }
    // 1 while a play runs, else 0.
    int particleCount() const { return _playing ? 1 : 0; }
    float time() const { return _time; }  // seconds into the current play
    int playCount() const { return _playCount; }   // plays started
    int playCalls() const { return _playCalls; }   // Play calls, running or not
    int stopCalls() const { return _stopCalls; }
    int clearCount() const { return _clears; }

    // Slots 0..kMaxSlots-1; an index outside is logged and ignored.
    void SetExternalForce(int index, Ref<ParticleSystemForceField> field);
    Ref<ParticleSystemForceField> GetExternalForce(int index) const;
    void SetTrigger(int index, Ref<Collider> collider);
    Ref<Collider> GetTrigger(int index) const;

    void Advance(float scaledDelta, float unscaledDelta);

    static void Reflect(TypeBuilder<ParticleSystem>& type) {
        type.Field("duration", &ParticleSystem::duration)
            .Field("loop", &ParticleSystem::loop)
            .Field("playOnAwake", &ParticleSystem::playOnAwake)
            .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
            .Method("Play", &ParticleSystem::Play)
            .Method("Stop", &ParticleSystem::Stop);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool SlotInRange(int index, const char* what) const;

    bool _playing = false;
    float _time = 0;
    int _playCount = 0;
    int _playCalls = 0;
    int _stopCalls = 0;
    int _clears = 0;
    std::vector<Ref<ParticleSystemForceField>> _forces;
    std::vector<Ref<Collider>> _triggers;
};

// Advances the enabled particle systems in the render phase, in enable order.
class ParticleSystems final : public EngineSubsystem {
public:
    void OnPhase(FramePhase phase) override;
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);

private:
    std::vector<Ref<ParticleSystem>> _systems;
};

}  // namespace Korvane::Platform
