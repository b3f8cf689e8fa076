/*
 * SpawnObjects decides for each entry whether it spawns and where, then makes it either by copying
 * Object at once or by loading AssetReference in the background. Both ways meet in PlaceInstance,
 * which picks the pose, and OnObjectSpawned, which applies it and records the object. A background
 * load may finish long after the pass, so its callback works on a copy of the entry and checks
 * that the spawner still exists.
 */
#include "world/spawners/spawner.h"

#include <fmt/format.h>

#include "platform/core/instantiate.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/random/random.h"
#include "world/dynamic_objects_data.h"

namespace Korvane::Scripts::World {

using namespace Platform;

void ObjectToSpawn::Reflect(TypeBuilder<ObjectToSpawn>& type) {
    type.Field("Object", &ObjectToSpawn::Object)
        .Field("AssetReference", &ObjectToSpawn::AssetReference)
        .Field("ParentToSpawnPoint", &ObjectToSpawn::ParentToSpawnPoint)
        .Field("SpawnPoint", &ObjectToSpawn::SpawnPoint)
        .Field("Position", &ObjectToSpawn::Position)
        .Field("Rotation", &ObjectToSpawn::Rotation)
        .Field("IsImportant", &ObjectToSpawn::IsImportant)
        .Field("TrackObject", &ObjectToSpawn::TrackObject)
        .Field("OneSpawn", &ObjectToSpawn::OneSpawn);
}

void Spawner::Reflect(TypeBuilder<Spawner>& type) {
    type.Field("_objectsToSpawn", &Spawner::_objectsToSpawn)
        .Field("_randomSpawnPoint", &Spawner::_randomSpawnPoint)
        .Field("_randomSpawnPoints", &Spawner::_randomSpawnPoints)
        .Field("_releaseAssetsOnDestroy", &Spawner::_releaseAssetsOnDestroy)
        .Field("_spawnOnStart", &Spawner::_spawnOnStart)
        .Method("SpawnObjects", &Spawner::SpawnObjects);
}

void Spawner::Start() {
    if (_spawnOnStart) SpawnObjects();
}

void Spawner::SpawnObjects() {
    // The points not yet taken in this pass; a draw picks among them only, so running out ends the draw.
    std::vector<std::size_t> freePoints;
    if (_randomSpawnPoint)
        for (std::size_t i = 0; i < _randomSpawnPoints.size(); ++i) freePoints.push_back(i);

    for (std::size_t index = 0; index < _objectsToSpawn.size(); ++index) {
        ObjectToSpawn& entry = _objectsToSpawn[index];
        if (entry.TrackObject) {
            // The asset's guid is the tracking key even when Object supplies the instance, so a
            // tracked entry needs the reference filled in either way.
            const std::string& id = entry.AssetReference.guid;
            if (DynamicObjectsData::IsDynamicObjectExist(id)) continue;
            if (entry.OneSpawn && DynamicObjectsData::IsDynamicObjectOnceSpawned(id)) continue;
        }
        // An entry not marked important is left out on a draw of 1. This comes before a point is
        // drawn, so a skipped entry uses none up.
        if (!entry.IsImportant && Random::Range(0, 2) == 1) continue;
        if (_randomSpawnPoint) {
            if (freePoints.empty()) {
                Debug::LogError(fmt::format("[Spawner]: No free spawn point | object = {0} | entry = {1}",
                                            sceneObject().name(), index));
                continue;
            }
            const auto drawn =
                static_cast<std::size_t>(Random::Range(0, static_cast<int>(freePoints.size())));
            // The draw is a position in freePoints, not in _randomSpawnPoints: once point 1 is
            // taken the list is {0, 2}, and a draw of 1 gives point 2. The result overwrites the
            // entry's own SpawnPoint and stays there after the pass.
            entry.SpawnPoint = _randomSpawnPoints[freePoints[drawn]];
            freePoints.erase(freePoints.begin() + static_cast<std::ptrdiff_t>(drawn));
        }

        // Object wins over AssetReference when both are set.
        if (const SceneObject* original = entry.Object.Get()) {
            SceneObject* object = Instantiate(*original);
            if (object == nullptr) continue;
            PlaceInstance(entry, *object);
            continue;
        }
        AssetHandle<SceneObject> handle =
            Assets::InstantiateAsync(entry.AssetReference, entry.Position, Euler(entry.Rotation));
        Ref<Spawner> self(this);
        // A later pass may give the entry another SpawnPoint before this load ends; the copy keeps
        // the one drawn now.
        const ObjectToSpawn placed = entry;
        handle.Completed([self, placed](AssetHandle<SceneObject>& done) {
            Ref<SceneObject> instance = done.Result();
            if (!instance) {
                Debug::LogError(fmt::format("[Spawner]: Failed to instantiate | asset = {0} | error = {1}",
                                            placed.AssetReference.guid, done.OperationException()));
                return;
            }
            Spawner* spawner = self.Get();
            if (spawner == nullptr) {
                // With the spawner gone nobody would place or record the instance, so it is given
                // back.
                Assets::ReleaseInstance(instance);
                return;
            }
            spawner->PlaceInstance(placed, *instance);
        });
    }
}

// Position and Rotation are local to the point when parented, unused when the point only marks a
// place, and used directly when there is no point. With a point at (10, 0, 0), unrotated and
// unscaled, and Position (1, 0, 0), a parented object stands at (11, 0, 0) and an unparented one
// at (10, 0, 0).
void Spawner::PlaceInstance(const ObjectToSpawn& entry, SceneObject& object) {
    Transform* point = entry.SpawnPoint.Get();
    const bool parented = entry.ParentToSpawnPoint && point != nullptr;
    if (parented) object.transform().SetParent(point, true);
    if (point != nullptr && !parented)
        OnObjectSpawned(entry, object, point->position(), point->eulerAngles());
    else
        OnObjectSpawned(entry, object, entry.Position, entry.Rotation);
}

void Spawner::OnObjectSpawned(const ObjectToSpawn& entry, SceneObject& object, Vector3 position,
                              Vector3 rotation) {
    Transform& placed = object.transform();
    if (auto* agent = object.GetComponent<NavMeshAgent>()) {
        const Transform* point = entry.SpawnPoint.Get();
        const bool parented = point != nullptr && placed.parent() == point;
        // Warp takes a world position, so the local position of a parented agent is converted
        // first.
        agent->Warp(parented ? point->TransformPoint(position) : position);
    } else {
        placed.SetLocalPosition(position);
    }
    placed.SetLocalEulerAngles(rotation);
    _spawnedObjects.emplace_back(&object);
    if (entry.TrackObject) {
        // Registered only once the object exists, so a failed load does not block a later attempt.
        DynamicObjectsData::AddToExistingDynamicObjectList(entry.AssetReference.guid);
        (void)DynamicObjectsData::AddToOnceSpawnedDynamicObjectList(entry.AssetReference.guid);
    }
}

// Matches any part of the name and returns the first living object in the order they were placed.
// Empty text matches the first living one.
SceneObject* Spawner::GetSceneObjectByName(std::string_view text) const {
    for (const Ref<SceneObject>& spawned : _spawnedObjects)
        if (SceneObject* object = spawned.Get();
            object != nullptr && object->name().find(text) != std::string::npos)
            return object;
    return nullptr;
}

void Spawner::OnDisable() {
    OnDestroyLogic();
}
void Spawner::OnDestroy() {
    OnDestroyLogic();
}

// Reached from both OnDisable and OnDestroy. Clearing the list keeps a second run from releasing
// the same handles again.
void Spawner::OnDestroyLogic() {
    if (!_releaseAssetsOnDestroy) return;
    for (AssetHandle<SceneObject>& handle : _operationHandles)
        if (handle.IsValid()) Assets::Release(handle);
    _operationHandles.clear();
}

KORVANE_REGISTER_RECORD(ObjectToSpawn);
KORVANE_REGISTER_COMPONENT(Spawner, Platform::Behaviour);

}  // namespace Korvane::Scripts::World
