/*
 * Connects the container to the single-instance helper and finds a catalogue by its asset id.
 * Waking claims the instance and destruction gives it up, while lookups go through the header's
 * loading accessors.
 */
#include "game_data/asset_container.h"

#include <fmt/format.h>

#include "platform/core/single_instance.h"
#include "platform/log/debug.h"

namespace Korvane::Scripts::Game {

AssetContainer* AssetContainer::Instance() { return Platform::SingleInstance<AssetContainer>::Instance(); }

void AssetContainer::Awake() { Platform::SingleInstance<AssetContainer>::Claim(*this, true); }

void AssetContainer::OnDestroy() { Platform::SingleInstance<AssetContainer>::ReleaseIfSelf(*this); }

void AssetContainer::LogMissing(const Platform::AssetReference& reference) {
    Platform::Debug::LogError(
        fmt::format("[AssetContainer]: Failed to load catalogue | AssetGUID = {0}", reference.AssetGUID()));
}

// The ids are compared before any accessor is called, so only the matching catalogue is loaded.
// Null means an unknown id or a failed load; only the failed load is logged.
Platform::DataAsset* AssetContainer::GetAsset(std::string_view assetGUID) {
    if (_missionInfosAssetReference.AssetGUID() == assetGUID) return MissionInfos();
    if (_playerInfoAssetReference.AssetGUID() == assetGUID) return PlayerInfo();
    if (_weaponInfosAssetReference.AssetGUID() == assetGUID) return WeaponInfos();
    if (_heroInfosAssetReference.AssetGUID() == assetGUID) return HeroInfos();
    return nullptr;
}

KORVANE_REGISTER_COMPONENT(AssetContainer, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
