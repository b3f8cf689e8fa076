// The loader of the content folder: project settings, the index of every asset file by id and address, scene
// builds from scene files, templates parsed once into hidden prototypes, and data assets made on first load.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/project_settings.h"
#include "platform/core/ref.h"

namespace Korvane::Platform {

class Scene;
class SceneObject;
class Component;

// One load problem, already in the shape "file: JSON pointer: reason".
struct ContentIssue {
    bool error = true;
    std::string text;
};

// An indexed asset file. The parsed JSON stays with it: scenes and templates are read from it when needed.
struct AssetEntry {
    std::string id;
    std::string type;
    std::string name;
    std::string address;
    std::string file;  // relative to the content root, as errors name it
    std::shared_ptr<const nlohmann::json> json;
};

struct MountOptions {
    bool strict = false;  // unknown fields are errors, not warnings
};

// Opens one folder of the content walk; tests pass one that fails for chosen folders.
using FolderOpener = std::function<std::filesystem::directory_iterator(const std::filesystem::path&, std::error_code&)>;

// Every content file (".json", ".table.txt") below `root`, sorted. A folder or entry that can't be read (no
// permission, a link loop, a dangling link) is reported to `problem` by its path, and the walk goes on past it.
// Links to folders are not followed.
std::vector<std::filesystem::path> ListContentFiles(
    const std::filesystem::path& root, const std::function<void(const std::filesystem::path&, const std::string&)>& problem,
    const FolderOpener& open = {});

// Deeper nesting of scene objects (children, and templates instanced inside templates) is refused: no real
// scene needs it, and building recurses once per level.
inline constexpr int kMaxObjectDepth = 100;

class Content {
public:
    // Reads <dir>/project.json into `out`; a missing file leaves the defaults. False on any error.
    static bool LoadProjectSettings(const std::filesystem::path& dir, ProjectSettings& out,
                                    std::vector<ContentIssue>* issues = nullptr);
    // After Engine::Create: indexes every asset file and makes SceneManager build scenes from scene files.
    // False when any file failed to index (the rest are still mounted).
    static bool Mount(const std::filesystem::path& root, MountOptions options = {});
    static bool IsMounted();
    static const std::filesystem::path& Root();

    // Loads every asset and builds every scene file: the whole-content check of `korvane validate`.
    static void LoadEverything();

    static const std::vector<ContentIssue>& Issues();
    static int ErrorCount();
    static void ClearIssues();

    static const AssetEntry* Find(std::string_view id);
    static const AssetEntry* FindByAddress(std::string_view address);  // falls back to the id
    // Every indexed file of one $type, in path order ("StringTable" for the string-table service).
    static void ForEachAssetOfType(std::string_view type, const std::function<void(const AssetEntry&)>& visit);

    // The asset object (data asset, media, or a template's prototype root); made on first call, null and an
    // error when it can't be.
    static Object* LoadAsset(std::string_view id);
    static SceneObject* Prototype(std::string_view templateId);
    // Scene objects and components held by the cached template prototypes: content made once per template,
    // which a leak check leaves out of what a scene holds.
    struct PrototypeCounts {
        std::size_t sceneObjects = 0;
        std::size_t components = 0;
    };
    static PrototypeCounts CountPrototypeObjects();
};

// The engine's share of content state (one per engine).
class ContentDatabase final : public EngineSubsystem {
public:
    ContentDatabase();
    ~ContentDatabase() override;
    void OnShutdown() override;

    bool Mount(const std::filesystem::path& root, MountOptions options);
    bool mounted = false;
    std::filesystem::path root;
    MountOptions options;
    std::vector<ContentIssue> issues;
    std::map<std::string, AssetEntry, std::less<>> entries;
    std::map<std::string, std::string, std::less<>> addresses;
    std::map<std::string, std::string, std::less<>> sceneFiles;  // scene name -> asset id

    void Report(bool error, const std::string& line);
    Object* LoadAsset(std::string_view id, std::vector<std::string>& chain);
    SceneObject* Prototype(std::string_view templateId, std::vector<std::string>& chain);
    bool BuildScene(std::string_view name, Scene& scene);

    // Template-local ids of a prototype, for overrides on its instances.
    struct PrototypeInfo {
        Ref<SceneObject> root;
        bool active = true;
        std::map<std::string, std::vector<int>, std::less<>> objectPaths;  // child-index path from the root
        std::map<std::string, std::pair<std::vector<int>, int>, std::less<>> componentPaths;
    };
    const PrototypeInfo* FindPrototype(std::string_view templateId) const;

private:
    friend class ContentBuild;
    friend class Content;
    std::map<std::string, Ref<Object>, std::less<>> _loaded;
    std::map<std::string, PrototypeInfo, std::less<>> _prototypes;
    std::unique_ptr<Scene> _hidden;  // hosts the prototype holder: not a loaded scene, never searched
    Ref<SceneObject> _holder;
};

}  // namespace Korvane::Platform
