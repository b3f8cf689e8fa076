/*
 * Plays through the selection windows and the shop in a booted game, with taps on real list rows
 * and clicks on real buttons. Purchases that a selection test needs are saved before Boot, so the
 * game starts with them. Each action is then followed to the places it should reach: the player's
 * loadout, the save, the open mission popup, the list objects in the scene or the time scale. The
 * shop tests also overlap tab loads, closings and repeated openings, because lists arrive some
 * frames after they are asked for.
 */
#include <string>
#include <vector>

#include "game_data/player_info.h"
#include "platform/core/scene_object.h"
#include "platform/save/save_store.h"
#include "tests/ui/screens/screens_fixture.h"
#include "ui/lists/info_adapters.h"
#include "ui/popups/item_popups.h"
#include "ui/popups/mission_popup.h"
#include "ui/popups/selection_popups.h"
#include "ui/popups/shop_popup.h"

namespace Korvane::Testing {
namespace {

using Platform::SaveStore;
using Platform::Time;
using Platform::UiHarness;
using Scripts::UI::HeroSelectionPopup;
using Scripts::UI::MissionPopup;
using Scripts::UI::NewItemPopup;
using Scripts::UI::ShopPopup;
using Scripts::UI::WeaponSelectionPopup;

class SelectionTest : public ScreensTest {
protected:
    // Saves the ownership flags under the keys the game uses: for "Hero" and 2 the key is
    // "IsHeroPurchasedHeroInfo2". Call it before Boot. The plain names leave out whatever was not
    // opened, so a test can show that locked items stay hidden.
    void Open(const char* kind, std::initializer_list<int> indexes) {
        for (int i : indexes)
            ASSERT_TRUE(SaveStore::SaveBool(fmt::format("Is{0}Purchased{0}Info{1}", kind, i), true));
    }
    // The names the list binds, in order, once it has had its first frame.
    template <class Adapter>
    static std::vector<std::string> Listed(const Adapter* list) {
        // Reads the list's data and not its visible rows, so entries scrolled out of view are
        // included. A null list gives "(no list)", which can't be mistaken for an empty one.
        std::vector<std::string> names;
        if (list == nullptr) return {"(no list)"};
        for (int i = 0; i < list->Data.Count(); ++i) {
            const auto& model = list->Data[i];
            // The two adapters hold different model types, so the unused branch must be dropped at
            // compile time; a plain if would not compile. Weapons carry their target slot, as in
            // "WeaponInfo1@2".
            if constexpr (std::is_same_v<Adapter, Scripts::UI::HeroInfoAdapter>)
                names.push_back(model.HeroInfo->HeroName);
            else
                names.push_back(model.WeaponInfo->WeaponName + "@" + std::to_string(model.SlotIndex));
        }
        return names;
    }
    // Taps the centre of row i as a finger would.
    template <class Adapter>
    static bool TapRow(const Adapter* list, int i) {
        // A row has a holder only while it is visible, so a row out of view gives false and no tap
        // is sent. For a row at x = 100, y = 50 that is 200 wide and 80 high, the tap lands at
        // (200, 90).
        const auto* holder = list->GetViewsHolderIfVisible(i);
        if (holder == nullptr || !holder->root) return false;
        const Platform::Rect r = holder->root->ScreenRect();
        return UiHarness::Tap({r.x + r.width / 2, r.y + r.height / 2});
    }
    // The selection tests open this popup first so that they can check its icons change along with
    // the choice.
    MissionPopup* ShowMission() {
        auto* mission = container->MissionInfos()->Missions()[0].Get();
        return Show<MissionPopup>(PopupNames::MissionPopup, PopupArgs{Platform::Ref<Platform::Object>(mission)});
    }
};

TEST_F(SelectionTest, TheHeroWindowListsOpenedHeroesButTheCurrentOneAndAChoiceReachesTheMissionAndTheSave) {
    // Heroes 0 and 2 are owned and hero 0 is the current one. Hero 1 must be missing because it is
    // locked, hero 0 because it is in use, which leaves HeroInfo2 alone.
    Open("Hero", {0, 2});
    Boot();
    ASSERT_NE(ShowMission(), nullptr);
    ASSERT_TRUE(UiHarness::Click("Canvas/MissionPopup/Panel/HeroButton"));
    Step(2);
    // The click has already asked for the window. Show asks once more, waits until it is open and
    // returns it with its type, so this path also covers a repeated show.
    auto* window = Show<HeroSelectionPopup>(PopupNames::HeroSelectionPopup);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Listed(window->Adapter()), std::vector<std::string>{"HeroInfo2"});
    ASSERT_TRUE(TapRow(window->Adapter(), 0));
    // The player, the save and the mission popup are checked right after the tap with no frame in
    // between, so the choice has to reach all three within the tap itself.
    EXPECT_EQ(container->PlayerInfo()->PlayerHeroInfo()->HeroName, "HeroInfo2");
    EXPECT_EQ(SaveStore::LoadString("SelectedHero", ""), "HeroInfo2");
    EXPECT_EQ(SpriteAt("Canvas/MissionPopup/Panel/HeroButton/Icon"), "HeroIcon2");
    // The window stays open; the chosen entry stays listed.
    EXPECT_TRUE(manager->IsPopupOpened(PopupNames::HeroSelectionPopup));
    ASSERT_TRUE(UiHarness::Click("Canvas/HeroSelectionPopup/Panel/CloseButton"));
    Step(20, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::HeroSelectionPopup));
    // Closing has to remove the object from the scene, not merely hide it.
    EXPECT_EQ(UiHarness::Find("Canvas/HeroSelectionPopup"), nullptr);
    ExpectCleanLog();
}

