// Project-wide settings. Content fills them from project.json; the defaults let an empty engine run.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Korvane::Platform {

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
    // The whole file, for modules that read sections of their own (physics, save store, services).
    nlohmann::json raw = nlohmann::json::object();

    // Layer index by name, -1 when unnamed.
    int NameToLayer(std::string_view name) const;
    std::string LayerToName(int layer) const;
};

}  // namespace Korvane::Platform
