/*
 * Drives the mission popup, the new item card and two tutorial popups through a booted game, the
 * way a player would. The tests call Boot first, since it creates the container, canvas and popup
 * service they rely on, then open a popup with Show and look up its objects by scene path. Clicks
 * go through the UI harness, and their effects are read back from displayed text, sprite names,
 * the recorded bus messages and the log. Whole recordings are compared rather than searched, so a
 * repeated or unexpected message fails a test too.
 */
#include <string>
#include <vector>

#include "game_data/mission_info.h"
#include "game_data/player_info.h"
#include "game_data/weapon_info.h"
#include "platform/assets/assets.h"
#include "tests/ui/screens/screens_fixture.h"
#include "ui/popups/item_popups.h"
#include "ui/popups/mission_popup.h"

namespace Korvane::Testing {
namespace {

using Platform::UiHarness;
using Scripts::UI::MissionPopup;
using Scripts::UI::NewItemPopup;
using Scripts::UI::TutorialShopPopup;
using Scripts::UI::TutorialWeaponChangePopup;

// At only joins strings, so the slash at the end has to stay. The path starts with "Canvas"
// because Boot makes that object the parent of the popups.
constexpr const char* kPanel = "Canvas/MissionPopup/Panel/";

class MissionPopupTest : public ScreensTest {
protected:
    // The index counts from 0 over the three missions Boot writes and isn't range-checked here; a
    // negative one would turn into a huge size_t. The container is null until Boot has run. The
    // returned pointer is the catalogue's own entry, which lets a test compare missions by
    // address.
    Scripts::DataAssets::MissionInfo* Mission(int index) {
        return container->MissionInfos()->Missions()[static_cast<std::size_t>(index)].Get();
    }
    // The mission travels as a Ref to the base Object, the same form the sprites and scene objects
    // take in the tests below. The result is null when the popup did not open.
    MissionPopup* ShowMission(int index) {
        return Show<MissionPopup>(PopupNames::MissionPopup,
                                  PopupArgs{Platform::Ref<Platform::Object>(Mission(index))});
    }
    static std::string At(const std::string& path) { return std::string(kPanel) + path; }
};

TEST_F(MissionPopupTest, ItShowsTheMissionNumberOneRowPerTargetAndTheLoadoutIcons) {
    Boot();
    auto* player = container->PlayerInfo();
    // Slot 1 gets weapon 1 and slot 2 is emptied, while slot 0 keeps what it had after Boot. The
    // three buttons then have different icons to show, so an icon drawn on the wrong button is
    // noticed.
    player->SetWeaponInfo(1, container->WeaponInfos()->WeaponsInfos()[1].Get());
    player->SetWeaponInfo(2, nullptr);
    ASSERT_NE(ShowMission(0), nullptr);
    EXPECT_EQ(TextAt(At("Title")), "MISSION #1");  // LevelID 0 is mission 1 on screen
    EXPECT_TRUE(Active(At("Targets/EliminationRow")));
    // Boot gives mission i a count of 4 + i, so mission 0 shows 4.
    EXPECT_EQ(TextAt(At("Targets/EliminationRow/Count")), "4");
    EXPECT_EQ(TextAt(At("Targets/EliminationRow/Caption")), "ENEMIES TO ELIMINATE");
    EXPECT_EQ(SpriteAt(At("HeroButton/Icon")), "HeroIcon0");
    EXPECT_EQ(SpriteAt(At("WeaponButton0/Icon")), "WeaponIcon0");
    EXPECT_EQ(SpriteAt(At("WeaponButton1/Icon")), "WeaponIcon1");
    EXPECT_EQ(SpriteAt(At("WeaponButton2/Icon")), "EmptySlot");  // an empty slot keeps the template's icon
    ExpectCleanLog();
}

TEST_F(MissionPopupTest, AMissionWithoutTargetsShowsNoRow) {
    Boot();
    // Mission 1 is the one Boot writes without target fields. Its LevelID is 1, hence the title
    // number 2.
    ASSERT_NE(ShowMission(1), nullptr);
    EXPECT_EQ(TextAt(At("Title")), "MISSION #2");
    EXPECT_FALSE(Active(At("Targets/EliminationRow")));
    ExpectCleanLog();
}

TEST_F(MissionPopupTest, ItFollowsLoadoutChangesMadeWhileItIsOpen) {
    Boot();
    auto* player = container->PlayerInfo();
    // Slot 2 is emptied before the popup opens, so the weapon icon expected below can come only
    // from the change made while it is open.
    player->SetWeaponInfo(2, nullptr);
    ASSERT_NE(ShowMission(0), nullptr);
    auto* weapons = container->WeaponInfos();
    player->SetWeaponInfo(2, weapons->WeaponsInfos()[2].Get());
    // No frame runs between the setter and this check, so the popup has to redraw the icon while
    // the change is being announced, not on a later update. The hero change below is held to the
    // same rule.
    EXPECT_EQ(SpriteAt(At("WeaponButton2/Icon")), "WeaponIcon2");
    player->SetPlayerHeroInfo(container->HeroInfos()->HeroesInfos()[1].Get());
    EXPECT_EQ(SpriteAt(At("HeroButton/Icon")), "HeroIcon1");
    ExpectCleanLog();
}

TEST_F(MissionPopupTest, TheLoadoutButtonsOpenTheirSelectionWindowsAndStartLoadsTheMissionOnce) {
    Boot();
    ASSERT_NE(ShowMission(2), nullptr);
    // A second show on the open popup (a newer mission) keeps one number, one listener per button.
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::MissionPopup,
                                                          PopupArgs{Platform::Ref<Platform::Object>(Mission(2))});
    Step(2);
    EXPECT_EQ(TextAt(At("Title")), "MISSION #3");
    // The shows above are dropped so that the comparisons below hold just what the button clicks
    // ask for.
    shownPopups.clear();

