// Reze's own ability: two swords drawn into the hero's hands, then a weightless, invincible spin that glides
// along the facing and hurts every damageable body it touches once per frame, then an end clip.
//
// The hands are looked up inside the hero's own hierarchy (tag names "PlayerLeftHand", "PlayerRightHand"); a
// missing hand means no sword there, with a warning. The hero's own bodies are never hurt. Both swords go at
// the end step however the clips were cut.
#pragma once

#include <array>

#include "characters/abilities/character_ability.h"
#include "platform/physics/physics_types.h"
#include "platform/routines/routine.h"

namespace Korvane::Scripts::Characters::Abilities {

class RezeAbility final : public CharacterAbility {
public:
    static constexpr std::size_t kHitSlots = 16;

    static void Reflect(Platform::TypeBuilder<RezeAbility>& type);

    void UseAbility() override;
    bool IsSpinning() const { return _spin.IsRunning(); }
    const std::array<Platform::Ref<Platform::SceneObject>, 2>& Swords() const { return _swords; }

    Platform::Ref<Platform::SceneObject> _swordLeftTemplate;
    Platform::Ref<Platform::SceneObject> _swordRightTemplate;
    float _abilityTime = 0;
    float _damage = 0;
    float _moveSpeed = 0;
    float _sphereCastRadius = 0;
    Platform::LayerMask _targetLayerMask{-1};
    Platform::ClipTransition _startAbilityAnimation;
    Platform::ClipTransition _loopAbilityAnimation;
    Platform::ClipTransition _endAbilityAnimation;

private:
    Platform::Transform* FindHand(const char* tagName) const;
    void StartSwordSwinging();
    void OnSwingingEnd();
    void OnEndClipEnd();
    static Platform::Routine Spin(Platform::Ref<RezeAbility> self);
    void HurtAround();

    std::array<Platform::Ref<Platform::SceneObject>, 2> _swords{};
    Platform::Vector3 _cachedGravity{0.f};
    bool _gravityCached = false;
    std::array<Platform::RaycastHit, kHitSlots> _hits{};
    Platform::RoutineHandle _spin;
};

}  // namespace Korvane::Scripts::Characters::Abilities
