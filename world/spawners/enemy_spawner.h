// Keeps enemies coming: each scheduled spawn waits 2 to 6 s of game time, stands on a point near "Static"
// ground and is replaced once it dies. The count kept alive or scheduled is one fewer than _maxEnemyCount
// (content is tuned to that). Scheduled spawns and death subscriptions end with the spawner.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "platform/tween/tween.h"
#include "toolkit/data_assets/list_assets.h"

namespace Korvane::Scripts::Characters {
class MainCharacterController;
}

namespace Korvane::Scripts::World {

class EnemySpawner final : public Platform::Behaviour {
public:
    static constexpr float _minDelayBeforeSpawn = 2.f;
    static constexpr float _maxDelayBeforeSpawn = 6.f;
    static constexpr float kGroundProbeRadius = 1.f;

    static void Reflect(Platform::TypeBuilder<EnemySpawner>& type);

    void StartEnemySpawn(int maxEnemyCount, std::vector<int> enemyTypes);
    void OnDeath(Characters::MainCharacterController* character);

    int SpawnedCharactersCount() const { return _spawnedCharactersCount; }
    std::size_t AliveCount() const { return _characters.size(); }

    Platform::Ref<HelpfulScripts::DataAssets::AssetReferenceList> _enemyTemplates;
    std::vector<Platform::Ref<Platform::Transform>> _spawnPoints;
    bool spawnOnStart = false;
    int _maxEnemyCount = 0;
    std::vector<int> _enemyTypes;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct Spawned {
        Platform::Ref<Characters::MainCharacterController> character;
        Platform::Connection onDeath;
    };
    void SpawnEnemy();
    // False (logged) when no point lies within reach of static ground.
    bool DrawSpawnPoint(Platform::Transform*& point) const;

    int _spawnedCharactersCount = 0;
    std::vector<Spawned> _characters;
    std::vector<Platform::Sequence> _scheduled;
};

}  // namespace Korvane::Scripts::World
