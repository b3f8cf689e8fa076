/*
 * Checks the hero and weapon lists of the shop and the selection windows, from the data bound to a
 * row to what the row shows, saves and reports. A test builds a row template, MakeList places it
 * in a list with a viewport, and SetItems binds entries to rows, whose views are then fetched by
 * index. Shop cards pass price and payment kind on to an offer, while selection entries write to
 * the player's loadout and the save store. Taps are sent to screen points, so they depend on the
 * viewport and row sizes set by the fixture.
 */
#include <string>
#include <vector>

#include "game_data/player_info.h"
#include "platform/content/content.h"
#include "platform/save/save_store.h"
#include "platform/time/time.h"
#include "platform/ui/event_system.h"
#include "platform/ui/video.h"
#include "tests/ui/shop/shop_fixture.h"
#include "ui/lists/info_adapters.h"
#include "ui/lists/selection_window_info_views.h"
#include "ui/lists/shop_info_views.h"

namespace Korvane::Testing {
namespace {

namespace DataAssets = Scripts::DataAssets;
using Platform::Image;
using Platform::RectTransform;
using Platform::Ref;
using Platform::SaveStore;
using Platform::SceneObject;
using Platform::Text;
using Scripts::HelpfulScripts::DataAssets::CurrencyTypes;
using namespace Scripts::UI;

// The cast is unchecked, so the object passed in must have been created with a RectTransform.
RectTransform& RectOf(SceneObject* o) {
    return static_cast<RectTransform&>(o->transform());
}

class InfoListsTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        Write("media/Icon.sprite.json", R"({"$id": "media/Icon", "$type": "Sprite", "size": [8, 8]})");
        // This hero has an ability icon, which decides whether a card shows its ability part and
        // makes a render texture.
        Write("data/IconHero.asset.json", R"({"$id": "data/IconHero", "$type": "HeroInfo", "fields": {
            "HeroName": "Iconic", "_characterIcon": {"$ref": "media/Icon"}, "_abilityIcon": {"$ref": "media/Icon"}}})");
        // The multiplier of 0.5 is what gives the weapon card an icon of 125 × 125.
        Write("data/HalfWeapon.asset.json", R"({"$id": "data/HalfWeapon", "$type": "WeaponInfo", "fields": {
            "WeaponName": "Half", "_weaponIcon": {"$ref": "media/Icon"}, "_iconSizeMultiplier": 0.5}})");
        // The two assets above are not reached through Hero() or Weapon(); tests load them by id.
        container = &Start();
    }

    // The index follows the container's own order and is not checked here; tests count on Hero(0)
    // being "HeroInfo0".
    DataAssets::HeroInfo* Hero(int i) { return container->HeroInfos()->HeroesInfos()[i].Get(); }
    DataAssets::WeaponInfo* Weapon(int i) { return container->WeaponInfos()->WeaponsInfos()[i].Get(); }
    DataAssets::PlayerInfo& Loadout() { return *container->PlayerInfo(); }

    // A list under the canvas: a 400 × 1000 viewport showing rows of 100 px, the template inside the content.
    template <class Adapter>
    Adapter* MakeList(const std::string& name, SceneObject* row) {
        SceneObject* viewport = Element(name, canvas);
        RectOf(viewport).sizeDelta = {400, 1000};
        viewport->AddComponent<Image>();
        SceneObject* contentObject = Element("Content", viewport);
        row->transform().SetParent(&contentObject->transform(), false);
        auto* list = viewport->AddComponent<Adapter>();
        // The references and the row size are set before the Step, so the list has them for its
        // first frame and a caller can use SetItems as soon as this returns.
        list->itemTemplate = Ref<SceneObject>(row);
        list->content = Ref<RectTransform>(&RectOf(contentObject));
        list->viewport = Ref<RectTransform>(&RectOf(viewport));
        // Ten rows of 100 fit in the viewport of 1000, so the one or two entries a test binds are
        // all visible, as GetViewsHolderIfVisible needs.
        list->itemSize = 100;
        Step(1);
        return list;
    }

    // One price block per payment kind, each with its text.
    static std::vector<CurrencyVariables> PriceBlocks(SceneObject* card) {
        std::vector<CurrencyVariables> blocks;
        // The order is relied on: the weapon card test reads the soft currency block as index 1.
        for (CurrencyTypes kind : {CurrencyTypes::Hard, CurrencyTypes::Soft, CurrencyTypes::Ads}) {
            SceneObject* block = Element("Price" + Platform::ToString(kind), card);
            auto* text = Element("Amount", block)->AddComponent<Text>();
            // The amount text stays out of hit tests, so it cannot take a tap meant for what lies
            // behind it.
            text->raycastTarget = false;
            blocks.push_back(CurrencyVariables{kind, Ref<SceneObject>(block), Ref<Text>(text)});
        }
        return blocks;
    }

    SceneObject* HeroCardTemplate() {
        SceneObject* card = Element("HeroCard", canvas);
        auto* view = card->AddComponent<ShopHeroInfoView>();
        view->_characterImage = Element("Character", card)->AddComponent<Image>();
        view->_characterName = Element("Name", card)->AddComponent<Text>();
        SceneObject* ability = Element("Ability", card);
        // The ability icon is a child of this object, so switching the object off hides the icon
        // with it.
        view->_abilitySceneObject = Ref<SceneObject>(ability);
        view->_abilityIcon = Element("AbilityIcon", ability)->AddComponent<Image>();
        view->_abilityVideoPlayer = Element("Video", card)->AddComponent<Platform::VideoPlayer>();
        view->_abilityVideoRawTexture = Element("VideoImage", card)->AddComponent<Platform::RawImage>();
        view->_currencyVariables = PriceBlocks(card);
        auto* offer = card->AddComponent<ShopItem>();
        // The offer does not set itself up at start. The view fills in its price, payment kind and
        // item id when an entry is bound, and the template has none of these yet.
        offer->_initializeOnStart = false;
        SceneObject* buy = Element("BuyButton", card);
        buy->AddComponent<Image>();
        offer->_buyButton = buy->AddComponent<Platform::Button>();
        view->_shopItem = Ref<ShopItem>(offer);
        // Switched off only after the wiring is complete; the template is a pattern for rows and
        // is not meant to be seen itself.
        card->SetActive(false);
        return card;
    }

    // Unlike the hero card, this one has no buy button: its test reads the offer's fields and
    // clicks nothing.
    SceneObject* WeaponCardTemplate() {
        SceneObject* card = Element("WeaponCard", canvas);
        auto* view = card->AddComponent<ShopWeaponInfoView>();
        view->_weaponImage = Element("Icon", card)->AddComponent<Image>();
        view->_weaponName = Element("Name", card)->AddComponent<Text>();
        view->_currencyVariables = PriceBlocks(card);
        auto* offer = card->AddComponent<ShopItem>();
        offer->_initializeOnStart = false;
        view->_shopItem = Ref<ShopItem>(offer);
        card->SetActive(false);
        return card;
    }

    template <class View>
    SceneObject* SelectionTemplate(const std::string& name) {
        // View can be any component with a _button and a _selectionPlate, which lets the hero and
        // the weapon entry share this template.
        SceneObject* entry = Element(name, canvas);
        entry->AddComponent<Image>();
        auto* view = entry->AddComponent<View>();
        // The button sits on the entry's root, so a tap at the row's centre reaches it.
        view->_button = entry->AddComponent<Platform::Button>();
        SceneObject* plate = Element("Plate", entry);
        view->_selectionPlate = plate->AddComponent<Image>();
        // The plate lies over the entry, so it must not be a raycast target or it could take the
        // tap from the button.
        view->_selectionPlate->raycastTarget = false;
        entry->SetActive(false);
        return entry;
    }

    // Screen centre of row i of a list at rest at its start (viewport 40 .. 1040 on a 1080 screen).
    static Platform::Vector2 RowCentre(int i) { return {960.f, 1040.f - 50.f - 100.f * static_cast<float>(i)}; }

    // Set from Start() in SetUp; Hero, Weapon and Loadout dereference it, so they are usable only
    // after that.
    Scripts::Game::AssetContainer* container = nullptr;
};

