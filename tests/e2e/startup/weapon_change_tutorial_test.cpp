/*
 * Plays mission 0 with a second weapon in the loadout and checks that the weapon change tutorial
 * opens once per save. A listener on the popup event counts the requests for that popup, and the
 * helper brings the game past the intro dialogue that holds it back. The save flag and the popup
 * manager confirm the result, and a scene reload then repeats the run on the same save.
 */
#include <string>

#include "game_data/asset_container.h"
#include "game_data/player_info.h"
#include "game_data/weapon_info.h"
#include "platform/save/save_store.h"
#include "platform/ui/ui_harness.h"
#include "tests/e2e/startup/startup_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::Game::AssetContainer;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;
using Scripts::UI::PopupNames;
using Scripts::UI::PopupUIManager;

class WeaponChangeTutorialTest : public StartupTest {
protected:
    // Mission 0 with a second weapon put into slot 1 before its hero spawns, its intro dialogue (shown once per
    // run) tapped through.
    void PlayMissionZeroWithASecondWeapon() {
        // ASSERT leaves only this helper and needs it to return void; the calling test carries on
        // with its own checks.
        ASSERT_TRUE(RunUntilScene("Game"));
        auto* loadout = AssetContainer::Instance()->PlayerInfo();
        for (const auto& weapon : AssetContainer::Instance()->WeaponInfos()->WeaponsInfos())
            if (weapon.Get() != nullptr && weapon.Get()->WeaponName == "Shotgun") loadout->SetWeaponInfo(1, weapon.Get());
        // Fails early if the catalogue has no "Shotgun", because the loop above would then have
        // set nothing.
        ASSERT_NE(loadout->GetWeaponInfo(1), nullptr);
        PopupUIManager* popups = PopupUIManager::Instance();
        const int before = shown;
        // The dialogue may not open, as after a reload in the same run, so running out of time
        // here is not a failure.
        if (engine().RunUntil([&] { return popups->IsPopupOpened(PopupNames::DialoguePopup); }, 300)) {
            EXPECT_EQ(shown, before) << "the tutorial waits for the dialogue to close";
        }
        // At most 20 taps, so a dialogue that never closes can't hang the test.
        for (int tap = 0; tap < 20 && popups->IsPopupOpened(PopupNames::DialoguePopup); ++tap) {
            UiHarness::Click("PopupCanvas/DialoguePopup/SkipButton");
            Step(30, 1.f / 60);
        }
        // One second for the tutorial to open after the dialogue has closed.
        Step(60, 1.f / 60);
    }
    void SetUp() override {
        StartupTest::SetUp();
        EventController::AddListener(EventMessage::ShowPopupByEnum,
                                     std::function<void(PopupNames, PopupArgs)>([this](PopupNames name, PopupArgs args) {
                                         if (name != PopupNames::TutorialWeaponChangePopup) return;
                                         ++shown;
                                         // True only for exactly one argument that holds a live
                                         // object; it keeps the result of the latest request.
                                         withIcon = args.size() == 1 && std::holds_alternative<Ref<Object>>(args[0]) &&
                                                    std::get<Ref<Object>>(args[0]).Get() != nullptr;
                                     }));
    }
    int shown = 0;
    bool withIcon = false;
};

TEST_F(WeaponChangeTutorialTest, AHeroSpawnedWithASecondWeaponSeesTheTutorialOncePerSave) {
    Boot();
    PlayMissionZeroWithASecondWeapon();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(withIcon);
    EXPECT_TRUE(SaveStore::LoadBool("IsWeaponChangeTutorialCompleted", false));
    EXPECT_TRUE(PopupUIManager::Instance()->IsPopupOpened(PopupNames::TutorialWeaponChangePopup));

    // The next spawn of the same save shows nothing.
    EventController::Raise<EventMessage::ReloadScene>();
    // Drops the scenes of the first run, so the list holds only what loads from here on.
    scenes.clear();
    PlayMissionZeroWithASecondWeapon();
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace Korvane::Testing
