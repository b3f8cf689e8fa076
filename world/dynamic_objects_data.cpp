/*
 * Keeps the two id lists in the engine's DynamicObjectsState, and turns sector records and
 * positions into their saved form. The list functions go through State(), which reads both lists
 * on first use, so callers need not load them first. Changes to the present list stay in memory
 * until Save(); a new ever-spawned id is written at once.
 */
#include "world/dynamic_objects_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/save/save_store.h"

namespace Korvane::Scripts::World {

using Platform::SaveStore;
using Platform::SaveType;
using Platform::Vector3;

namespace {

constexpr std::string_view kExistingKey = DynamicObjectsData::_existingDynamicObjectsKey;
constexpr std::string_view kOnceSpawnedKey = DynamicObjectsData::_onceSpawnedDynamicObjectsKey;

DynamicObjectsState& State() {
    auto& state = Platform::Engine::Current().Subsystem<DynamicObjectsState>();
    if (!state.isLoaded) {
        // Set before the reads, whose results are ignored, so a key that cannot be loaded is not
        // tried again on each later call.
        state.isLoaded = true;
        SaveStore::TryLoad(kExistingKey, state.existing);
        SaveStore::TryLoad(kOnceSpawnedKey, state.onceSpawned);
    }
    return state;
}

bool Contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

std::optional<std::int32_t> SectorIndex(float coordinate) {
    // Floor keeps the squares equal across zero: -20 / 50 = -0.4 gives -1, where a plain cast
    // would give 0 and merge it with the square of 20.
    const float index = std::floor(coordinate / DynamicObjectsData::SectorSize);
    // Integers print "0" where a float's text may print "-0".
    if (!std::isfinite(index) || index < -2147483648.f || index >= 2147483648.f) return std::nullopt;
    // The upper bound is exclusive: 2147483648 is one past the largest int32, and casting a float
    // outside the range is undefined.
    return static_cast<std::int32_t>(index);
}

}  // namespace

void to_json(nlohmann::json& j, const DynamicObjectDataToSave& record) {
    j = nlohmann::json{{"DynamicObjectReference", record.DynamicObjectReference.guid},
                       {"DynamicObjectPosition", SaveType<Vector3>::ToJson(record.DynamicObjectPosition)},
                       {"DynamicObjectRotation", SaveType<Platform::Quaternion>::ToJson(record.DynamicObjectRotation)}};
}

// A missing key or wrong type throws with the earlier fields already filled, so a caller that
// catches must drop the record. A null reference reads as an empty guid.
void from_json(const nlohmann::json& j, DynamicObjectDataToSave& record) {
    const auto& reference = j.at("DynamicObjectReference");
    record.DynamicObjectReference.guid = reference.is_null() ? std::string() : reference.get<std::string>();
    if (!SaveType<Vector3>::FromJson(j.at("DynamicObjectPosition"), record.DynamicObjectPosition))
        throw nlohmann::json::type_error::create(302, "DynamicObjectPosition is not 3 numbers", &j);
    if (!SaveType<Platform::Quaternion>::FromJson(j.at("DynamicObjectRotation"), record.DynamicObjectRotation))
        throw nlohmann::json::type_error::create(302, "DynamicObjectRotation is not 4 numbers", &j);
}

const std::string& DynamicObjectsData::DynamicObjectSaveExtension() { return SaveStore::FileExtension(); }

std::optional<SectorCoord> DynamicObjectsData::SectorOf(Vector3 position) {
    const auto x = SectorIndex(position.x);
    const auto z = SectorIndex(position.z);
    if (!x || !z) return std::nullopt;
    return SectorCoord{*x, *z};
}

std::string DynamicObjectsData::SectorFilePath(SectorCoord sector) {
    return std::string(DynamicObjectSaveName) + "/x" + std::to_string(sector.x) + "_z" + std::to_string(sector.z) +
           "." + DynamicObjectSaveExtension();
}

void DynamicObjectsData::Load() {
    auto& state = Platform::Engine::Current().Subsystem<DynamicObjectsState>();
    state.isLoaded = false;
    State();
}

bool DynamicObjectsData::Save() {
    DynamicObjectsState& state = State();
    auto batch = SaveStore::BeginBatch();
    // Both results are taken before they are combined, so a failure on the first list skips
    // neither the second nor Commit().
    const bool existing = SaveStore::Save(kExistingKey, state.existing);
    const bool once = SaveStore::Save(kOnceSpawnedKey, state.onceSpawned);
    return batch.Commit() && existing && once;
}

void DynamicObjectsData::AddToExistingDynamicObjectList(std::string_view id) {
    DynamicObjectsState& state = State();
    if (!Contains(state.existing, id)) state.existing.emplace_back(id);
}

bool DynamicObjectsData::AddToOnceSpawnedDynamicObjectList(std::string_view id) {
    DynamicObjectsState& state = State();
    if (Contains(state.onceSpawned, id)) return true;
    state.onceSpawned.emplace_back(id);
    return SaveStore::Save(kOnceSpawnedKey, state.onceSpawned);
}

void DynamicObjectsData::RemoveFromExistingDynamicObjectList(std::string_view id) {
    DynamicObjectsState& state = State();
    std::erase(state.existing, id);
}

bool DynamicObjectsData::IsDynamicObjectExist(std::string_view id) { return Contains(State().existing, id); }

bool DynamicObjectsData::IsDynamicObjectOnceSpawned(std::string_view id) { return Contains(State().onceSpawned, id); }

// This is the live list: adding or removing an id can invalidate iterators, so copy it before a
// loop that changes it.
const std::vector<std::string>& DynamicObjectsData::ExistingDynamicObjects() { return State().existing; }

const std::vector<std::string>& DynamicObjectsData::OnceSpawnedDynamicObjects() { return State().onceSpawned; }

// Reads the subsystem directly, so asking during shutdown does not trigger the first load.
bool DynamicObjectsData::IsClosing() { return Platform::Engine::Current().Subsystem<DynamicObjectsState>().closing; }

}  // namespace Korvane::Scripts::World