TEST_F(InfoListsTest, AHeroCardShowsItsAbilityOnlyWithAnIconAndAlwaysCrossFades) {
    auto* iconic = dynamic_cast<DataAssets::HeroInfo*>(Platform::Content::LoadAsset("data/IconHero"));
    ASSERT_NE(iconic, nullptr);
    auto* list = MakeList<HeroInfoAdapter>("Heroes", HeroCardTemplate());
    // Row 0 has no ability icon and row 1 has one, so both cases are compared within one list.
    list->SetItems({{Ref<DataAssets::HeroInfo>(Hero(0))}, {Ref<DataAssets::HeroInfo>(iconic)}});
    auto* plain = list->GetViewsHolderIfVisible(0)->HeroInfoView.Get();
    auto* withIcon = list->GetViewsHolderIfVisible(1)->HeroInfoView.Get();
    auto* plainCard = dynamic_cast<ShopHeroInfoView*>(plain);
    auto* iconCard = dynamic_cast<ShopHeroInfoView*>(withIcon);
    ASSERT_TRUE(plainCard != nullptr && iconCard != nullptr);

    EXPECT_EQ(plainCard->_characterName->text, "HeroInfo0");
    EXPECT_FALSE(plainCard->_abilitySceneObject->activeSelf());
    EXPECT_EQ(plainCard->RenderTexture(), nullptr) << "no ability icon, no render texture";
    EXPECT_TRUE(iconCard->_abilitySceneObject->activeSelf());
    ASSERT_NE(iconCard->RenderTexture(), nullptr);
    EXPECT_EQ(iconCard->RenderTexture()->width(), 256);
    EXPECT_EQ(iconCard->RenderTexture()->depth(), 0);
    // The video player draws into the same texture that the raw image displays, so both must point
    // to the card's own one.
    EXPECT_EQ(iconCard->_abilityVideoPlayer->targetTexture.Get(), iconCard->RenderTexture());
    EXPECT_EQ(iconCard->_abilityVideoRawTexture->texture.Get(), iconCard->RenderTexture());
    EXPECT_NE(iconCard->_abilityIcon->sprite.Get(), nullptr);

    // The cross-fade runs on unscaled time, 10 s a loop, with or without an icon: icon shown 2 s, the video
    // fades in over 1 s, shows 4 s, fades out over 1 s, the icon stays 2 s.
    Platform::Time::SetTimeScale(0);
    struct Point {
        int frames;  // at 64 a second, from the previous point
        float icon, video;
    };
    // The points fall at 1 s, 3.5 s, 9 s and 13.5 s. The last is 3.5 s into the second loop, so it
    // shows that the fade repeats. Each lies within a hold, not a fade, so a frame more or less
    // changes nothing.
    for (const Point& p : {Point{64, 1, 0}, Point{160, 0, 1}, Point{352, 1, 0}, Point{288, 0, 1}}) {
        Step(p.frames, 1.f / 64);
        SCOPED_TRACE(Platform::Time::unscaledTime());
        for (ShopHeroInfoView* card : {plainCard, iconCard}) {
            EXPECT_TRUE(card->CrossFade().IsActive());
            EXPECT_FLOAT_EQ(card->_characterImage->color.a, p.icon);
            EXPECT_FLOAT_EQ(card->_abilityVideoRawTexture->color.a, p.video);
        }
    }
    Platform::Time::SetTimeScale(1);

    // A rebind makes no second render texture.
    Platform::RenderTexture* made = iconCard->RenderTexture();
    // Row 1 is bound to the same hero again, so a card that made a texture at every bind would now
    // hold a different pointer.
    list->SetItems({{Ref<DataAssets::HeroInfo>(iconic)}, {Ref<DataAssets::HeroInfo>(iconic)}});
    EXPECT_EQ(iconCard->RenderTexture(), made);
}

