// The bundled dungeon, played as a player plays it by the scripted input beside this file: from the map, the
// dungeon button opens the dungeon list, its card the dungeon's levels, the start loads "DungeonScene" at the
// current level, the fight wins it, and the result popup's button goes back to the map; the last level is the
// boss's, whose phases reach the boss HUD in order. And the calendar in a running game: day 1 claimed, and with
// the game's clock moved 25 hours on, day 2 claimable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/run.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "platform/core/find.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_harness.h"
#include "tests/e2e/startup/startup_fixture.h"
#include "tests/support/game_run.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/daily_rewards/daily_rewards.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using namespace Trace;
using Scripts::HelpfulScripts::DataAssets::PopupNames;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;
using Scripts::Utils::Helpers;

constexpr int kFrames = 2100;  // the script's last tap, MAP on the result popup, is at frame 2000
constexpr std::uint64_t kSeed = 7;

class DungeonRunTest : public ScratchFolderTest {
protected:
    DungeonRunTest() : ScratchFolderTest("korvane_dungeon_") {}

    // Missions 0 to 2 won: the game boots into the map.
    GameRun PlayFromTheMap() {
        SeedMissionsWon(dir / "save", 2);
        App::RunOptions options = BundledRun(dir, kFrames, kSeed);
        options.inputFile = SourceDir() / "tests" / "e2e" / "dungeon" / "dungeon.input.jsonl";
        return PlayGame(options);
    }
    static std::function<bool(const Json&)> Popup(std::string event, std::string name) {
        return [=](const Json& entry) {
            return entry.value("kind", "") == "popup" && entry.value("event", "") == event &&
                   entry.value("popup", "") == name;
        };
    }
};

TEST_F(DungeonRunTest, FromTheMapTheCardOpensTheLevelsTheStartPlaysLevelZeroToItsWinAndTheResultGoesToTheMap) {
    const GameRun run = PlayFromTheMap();
    ASSERT_EQ(run.exit, 0);
    EXPECT_THAT(run.Errors(), testing::IsEmpty());
    EXPECT_THAT(run.Scenes(), testing::ElementsAre("StartScene", "MapScene", "DungeonScene", "MapScene"));
    EXPECT_THAT(run.Collect(ProgressionOrPopup),
                testing::ElementsAre("PopupOpened DailyRewardsPopup", "PopupClosed DailyRewardsPopup",
                                     "PopupOpened DungeonModePopup", "PopupOpened DungeonModePopup",
                                     "Start Dungeon_0", "Complete Dungeon_0",
                                     "PopupOpened DungeonLevelCompletedPopup",
                                     "PopupOpened DailyRewardsPopup"))  // the map again, day 1 still unclaimed
        << "the dungeon list, then its card's levels";
    EXPECT_THAT(run.Collect(Raised("OnEnemyDeath")), testing::SizeIs(4)) << "the dungeon's target: four enemies";
    const auto result = run.NthFrame(1, Popup("PopupOpened", "DungeonLevelCompletedPopup"));
    ASSERT_TRUE(result.has_value());
    const auto saved = run.SaveAt(*result);
    ASSERT_TRUE(saved.contains("IsDungeonLevelCompleted_The Crypt_0"));
    EXPECT_EQ(saved.at("IsDungeonLevelCompleted_The Crypt_0"), true);
    EXPECT_EQ(saved.at("LastOpenedDungeonLevelID_The Crypt"), 1);
    EXPECT_EQ(saved.at("SoftCurrency"), 150) << "the level's pay, pickups not counted";
    EXPECT_EQ(saved.at("ExpPoints"), 50);
}

