/*
 * Turns the saved prop entries of one tile back into live objects when the component starts. Start
 * looks for the tile scene first, because its bounds decide which grid sectors, and so which
 * files, are read. Each file found is then gone through key by key: stale entries are deleted, the
 * others are instantiated and entered in the id lists of DynamicObjectsData. An entry leaves its
 * file only once it is known to be stale or its prop has been made, so a failed load or
 * instantiation can be tried again later.
 */
#include "world/dynamic_object_spawner.h"

#include <cmath>

#include "platform/assets/assets.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"

namespace Korvane::Scripts::World {

using namespace Platform;

namespace {

// A tile far larger than any the world uses is a content mistake; refusing it keeps a load from touching
// millions of files.
constexpr std::int64_t kMaxSectorsPerTile = 4096;

}  // namespace

KORVANE_REGISTER_COMPONENT(DynamicObjectSpawner, Platform::Behaviour);

std::vector<SectorCoord> DynamicObjectSpawner::SectorsCovering(const Bounds& bounds) {
    const Vector3 low = bounds.min();
    const Vector3 high = bounds.max();
    const auto first = DynamicObjectsData::SectorOf(low);
    const auto last = DynamicObjectsData::SectorOf(high);
    if (!first || !last) return {};
    SectorCoord end = *last;
    // The box's far edge is where the next tile begins: a sector starting exactly there is not covered.
    const float size = DynamicObjectsData::SectorSize;
    // A box from 0 to 100 in x and 0 to 50 in z gives corner sectors (0, 0) and (2, 1); both far
    // edges lie on a boundary, so the end becomes (1, 0) and two sectors remain. The comparison
    // with first keeps a flat box lying on a boundary from losing its only sector.
    if (end.x > first->x && static_cast<float>(end.x) * size == high.x) --end.x;
    if (end.z > first->z && static_cast<float>(end.z) * size == high.z) --end.z;
    // Widened to 64 bits before subtracting, since the span of two 32-bit indices may not fit in
    // 32. The limit is checked before the list grows.
    const std::int64_t count = (static_cast<std::int64_t>(end.x) - first->x + 1) *
                               (static_cast<std::int64_t>(end.z) - first->z + 1);
    if (count > kMaxSectorsPerTile) return {};
    std::vector<SectorCoord> sectors;
    for (std::int32_t x = first->x; x <= end.x; ++x)
        for (std::int32_t z = first->z; z <= end.z; ++z) sectors.push_back(SectorCoord{x, z});
    return sectors;
}

void DynamicObjectSpawner::Start() {
    if (GetSectorScene()) CheckDynamicObjects();
}

bool DynamicObjectSpawner::GetSectorScene() {
    _sectorScene = Ref<SectorScene>(sceneObject().GetComponentInParent<SectorScene>(true));
    if (_sectorScene) return true;
    Debug::LogError("[DynamicObjectSpawner]: No SectorScene above the spawner, nothing restored | Object = " +
                    sceneObject().name());
    return false;
}

int DynamicObjectSpawner::CheckDynamicObjects() {
    const SectorScene* tile = _sectorScene.Get();
    // A missing save directory just means that no sector file exists yet, so it returns 0 without
    // logging.
    if (tile == nullptr || !SaveStore::DirectoryExists(DynamicObjectsData::DynamicObjectSaveName)) return 0;
    const std::vector<SectorCoord> sectors = SectorsCovering(tile->bounds());
    if (sectors.empty())
        Debug::LogError("[DynamicObjectSpawner]: Tile bounds cover no sector grid, nothing restored | Scene = " +
                        tile->sceneName);
    int restored = 0;
    for (const SectorCoord& sector : sectors) {
        const std::string path = DynamicObjectsData::SectorFilePath(sector);
        if (SaveStore::FileExists(path)) restored += RestoreFile(path);
    }
    return restored;
}

int DynamicObjectSpawner::RestoreFile(const std::string& path) {
    int restored = 0;
    for (const std::string& id : SaveStore::GetKeys(path)) {
        // A prop that moved on keeps its old entry in the sector it left; that copy must not come back.
        if (DynamicObjectsData::IsDynamicObjectExist(id)) {
            SaveStore::DeleteKey(id, path);
            continue;
        }
        DynamicObjectDataToSave record;
        if (!SaveStore::TryLoad(id, record, path)) continue;  // logged by the store; the entry is kept
        // Made before the entry is touched: if this fails, the saved pose is still in the file.
        Ref<SceneObject> made = Assets::Instantiate(record.DynamicObjectReference, record.DynamicObjectPosition,
                                                    record.DynamicObjectRotation);
        if (!made) {
            Debug::LogError("[DynamicObjectSpawner]: Saved prop could not be made, its entry is kept | File = " +
                            path + " | Key = " + id + " | AssetGUID = " + record.DynamicObjectReference.guid);
            continue;
        }
        ++restored;
        // The batch groups the key's removal with the write of the ever-spawned list. The present
        // list changes in memory only; from then on, an entry with the same id in another sector
        // file counts as stale.
        auto batch = SaveStore::BeginBatch();
        SaveStore::DeleteKey(id, path);
        DynamicObjectsData::AddToExistingDynamicObjectList(id);
        (void)DynamicObjectsData::AddToOnceSpawnedDynamicObjectList(id);
        if (!batch.Commit())
            Debug::LogError("[DynamicObjectSpawner]: Restored prop's entry could not be removed | File = " + path +
                            " | Key = " + id);
    }
    return restored;
}

}  // namespace Korvane::Scripts::World
