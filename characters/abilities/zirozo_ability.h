// Zirozo's own ability: a spinning case thrown at the visible aim-zone enemy closest to the facing; refused
// (no lock, no reload) when none is visible.
//
// Visibility is a sphere cast toward each character that stops at the character, so a wall behind it does
// not hide it. The case flies to the target's last known position (its position at the throw, or at the use
// when it is gone by then). A case still in the hand at the end step is destroyed; a case in flight releases
// itself as a physics body whether or not the ability still exists.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "characters/abilities/character_ability.h"
#include "platform/physics/physics_types.h"
#include "platform/routines/routine.h"

namespace Korvane::Platform {
class FeedbackPlayer;
}

namespace Korvane::Scripts::Characters {
class TriggerCharactersContainer;
}

namespace Korvane::Scripts::Characters::Abilities {

class ZirozoAbility final : public CharacterAbility {
public:
    static constexpr std::size_t kVisibilitySlots = 10;
    static constexpr std::size_t kHitSlots = 8;

    static void Reflect(Platform::TypeBuilder<ZirozoAbility>& type);

    void InitializeAbility(MainCharacterController* owner, int slot) override;
    void UseAbility() override;
    bool GetVisibleCharacters(std::vector<MainCharacterController*>& visible);
    Platform::SceneObject* Case() const;
    MainCharacterController* Target() const { return _target.Get(); }

    Platform::Ref<Platform::SceneObject> _template;
    float _damage = 0;
    float _moveSpeed = 1;
    float _rotateTime = 1;
    float _sphereCastRadius = 0;
    float _pushForce = 0;
    Platform::LayerMask _targetLayers{-1};
    Platform::LayerMask _wallLayers{0};
    Platform::Ref<Platform::FeedbackPlayer> _damageEffect;
    Platform::ClipTransition _throwAnimation;
    std::string _animationCallbackName;
    Platform::Ref<TriggerCharactersContainer> _triggerCharactersContainer;

private:
    void Throw();
    void OnThrowAnimationEnd();
    static Platform::Routine HitTest(Platform::Ref<ZirozoAbility> self, Platform::Ref<Platform::SceneObject> thrown);
    // Ends a throw; needs nothing of the ability, so a case in flight ends even once the hero is gone.
    static void OnThrowEnd(Platform::SceneObject& thrown, bool hit, Platform::Vector3 direction, float moveSpeed,
                           Platform::FeedbackPlayer* effect);

    Platform::Ref<Platform::Transform> _caseTransform;
    Platform::Vector3 _vectorDirectionToEnemy{0.f};
    Platform::Ref<Platform::Transform> _targetTransform;
    Platform::Ref<MainCharacterController> _target;
    Platform::Vector3 _targetPositionAtUse{0.f};
    bool _thrown = false;
    std::function<void()> _unbindThrow;
    std::array<Platform::RaycastHit, kVisibilitySlots> _wallHits{};
    std::array<Platform::RaycastHit, kHitSlots> _hits{};
};

}  // namespace Korvane::Scripts::Characters::Abilities
