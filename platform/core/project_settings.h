// Project-wide settings. Content fills them from project.json; the defaults let an empty engine run.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/math_types.h"

namespace Korvane::Platform {

class LoadContext;

// "physics" in project.json.
struct PhysicsSettings {
    Vector3 gravity{0.f, -9.81f, 0.f};
    bool queriesHitTriggers = true;
    // Layer index pairs that never collide; names are resolved against the layer list when read.
    std::vector<std::array<int, 2>> ignoreLayerPairs;
};

// "saveStore" in project.json.
struct SaveStoreSettings {
    std::string mainFile = "SaveFile";
    std::string extension = "sav";  // empty: files carry no extension
    std::string keyHex;             // the cipher key, 64 hex digits
    bool allowPlainTables = false;
};

struct ProjectSettings;

// "services.timeServer" in project.json: { "enabled": bool, "host": string, "port": 1-65535 }. The defaults
// never leave the machine.
struct TimeServerSettings {
    bool enabled = false;
    std::string host = "127.0.0.1";
    std::uint16_t port = 13;

    static TimeServerSettings FromSettings(const ProjectSettings& settings);
};

// "services.probeUrls" in project.json: [string, ...]; none by default.
struct ProbeSettings {
    std::vector<std::string> urls;

    static ProbeSettings FromSettings(const ProjectSettings& settings);
};

// "localization" in project.json.
struct LocalizationSettings {
    std::string defaultLanguage = "en";
    std::string defaultTable = "UI";
};

struct ProjectSettings {
    std::string version = "1.0.0";
    std::string startScene = "StartScene";
    std::vector<std::string> scenes;  // build indices are positions here
    std::vector<std::string> layers = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    std::vector<std::string> tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player",
                                     "GameController"};
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333f;
    int maxPhysicsStepsPerFrame = 8;
    std::size_t logCaptureSize = 1000;
    PhysicsSettings physics;
    SaveStoreSettings saveStore;
    LocalizationSettings localization;
    Vector2 screen{1920.f, 1080.f};  // the virtual screen size, both sides at least 1
    std::optional<std::vector<std::string>> axes;  // unset: the engine's default axis names
    TimeServerSettings timeServer;
    ProbeSettings probe;
    // The whole file as written. The typed sections above are read from it by ReadSections, when the
    // engine is created; the rest of "services" is still read by its own module.
    nlohmann::json raw = nlohmann::json::object();
    // Set once the sections were read and their errors reported, so the engine does not report them twice.
    bool sectionsReported = false;

    // Reads every typed section present in `raw` (absent ones keep their values); each wrong value is an
    // error through `context` ("project.json: /physics/gravity: ...") and keeps the old value.
    // False when any error was reported.
    bool ReadSections(LoadContext& context);
    // The same for an engine being created: errors go to the log, unless they were reported already.
    void ReadSections();

    // Layer index by name, -1 when unnamed.
    int NameToLayer(std::string_view name) const;
    std::string LayerToName(int layer) const;
};

}  // namespace Korvane::Platform
