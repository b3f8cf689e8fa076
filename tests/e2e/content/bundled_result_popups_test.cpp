/*
 * Opens the level-completed and level-failed popups on the bundled canvas and checks which message
 * their buttons raise. The fixture builds an otherwise empty scene, finds the popup manager and
 * records the scene messages in one list. Each test raises a popup message, waits until the button
 * has grown to full size, clicks it and compares the list. The time scale is shared by the tests,
 * so teardown puts it back.
 */
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/core/scene.h"
#include "platform/save/save_store.h"
#include "platform/time/time.h"
#include "platform/ui/ui_harness.h"
#include "tests/e2e/content/bundled_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/internet_time.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;
using Scripts::UI::PopupNames;
using Scripts::UI::PopupUIManager;

class BundledResultPopupsTest : public BundledContentTest {
protected:
    // The listeners write both kinds of message into one list, a load as its scene name and a
    // reload as "reload", so a test sees their number and order. They are added last, so nothing
    // from the setup before them is recorded.
    void SetUp() override {
        BundledContentTest::SetUp();
        ASSERT_TRUE(Content::Mount(BundledContent()));
        engine().RegisterSceneBuilder("Results", [](Scene&) {});
        engine().LoadSceneNow("Results", LoadSceneMode::Single);
        ASSERT_TRUE(Assets::Instantiate(AssetReference("templates/ui/PopupCanvas")));
        Step();
        manager = PopupUIManager::Instance();
        ASSERT_NE(manager, nullptr);
        EventController::AddListener(
            EventMessage::LoadScene,
            std::function<void(std::string)>([this](std::string scene) { raised.push_back(scene); }));
        EventController::AddListener(EventMessage::ReloadScene,
                                     std::function<void()>([this] { raised.push_back("reload"); }));
    }
    // One test stops the time scale; without the reset the tests that follow in the same process
    // could start with frozen time.
    void TearDown() override {
        Time::SetTimeScale(1);
        BundledContentTest::TearDown();
    }
    // Being active is not enough, because the controls grow in by their scale: a button at half
    // size (x = 0.5) is not yet shown. Only the object's own scale is tested, while the active
    // check takes in its parents.
    static bool Shown(const std::string& path) {
        const SceneObject* object = UiHarness::Find(path);
        return object != nullptr && object->activeInHierarchy() && object->transform().localScale().x > 0.99f;
    }

    PopupUIManager* manager = nullptr;
    std::vector<std::string> raised;
};

TEST_F(BundledResultPopupsTest, TheLevelCompletedScreenCountsItsRewardsAndItsContinueLeavesForTheMap) {
    // A reward claimed just now: the bundled content has no daily-rewards popup yet.
    ASSERT_TRUE(SaveStore::SaveLong("DailyRewardsClaimTime",
                                    Scripts::HelpfulScripts::Utils::InternetTime::UnixSecondsNow()));
    // With scaled time stopped, the screen has to count and animate on unscaled time; if it did
    // not, the button would not appear and RunUntil would use up its 600 frames.
    Time::SetTimeScale(0);
    EventController::Raise<EventMessage::ShowPopupByEnum>(
        PopupNames::LevelCompletedPopup, PopupArgs{std::int32_t{30}, std::int32_t{2}, std::int32_t{20}});
    const std::string button = "PopupCanvas/LevelCompletedPopup/Panel/ContinueButton";
    EXPECT_TRUE(engine().RunUntil([&] { return Shown(button); }, 600));
    // Shown is already true just above 0.99 of the full size, so a few more frames let the
    // animation settle before the click.
    Step(30);
    ASSERT_TRUE(UiHarness::Click(button));
    EXPECT_EQ(raised, (std::vector<std::string>{"MapScene"}));  // no mission catalogue in this scene
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(LogType::Error));
}

TEST_F(BundledResultPopupsTest, TheLevelFailedScreenShowsItsRetryAfterTwoSecondsAndTheRetryReloads) {
    EventController::Raise<EventMessage::SetPopupInQueueByEnum>(PopupNames::LevelFailedPopup, PopupArgs{});
    const std::string retry = "PopupCanvas/LevelFailedPopup/Panel/RetryButton";
    // Sixty frames of 1/60 are one second, half of the retry's delay: the revive button must be at
    // full size by then and the retry button not yet.
    Step(60, 1.f / 60);
    EXPECT_FALSE(Shown(retry));
    EXPECT_TRUE(Shown("PopupCanvas/LevelFailedPopup/Panel/ReviveAdsButton"));
    // The limit of 120 frames also bounds the delay from above, so a retry that comes far too late
    // fails.
    EXPECT_TRUE(engine().RunUntil([&] { return Shown(retry); }, 120));
    Step(30);
    ASSERT_TRUE(UiHarness::Click(retry));
    // Exactly one reload and no scene load may have been recorded.
    EXPECT_EQ(raised, (std::vector<std::string>{"reload"}));
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(LogType::Error));
}

}  // namespace
}  // namespace Korvane::Testing
