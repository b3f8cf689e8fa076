/*
 * Tracks whether an effect is playing and how far its clock has run, without simulating particles.
 * Enabled systems sit in the ParticleSystems list, which advances each of them once per render
 * phase. Force and trigger slots are stored and handed back but do not affect the clock.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/log/debug.h"
#include "platform/physics/collider.h"
#include "platform/time/time.h"

namespace Korvane::Platform {

void ParticleSystem::Play() {
    // Counts every call, while _playCount counts starts: two calls in a row give 2 and 1, and the
    // second leaves the clock alone.
    ++_playCalls;
    if (_playing) return;
    _playing = true;
    _time = 0;
    ++_playCount;
}

void ParticleSystem::Stop() {
    ++_stopCalls;
    _playing = false;
    _time = 0;
}

bool ParticleSystem::SlotInRange(int index, const char* what) const {
    // The upper bound also limits how far a setter can grow its list.
    if (index >= 0 && index < kMaxSlots) return true;
    Debug::LogError(fmt::format("[ParticleSystem]: {0} index out of range | index = {1}, object = {2}", what, index,
                                sceneObject().name()));
    return false;
}

void ParticleSystem::SetExternalForce(int index, Ref<ParticleSystemForceField> field) {
    if (!SlotInRange(index, "External force")) return;
    // Slots grow on demand: setting index 3 on an empty list makes four, with 0 to 2 left empty.
    if (_forces.size() <= static_cast<std::size_t>(index)) _forces.resize(static_cast<std::size_t>(index) + 1);
    _forces[static_cast<std::size_t>(index)] = std::move(field);
}

Ref<ParticleSystemForceField> ParticleSystem::GetExternalForce(int index) const {
    // Reading is quiet: an unset slot and a bad index both give an empty reference, with no error
    // logged.
    if (index < 0 || static_cast<std::size_t>(index) >= _forces.size()) return {};
    return _forces[static_cast<std::size_t>(index)];
}

void ParticleSystem::SetTrigger(int index, Ref<Collider> collider) {
    if (!SlotInRange(index, "Trigger")) return;
    if (_triggers.size() <= static_cast<std::size_t>(index)) _triggers.resize(static_cast<std::size_t>(index) + 1);
    _triggers[static_cast<std::size_t>(index)] = std::move(collider);
}

Ref<Collider> ParticleSystem::GetTrigger(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _triggers.size()) return {};
    return _triggers[static_cast<std::size_t>(index)];
}

void ParticleSystem::Advance(float scaledDelta, float unscaledDelta) {
    if (!_playing) return;
    const float dt = useUnscaledTime ? unscaledDelta : scaledDelta;
    // The negated test also rejects NaN, which would otherwise stay in _time for the rest of the
    // play.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    _time += dt;
    if (_time < duration) return;
    if (loop && duration > 0) {
        // Keeps the overshoot: with duration 2, a clock at 1.9 plus 0.3 wraps to 0.2. A wrap is
        // not counted as a new play.
        _time = std::fmod(_time, duration);
    } else {
        _playing = false;
        // The clock rests at the end of the effect, or at 0 for a negative duration.
        _time = std::max(duration, 0.f);
    }
}

void ParticleSystem::OnEnable() {
    Engine::Current().Subsystem<ParticleSystems>().Add(*this);
    // OnDisable cleared the playing flag, so every enable starts from zero and counts as a new
    // play.
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Engine::Current().Subsystem<ParticleSystems>().Remove(*this);
    _playing = false;  // an inactive effect shows nothing; no Stop is recorded
}

void ParticleSystems::Add(ParticleSystem& system) {
    Ref<ParticleSystem> ref{system};
    // A second entry would advance the system twice per frame.
    if (std::find(_systems.begin(), _systems.end(), ref) == _systems.end()) _systems.push_back(ref);
}

void ParticleSystems::Remove(ParticleSystem& system) { std::erase(_systems, Ref<ParticleSystem>{system}); }

void ParticleSystems::OnPhase(FramePhase phase) {
    if (phase != FramePhase::Render) return;
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    for (const Ref<ParticleSystem>& ref : _systems)
        if (ParticleSystem* s = ref.Get()) s->Advance(scaled, unscaled);
    // Dead references are dropped after the loop, since erasing inside it would invalidate the
    // iteration.
    std::erase_if(_systems, [](const Ref<ParticleSystem>& r) { return !r; });
}

KORVANE_REGISTER_COMPONENT(ParticleSystem, Behaviour);
KORVANE_REGISTER_COMPONENT(ParticleSystemForceField, Behaviour);

}  // namespace Korvane::Platform
