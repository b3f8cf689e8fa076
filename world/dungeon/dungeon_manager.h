// The controller of a dungeon level's scene: the mission flow with the dungeon's rules, content and rewards.
// It builds one target rule per target entry of the current dungeon, instantiates the dungeon's content,
// starts tracking and has the hero spawned; once every target is complete it saves the level's results in
// one batch (the level completed, the next level current, the level's currencies and experience), freezes
// the level and shows the dungeon's result popup. No current dungeon sends the player back to the map.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/audio_element.h"
#include "world/level/level_flow.h"

namespace Korvane::Scripts::DataAssets {
class DungeonInfo;
struct DungeonLevel;
}  // namespace Korvane::Scripts::DataAssets

namespace Korvane::Scripts::World {

class DungeonManager final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<DungeonManager>& type);

    void SetLevelCompleteDelay(float value) { _levelCompleteDelay = value; }
    float LevelCompleteDelay() const { return _levelCompleteDelay; }
    bool IsCompleted() const { return _flow.IsCompleted(); }
    bool IsLevelGenerated() const { return _isLevelGenerated; }
    const std::vector<Platform::Ref<TargetTypeRules>>& Rules() const { return _flow.Rules(); }

    // The results of a completed dungeon level, in one save batch; false when the batch could not be written.
    static bool SaveMissionResults(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level);
    // The analytics level text: "Dungeon_" and the level's id.
    static std::string LevelText(int levelID);

    Platform::Ref<Platform::NavMeshSurface> _navMesh;
    Platform::Ref<DataAssets::AudioElement> _gameMusic;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetLevelSettings();
    void OnLevelGenerated();
    void OnAllTargetsCompleted();
    void ShowLevelCompleted();

    LevelFlow _flow;
    Platform::Ref<DataAssets::DungeonInfo> _currentDungeonInfo;
    float _levelCompleteDelay = 0;
    bool _isLevelGenerated = false;
};

}  // namespace Korvane::Scripts::World
