// VavodAravor's own ability: eye lasers while an upper-body clip plays (the hero keeps walking and turning);
// each laser stops at the nearest body that is neither tagged "Player" nor part of the hero, and hurts it
// once per frame. A knock-down stops the lasers within one frame.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "characters/abilities/character_ability.h"
#include "platform/physics/physics_types.h"
#include "platform/routines/routine.h"

namespace Korvane::Platform {
class AvatarMask;
class LineRenderer;
class ParticleSystem;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters::Abilities {

class VavodAravorAbility final : public CharacterAbility {
public:
    static constexpr std::size_t kHitSlots = 10;

    static void Reflect(Platform::TypeBuilder<VavodAravorAbility>& type);

    void UseAbility() override;
    bool IsShooting() const { return _isShooting; }
    bool AreLasersOn() const { return _lasers.IsRunning(); }

    std::vector<Platform::Ref<Platform::LineRenderer>> _eyeLaserLineRenderers;
    std::vector<Platform::Ref<Platform::ParticleSystem>> _eyeLaserCollideEffects;
    Platform::LayerMask _targetLayers{-1};
    float _damage = 0;
    float _lasersLength = 0;
    Platform::ClipTransition _eyesLaserAnimation;
    std::string _eyesLaserAnimationEventName;
    Platform::Ref<Platform::AvatarMask> _upBodyMask;

private:
    void ShotLaser();
    void OnLaserAnimationEnd();
    void FireEye(std::size_t eye);
    void SwitchLasersOff();
    int LaserLayer() const;
    static Platform::Routine Lasers(Platform::Ref<VavodAravorAbility> self);

    bool _isShooting = false;
    std::function<void()> _unbindShot;
    std::array<Platform::RaycastHit, kHitSlots> _hits{};
    Platform::RoutineHandle _lasers;
};

}  // namespace Korvane::Scripts::Characters::Abilities
