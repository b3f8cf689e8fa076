// One hero and the ordered hero catalogue. Names and prices come from the "HeroPrices" table when the
// catalogue is enabled; index 0 is the default hero.
#pragma once

#include <string>
#include <vector>

#include "game_data/cached_asset.h"
#include "platform/assets/asset_reference.h"
#include "platform/assets/sprite.h"
#include "platform/assets/video_clip.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/not_unloadable_data_asset.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::DataAssets {

using HelpfulScripts::DataAssets::CurrencyTypes;
using HelpfulScripts::DataAssets::NotUnloadableDataAsset;

class HeroInfo final : public NotUnloadableDataAsset {
public:
    std::string HeroName;
    CurrencyTypes CurrencyType{};
    int PriceAmount = 0;

    const Platform::AssetReference& AssetReferenceTemplate() const { return _assetReferenceTemplate; }
    const Platform::AssetReference& AssetReferenceAbilityTemplate() const { return _assetReferenceAbilityTemplate; }
    Platform::Sprite* CharacterIcon() { return _characterIconCache.Get(_characterIcon); }
    Platform::Sprite* AbilityIcon() { return _abilityIconCache.Get(_abilityIcon); }
    Platform::VideoClip* AbilityVideoClip() { return _abilityVideoClipCache.Get(_abilityVideoClip); }

    static void Reflect(Platform::TypeBuilder<HeroInfo>& type) {
        type.Field("HeroName", &HeroInfo::HeroName)
            .Field("_assetReferenceTemplate", &HeroInfo::_assetReferenceTemplate)
            .Field("_assetReferenceAbilityTemplate", &HeroInfo::_assetReferenceAbilityTemplate)
            .Field("_characterIcon", &HeroInfo::_characterIcon)
            .Field("_abilityIcon", &HeroInfo::_abilityIcon)
            .Field("_abilityVideoClip", &HeroInfo::_abilityVideoClip)
            .Field("CurrencyType", &HeroInfo::CurrencyType)
            .Field("PriceAmount", &HeroInfo::PriceAmount);
    }

private:
    friend class HeroInfos;
    Platform::AssetReference _assetReferenceTemplate;
    Platform::AssetReference _assetReferenceAbilityTemplate;  // may be empty: the hero has no own ability
    Platform::AssetReference _characterIcon;
    Platform::AssetReference _abilityIcon;
    Platform::AssetReference _abilityVideoClip;
    CachedAsset<Platform::Sprite> _characterIconCache;
    CachedAsset<Platform::Sprite> _abilityIconCache;
    CachedAsset<Platform::VideoClip> _abilityVideoClipCache;
};

class HeroInfos final : public NotUnloadableDataAsset {
public:
    const std::vector<Platform::Ref<HeroInfo>>& HeroesInfos() const { return _heroInfos; }

    // Gives back the loaded icons; the video goes only with a valid ability icon key (as the popups expect).
    void ReleaseAllAssets();
    void OnOnEnable() override;

    static void Reflect(Platform::TypeBuilder<HeroInfos>& type) { type.Field("_heroInfos", &HeroInfos::_heroInfos); }

private:
    std::vector<Platform::Ref<HeroInfo>> _heroInfos;
};

}  // namespace Korvane::Scripts::DataAssets
