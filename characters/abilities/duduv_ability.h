// Duduv's own ability: a grenade thrown straight ahead with an upper-body clip while the legs keep walking.
// A grenade still in the hand at the end step (the clip was cut before its event) is destroyed, so its fuse
// never goes off in the hand.
#pragma once

#include <functional>

#include "characters/abilities/character_ability.h"

namespace Korvane::Platform {
class AvatarMask;
class Rigidbody;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters::Abilities {

class DuduvAbility final : public CharacterAbility {
public:
    static void Reflect(Platform::TypeBuilder<DuduvAbility>& type);

    void InitializeAbility(MainCharacterController* owner, int slot) override;
    void UseAbility() override;
    Platform::Rigidbody* Grenade() const;
    bool Thrown() const { return _thrown; }

    Platform::Ref<Platform::SceneObject> _grenadeTemplate;
    float _throwVelocity = 0;
    Platform::Ref<Platform::AvatarMask> _upBodyAvatarMask;
    Platform::ClipTransition _throwAnimation;
    std::string _animationCallbackName;

private:
    void Throw();
    void OnThrowAnimationEnd();
    int ThrowLayer() const;

    Platform::Ref<Platform::Rigidbody> _grenadeRigidbody;
    Platform::Ref<Platform::SceneObject> _grenade;
    bool _thrown = false;
    std::function<void()> _unbindThrow;
};

}  // namespace Korvane::Scripts::Characters::Abilities