    ASSERT_TRUE(UiHarness::Click(At("HeroButton")));
    // A listener added twice by the second show would put the name in this list twice and fail the
    // comparison.
    EXPECT_EQ(shownPopups, std::vector<std::string>{"HeroSelectionPopup"});
    // Forty frames of 1/60 s, about 0.67 s, let the window open and play its show tween before it
    // is told to close.
    Step(40, 1.f / 60);
    EventController::Raise<EventMessage::ClosePopupByEnum>(PopupNames::HeroSelectionPopup);
    Step(2);
    ASSERT_TRUE(UiHarness::Click(At("WeaponButton1")));
    // The list was not cleared after the first click, so it holds both requests in order. The 1
    // after the name is the slot argument, taken from the button that was clicked.
    EXPECT_EQ(shownPopups, (std::vector<std::string>{"HeroSelectionPopup", "WeaponSelectionPopup 1"}));
    Step(40, 1.f / 60);
    EventController::Raise<EventMessage::ClosePopupByEnum>(PopupNames::WeaponSelectionPopup);
    Step(2);

    ASSERT_TRUE(UiHarness::Click(At("StartButton")));
    // The scene name comes from the mission's _locationScene, which is "Mission2" for index 2.
    // Comparing the whole list also proves that the other message kinds Boot records were not
    // raised.
    EXPECT_EQ(raised, std::vector<std::string>{"LoadScene Mission2"});
    // Start also has to leave the mission in the catalogue as the current one. This compares
    // addresses, so a copy with equal fields would not pass.
    EXPECT_EQ(container->MissionInfos()->CurrentMissionInfo(), Mission(2));
    ExpectCleanLog();
}

TEST_F(MissionPopupTest, ATargetTypeWithoutARowIsLoggedAndTheOthersStillShow) {
    // The two arrays are read in parallel: type 3 goes with count 9 and type 0 with count 6. The
    // file is written before Boot because Boot mounts the content.
    Write("data/MissionInfo/Odd.asset.json",
          R"({"$id": "data/MissionInfo/Odd", "$type": "MissionInfo",
              "fields": {"LevelID": 0, "_targetTypes": [3, 0], "TargetCounts": [9, 6]}})");
    Boot();
    // The mission is loaded by its id because it is not listed in the MissionInfos catalogue that
    // Boot writes, so Mission(index) can't reach it.
    Platform::Ref<Scripts::DataAssets::MissionInfo> odd = Platform::Assets::LoadAssetBlocking<Scripts::DataAssets::MissionInfo>(
        Platform::AssetReference("data/MissionInfo/Odd"));
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(Show<MissionPopup>(PopupNames::MissionPopup, PopupArgs{Platform::Ref<Platform::Object>(odd.Get())}), nullptr);
    EXPECT_TRUE(Active(At("Targets/EliminationRow")));
    // The count has to be 6 and not 9: skipping the first type must not shift the counts against
    // the types.
    EXPECT_EQ(TextAt(At("Targets/EliminationRow/Count")), "6");
    // ElementsAre with a single matcher demands exactly one error line. ExpectCleanLog can't be
    // used here, as it accepts no errors at all.
    EXPECT_THAT(log->Lines(Platform::LogType::Error),
                testing::ElementsAre(testing::HasSubstr("[MissionPopup]: No target row for the target type")));
}

TEST_F(MissionPopupTest, WithoutAMissionArgumentTheCallersMistakeIsLoggedAndStartDoesNothing) {
    Boot();
    // An integer takes the place of the mission reference. The popup is still expected to open, so
    // the mistake costs the mission and not the window.
    ASSERT_NE(Show<MissionPopup>(PopupNames::MissionPopup, PopupArgs{std::int32_t{4}}), nullptr);
    EXPECT_TRUE(UiHarness::Click(At("StartButton")));
    EXPECT_TRUE(raised.empty());
    // The test asks for at least one error and leaves the exact number open, since both the show
    // and the click come before this check.
    EXPECT_GE(log->CountErrors(), 1);
}