TEST_F(SelectionTest, TheHeroWindowIsEmptyWhenTheOnlyOpenedHeroIsTheCurrentOne) {
    Open("Hero", {0});
    Boot();
    auto* window = Show<HeroSelectionPopup>(PopupNames::HeroSelectionPopup);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Listed(window->Adapter()).empty());
    // A second show rebuilds the list without leaving the first behind.
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::HeroSelectionPopup, PopupArgs{});
    Step(3);
    const Platform::SceneObject* parent = UiHarness::Find("Canvas/HeroSelectionPopup/Panel/ListParent");
    ASSERT_NE(parent, nullptr);
    // The count is 1 even though the list has no rows, since the list object itself is the child.
    // A leftover from the first show would make it 2.
    EXPECT_EQ(parent->transform().childCount(), 1);
    ExpectCleanLog();
}

TEST_F(SelectionTest, TheWeaponWindowForSlotTwoListsOnlyOpenedWeaponsInNoSlotAndFillsThatSlot) {
    Open("Weapon", {0, 1, 2});
    Boot();
    auto* player = container->PlayerInfo();
    // Weapon 0 goes into slot 1 and slot 2 is emptied, so weapons 1 and 2 are in no slot and are
    // the ones to be offered.
    player->SetWeaponInfo(1, container->WeaponInfos()->WeaponsInfos()[0].Get());
    player->SetWeaponInfo(2, nullptr);
    ASSERT_NE(ShowMission(), nullptr);
    ASSERT_TRUE(UiHarness::Click("Canvas/MissionPopup/Panel/WeaponButton2"));
    Step(2);
    auto* window = Show<WeaponSelectionPopup>(PopupNames::WeaponSelectionPopup, PopupArgs{std::int32_t{2}});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->SlotIndex(), 2);
    // The "@2" on both entries shows that every row knows the slot it will fill.
    EXPECT_EQ(Listed(window->Adapter()), (std::vector<std::string>{"WeaponInfo1@2", "WeaponInfo2@2"}));
    // Row 1 counts within the filtered list, so it is WeaponInfo2 and not the catalogue's entry 1.
    ASSERT_TRUE(TapRow(window->Adapter(), 1));
    EXPECT_EQ(player->GetWeaponInfo(2)->WeaponName, "WeaponInfo2");
    EXPECT_EQ(SaveStore::LoadString("SelectedWeapon2", ""), "WeaponInfo2");
    EXPECT_EQ(SpriteAt("Canvas/MissionPopup/Panel/WeaponButton2/Icon"), "WeaponIcon2");
    ExpectCleanLog();
}

TEST_F(SelectionTest, AWeaponSlotOutsideTheSlotsIsLoggedAndSlotZeroIsFilled) {
    Open("Weapon", {2});
    Boot();
    // Slot 7 does not exist. The window still opens and falls back to slot 0, with exactly one
    // error line for the wrong argument.
    auto* window = Show<WeaponSelectionPopup>(PopupNames::WeaponSelectionPopup, PopupArgs{std::int32_t{7}});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->SlotIndex(), 0);
    EXPECT_THAT(log->Lines(Platform::LogType::Error),
                testing::ElementsAre(testing::HasSubstr("[WeaponSelectionPopup]: Weapon slot outside the slots")));
}

// ---- the shop ----

