/*
 * Takes the tutorial popup through its whole life in a scene that holds only the popup canvas, and
 * checks that the manager, the UI tree and the run report agree about it. A message opens the
 * popup, stepped frames give it time to load and animate, and a click on its button closes it. The
 * report has to exist before the message is raised, or its text would lack the first line.
 */
#include <cstdlib>
#include <memory>
#include <sstream>

#include "app/run_report.h"
#include "platform/assets/assets.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_harness.h"
#include "tests/e2e/content/bundled_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;
using Scripts::UI::PopupNames;
using Scripts::UI::PopupUIManager;

using BundledPopupsTest = BundledContentTest;

TEST_F(BundledPopupsTest, TheTutorialPopupGrowsInItsCloseButtonTakesItAwayAndTheRunReportTellsBoth) {
    ASSERT_TRUE(Content::Mount(BundledContent()));
    // The builder adds nothing, so the canvas instantiated below is the only content of the scene.
    engine().RegisterSceneBuilder("Popups", [](Scene&) {});
    engine().LoadSceneNow("Popups", LoadSceneMode::Single);
    ASSERT_TRUE(Assets::Instantiate(AssetReference("templates/ui/PopupCanvas")));
    ASSERT_EQ(Content::ErrorCount(), 0);
    Step();
    PopupUIManager* manager = PopupUIManager::Instance();
    ASSERT_NE(manager, nullptr);
    // The stream is declared before the report that writes to it, so it also outlives it.
    std::ostringstream out;
    App::RunReport report(out);

    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::TutorialKickPopup, PopupArgs{});
    // Thirty frames of 1/60 are half a second, twice the length of the tween, which leaves room
    // for the load.
    Step(30, 1.f / 60);  // loads, then its show tween plays over a quarter second
    ASSERT_NE(manager->OpenedPopup(PopupNames::TutorialKickPopup), nullptr);
    ASSERT_TRUE(UiHarness::Click("PopupCanvas/TutorialKickPopup/Panel/CloseButton"));
    EXPECT_TRUE(manager->IsPopupOpened(PopupNames::TutorialKickPopup));  // its close tween runs first
    // Twenty frames are a third of a second, enough for the close tween to end and the object to
    // be removed.
    Step(20, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::TutorialKickPopup));
    EXPECT_EQ(UiHarness::Find("PopupCanvas/TutorialKickPopup"), nullptr);
    // An exact match: a repeated, missing or swapped line fails.
    EXPECT_EQ(out.str(), "[run] popup shown: TutorialKickPopup\n[run] popup closed: TutorialKickPopup\n");
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(LogType::Error));
}

}  // namespace
}  // namespace Korvane::Testing