TEST_F(InfoListsTest, AWeaponCardSizesItsIconAndShowsOnlyItsOwnPriceInWholeNumbers) {
    auto* half = dynamic_cast<DataAssets::WeaponInfo*>(Platform::Content::LoadAsset("data/HalfWeapon"));
    ASSERT_NE(half, nullptr);
    // Price and kind are changed before SetItems, because the card reads them when the entry is
    // bound.
    half->CurrencyType = CurrencyTypes::Soft;
    half->PriceAmount = 1500;
    auto* list = MakeList<WeaponInfoAdapter>("Weapons", WeaponCardTemplate());
    list->SetItems({{Ref<DataAssets::WeaponInfo>(half), 0}});
    auto* card = dynamic_cast<ShopWeaponInfoView*>(list->GetViewsHolderIfVisible(0)->WeaponInfoView.Get());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->_weaponName->text, "Half");
    EXPECT_EQ(card->_weaponImage->rectTransform()->sizeDelta, (Platform::Vector2{125, 125}));
    // The card has a block for each payment kind, and binding must switch off the ones that do not
    // apply.
    for (const CurrencyVariables& block : card->_currencyVariables) {
        SCOPED_TRACE(Platform::ToString(block.CurrencyType()));
        EXPECT_EQ(block.CurrencySceneObject()->activeSelf(), block.CurrencyType() == CurrencyTypes::Soft);
    }
    EXPECT_EQ(card->_currencyVariables[1].CurrencyText()->text, "1500");
    ShopItem& offer = *card->_shopItem;
    // The offer must accept exactly one kind of payment, the one that the weapon names.
    EXPECT_TRUE(offer._payBySoftCurrency);
    EXPECT_FALSE(offer._payByHardCurrency || offer._payByAds);
    EXPECT_EQ(offer.PriceAmount(), 1500);
    ASSERT_EQ(offer._weaponInfos.size(), 1u);
    EXPECT_EQ(offer._weaponInfos[0].Get(), half);
}

