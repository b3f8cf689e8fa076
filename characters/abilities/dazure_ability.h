// Dazure's own ability: a room check, a jump with a block in the hand, then a block placed where the hero
// stood. The lock is released when the block is placed; the end step restores walking, turning and the
// equipment also when its clip was cut by another ability while the hero walks (no get-up would come), and
// the block in the hand goes however the clip was cut.
#pragma once

#include <array>
#include <functional>

#include "characters/abilities/character_ability.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Scripts::Characters::Abilities {

class DazureAbility final : public CharacterAbility {
public:
    static constexpr std::size_t kHitSlots = 8;

    static void Reflect(Platform::TypeBuilder<DazureAbility>& type);

    void UseAbility() override;
    Platform::SceneObject* BlockInHand() const { return _blockInHand.Get(); }
    Platform::Vector3 SpawnPosition() const { return _spawnPosition; }

    float _jumpForce = 0;
    Platform::Ref<Platform::SceneObject> _grassBlockTemplate;
    Platform::Ref<Platform::SceneObject> _grassBlockSpawnableTemplate;
    Platform::LayerMask _obstacleLayers{0};
    Platform::ClipTransition _blockSpawnAnimation;
    std::string _spawnAnimationEventName;

private:
    bool HasRoom();
    void StartPlacing();
    void SpawnBlock();
    void OnSpawnAnimationEnd();

    Platform::Ref<Platform::SceneObject> _blockInHand;
    Platform::Vector3 _spawnPosition{0.f};
    std::array<Platform::RaycastHit, kHitSlots> _hits{};
    std::function<void()> _unbindSpawn;
};

}  // namespace Korvane::Scripts::Characters::Abilities
