#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/log/debug.h"
#include "platform/physics/collider.h"
#include "platform/time/time.h"

namespace Korvane::Platform {

void ParticleSystem::Play() {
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
    if (index >= 0 && index < kMaxSlots) return true;
    Debug::LogError(fmt::format("[ParticleSystem]: {0} index out of range | index = {1}, object = {2}", what, index,
                                sceneObject().name()));
    return false;
}

namespace {
template <class T>
void PutSlot(std::vector<Ref<T>>& slots, int index, Ref<T> value) {
    if (slots.size() <= static_cast<std::size_t>(index)) slots.resize(static_cast<std::size_t>(index) + 1);
    slots[static_cast<std::size_t>(index)] = std::move(value);
}

template <class T>
Ref<T> GetSlot(const std::vector<Ref<T>>& slots, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) return {};
    return slots[static_cast<std::size_t>(index)];
}
}  // namespace

void ParticleSystem::SetExternalForce(int index, Ref<ParticleSystemForceField> field) {
    if (SlotInRange(index, "External force")) PutSlot(_forces, index, std::move(field));
}

Ref<ParticleSystemForceField> ParticleSystem::GetExternalForce(int index) const { return GetSlot(_forces, index); }

void ParticleSystem::SetTrigger(int index, Ref<Collider> collider) {
    if (SlotInRange(index, "Trigger")) PutSlot(_triggers, index, std::move(collider));
}

Ref<Collider> ParticleSystem::GetTrigger(int index) const { return GetSlot(_triggers, index); }

void ParticleSystem::Advance(float scaledDelta, float unscaledDelta) {
    if (!_playing) return;
    const float dt = useUnscaledTime ? unscaledDelta : scaledDelta;
    if (!(dt > 0) || !std::isfinite(dt)) return;
    _time += dt;
    if (_time < duration) return;
    if (loop && duration > 0) {
        _time = std::fmod(_time, duration);
    } else {
        _playing = false;
        _time = std::max(duration, 0.f);
    }
}

void ParticleSystem::OnEnable() {
    Engine::Current().Subsystem<ParticleSystems>().Add(*this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    if (!Engine::Exists()) return;
    if (auto* system = Engine::Current().FindSubsystem<ParticleSystems>()) system->Remove(*this);
    _playing = false;  // an inactive effect shows nothing; no Stop is recorded
}

void ParticleSystems::OnPhase(FramePhase phase) {
    if (phase != FramePhase::Render) return;
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    _systems.ForEachAlive([&](ParticleSystem& system) { system.Advance(scaled, unscaled); });
}

KORVANE_REGISTER_COMPONENT(ParticleSystem, Behaviour);
KORVANE_REGISTER_COMPONENT(ParticleSystemForceField, Behaviour);

}  // namespace Korvane::Platform
