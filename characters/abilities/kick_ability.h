// The shared kick: a box ahead of the hero knocks down (characters) or pushes (props) the nearest kickable
// body in reach. The owner's own colliders are skipped, so exactly one body other than the hero is kicked.
#pragma once

#include <array>

#include "characters/abilities/character_ability.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Platform {
class FeedbackPlayer;
}

namespace Korvane::Scripts::Characters::Abilities {

class KickAbility final : public CharacterAbility {
public:
    // Room for the owner's own colliders besides the bodies in reach.
    static constexpr std::size_t kHitSlots = 8;

    static void Reflect(Platform::TypeBuilder<KickAbility>& type);

    void InitializeAbility(MainCharacterController* owner, int slot) override;
    void UseAbility() override;

    Platform::ClipTransition _kickAnimation;
    Platform::LayerMask _kickLayerMask{-1};
    Platform::Ref<Platform::FeedbackPlayer> _kickEffect;
    float _kickForce = 0;
    float _upwardForce = 0;

protected:
    void OnDestroy() override;

private:
    void Kick();
    void OnKickEnd();

    std::array<Platform::RaycastHit, kHitSlots> _hits{};
};

}  // namespace Korvane::Scripts::Characters::Abilities
