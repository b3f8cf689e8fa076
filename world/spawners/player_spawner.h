// Creates the hero on SpawnPlayer with the loadout (weapons into its main item collection, the shared
// abilities in slots 0 and 1, the hero's own in slot 2), follows its last grounded position, and on
// RevivePlayer, once the hero is dead, creates a new one near that position, invincible for 3 s.
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/streams/disposable.h"

namespace Korvane::Scripts::Characters {
class MainCharacterController;
}
namespace Korvane::Scripts::DataAssets {
class PlayerInfo;
}

namespace Korvane::Scripts::World {

class PlayerSpawner final : public Platform::Behaviour {
public:
    static constexpr float _invincibilityTime = 3.f;
    static constexpr int _maxSearchPositionRetryCount = 100;
    static constexpr int _searchDistance = 3;
    static constexpr float kProbeHeight = 100.f;
    static constexpr float kProbeLength = 200.f;
    static constexpr const char* kGroundTag = "GroundTag";

    static void Reflect(Platform::TypeBuilder<PlayerSpawner>& type);

    // Bus handlers (SpawnPlayer, RevivePlayer), subscribed while enabled.
    void SpawnPlayer();
    void RevivePlayer();
    // The common spawn step; false (logged) when no hero could be made.
    bool SpawnPlayerAtPoint(Platform::Vector3 position, Platform::Quaternion rotation);

    Platform::SceneObject* Player() const { return _player.Get(); }
    Characters::MainCharacterController* PlayerController() const { return _playerController.Get(); }
    Platform::Vector3 LastPlayerPosition() const { return _lastPlayerPosition; }

    Platform::Ref<Platform::Transform> _spawnPoint;
    Platform::SceneEvent<Characters::MainCharacterController*> _onPlayerSpawned;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    DataAssets::PlayerInfo* FetchPlayerInfo();
    void GiveWeapons(Platform::SceneObject& hero);
    void GiveAbilities(Platform::SceneObject& hero);
    // Where a revive puts the new hero: the nearest "GroundTag" surface found around the last grounded
    // position, else that position with the spawn point's rotation.
    void FindRevivePose(Platform::Vector3& position, Platform::Quaternion& rotation);

    Platform::Ref<DataAssets::PlayerInfo> _playerInfo;
    Platform::Ref<Platform::SceneObject> _player;
    Platform::Ref<Characters::MainCharacterController> _playerController;
    Platform::Vector3 _lastPlayerPosition{0.f};
    std::array<Platform::RaycastHit, 5> _hits{};
    Platform::Disposable _positionTracking;
};

}  // namespace Korvane::Scripts::World
