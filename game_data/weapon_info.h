// One weapon and the ordered weapon catalogue. Names and prices come from the "WeaponPrices" table when the
// catalogue is enabled; index 0 always goes into loadout slot 0 at start-up.
#pragma once

#include <string>
#include <vector>

#include "game_data/cached_asset.h"
#include "platform/assets/asset_reference.h"
#include "platform/assets/sprite.h"
#include "platform/core/ref.h"
#include "platform/inventory/item_definition.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/not_unloadable_data_asset.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::DataAssets {

using HelpfulScripts::DataAssets::CurrencyTypes;
using HelpfulScripts::DataAssets::NotUnloadableDataAsset;

// One catalogue entry: the name and price are public and writable, while the asset references are
// private and read through accessors. Two of the references are paired with a cache member; the
// template asset has none and is handed out as a plain reference.
class WeaponInfo final : public NotUnloadableDataAsset {
public:
    std::string WeaponName;
    CurrencyTypes CurrencyType{};
    int PriceAmount = 0;

    // Resolves the reference through its cache, which is why this accessor is not const while the
    // reference accessors are.
    Platform::ItemDefinition* ItemDefinition() { return _itemDefinitionCache.Get(_itemDefinition); }
    const Platform::AssetReference& ItemDefinitionReference() const { return _itemDefinition; }
    const Platform::AssetReference& WeaponTemplateAsset() const { return _weapoTemplateAsset; }
    Platform::Sprite* WeaponIcon() { return _weaponIconCache.Get(_weaponIcon); }
    float IconSizeMultiplier() const { return _iconSizeMultiplier; }

    static void Reflect(Platform::TypeBuilder<WeaponInfo>& type) {
        // These strings are the keys by which content names the fields, so they must change
        // together with the content, including the spelling of _weapoTemplateAsset.
        type.Field("WeaponName", &WeaponInfo::WeaponName)
            .Field("_itemDefinition", &WeaponInfo::_itemDefinition)
            .Field("_weapoTemplateAsset", &WeaponInfo::_weapoTemplateAsset)
            .Field("_weaponIcon", &WeaponInfo::_weaponIcon)
            .Field("_iconSizeMultiplier", &WeaponInfo::_iconSizeMultiplier)
            .Field("CurrencyType", &WeaponInfo::CurrencyType)
            .Field("PriceAmount", &WeaponInfo::PriceAmount);
    }

private:
    // Gives the catalogue access to the private references and caches of its entries.
    friend class WeaponInfos;
    Platform::AssetReference _itemDefinition;
    Platform::AssetReference _weapoTemplateAsset;
    Platform::AssetReference _weaponIcon;
    float _iconSizeMultiplier = 1;
    CachedAsset<Platform::ItemDefinition> _itemDefinitionCache;
    CachedAsset<Platform::Sprite> _weaponIconCache;
};

class WeaponInfos final : public NotUnloadableDataAsset {
public:
    // Order carries meaning: row i of the price table belongs to entry i, so row 2 prices the
    // third weapon. Inserting or moving an entry needs the same change in the table.
    const std::vector<Platform::Ref<WeaponInfo>>& WeaponsInfos() const { return _weaponInfos; }

    void ReleaseAllAssets();
    void OnOnEnable() override;

    static void Reflect(Platform::TypeBuilder<WeaponInfos>& type) {
        type.Field("_weaponInfos", &WeaponInfos::_weaponInfos);
    }

private:
    std::vector<Platform::Ref<WeaponInfo>> _weaponInfos;
};

}  // namespace Korvane::Scripts::DataAssets