class ShopPopupTest : public ScreensTest {
protected:
    static constexpr const char* kLists = "Canvas/ShopPopup/Panel/Lists";
    // Returns -1 when the parent object is missing, which keeps that case apart from 0, a parent
    // with no list in it.
    static int ListsShown() {
        const Platform::SceneObject* lists = UiHarness::Find(kLists);
        return lists != nullptr ? static_cast<int>(lists->transform().childCount()) : -1;
    }
    // Gives a name only if there is exactly one list. Otherwise the count is put in the text, as
    // "(2 lists)", so that a failed comparison shows what was there.
    static std::string ListShown() {
        const Platform::SceneObject* lists = UiHarness::Find(kLists);
        if (lists == nullptr || lists->transform().childCount() != 1) return "(" + std::to_string(ListsShown()) + " lists)";
        return lists->transform().GetChild(0)->sceneObject().name();
    }
};

TEST_F(ShopPopupTest, OpenedWithoutArgumentsItShowsTheWeaponsWithTimeStoppedAndItsCloseRestoresTheScale) {
    Boot();
    auto* shop = Show<ShopPopup>(PopupNames::ShopPopup);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->CurrentTab(), ShopPopup::kWeaponsTab);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(ListShown(), "ShopWeaponsTab");
    // CurrentList is the scene object of the loaded tab; the adapter holding its rows is a
    // component on it.
    const auto* list = shop->CurrentList()->GetComponent<Scripts::UI::WeaponInfoAdapter>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Data.Count(), 3);  // every weapon, owned or not
    EXPECT_FALSE(Active("Canvas/ShopPopup/Panel/Preloader"));
    EXPECT_EQ(CountRaised("HideMinimap"), 1);

    ASSERT_TRUE(UiHarness::Click("Canvas/ShopPopup/Panel/HeroesTab"));
    // The time scale is still 0 during these frames, so loading a tab must not depend on scaled
    // time.
    Step(3);
    EXPECT_EQ(ListShown(), "ShopHeroesTab");
    ASSERT_TRUE(UiHarness::Click("Canvas/ShopPopup/Panel/CloseButton"));
    // The scale is back as soon as the button is clicked, before the frames in which the popup
    // finishes closing.
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(CountRaised("ShowMinimap"), 1);
    Step(20, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::ShopPopup));
    ExpectCleanLog();
}

TEST_F(ShopPopupTest, ASecondCloseDoesNothingAndTheScaleFoundAtOpeningComesBack) {
    Boot();
    Time::SetTimeScale(0);  // opened over a stopped game, as from the level-completed screen
    auto* shop = Show<ShopPopup>(PopupNames::ShopPopup);
    ASSERT_NE(shop, nullptr);
    shop->ClosePopup();
    // A half is neither the 0 found at opening nor the usual 1, so a second close that wrote
    // either value would be noticed below.
    Time::SetTimeScale(0.5f);
    shop->ClosePopup();
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(CountRaised("ShowMinimap"), 1);
    ExpectCleanLog();
}

TEST_F(ShopPopupTest, AnotherOpeningKeepsTheFirstCachedScaleAndSwitchesTab) {
    Boot();
    auto* shop = Show<ShopPopup>(PopupNames::ShopPopup);
    ASSERT_NE(shop, nullptr);
    // The shop has already set the scale to 0 when this second show arrives. Caching it again
    // would store 0 and leave the game stopped after closing; the checks below expect 1 for that
    // reason. The argument 3 selects the hard currency tab.
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::ShopPopup, PopupArgs{std::int32_t{3}});
    Step(3);
    EXPECT_EQ(shop->CurrentTab(), ShopPopup::kHardCurrencyTab);
    EXPECT_EQ(shop->CachedTimeScale(), 1.f);
    EXPECT_EQ(ListShown(), "ShopHardCurrencyTab");
    // The tab shown again: no reload.
    const Platform::SceneObject* list = shop->CurrentList();
    ASSERT_TRUE(UiHarness::Click("Canvas/ShopPopup/Panel/HardCurrencyTab"));
    Step(3);
    // The same address means the list was kept. A reload would have replaced the object.
    EXPECT_EQ(shop->CurrentList(), list);
    shop->OnTabClick(9);  // outside the four: ignored
    EXPECT_EQ(shop->CurrentTab(), ShopPopup::kHardCurrencyTab);
    shop->ClosePopup();
    EXPECT_EQ(Time::timeScale(), 1.f);
    // The one error belongs to tab 9; neither the second show nor the repeated tab may add
    // another.
    EXPECT_THAT(log->Lines(Platform::LogType::Error),
                testing::ElementsAre(testing::HasSubstr("[ShopPopup]: There is no such tab")));
}