TEST_F(InfoListsTest, ARecycledAdCardKeepsEachEntrysWatchedAdsAndArmsAtItsOwnPrice) {
    Hero(0)->CurrencyType = CurrencyTypes::Ads;
    Hero(0)->PriceAmount = 5;
    Hero(1)->CurrencyType = CurrencyTypes::Ads;
    Hero(1)->PriceAmount = 3;
    auto* list = MakeList<HeroInfoAdapter>("Heroes", HeroCardTemplate());
    list->SetItems({{Ref<DataAssets::HeroInfo>(Hero(0))}});
    auto* card = dynamic_cast<ShopHeroInfoView*>(list->GetViewsHolderIfVisible(0)->HeroInfoView.Get());
    ASSERT_NE(card, nullptr);
    // Binding an ad-priced hero stores the full count of 5. The default of -1 would show that the
    // key was missing, which 0 could not do as clearly.
    EXPECT_EQ(SaveStore::LoadInt("Hero_HeroInfo0_WatchCount", -1), 5);
    // Two ads watched towards the first hero.
    ASSERT_TRUE(SaveStore::SaveInt("Hero_HeroInfo0_WatchCount", 3));

    // The same card now shows the second hero, then the first again.
    list->SetItems({{Ref<DataAssets::HeroInfo>(Hero(1))}});
    // One row means one card, and the same pointer confirms that it was reused. What it held for
    // the first hero must not leak into the second.
    ASSERT_EQ(list->GetViewsHolderIfVisible(0)->HeroInfoView.Get(), card);
    // The item id is the stem of the save key: "Hero_HeroInfo1" is saved under
    // "Hero_HeroInfo1_WatchCount", so each hero has its own count.
    EXPECT_EQ(card->_shopItem->_adsItemId, "Hero_HeroInfo1");
    EXPECT_EQ(SaveStore::LoadInt("Hero_HeroInfo1_WatchCount", -1), 3) << "armed with its own price";
    EXPECT_EQ(SaveStore::LoadInt("Hero_HeroInfo0_WatchCount", -1), 3) << "the first hero's ads are kept";
    // Binding the first hero again must find its saved 3 and leave it; storing the price once more
    // would put it back to 5 and lose two watched ads.
    list->SetItems({{Ref<DataAssets::HeroInfo>(Hero(0))}});
    EXPECT_EQ(SaveStore::LoadInt("Hero_HeroInfo0_WatchCount", -1), 3);
    EXPECT_EQ(card->_shopItem->PriceAmount(), 3) << "the ads still to watch";
    EXPECT_EQ(card->_shopItem->CachedAdsPriceAmount(), 5) << "the next cycle asks for the full price again";
}

TEST_F(InfoListsTest, ChoosingAHeroMovesThePlateAndSavesIt) {
    auto* list = MakeList<HeroInfoAdapter>("HeroSelection", SelectionTemplate<SelectionWindowHeroInfoView>("Entry"));
    list->SetItems({{Ref<DataAssets::HeroInfo>(Hero(1))}, {Ref<DataAssets::HeroInfo>(Hero(2))}});
    auto* first = dynamic_cast<SelectionWindowHeroInfoView*>(list->GetViewsHolderIfVisible(0)->HeroInfoView.Get());
    auto* second = dynamic_cast<SelectionWindowHeroInfoView*>(list->GetViewsHolderIfVisible(1)->HeroInfoView.Get());
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_FALSE(first->IsPlateOn() || second->IsPlateOn());

    // Row 0 is centred at y = 1040 - 50 = 990, and row 1 is 100 lower, at 890.
    ASSERT_TRUE(Platform::UiSystem::Get().TapAt(RowCentre(0)));
    EXPECT_TRUE(first->IsPlateOn());
    EXPECT_EQ(Loadout().PlayerHeroInfo(), Hero(1));
    EXPECT_EQ(SaveStore::LoadString("SelectedHero", ""), "HeroInfo1");

    // The second choice also has to reach the first entry, which turns its plate off when the
    // player's hero changes.
    ASSERT_TRUE(Platform::UiSystem::Get().TapAt(RowCentre(1)));
    EXPECT_FALSE(first->IsPlateOn());
    EXPECT_TRUE(second->IsPlateOn());
    EXPECT_EQ(Loadout().PlayerHeroInfo(), Hero(2));
    EXPECT_EQ(SaveStore::LoadString("SelectedHero", ""), "HeroInfo2");
}

