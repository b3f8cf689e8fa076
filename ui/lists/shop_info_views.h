// The shop's hero and weapon cards: a list row that sells one hero or weapon through its ShopItem, with one
// price block per payment kind of which only the entry's own is shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/video.h"
#include "toolkit/data_assets/shared_enums.h"
#include "ui/lists/info_item_models.h"
#include "ui/shop_item.h"

namespace Korvane::Scripts::UI {

// One price block: shown only on cards whose entry is paid this way.
struct CurrencyVariables {
    HelpfulScripts::DataAssets::CurrencyTypes _currencyType{};
    Platform::Ref<Platform::SceneObject> _currencySceneObject;
    Platform::Ref<Platform::Text> _currencyText;

    HelpfulScripts::DataAssets::CurrencyTypes CurrencyType() const { return _currencyType; }
    Platform::SceneObject* CurrencySceneObject() const { return _currencySceneObject.Get(); }
    Platform::Text* CurrencyText() const { return _currencyText.Get(); }

    static void Reflect(Platform::TypeBuilder<CurrencyVariables>& type) {
        type.Field("_currencyType", &CurrencyVariables::_currencyType)
            .Field("_currencySceneObject", &CurrencyVariables::_currencySceneObject)
            .Field("_currencyText", &CurrencyVariables::_currencyText);
    }
};

namespace ShopCards {
// Shows the block of the entry's payment kind with the price in whole numbers, hides the others, and hands
// the shown price text to the offer.
void ShowPrice(const std::vector<CurrencyVariables>& blocks, HelpfulScripts::DataAssets::CurrencyTypes kind,
               int price, ShopItem* offer);
// Configures the offer for one entry and initializes it. An advertisement price counts its watched ads under
// the entry's own id (adsItemId), armed with the entry's own price; other prices keep the template's id.
void ConfigureOffer(ShopItem& offer, HelpfulScripts::DataAssets::CurrencyTypes kind, int price,
                    const std::string& adsItemId, const std::string& templateAdsItemId);
}  // namespace ShopCards

class ShopHeroInfoView final : public HeroInfoViewBase {
public:
    using CurrencyVariables = UI::CurrencyVariables;
    static constexpr int kRenderTextureSize = 256;

    Platform::Ref<Platform::Image> _characterImage;
    Platform::Ref<Platform::Text> _characterName;
    Platform::Ref<ShopItem> _shopItem;
    std::vector<CurrencyVariables> _currencyVariables;
    Platform::Ref<Platform::SceneObject> _abilitySceneObject;
    Platform::Ref<Platform::Image> _abilityIcon;
    Platform::Ref<Platform::VideoPlayer> _abilityVideoPlayer;
    Platform::Ref<Platform::RawImage> _abilityVideoRawTexture;

    void SetData(const HeroInfoItemModel& model) override;

    Platform::RenderTexture* RenderTexture() const { return _renderTexture.get(); }
    const Platform::Sequence& CrossFade() const { return _sequence; }

    static void Reflect(Platform::TypeBuilder<ShopHeroInfoView>& type) {
        type.Field("_characterImage", &ShopHeroInfoView::_characterImage)
            .Field("_characterName", &ShopHeroInfoView::_characterName)
            .Field("_shopItem", &ShopHeroInfoView::_shopItem)
            .Field("_currencyVariables", &ShopHeroInfoView::_currencyVariables)
            .Field("_abilitySceneObject", &ShopHeroInfoView::_abilitySceneObject)
            .Field("_abilityIcon", &ShopHeroInfoView::_abilityIcon)
            .Field("_abilityVideoPlayer", &ShopHeroInfoView::_abilityVideoPlayer)
            .Field("_abilityVideoRawTexture", &ShopHeroInfoView::_abilityVideoRawTexture);
    }

protected:
    void OnDestroy() override;

private:
    void StartCrossFade();

    // Made once per card, kept until the card goes.
    std::unique_ptr<Platform::RenderTexture> _renderTexture;
    Platform::Sequence _sequence;
    std::string _templateAdsItemId;
    bool _templateCaptured = false;
};

class ShopWeaponInfoView final : public WeaponInfoViewBase {
public:
    using CurrencyVariables = UI::CurrencyVariables;

    Platform::Ref<Platform::Image> _weaponImage;
    Platform::Ref<Platform::Text> _weaponName;
    Platform::Ref<ShopItem> _shopItem;
    std::vector<CurrencyVariables> _currencyVariables;
    Platform::Vector2 _cachedRectSize{250.f, 250.f};  // the icon's size at multiplier 1

    void SetData(const WeaponInfoItemModel& model) override;

    static void Reflect(Platform::TypeBuilder<ShopWeaponInfoView>& type) {
        type.Field("_weaponImage", &ShopWeaponInfoView::_weaponImage)
            .Field("_weaponName", &ShopWeaponInfoView::_weaponName)
            .Field("_shopItem", &ShopWeaponInfoView::_shopItem)
            .Field("_currencyVariables", &ShopWeaponInfoView::_currencyVariables)
            .Field("_cachedRectSize", &ShopWeaponInfoView::_cachedRectSize);
    }

private:
    std::string _templateAdsItemId;
    bool _templateCaptured = false;
};

}  // namespace Korvane::Scripts::UI
