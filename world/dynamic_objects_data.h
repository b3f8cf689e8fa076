// The lists of tracked loose props: those present in the world now and those ever spawned. Prop spawners
// consult both so that a tracked prop is never created twice. The ever-spawned list is written to the main
// save file whenever it grows, so it survives a restart; the present list describes the running game only.
// Read from the main save file on first use. Per engine, so every test starts empty.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/core/engine.h"
#include "platform/math/math_types.h"

namespace Korvane::Scripts::World {

// One saved prop in a sector file, keyed by the prop's asset id.
struct DynamicObjectDataToSave {
    Platform::AssetReference DynamicObjectReference;
    Platform::Vector3 DynamicObjectPosition{0.f};
    Platform::Quaternion DynamicObjectRotation = Platform::QuaternionIdentity();
};
void to_json(nlohmann::json& j, const DynamicObjectDataToSave& record);
void from_json(const nlohmann::json& j, DynamicObjectDataToSave& record);

struct SectorCoord {
    std::int32_t x = 0;
    std::int32_t z = 0;
    friend bool operator==(const SectorCoord&, const SectorCoord&) = default;
};

class DynamicObjectsData final {
public:
    static constexpr std::string_view DynamicObjectSaveName = "DynamicObjects";
    // The main save file's keys of the two lists.
    static constexpr std::string_view _existingDynamicObjectsKey = "ExistingDynamicObjects";
    static constexpr std::string_view _onceSpawnedDynamicObjectsKey = "OnceSpawnedDynamicObjects";
    static constexpr float SectorSize = 50.f;
    // The save store's own file extension (a project setting, so read when asked).
    static const std::string& DynamicObjectSaveExtension();

    // The sector of a world position: floor(x / 50), floor(z / 50); none for a position that is not finite
    // or lies beyond the sector grid.
    static std::optional<SectorCoord> SectorOf(Platform::Vector3 position);
    // "DynamicObjects/x-1_z3.sav": the sector file, relative to the save folder.
    static std::string SectorFilePath(SectorCoord sector);

    static void Load();
    // Writes both lists (one batch); false when the main file could not be written.
    [[nodiscard]] static bool Save();
    static void AddToExistingDynamicObjectList(std::string_view id);
    // False when the grown list could not be written (logged by the store); the id stays in memory.
    static bool AddToOnceSpawnedDynamicObjectList(std::string_view id);
    static void RemoveFromExistingDynamicObjectList(std::string_view id);
    static bool IsDynamicObjectExist(std::string_view id);
    static bool IsDynamicObjectOnceSpawned(std::string_view id);

    static const std::vector<std::string>& ExistingDynamicObjects();
    static const std::vector<std::string>& OnceSpawnedDynamicObjects();
    // True from the moment the engine starts quitting or shutting down: the last destroys save nothing.
    static bool IsClosing();
};

// The engine's copy of the lists.
class DynamicObjectsState final : public Platform::EngineSubsystem {
public:
    void OnShutdown() override { closing = true; }

    std::vector<std::string> existing;
    std::vector<std::string> onceSpawned;
    bool isLoaded = false;
    bool closing = false;
};

}  // namespace Korvane::Scripts::World
