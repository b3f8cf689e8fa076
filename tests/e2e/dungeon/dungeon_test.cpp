// The bundled dungeon and daily rewards on a fresh save. The dungeon screen is opened over mission 0's scene
// (the map's own buttons come with the map's content): its card opens the dungeon's levels, the start loads
// "DungeonScene" at level 0, scripted input wins it, and the result popup's button goes to the map. The
// calendar claims day 1, and with the game's clock moved 25 hours on, finds day 2 claimable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fmt/format.h>
#include <string>
#include <vector>

#include "app/run.h"
#include "game_data/asset_container.h"
#include "game_data/dungeon_info.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "platform/core/find.h"
#include "platform/input/input_script.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_harness.h"
#include "tests/e2e/startup/startup_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/tags/tag_extensions.h"
#include "ui/daily_rewards/daily_rewards.h"
#include "ui/dungeons/dungeon_lists.h"
#include "world/dungeon/dungeon_manager.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::HelpfulScripts::DataAssets::PopupNames;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;
using Scripts::Utils::Helpers;

template <class T>
std::vector<T*> All() {
    std::vector<T*> found;
    FindObjectsOfType(found);
    return found;
}

class DungeonRoadTest : public StartupTest {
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
    bool ClickButton(const Button* button) { return button != nullptr && Click(button->sceneObject()); }
    // A refused click says why in the log: what covers the element, or that it is not there.
    // A tap at the element's centre: a list's rows share their template's name, so a path can't tell them apart.
    static bool Click(const SceneObject& object) {
        const auto* rect = dynamic_cast<const RectTransform*>(&object.transform());
        if (rect == nullptr || !object.activeInHierarchy()) return false;
        const Rect area = rect->ScreenRect();
        return UiHarness::Tap({area.x + area.width / 2, area.y + area.height / 2});
    }
    template <class View>
    static View* FirstActive() {
        for (View* view : All<View>())
            if (view->sceneObject().activeInHierarchy()) return view;
        return nullptr;
    }
    static int EnemiesLeft() {
        const Scripts::HelpfulScripts::Tags::TaggedObjectSet* enemies = nullptr;
        if (!Scripts::HelpfulScripts::Tags::TagExtensions::TryFindAllWithTag("EnemiesTag", enemies) || enemies == nullptr)
            return 0;
        return static_cast<int>(enemies->Count());
    }
};

TEST_F(DungeonRoadTest, TheCardOpensTheLevelsTheStartPlaysLevelZeroToItsWinAndTheResultGoesToTheMap) {
    ToMissionZero();
    Show(PopupNames::DungeonModePopup);
    Scripts::UI::DungeonInfoView* card = FirstActive<Scripts::UI::DungeonInfoView>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(ClickButton(card->_button.Get()));
    Step(10, 1.f / 60);
    EXPECT_EQ(FirstActive<Scripts::UI::DungeonInfoView>(), nullptr);  // one list at a time
    ASSERT_NE(FirstActive<Scripts::UI::DungeonLevelView>(), nullptr);
    ASSERT_TRUE(Click(*SceneObject::Find("StartButton")));
    ASSERT_TRUE(RunUntilScene("DungeonScene"));
    Step(30, 1.f / 60);

    auto* manager = FindFirstObjectOfType<Scripts::World::DungeonManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->IsLevelGenerated());
    ASSERT_EQ(EnemiesLeft(), 4);
    // Fire held throughout (it turns the hero to the nearest enemy in reach); walk north into the grunts'
    // sight, let them come, then on to the two idle ones at the far end.
    const std::int64_t at = Time::frameCount();
    std::string script;
    for (const auto& [frame, line] : std::vector<std::pair<int, std::string>>{
             {1, R"("buttons": {"Jump": true})"},
             {100, R"("axes": {"Vertical": 1})"},
             {200, R"("axes": {"Vertical": 0})"},
             {450, R"("axes": {"Vertical": 1})"},
             {620, R"("axes": {"Vertical": 0})"},
             {900, R"("axes": {"Horizontal": 1})"},
             {960, R"("axes": {"Horizontal": -1})"},
             {1080, R"("axes": {"Horizontal": 0})"}})
        script += fmt::format("{{\"frame\": {0}, {1}}}\n", at + frame, line);
    std::string error;
    ASSERT_TRUE(InputScript::LoadLines(script, error)) << error;
    const bool won = engine().RunUntil([&] { return manager->IsCompleted(); }, 3000);
    ASSERT_TRUE(won) << "enemies left: " << EnemiesLeft();

    auto& dungeon = *Scripts::Game::AssetContainer::Instance()->DungeonInfos()->Dungeons()[0].Get();
    EXPECT_TRUE(Helpers::IsDungeonLevelCompleted(dungeon, dungeon.DungeonLevels()[0]));
    EXPECT_EQ(Helpers::GetLastOpenedDungeonLevelID(dungeon), 1);
    Step(200, 1.f / 60);
    const SceneObject* map = SceneObject::Find("MapButton");
    ASSERT_NE(map, nullptr) << "the result popup is not shown";
    ASSERT_TRUE(Click(*map));
    EXPECT_TRUE(RunUntilScene("MapScene"));
}

TEST_F(DungeonRoadTest, DayOneIsClaimedAndTwentyFiveHoursLaterDayTwoIsClaimable) {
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
