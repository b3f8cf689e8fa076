// One dungeon with its ordered levels, and the dungeon catalogue. A dungeon's save keys carry its name in the
// current language (see GameValuesKeys), so they are looked up again under each language.
#pragma once

#include <optional>
#include <vector>

#include "game_data/cached_asset.h"
#include "game_data/hero_info.h"
#include "game_data/mission_info.h"
#include "game_data/reward_type.h"
#include "game_data/weapon_info.h"
#include "platform/assets/asset_reference.h"
#include "platform/assets/sprite.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::DataAssets {

// DungeonInfo.DungeonLevel: one level of a dungeon, a plain record in content.
struct DungeonLevel {
    int LevelID = 0;
    int _expReward = 0;
    RewardType _rewardType{};
    int _softCurrencyRewardAmount = 0;
    int _hardCurrencyRewardAmount = 0;
    Platform::Ref<HeroInfo> _heroInfoReward;
    Platform::Ref<WeaponInfo> _weaponInfoReward;
    // Unset for most levels: they play the dungeon's content template. A level with its own (the boss's
    // level) plays that one instead.
    Platform::AssetReference _levelAssetReference;

    int ExpReward() const { return _expReward; }
    RewardType RewardTypes() const { return _rewardType; }
    int SoftCurrencyRewardAmount() const { return _softCurrencyRewardAmount; }
    int HardCurrencyRewardAmount() const { return _hardCurrencyRewardAmount; }
    HeroInfo* HeroInfoReward() const { return _heroInfoReward.Get(); }
    WeaponInfo* WeaponInfoReward() const { return _weaponInfoReward.Get(); }
    const Platform::AssetReference& LevelAssetReference() const { return _levelAssetReference; }

    static void Reflect(Platform::TypeBuilder<DungeonLevel>& type) {
        type.Field("LevelID", &DungeonLevel::LevelID)
            .Field("_expReward", &DungeonLevel::_expReward)
            .Field("_rewardType", &DungeonLevel::_rewardType)
            .Field("_softCurrencyRewardAmount", &DungeonLevel::_softCurrencyRewardAmount)
            .Field("_hardCurrencyRewardAmount", &DungeonLevel::_hardCurrencyRewardAmount)
            .Field("_heroInfoReward", &DungeonLevel::_heroInfoReward)
            .Field("_weaponInfoReward", &DungeonLevel::_weaponInfoReward)
            .Field("_levelAssetReference", &DungeonLevel::_levelAssetReference);
    }
};

class DungeonInfo final : public Platform::DataAsset {
public:
    const Platform::AssetReference& DungeonTemplateAssetReference() const { return _dungeonAssetReference; }
    // The level's own content template when it names one, else the dungeon's.
    const Platform::AssetReference& ContentTemplateFor(const DungeonLevel& level) const {
        return level.LevelAssetReference().RuntimeKeyIsValid() ? level.LevelAssetReference() : _dungeonAssetReference;
    }
    const Platform::LocalizedString& DungeonName() const { return _dungeonName; }
    int LevelToOpen() const { return _levelToOpen; }
    Platform::Sprite* DungeonSprite() { return _dungeonSpriteCache.Get(_dungeonSprite); }
    const std::vector<MissionTargetType>& TargetTypes() const { return _targetTypes; }
    const std::vector<int>& TargetCounts() const { return _targetCounts; }
    const std::vector<DungeonLevel>& DungeonLevels() const { return _dungeonLevels; }
    // Null until a level is started.
    const DungeonLevel* CurrentDungeonLevel() const { return _currentDungeonLevel ? &*_currentDungeonLevel : nullptr; }

    // Stores a copy, so the argument may be a temporary or an element of `_dungeonLevels`, and
    // later edits to that list don't reach the running level. A second start replaces the first.
    void StartDungeonLevel(const DungeonLevel& dungeonLevel) { _currentDungeonLevel = dungeonLevel; }
    // Editor aid: each level's id becomes its index.
    void UpdateLevelIDs();
    void ReleaseSprite() { _dungeonSpriteCache.Release(); }

    // `_dungeonSpriteCache` and `_currentDungeonLevel` are left out on purpose of their role: they
    // are filled at run time and are not content.
    static void Reflect(Platform::TypeBuilder<DungeonInfo>& type) {
        type.Field("_dungeonAssetReference", &DungeonInfo::_dungeonAssetReference)
            .Field("_dungeonName", &DungeonInfo::_dungeonName)
            .Field("_levelToOpen", &DungeonInfo::_levelToOpen)
            .Field("_dungeonSprite", &DungeonInfo::_dungeonSprite)
            .Field("_targetTypes", &DungeonInfo::_targetTypes)
            .Field("_targetCounts", &DungeonInfo::_targetCounts)
            .Field("_dungeonLevels", &DungeonInfo::_dungeonLevels);
    }

private:
    Platform::AssetReference _dungeonAssetReference;
    Platform::LocalizedString _dungeonName;
    int _levelToOpen = 0;
    Platform::AssetReference _dungeonSprite;
    CachedAsset<Platform::Sprite> _dungeonSpriteCache;
    std::vector<MissionTargetType> _targetTypes;
    std::vector<int> _targetCounts;
    std::vector<DungeonLevel> _dungeonLevels;
    // Empty until StartDungeonLevel. Pointers from CurrentDungeonLevel point into this object, so
    // after another start they show the new level's values.
    std::optional<DungeonLevel> _currentDungeonLevel;
};

class DungeonInfos final : public HelpfulScripts::DataAssets::NotUnloadableDataAsset {
public:
    const std::vector<Platform::Ref<DungeonInfo>>& Dungeons() const { return _dungeons; }
    const std::vector<Platform::Ref<Platform::SceneObject>>& TargetTypeTemplates() const {
        return _targetTypeTemplates;
    }
    // Null until StartDungeon has been called.
    DungeonInfo* CurrentDungeonInfo() const { return _currentDungeonInfo.Get(); }

    void StartDungeon(DungeonInfo& dungeonInfo, const DungeonLevel& dungeonLevel);
    void ReleaseAllAssets();
    // Logs every level whose LevelID is not its position (the next level is found by position).
    void OnOnEnable() override;

    static void Reflect(Platform::TypeBuilder<DungeonInfos>& type) {
        type.Field("_dungeons", &DungeonInfos::_dungeons)
            .Field("_targetTypeTemplates", &DungeonInfos::_targetTypeTemplates);
    }

private:
    // Entries can be empty references, so test each one before use, as ReleaseAllAssets does.
    std::vector<Platform::Ref<DungeonInfo>> _dungeons;
    std::vector<Platform::Ref<Platform::SceneObject>> _targetTypeTemplates;
    // Not reflected, because it is set by StartDungeon and not by content.
    Platform::Ref<DungeonInfo> _currentDungeonInfo;
};

}  // namespace Korvane::Scripts::DataAssets
