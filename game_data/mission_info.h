// One mission of the world map and the mission catalogue. Rewards come from the "GameLevels" table when the
// catalogue is enabled; StartMission makes a mission current and loads its scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/assets/data_asset.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/not_unloadable_data_asset.h"

namespace Korvane::Scripts::DataAssets {

// MissionInfo.TargetType: the value indexes the catalogues' target-rule templates.
#define KORVANE_MISSION_TARGET_TYPE(X) X(Elimination, 0)
// Elimination is 0, so it picks the first entry of MissionInfos::TargetTypeTemplates(). A new type
// needs the next number and a template at that same position.
KORVANE_ENUM(MissionTargetType, std::int32_t, KORVANE_MISSION_TARGET_TYPE)

// MissionInfos.ColumnType: editor import settings, read by nothing at run time.
#define KORVANE_MISSION_COLUMN_TYPE(X) X(LevelID, 1) X(TargetsCount, 2)
KORVANE_ENUM(MissionColumnType, std::int32_t, KORVANE_MISSION_COLUMN_TYPE)

class MissionInfo final : public Platform::DataAsset {
public:
    using TargetType = MissionTargetType;

    int LevelID = 0;
    // Nothing in this class ties its length to that of _targetTypes, so code that walks both lists
    // must bound its index by each.
    std::vector<int> TargetCounts;
    int SoftCurrencyReward = 0;
    int HardCurrencyReward = 0;
    int ExpReward = 0;

    // The reference points into the asset and is valid only as long as the asset is; copy the
    // string to keep it longer.
    const std::string& LocationScene() const { return _locationScene; }
    const Platform::AssetReference& LevelTemplate() const { return _levelTemplate; }
    const std::vector<TargetType>& TargetTypes() const { return _targetTypes; }
    int LocationID() const { return _locationID; }

    static void Reflect(Platform::TypeBuilder<MissionInfo>& type) {
        // Each name is given apart from its member, so a member can be renamed in C++ without
        // changing the name it is registered under.
        type.Field("LevelID", &MissionInfo::LevelID)
            .Field("_locationScene", &MissionInfo::_locationScene)
            .Field("_levelTemplate", &MissionInfo::_levelTemplate)
            .Field("_targetTypes", &MissionInfo::_targetTypes)
            .Field("TargetCounts", &MissionInfo::TargetCounts)
            .Field("_locationID", &MissionInfo::_locationID)
            .Field("SoftCurrencyReward", &MissionInfo::SoftCurrencyReward)
            .Field("HardCurrencyReward", &MissionInfo::HardCurrencyReward)
            .Field("ExpReward", &MissionInfo::ExpReward);
    }

private:
    std::string _locationScene;
    Platform::AssetReference _levelTemplate;
    std::vector<TargetType> _targetTypes;
    int _locationID = 0;
};

class MissionInfos final : public HelpfulScripts::DataAssets::NotUnloadableDataAsset {
public:
    using ColumnType = MissionColumnType;

    const std::vector<Platform::Ref<MissionInfo>>& Missions() const { return _missions; }
    const std::vector<Platform::Ref<Platform::SceneObject>>& TargetTypeTemplates() const {
        return _targetTypeTemplates;
    }
    // An id that StartMission rejects leaves the previous mission here. With five missions the
    // valid ids are 0 to 4, so StartMission(5) keeps whatever was current.
    MissionInfo* CurrentMissionInfo() const { return _currentMissionInfo.Get(); }

    // The id is the catalogue index. An id outside the catalogue is logged and changes nothing.
    void StartMission(int levelID);
    void OnOnEnable() override;

    // _currentMissionInfo is left out on purpose of the registered fields: it is state of the
    // running game, not catalogue content.
    static void Reflect(Platform::TypeBuilder<MissionInfos>& type) {
        type.Field("_missions", &MissionInfos::_missions)
            .Field("_targetTypeTemplates", &MissionInfos::_targetTypeTemplates)
            .Field("_sheetTableName", &MissionInfos::_sheetTableName)
            .Field("_updateFromLevelID", &MissionInfos::_updateFromLevelID)
            .Field("_updateToLevelID", &MissionInfos::_updateToLevelID)
            .Field("_updateColumns", &MissionInfos::_updateColumns)
            .Method("StartMission", &MissionInfos::StartMission);
    }

private:
    // The position is the id StartMission takes, so inserting or reordering entries changes which
    // mission an id starts. MissionInfo::LevelID is a separate number that this class does not
    // keep equal to the position.
    std::vector<Platform::Ref<MissionInfo>> _missions;
    std::vector<Platform::Ref<Platform::SceneObject>> _targetTypeTemplates;
    Platform::Ref<MissionInfo> _currentMissionInfo;
    std::string _sheetTableName = "GameLevels";
    int _updateFromLevelID = 0;
    int _updateToLevelID = 1;
    // Starts at 0, which is neither LevelID (1) nor TargetsCount (2), so a fresh catalogue names
    // no column.
    ColumnType _updateColumns{};
};

}  // namespace Korvane::Scripts::DataAssets
