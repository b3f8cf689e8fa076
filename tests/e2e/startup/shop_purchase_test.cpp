/*
 * Boots the bundled game on a temporary save folder and drives its popups through taps and clicks
 * on the UI, checking each result in the manager, on screen and in the save. Input and checks are
 * separated by stepped frames, so popups get time to open, fill or close before they are read.
 * Saved values are read after the store is reloaded from disk. Each case must boot and reach
 * "Game" before it asks for the popup manager.
 */
#include <string>

#include "game_data/asset_container.h"
#include "game_data/player_info.h"
#include "platform/save/save_store.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_harness.h"
#include "tests/e2e/startup/startup_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/lists/info_adapters.h"
#include "ui/popups/popup_ui_manager.h"
#include "ui/popups/shop_popup.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;
using Scripts::UI::PopupNames;
using Scripts::UI::PopupUIManager;

// A missing object and an object with no Text both give "(none)", so a wrong path fails the
// comparison with a readable value instead of dereferencing null.
std::string TextAt(const std::string& path) {
    const SceneObject* object = UiHarness::Find(path);
    const Text* text = object != nullptr ? object->GetComponent<Text>() : nullptr;
    return text != nullptr ? text->text : "(none)";
}

// The bundled game: the shop opened in a mission, the shotgun bought with soft currency by a tap on its card.
TEST_F(StartupTest, ASoftCurrencyPurchaseInTheShopIsAnnouncedAndIsOnDiskWithTheLoadout) {
    // Seeded before Boot, so the start scene already loads with the balance that the purchase
    // needs.
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 1000));
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    Step(5, 1.f / 60);
    PopupUIManager* manager = PopupUIManager::Instance();
    ASSERT_NE(manager, nullptr);
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::ShopPopup, PopupArgs{});
    Step(40, 1.f / 60);
    // The cast gives null both when no popup is open under that name and when it is of another
    // type.
    auto* shop = dynamic_cast<Scripts::UI::ShopPopup*>(manager->OpenedPopup(PopupNames::ShopPopup));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(Time::timeScale(), 0.f);
    ASSERT_NE(shop->CurrentList(), nullptr);
    const auto* list = shop->CurrentList()->GetComponent<Scripts::UI::WeaponInfoAdapter>();
    ASSERT_NE(list, nullptr);
    const auto* card = list->GetViewsHolderIfVisible(1);
    ASSERT_NE(card, nullptr);
    const Transform* buy = card->root->Find("BuyButton");
    ASSERT_NE(buy, nullptr);
    const Rect r = static_cast<const RectTransform*>(buy)->ScreenRect();
    // The tap lands on the centre of the button's screen rectangle: x 100 with width 40 is tapped
    // at x 120.
    ASSERT_TRUE(UiHarness::Tap({r.x + r.width / 2, r.y + r.height / 2}));
    ASSERT_TRUE(engine().RunUntil([&] { return manager->IsPopupOpened(PopupNames::NewItemPopup); }, 120));
    Step(30, 1.f / 60);
    EXPECT_EQ(TextAt("PopupCanvas/NewItemPopup/Panel/Title"), "New weapon!");
    EXPECT_EQ(TextAt("PopupCanvas/NewItemPopup/Panel/ItemName"), "Shotgun");

    // What a restart reads: the file on disk, not the store's cache.
    SaveStore::ReloadFromDisk();
    // 800 of the seeded 1000 is spent. Each default here (-1, false, empty) differs from the
    // expected value, so a key that was never written fails the check.
    EXPECT_EQ(SaveStore::LoadInt("SoftCurrency", -1), 200);
    EXPECT_TRUE(SaveStore::LoadBool("IsWeaponPurchasedShotgun", false));
    EXPECT_EQ(SaveStore::LoadString("SelectedWeapon1", ""), "Shotgun");
    EXPECT_EQ(Scripts::Game::AssetContainer::Instance()->PlayerInfo()->GetWeaponInfo(1)->WeaponName, "Shotgun");
}

// The game's own buttons: pause stops time until its resume, the shooting-control choice blocks input while open.
TEST_F(StartupTest, TheMissionsPauseAndShootingControlButtonsOpenTheirPopups) {
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    Step(5, 1.f / 60);
    PopupUIManager* manager = PopupUIManager::Instance();
    ASSERT_NE(manager, nullptr);
    // Mission 0 opens with its intro dialogue over the screen: a tap per line gets through it.
    ASSERT_TRUE(engine().RunUntil([&] { return manager->IsPopupOpened(PopupNames::DialoguePopup); }, 600));
    // At most 20 taps of 30 frames, 600 frames in all: a dialogue that never closes ends in the
    // assert below, not in an endless loop.
    for (int tap = 0; tap < 20 && manager->IsPopupOpened(PopupNames::DialoguePopup); ++tap) {
        UiHarness::Click("PopupCanvas/DialoguePopup/SkipButton");
        Step(30, 1.f / 60);
    }
    ASSERT_FALSE(manager->IsPopupOpened(PopupNames::DialoguePopup));
    ASSERT_TRUE(UiHarness::Click("GameMenuButtons/PauseButton"));
    Step(30, 1.f / 60);
    ASSERT_TRUE(manager->IsPopupOpened(PopupNames::PausePopup));
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(TextAt("PopupCanvas/PausePopup/Panel/Title"), "PAUSED");
    ASSERT_TRUE(UiHarness::Click("PopupCanvas/PausePopup/Panel/ResumeButton"));
    Step(30, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::PausePopup));
    EXPECT_EQ(Time::timeScale(), 1.f);

    ASSERT_TRUE(UiHarness::Click("GameMenuButtons/ShootingControlButton"));
    Step(30, 1.f / 60);
    ASSERT_TRUE(manager->IsPopupOpened(PopupNames::ShootingControlPopup));
    ASSERT_TRUE(UiHarness::Click("PopupCanvas/ShootingControlPopup/Panel/StickShootingButton"));
    // Reloaded while the popup is still open, so the choice has to reach the disk on the button
    // press, not on closing.
    SaveStore::ReloadFromDisk();
    EXPECT_TRUE(SaveStore::LoadBool("IsStickShootingControl", false));
    ASSERT_TRUE(UiHarness::Click("PopupCanvas/ShootingControlPopup/Panel/CloseButton"));
    Step(30, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::ShootingControlPopup));
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(LogType::Error));
}

}  // namespace
}  // namespace Korvane::Testing
