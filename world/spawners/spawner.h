// Places a configured list of props once per SpawnObjects: direct templates at once, asset references
// through the loader, optionally at random free points, unimportant entries with probability 1/2, and tracked
// entries only while the dynamic-object lists allow.
#pragma once

#include <string_view>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/assets/assets.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::World {

struct ObjectToSpawn {
    Platform::Ref<Platform::SceneObject> Object;  // when set, used instead of AssetReference
    Platform::AssetReference AssetReference;      // its asset id identifies tracked entries
    bool ParentToSpawnPoint = false;
    Platform::Ref<Platform::Transform> SpawnPoint;
    Platform::Vector3 Position{0.f};
    Platform::Vector3 Rotation{0.f};  // Euler degrees
    bool IsImportant = false;
    bool TrackObject = false;
    bool OneSpawn = false;

    static void Reflect(Platform::TypeBuilder<ObjectToSpawn>& type);
};

class Spawner final : public Platform::Behaviour {
public:
    using ObjectToSpawn = World::ObjectToSpawn;

    static void Reflect(Platform::TypeBuilder<Spawner>& type);

    void SpawnObjects();
    // The first live spawned object whose name contains the text.
    Platform::SceneObject* GetSceneObjectByName(std::string_view text) const;
    const std::vector<Platform::Ref<Platform::SceneObject>>& SpawnedObjects() const {
        return _spawnedObjects;
    }

    std::vector<ObjectToSpawn> _objectsToSpawn;
    bool _randomSpawnPoint = true;
    std::vector<Platform::Ref<Platform::Transform>> _randomSpawnPoints;
    bool _releaseAssetsOnDestroy = true;
    bool _spawnOnStart = true;

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnObjectSpawned(const ObjectToSpawn& entry, Platform::SceneObject& object,
                         Platform::Vector3 position, Platform::Vector3 rotation);
    void PlaceInstance(const ObjectToSpawn& entry, Platform::SceneObject& object);
    void OnDestroyLogic();

    std::vector<Platform::Ref<Platform::SceneObject>> _spawnedObjects;
    std::vector<Platform::AssetHandle<Platform::SceneObject>> _operationHandles;
};

}  // namespace Korvane::Scripts::World