TEST_F(DungeonRunTest, TheBossLevelsHudShowsTheShieldPhaseThenTheHealthPhaseAndTheBeatenBossIsKept) {
    SeedSave(dir / "save", "LastOpenedDungeonLevelID_The Crypt", "2", "int");
    const GameRun run = PlayFromTheMap();
    ASSERT_EQ(run.exit, 0);
    EXPECT_THAT(run.Errors(), testing::IsEmpty());
    EXPECT_THAT(run.Collect(ProgressionOrPopup), testing::Contains("Complete Dungeon_2"));
    EXPECT_THAT(run.Collect(Raised("SetBossName")), testing::ElementsAre(R"(["The Warden"])"));
    EXPECT_THAT(run.Collect(Raised("SetBossAttributeName")), testing::ElementsAre(R"(["Shield"])", R"(["Health"])"));
    // The shield bar is fed until the shield is gone, then the health bar until the boss falls.
    const auto lastShield = run.NthFrame(static_cast<int>(run.Collect(Raised("SetBossAttributeShield")).size()),
                                         [](const Json& e) { return e.value("message", "") == "SetBossAttributeShield"; });
    const auto firstHealth =
        run.NthFrame(1, [](const Json& e) { return e.value("message", "") == "SetBossAttributeHealth"; });
    ASSERT_TRUE(lastShield && firstHealth);
    EXPECT_LE(*lastShield, *firstHealth);
    EXPECT_THAT(run.Collect(Raised("SetBossAttributeHealth")), testing::Contains("[0.0,0.0]"))
        << "the health bar is emptied at the boss's fall";
    const auto result = run.NthFrame(1, Popup("PopupOpened", "DungeonLevelCompletedPopup"));
    ASSERT_TRUE(result.has_value());
    const auto saved = run.SaveAt(*result);
    ASSERT_TRUE(saved.contains("IsDungeonLevelCompleted_The Crypt_2") && saved.contains("IsBossWasCompletedWarden"));
    EXPECT_EQ(saved.at("IsDungeonLevelCompleted_The Crypt_2"), true);
    EXPECT_FALSE(saved.contains("LastOpenedDungeonLevelID_The Crypt")) << "the last level stays current";
    EXPECT_EQ(saved.at("IsBossWasCompletedWarden"), true);
}

class CalendarTest : public StartupTest {
protected:
    void ToMissionZero() {
        Boot();
        ASSERT_TRUE(RunUntilScene("Game"));
        Step(30, 1.f / 60);
    }
    void Show(PopupNames popup) {
        EventController::Raise<EventMessage::ShowPopupByEnum>(popup, PopupArgs{});
        Step(40, 1.f / 60);
    }
    // A tap at the element's centre: a list's rows share their template's name, so a path can't tell them apart.
    static bool ClickButton(const Button* button) {
        if (button == nullptr) return false;
        const auto* rect = dynamic_cast<const RectTransform*>(&button->sceneObject().transform());
        if (rect == nullptr || !button->sceneObject().activeInHierarchy()) return false;
        const Rect area = rect->ScreenRect();
        return UiHarness::Tap({area.x + area.width / 2, area.y + area.height / 2});
    }
    template <class T>
    static std::vector<T*> All() {
        std::vector<T*> found;
        FindObjectsOfType(found);
        return found;
    }
};

TEST_F(CalendarTest, DayOneIsClaimedAndTwentyFiveHoursLaterDayTwoIsClaimable) {
    ToMissionZero();
    const Scripts::HelpfulScripts::Utils::UtcTime start(std::chrono::seconds(1'750'000'000));
    App::SetGameClock(start);
    Show(PopupNames::DailyRewardsPopup);
    const int soft = SaveStore::LoadInt(GameValuesKeys::Key(GameValues::SoftCurrency), 0);
    Scripts::UI::DailyRewardView* first = nullptr;
    for (Scripts::UI::DailyRewardView* day : All<Scripts::UI::DailyRewardView>())
        if (day->_claimButton.Get() != nullptr && day->_claimButton->sceneObject().activeInHierarchy()) first = day;
    ASSERT_NE(first, nullptr) << "no day is claimable on a fresh calendar";
    ASSERT_TRUE(ClickButton(first->_claimButton.Get()));
    Step(5, 1.f / 60);
    EXPECT_TRUE(Helpers::IsDailyRewardClaimed(0));
    EXPECT_EQ(SaveStore::LoadInt(GameValuesKeys::Key(GameValues::CurrentDailyRewardDayID), 0), 1);
    EXPECT_EQ(SaveStore::LoadInt(GameValuesKeys::Key(GameValues::SoftCurrency), 0), soft + 100);

    App::SetGameClock(start + std::chrono::hours(25));
    EventController::Raise<EventMessage::LoadScene>(std::string("Game"));
    Step(120, 1.f / 60);
    Show(PopupNames::DailyRewardsPopup);
    Scripts::UI::DailyRewardView* claimable = nullptr;
    for (Scripts::UI::DailyRewardView* day : All<Scripts::UI::DailyRewardView>())
        if (day->_claimButton.Get() != nullptr && day->_claimButton->sceneObject().activeInHierarchy()) claimable = day;
    ASSERT_NE(claimable, nullptr) << "no day is claimable 25 hours on";
    ASSERT_TRUE(ClickButton(claimable->_claimButton.Get()));
    Step(5, 1.f / 60);
    EXPECT_TRUE(Helpers::IsDailyRewardClaimed(1));
    EXPECT_EQ(SaveStore::LoadInt(GameValuesKeys::Key(GameValues::SoftCurrency), 0), soft + 250);
}

}  // namespace
}  // namespace Korvane::Testing
