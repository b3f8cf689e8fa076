/*
 * Spawning runs in a loop: StartEnemySpawn schedules delayed sequences, each sequence runs
 * SpawnEnemy, and an enemy's death comes back through OnDeath, which calls StartEnemySpawn again
 * to fill the place. _spawnedCharactersCount ties these steps together: it rises when a spawn is
 * scheduled, not when the enemy appears, and falls on a death or a failed spawn. A failed spawn
 * only frees its place and schedules nothing itself, so the place stays open until the next death
 * or outside call.
 */
#include "world/spawners/enemy_spawner.h"

#include <algorithm>

#include <fmt/format.h>

#include "characters/main_character_controller.h"
#include "platform/assets/assets.h"
#include "platform/log/debug.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"

namespace Korvane::Scripts::World {

using Characters::MainCharacterController;
using namespace Platform;

void EnemySpawner::Reflect(TypeBuilder<EnemySpawner>& type) {
    type.Field("_enemyTemplates", &EnemySpawner::_enemyTemplates)
        .Field("_spawnPoints", &EnemySpawner::_spawnPoints)
        .Field("spawnOnStart", &EnemySpawner::spawnOnStart)
        .Field("_maxEnemyCount", &EnemySpawner::_maxEnemyCount)
        .Field("_enemyTypes", &EnemySpawner::_enemyTypes);
}

void EnemySpawner::Start() {
    if (spawnOnStart) StartEnemySpawn(_maxEnemyCount, _enemyTypes);
}

// Taking enemyTypes by value lets OnDeath pass _enemyTypes itself: the move then empties a copy,
// not the list being assigned.
void EnemySpawner::StartEnemySpawn(int maxEnemyCount, std::vector<int> enemyTypes) {
    _maxEnemyCount = maxEnemyCount;
    _enemyTypes = std::move(enemyTypes);
    // The new maximum is stored before this return, so after a call with 0 later deaths bring no
    // replacement. Spawns already scheduled still run.
    if (maxEnemyCount <= 0) return;
    // Ended sequences are dropped here, otherwise the list would grow with every replaced enemy.
    std::erase_if(_scheduled, [](const Sequence& s) { return !s.IsActive(); });
    Ref<EnemySpawner> self(this);
    for (int i = 0; i < maxEnemyCount; ++i) {
        // The count grows inside the loop. With maxEnemyCount 4 and nothing spawned, i = 0 is
        // skipped and i = 1, 2 and 3 each schedule one, which makes 3. After one death the count
        // is 2 and only i = 3 schedules. A maximum of 1 schedules nothing.
        if (i <= _spawnedCharactersCount) continue;
        Sequence sequence = Tw::Sequence();
        sequence.AppendInterval(Random::Range(_minDelayBeforeSpawn, _maxDelayBeforeSpawn))
            .AppendCallback([self] {
                if (EnemySpawner* spawner = self.Get()) spawner->SpawnEnemy();
            });
        sequence.SetLink(Ref<Object>(this));
        _scheduled.push_back(sequence);
        ++_spawnedCharactersCount;
    }
}

bool EnemySpawner::DrawSpawnPoint(Transform*& point) const {
    // Draws among the points not yet rejected, so a level without usable ground ends the draw.
    std::vector<Transform*> candidates;
    for (const Ref<Transform>& p : _spawnPoints)
        if (Transform* t = p.Get()) candidates.push_back(t);
    const LayerMask ground = Physics::GetMask({"Static"});
    while (!candidates.empty()) {
        const auto drawn = static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates.size())));
        if (Physics::CheckSphere(candidates[drawn]->position(), kGroundProbeRadius, ground)) {
            point = candidates[drawn];
            return true;
        }
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(drawn));
    }
    Debug::LogError(
        fmt::format("[EnemySpawner]: No spawn point stands on static ground | object = {0} | points = {1}",
                    sceneObject().name(), _spawnPoints.size()));
    return false;
}

void EnemySpawner::SpawnEnemy() {
    // A spawn that cannot happen gives its place back, so a later call may schedule it again.
    const auto giveBack = [this] { _spawnedCharactersCount = std::max(0, _spawnedCharactersCount - 1); };
    Transform* point = nullptr;
    if (!DrawSpawnPoint(point)) return giveBack();
    const auto* templates = _enemyTemplates.Get();
    if (_enemyTypes.empty() || templates == nullptr) {
        Debug::LogError(
            fmt::format("[EnemySpawner]: No enemy type to spawn | object = {0}", sceneObject().name()));
        return giveBack();
    }
    const int type =
        _enemyTypes[static_cast<std::size_t>(Random::Range(0, static_cast<int>(_enemyTypes.size())))];
    const auto& references = templates->AssetReferences();
    if (type < 0 || static_cast<std::size_t>(type) >= references.size()) {
        Debug::LogError(
            fmt::format("[EnemySpawner]: Enemy type outside the templates | object = {0} | type = {1}",
                        sceneObject().name(), type));
        return giveBack();
    }
    AssetHandle<SceneObject> handle = Assets::InstantiateAsync(references[static_cast<std::size_t>(type)]);
    // Blocks until the load ends, so the spawn either finishes or gives its place back within this
    // call.
    handle.WaitForCompletion();
    SceneObject* enemy = handle.Result().Get();
    auto* character = enemy != nullptr ? enemy->GetComponent<MainCharacterController>() : nullptr;
    if (character == nullptr) {
        Debug::LogError(fmt::format("[EnemySpawner]: Failed to spawn an enemy | asset = {0} | error = {1}",
                                    references[static_cast<std::size_t>(type)].guid,
                                    handle.OperationException()));
        // An instance without the controller would stay in the scene with nothing tracking it, so
        // it is released.
        if (enemy != nullptr) Assets::ReleaseInstance(handle);
        return giveBack();
    }
    Spawned spawned{Ref<MainCharacterController>(character),
                    character->OnDeath.Add(this, &EnemySpawner::OnDeath)};
    character->SetPosition(point->position(), false);
    character->SetRotation(point->rotation());
    _characters.push_back(std::move(spawned));
}

void EnemySpawner::OnDeath(MainCharacterController* character) {
    const auto it = std::find_if(_characters.begin(), _characters.end(), [character](const Spawned& s) {
        return character != nullptr && s.character.Get() == character;
    });
    // A character that is unknown or already removed stops here, so one death cannot lower the
    // count twice.
    if (it == _characters.end()) return;
    character->OnDeath.Remove(it->onDeath);
    _characters.erase(it);
    // The place must be freed before the refill: with the old count the loop would find nothing to
    // schedule.
    --_spawnedCharactersCount;
    StartEnemySpawn(_maxEnemyCount, _enemyTypes);
}

void EnemySpawner::OnDestroy() {
    for (Sequence& sequence : _scheduled) sequence.Kill();
    _scheduled.clear();
    for (Spawned& spawned : _characters)
        if (MainCharacterController* character = spawned.character.Get())
            character->OnDeath.Remove(spawned.onDeath);
    _characters.clear();
}

KORVANE_REGISTER_COMPONENT(EnemySpawner, Platform::Behaviour);

}  // namespace Korvane::Scripts::World