TEST_F(ShopPopupTest, ATabSwitchedAwayFromWhileLoadingLeavesOnlyTheNewTabsList) {
    Boot();
    auto* shop = Show<ShopPopup>(PopupNames::ShopPopup);
    ASSERT_NE(shop, nullptr);
    // No frame runs between the two calls, so the heroes are still loading when the second tab is
    // chosen.
    shop->OnTabClick(ShopPopup::kHeroesTab);
    shop->OnTabClick(ShopPopup::kSoftCurrencyTab);  // before the heroes have loaded
    // The preloader has to stay on, because the newer load is still pending even though the
    // earlier one was given up.
    EXPECT_TRUE(Active("Canvas/ShopPopup/Panel/Preloader"));
    Step(5);
    EXPECT_EQ(ListShown(), "ShopSoftCurrencyTab");
    // This searches the scene by name and not just under the lists' parent, so a late hero list
    // would be found wherever it ended up.
    EXPECT_EQ(Platform::SceneObject::Find("ShopHeroesTab"), nullptr);
    EXPECT_FALSE(Active("Canvas/ShopPopup/Panel/Preloader"));
    ExpectCleanLog();
}

TEST_F(ShopPopupTest, AShopDestroyedWhileATabLoadsLeavesNoList) {
    Boot();
    auto* shop = Show<ShopPopup>(PopupNames::ShopPopup);
    ASSERT_NE(shop, nullptr);
    shop->OnTabClick(ShopPopup::kHeroesTab);
    // The shop goes away with the hero list still on its way. The five frames after this give the
    // load time to finish, and its result must not create a list without an owner.
    Platform::Object::Destroy(&shop->sceneObject());
    Step(5);
    EXPECT_EQ(Platform::SceneObject::Find("ShopHeroesTab"), nullptr);
    // The weapon list was already on display, so it has to disappear together with the shop.
    EXPECT_EQ(Platform::SceneObject::Find("ShopWeaponsTab"), nullptr);
    ExpectCleanLog();
}

TEST_F(ShopPopupTest, ASoftCurrencyPurchaseSavesTheWeaponAndTheSpendTogetherAndAnnouncesIt) {
    // Weapon 1 sells for 40 soft.
    Boot(PriceRows({{0, 0, "WeaponInfo0"}, {2, 40, "WeaponInfo1"}, {1, 5, "WeaponInfo2"}}));
    // The balance starts at 100 and the weapon costs 40, so 60 must be left. It is saved before
    // the shop opens.
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 100));
    auto* shop = Show<ShopPopup>(PopupNames::ShopPopup);
    ASSERT_NE(shop, nullptr);
    const auto* list = shop->CurrentList()->GetComponent<Scripts::UI::WeaponInfoAdapter>();
    ASSERT_NE(list, nullptr);
    // The shop lists all the weapons in catalogue order, so row 1 is WeaponInfo1. The holder
    // exists only if the card is in view.
    const auto* card = list->GetViewsHolderIfVisible(1);
    ASSERT_NE(card, nullptr);
    // The child is tested before it is dereferenced, so a card without the button ends in the
    // assertion below and not in a crash.
    const Platform::SceneObject* buy = card->root->sceneObject().transform().Find("BuyButton") != nullptr
                                           ? &card->root->sceneObject().transform().Find("BuyButton")->sceneObject()
                                           : nullptr;
    ASSERT_NE(buy, nullptr);
    const Platform::Rect r = static_cast<const Platform::RectTransform&>(buy->transform()).ScreenRect();
    ASSERT_TRUE(UiHarness::Tap({r.x + r.width / 2, r.y + r.height / 2}));
    Step(3);
    // The spend and the ownership flag are both read back, since one without the other would mean
    // a lost payment or a free weapon.
    EXPECT_EQ(SaveStore::LoadInt("SoftCurrency", -1), 60);
    EXPECT_TRUE(SaveStore::LoadBool("IsWeaponPurchasedWeaponInfo1", false));
    // The announcement is queued by the grant, after the save.
    ASSERT_TRUE(engine().RunUntil([&] { return Opened<NewItemPopup>(PopupNames::NewItemPopup) != nullptr; }, 120));
    // The announcement is waited for without Show, which would raise the message itself and hide a
    // purchase that announced nothing. These frames stand in for its half second of tween time.
    Step(30, 1.f / 60);
    EXPECT_EQ(TextAt("Canvas/NewItemPopup/Panel/Title"), "New weapon!");
    EXPECT_EQ(TextAt("Canvas/NewItemPopup/Panel/ItemName"), "WeaponInfo1");
    EXPECT_EQ(SpriteAt("Canvas/NewItemPopup/Panel/Icon"), "WeaponIcon1");
    ExpectCleanLog();
}

}  // namespace
}  // namespace Korvane::Testing
