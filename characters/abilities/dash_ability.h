// The shared dash: a short weightless burst along the stick (camera-relative, a half-pushed stick gives a
// half-speed dash) or along the hero's facing, with the capsule off.
//
// A dash cut short (owner gone, or knocked down into a Custom mode) ends at once: it leaves the velocity the
// knock-down gave alone, turns the capsule back on and restores gravity then; the lock is still released
// _dashTime + 0.1 s after the start.
#pragma once

#include "characters/abilities/character_ability.h"
#include "platform/routines/routine.h"

namespace Korvane::Platform {
class AvatarMask;
class ParticleSystem;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters::Abilities {

class DashAbility final : public CharacterAbility {
public:
    static void Reflect(Platform::TypeBuilder<DashAbility>& type);

    void UseAbility() override;
    bool IsDashing() const { return _dash.IsRunning(); }
    Platform::Vector3 MoveDirection() const { return _moveDirection; }

    Platform::Ref<Platform::ParticleSystem> _dashFX;
    float _dashSpeed = 0;
    float _dashTime = 0;
    Platform::Ref<Platform::AvatarMask> _avatarMask;
    Platform::ClipTransition _dashFwrd;

private:
    static Platform::Routine Dash(Platform::Ref<DashAbility> self);
    void RestoreBody();

    Platform::Vector3 _inputVector{0.f};
    Platform::Vector3 _moveDirection{0.f};
    Platform::Vector3 _cachedGravity{0.f};
    bool _bodyRestored = true;
    Platform::RoutineHandle _dash;
};

}  // namespace Korvane::Scripts::Characters::Abilities