TEST_F(InfoListsTest, TheWeaponWindowForSlotTwoSavesUnderThatSlot) {
    auto* list =
        MakeList<WeaponInfoAdapter>("WeaponSelection", SelectionTemplate<SelectionWindowWeaponInfoView>("Entry"));
    // The number beside each weapon is the loadout slot. The tapped row is 0 and the slot is 2, so
    // saving by row would create "SelectedWeapon0", which the test rules out.
    list->SetItems({{Ref<DataAssets::WeaponInfo>(Weapon(2)), 2}, {Ref<DataAssets::WeaponInfo>(Weapon(0)), 2}});
    ASSERT_TRUE(Platform::UiSystem::Get().TapAt(RowCentre(0)));
    EXPECT_EQ(Loadout().GetWeaponInfo(2), Weapon(2));
    EXPECT_EQ(SaveStore::LoadString("SelectedWeapon2", ""), "WeaponInfo2");
    EXPECT_FALSE(SaveStore::KeyExists("SelectedWeapon0"));
    auto* entry = dynamic_cast<SelectionWindowWeaponInfoView*>(list->GetViewsHolderIfVisible(0)->WeaponInfoView.Get());
    EXPECT_TRUE(entry->IsPlateOn());

    // A slot the loadout does not have changes and saves nothing.
    list->SetItems({{Ref<DataAssets::WeaponInfo>(Weapon(1)), 7}});
    log->Clear();
    // The tap still hits the entry, so TapAt succeeds; it is the choice itself that is refused, as
    // slots run from 0 to 2.
    ASSERT_TRUE(Platform::UiSystem::Get().TapAt(RowCentre(0)));
    EXPECT_FALSE(SaveStore::KeyExists("SelectedWeapon7"));
    EXPECT_TRUE(log->ContainsSubstring("slot 7 is outside the loadout of 3"));
}

TEST_F(InfoListsTest, AReusedSelectionEntryBoundFiveTimesListensOnceAndNotAfterItGoes) {
    DataAssets::PlayerInfo& player = Loadout();
    // Other listeners may already be there, so the counts are compared with this starting point,
    // not with fixed numbers.
    const std::size_t heroListeners = player.OnPlayerHeroInfoChange.Count();
    const std::size_t weaponListeners = player.OnInventoryChange.Count();
    auto* heroes = MakeList<HeroInfoAdapter>("HeroSelection", SelectionTemplate<SelectionWindowHeroInfoView>("Hero"));
    auto* weapons =
        MakeList<WeaponInfoAdapter>("WeaponSelection", SelectionTemplate<SelectionWindowWeaponInfoView>("Weapon"));
    // The binds run through indexes 0, 1, 2, 0, 1 on a single reused row. An entry that subscribed
    // at each bind without leaving first would add five listeners instead of one.
    for (int bind = 0; bind < 5; ++bind) {
        heroes->SetItems({{Ref<DataAssets::HeroInfo>(Hero(bind % 3))}});
        weapons->SetItems({{Ref<DataAssets::WeaponInfo>(Weapon(bind % 3)), 1}});
    }
    EXPECT_EQ(player.OnPlayerHeroInfoChange.Count(), heroListeners + 1);
    EXPECT_EQ(player.OnInventoryChange.Count(), weaponListeners + 1);

    auto* hero = dynamic_cast<SelectionWindowHeroInfoView*>(heroes->GetViewsHolderIfVisible(0)->HeroInfoView.Get());
    hero->OnHeroSelect();
    EXPECT_TRUE(hero->IsPlateOn());
    player.SetPlayerHeroInfo(Hero(0));  // any change turns it off
    EXPECT_FALSE(hero->IsPlateOn());

    // Destroy takes effect with the frame, so the Step has to come before the listener counts are
    // read.
    Platform::Object::Destroy(&heroes->sceneObject());
    Platform::Object::Destroy(&weapons->sceneObject());
    Step(1);
    log->Clear();
    // Both changes notify whoever still listens; an entry left subscribed would be called here
    // after its destruction.
    player.SetPlayerHeroInfo(Hero(1));
    player.SetWeaponInfo(1, Weapon(2));
    EXPECT_EQ(player.OnPlayerHeroInfoChange.Count(), heroListeners);
    EXPECT_EQ(player.OnInventoryChange.Count(), weaponListeners);
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
}  // namespace Korvane::Testing
