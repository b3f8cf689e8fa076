/*
 * Fills a reusable shop card from one hero or weapon and prepares its ShopItem for the sale.
 * SetData first rejects an empty model, remembers the ads id the ShopItem came with, and fills the
 * visuals. It then shows the matching price block, sets payment kind, price and ads id, hands over
 * the hero or weapon, and calls Initialize last. Hero cards also loop a fade between the portrait
 * and the ability video, restarted at each bind.
 */
#include "ui/lists/shop_info_views.h"

#include "platform/log/debug.h"
#include "platform/ui/rect_transform.h"
#include "ui/lists/list_icons.h"

namespace Korvane::Scripts::UI {

KORVANE_REGISTER_RECORD(CurrencyVariables);
KORVANE_REGISTER_COMPONENT(HeroInfoViewBase, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(WeaponInfoViewBase, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(ShopHeroInfoView, HeroInfoViewBase);
KORVANE_REGISTER_COMPONENT(ShopWeaponInfoView, WeaponInfoViewBase);

using HelpfulScripts::DataAssets::CurrencyTypes;

namespace ShopCards {

// If no block matches the kind, all blocks are hidden and the offer keeps its earlier price text.
// If several match, all are shown and the offer gets the last one's text. A null offer still
// leaves the price visible on the card.
void ShowPrice(const std::vector<CurrencyVariables>& blocks, CurrencyTypes kind, int price, ShopItem* offer) {
    for (const CurrencyVariables& block : blocks) {
        const bool own = block.CurrencyType() == kind;
        if (Platform::SceneObject* o = block.CurrencySceneObject()) o->SetActive(own);
        if (!own) continue;
        if (Platform::Text* text = block.CurrencyText()) {
            text->text = std::to_string(price);
            if (offer != nullptr) offer->SetPriceAmountText(text);
        }
    }
}

// Does not call Initialize: the caller does that after handing over the hero or weapon.
void ConfigureOffer(ShopItem& offer, CurrencyTypes kind, int price, const std::string& adsItemId,
                    const std::string& templateAdsItemId) {
    offer.SetPayType(kind);
    if (kind == CurrencyTypes::Ads) {
        // A reused card serves many entries: each keeps its own watched ads, and a new cycle is armed with the
        // entry's own price, not the price of the entry the card showed before.
        offer._adsItemId = adsItemId;
        offer.SetPriceAmount(price);
    } else {
        // Puts the original id back, since a card that last showed an ads entry would otherwise
        // still carry that entry's id.
        offer._adsItemId = templateAdsItemId;
    }
    offer.SetPriceAmount(price);
}

}  // namespace ShopCards

// ---- hero card ----

void ShopHeroInfoView::SetData(const HeroInfoItemModel& model) {
    DataAssets::HeroInfo* hero = model.HeroInfo.Get();
    // Returns before anything is touched, so the card goes on showing its previous entry.
    if (hero == nullptr) {
        Platform::Debug::LogError("[ShopHeroInfoView]: " + sceneObject().name() + " was given no hero");
        return;
    }
    // Must run before ConfigureOffer first overwrites _adsItemId, and only once: on a later bind
    // the field may already hold an entry's own id, such as "Hero_Nova".
    if (!_templateCaptured && _shopItem.Get() != nullptr) {
        _templateAdsItemId = _shopItem->_adsItemId;
        _templateCaptured = true;
    }
    if (Platform::Text* name = _characterName.Get()) name->text = hero->HeroName;
    ListIcons::Show(_characterImage.Get(), hero->CharacterIcon());

    Platform::Sprite* abilityIcon = hero->AbilityIcon();
    Platform::VideoClip* video = hero->AbilityVideoClip();
    if (Platform::SceneObject* block = _abilitySceneObject.Get()) block->SetActive(abilityIcon != nullptr);
    // The player's own object is the part shown; a player on the card itself never hides the card.
    if (Platform::VideoPlayer* player = _abilityVideoPlayer.Get(); player != nullptr && &player->sceneObject() != &sceneObject())
        player->sceneObject().SetActive(video != nullptr);
    if (abilityIcon != nullptr) {
        ListIcons::Show(_abilityIcon.Get(), abilityIcon);
        // Created at the first entry that has an ability icon and then reused, so rebinding while
        // scrolling allocates no further textures.
        if (_renderTexture == nullptr)
            _renderTexture = Platform::RenderTexture::Create(kRenderTextureSize, kRenderTextureSize, 0);
        const Platform::Ref<Platform::RenderTexture> target(_renderTexture.get());
        if (Platform::RawImage* raw = _abilityVideoRawTexture.Get()) raw->texture = Platform::Ref<Platform::Texture>(_renderTexture.get());
        if (Platform::VideoPlayer* player = _abilityVideoPlayer.Get()) {
            player->targetTexture = target;
            player->clip = Platform::Ref<Platform::VideoClip>(video);
            player->Play();
        }
    }
    StartCrossFade();

    ShopItem* offer = _shopItem.Get();
    ShopCards::ShowPrice(_currencyVariables, hero->CurrencyType, hero->PriceAmount, offer);
    // A card without a ShopItem still displays name, picture and price; only the sale setup is
    // skipped.
    if (offer == nullptr) return;
    // The prefix keeps ads counts apart when a hero and a weapon share a name: "Hero_Nova" against
    // "Weapon_Nova".
    ShopCards::ConfigureOffer(*offer, hero->CurrencyType, hero->PriceAmount, "Hero_" + hero->HeroName,
                              _templateAdsItemId);
    offer->SetHeroInfos({hero});
    offer->Initialize();
}

void ShopHeroInfoView::StartCrossFade() {
    // The old loop must stop first, or two sequences would write the alpha of the same images.
    _sequence.Kill();
    Platform::Image* icon = _characterImage.Get();
    Platform::RawImage* raw = _abilityVideoRawTexture.Get();
    if (icon != nullptr) icon->color = Platform::Color::White();
    if (raw != nullptr) raw->color = Platform::Color{1, 1, 1, 0};
    const Platform::Ref<Platform::Image> iconRef(icon);
    const Platform::Ref<Platform::RawImage> rawRef(raw);
    // The tween holds handles, not raw pointers: once an image is gone, the getter yields 0 and
    // the setter does nothing.
    auto fade = [](auto ref, float to) {
        return Platform::Tw::Fade([ref] { return ref ? ref.Get()->color.a : 0.f; },
                                  [ref](float a) {
                                      if (ref) ref.Get()->color.a = a;
                                  },
                                  to, 1.f);
    };
    // One cycle lasts 2 + 1 + 4 + 1 + 2 = 10: portrait, fade, video, fade back, portrait. The
    // closing 2 and the next cycle's opening 2 join up, so the portrait holds for 4, as long as
    // the video.
    _sequence = Platform::Tw::Sequence();
    _sequence.AppendInterval(2)
        .Append(fade(iconRef, 0))
        .Join(fade(rawRef, 1))
        .AppendInterval(4)
        .Append(fade(iconRef, 1))
        .Join(fade(rawRef, 0))
        .AppendInterval(2);
    _sequence.SetLoops(-1).SetUpdate(true).SetLink(Platform::Ref<Platform::Object>(this));
}

void ShopHeroInfoView::OnDestroy() {
    _sequence.Kill();
    _renderTexture.reset();
}

// ---- weapon card ----

void ShopWeaponInfoView::SetData(const WeaponInfoItemModel& model) {
    DataAssets::WeaponInfo* weapon = model.WeaponInfo.Get();
    if (weapon == nullptr) {
        Platform::Debug::LogError("[ShopWeaponInfoView]: " + sceneObject().name() + " was given no weapon");
        return;
    }
    if (!_templateCaptured && _shopItem.Get() != nullptr) {
        _templateAdsItemId = _shopItem->_adsItemId;
        _templateCaptured = true;
    }
    if (Platform::Text* name = _weaponName.Get()) name->text = weapon->WeaponName;
    Platform::Image* image = _weaponImage.Get();
    ListIcons::Show(image, weapon->WeaponIcon());
    // Scales from the fixed base size, not the current one, so rebinding does not compound. At
    // multiplier 1.2 the 250 base gives 300 every time; scaling the current size would give 360 on
    // the second bind.
    if (image != nullptr)
        if (Platform::RectTransform* rect = image->rectTransform())
            rect->sizeDelta = _cachedRectSize * weapon->IconSizeMultiplier();

    ShopItem* offer = _shopItem.Get();
    ShopCards::ShowPrice(_currencyVariables, weapon->CurrencyType, weapon->PriceAmount, offer);
    if (offer == nullptr) return;
    ShopCards::ConfigureOffer(*offer, weapon->CurrencyType, weapon->PriceAmount, "Weapon_" + weapon->WeaponName,
                              _templateAdsItemId);
    offer->SetWeaponItemDefinitions({weapon});
    offer->Initialize();
}

}  // namespace Korvane::Scripts::UI