// ---- new item and the tutorials ----

TEST_F(ScreensTest, TheNewItemCardShowsItsLocalizedTitleTheNameAndTheIcon) {
    Boot();
    auto* icon = container->HeroInfos()->HeroesInfos()[1]->CharacterIcon();
    // The arguments are read by position: string-table key, item name, icon. The key
    // "NewHeroOpened" is looked up and appears as "New hero!", while the name is displayed exactly
    // as passed.
    ASSERT_NE(Show<NewItemPopup>(PopupNames::NewItemPopup,
                                 PopupArgs{std::string("NewHeroOpened"), std::string("HeroInfo1"),
                                           Platform::Ref<Platform::Object>(icon)}),
              nullptr);
    EXPECT_EQ(TextAt("Canvas/NewItemPopup/Panel/Title"), "New hero!");
    EXPECT_EQ(TextAt("Canvas/NewItemPopup/Panel/ItemName"), "HeroInfo1");
    EXPECT_EQ(SpriteAt("Canvas/NewItemPopup/Panel/Icon"), "HeroIcon1");
    ASSERT_TRUE(UiHarness::Click("Canvas/NewItemPopup/Panel/OkButton"));
    // Twenty frames of 1/60 s, a third of a second, give the popup time to close before it is
    // looked for.
    Step(20, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::NewItemPopup));
    ExpectCleanLog();
}

TEST_F(ScreensTest, TheShopTutorialLaysItsButtonOverTheRealOneAndItsButtonOpensTheShop) {
    Boot();
    Platform::SceneObject* real = Platform::SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(),
                                                                    "RealShopButton", &canvas->transform());
    auto& rect = static_cast<Platform::RectTransform&>(real->transform());
    // The position is off-centre and the size uneven, so the tutorial's button would hardly line
    // up with it unless it had been moved there.
    rect.anchoredPosition = {-400, -250};
    rect.sizeDelta = {300, 120};
    ASSERT_NE(Show<TutorialShopPopup>(PopupNames::TutorialShopPopup,
                                      PopupArgs{Platform::Ref<Platform::Object>(real)}),
              nullptr);
    const auto* button = dynamic_cast<const Platform::RectTransform*>(
        &UiHarness::Find("Canvas/TutorialShopPopup/ShopButton")->transform());
    const auto* arrow = dynamic_cast<const Platform::RectTransform*>(
        &UiHarness::Find("Canvas/TutorialShopPopup/Arrow")->transform());
    ASSERT_NE(button, nullptr);
    ASSERT_NE(arrow, nullptr);
    // The rectangles are compared in screen space because the two buttons have different parents,
    // which makes their anchored positions not comparable. The tolerance of 0.01 absorbs
    // floating-point rounding.
    const Platform::Rect covered = rect.ScreenRect();
    const Platform::Rect over = button->ScreenRect();
    EXPECT_NEAR(over.x, covered.x, 0.01);
    EXPECT_NEAR(over.y, covered.y, 0.01);
    // The arrow only has to share the horizontal centre. For a covered button at x = 100 and 300
    // wide, the centre of the arrow must lie at 250, whatever its own width.
    EXPECT_NEAR(arrow->ScreenRect().x + arrow->ScreenRect().width / 2, covered.x + covered.width / 2, 0.01);
    shownPopups.clear();
    ASSERT_TRUE(UiHarness::Click("Canvas/TutorialShopPopup/ShopButton"));
    Step(2);
    // Show is not used here, because it would raise the message itself and hide a button that does
    // nothing.
    EXPECT_TRUE(manager->IsPopupOpened(PopupNames::ShopPopup));
    ExpectCleanLog();
}

TEST_F(ScreensTest, TheWeaponChangeTutorialShowsTheIconItIsGiven) {
    Boot();
    auto* icon = container->WeaponInfos()->WeaponsInfos()[2]->WeaponIcon();
    ASSERT_NE(Show<TutorialWeaponChangePopup>(PopupNames::TutorialWeaponChangePopup,
                                              PopupArgs{Platform::Ref<Platform::Object>(icon)}),
              nullptr);
    // The popup is handed a bare sprite and no weapon, so the icon has to come from the argument
    // and not from the player's loadout.
    EXPECT_EQ(SpriteAt("Canvas/TutorialWeaponChangePopup/Panel/WeaponIcon"), "WeaponIcon2");
    ASSERT_TRUE(UiHarness::Click("Canvas/TutorialWeaponChangePopup/Panel/OkButton"));
    Step(20, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::TutorialWeaponChangePopup));
    ExpectCleanLog();
}

}  // namespace
}  // namespace Korvane::Testing
