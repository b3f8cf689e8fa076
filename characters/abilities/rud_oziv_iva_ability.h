// RudOzivIva's own ability: an invincible, rooted charge; at the clip's event (only while the hero walks
// alive) a blast comes 1 s later that hurts and throws every damageable body ahead with a strength that falls
// off with distance (k = 1 - d / _kickDistance, unclamped). The blast is skipped once the hero is gone.
#pragma once

#include <array>
#include <functional>

#include "characters/abilities/character_ability.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Platform {
class FeedbackPlayer;
class ParticleSystem;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters::Abilities {

class RudOzivIvaAbility final : public CharacterAbility {
public:
    static constexpr std::size_t kHitSlots = 50;

    static void Reflect(Platform::TypeBuilder<RudOzivIvaAbility>& type);

    void InitializeAbility(MainCharacterController* owner, int slot) override;
    void UseAbility() override;
    int Blasts() const { return _blasts; }

    float _kickDistance = 0;
    float _kickRadius = 0;
    float _maxForce = 0;
    float _maxUpwardForce = 0;
    float _maxDamage = 0;
    float _goreMaximumCoeff = 0;
    Platform::LayerMask _kickLayerMask{-1};
    Platform::Ref<Platform::ParticleSystem> _smokeFX;
    Platform::Ref<Platform::FeedbackPlayer> _cameraShakeStart;
    Platform::Ref<Platform::FeedbackPlayer> _cameraShakeFull;
    Platform::ClipTransition _kickAnimation;
    std::string _kickAnimationEventName;

protected:
    void OnDestroy() override;

private:
    void OnKick();
    void Blast();
    void OnKickAnimationEnd();
    void OnKickEnd();

    std::array<Platform::RaycastHit, kHitSlots> _hits{};
    std::function<void()> _unbindKick;
    int _blasts = 0;
};

}  // namespace Korvane::Scripts::Characters::Abilities
