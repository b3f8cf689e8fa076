// The persistent access point to the five catalogues. Each is loaded on first read with a blocking wait and
// kept; the first load enables it, which for heroes, weapons and missions reads their tables.
#pragma once

#include <string_view>

#include "game_data/dungeon_info.h"
#include "game_data/hero_info.h"
#include "game_data/mission_info.h"
#include "game_data/player_info.h"
#include "game_data/weapon_info.h"
#include "platform/assets/asset_reference.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Game {

class AssetContainer final : public Platform::Behaviour {
public:
    // Null until the first container has woken.
    static AssetContainer* Instance();

    DataAssets::MissionInfos* MissionInfos() { return Load(_missionInfosAssetReference, _cachedMissionInfos); }
    DataAssets::PlayerInfo* PlayerInfo() { return Load(_playerInfoAssetReference, _cachedPlayerInfo); }
    DataAssets::WeaponInfos* WeaponInfos() { return Load(_weaponInfosAssetReference, _cachedWeaponInfos); }
    DataAssets::HeroInfos* HeroInfos() { return Load(_heroInfosAssetReference, _cachedHeroInfos); }
    DataAssets::DungeonInfos* DungeonInfos() { return Load(_dungeonInfosAssetReference, _cachedDungeonInfos); }

    // The catalogue whose reference has this asset id, tested missions, player, weapons, heroes; the dungeon
    // catalogue is not among them.
    Platform::DataAsset* GetAsset(std::string_view assetGUID);

    static void Reflect(Platform::TypeBuilder<AssetContainer>& type) {
        type.Field("_missionInfosAssetReference", &AssetContainer::_missionInfosAssetReference)
            .Field("_playerInfoAssetReference", &AssetContainer::_playerInfoAssetReference)
            .Field("_weaponInfosAssetReference", &AssetContainer::_weaponInfosAssetReference)
            .Field("_heroInfosAssetReference", &AssetContainer::_heroInfosAssetReference)
            .Field("_dungeonInfosAssetReference", &AssetContainer::_dungeonInfosAssetReference);
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    template <class T>
    static T* Load(const Platform::AssetReference& reference, Platform::Ref<T>& cache) {
        if (T* cached = cache.Get()) return cached;
        cache = Platform::Assets::LoadAssetBlocking<T>(reference);
        if (!cache) LogMissing(reference);
        return cache.Get();
    }
    static void LogMissing(const Platform::AssetReference& reference);

    Platform::AssetReference _missionInfosAssetReference;
    Platform::Ref<DataAssets::MissionInfos> _cachedMissionInfos;
    Platform::AssetReference _playerInfoAssetReference;
    Platform::Ref<DataAssets::PlayerInfo> _cachedPlayerInfo;
    Platform::AssetReference _weaponInfosAssetReference;
    Platform::Ref<DataAssets::WeaponInfos> _cachedWeaponInfos;
    Platform::AssetReference _heroInfosAssetReference;
    Platform::Ref<DataAssets::HeroInfos> _cachedHeroInfos;
    Platform::AssetReference _dungeonInfosAssetReference;
    Platform::Ref<DataAssets::DungeonInfos> _cachedDungeonInfos;
};

}  // namespace Korvane::Scripts::Game
