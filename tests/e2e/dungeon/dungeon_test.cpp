// The bundled dungeon and daily rewards. From the map, the dungeon button opens the dungeon list, its card the
// dungeon's levels, the start loads "DungeonScene" at the current level, scripted input wins it, and the result
// popup's button goes back to the map; the last level is the boss's. The calendar claims day 1, and with the
// game's clock moved 25 hours on, finds day 2 claimable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <fmt/format.h>
#include <string>
#include <vector>

#include "app/run.h"
#include "characters/motor_input_character.h"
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
#include "tests/world/mission/mission_fixture.h"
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
    // Missions 0 to 2 won: the game boots into the map, whose calendar opens by itself on a fresh save.
    void ToTheMap() {
        for (int id = 0; id <= 2; ++id)
            ASSERT_TRUE(SaveStore::SaveBool(GameValuesKeys::Key(GameValues::IsLevelCompleted) + std::to_string(id),
                                            true));
        ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), 3));
        Boot();
        ASSERT_TRUE(RunUntilScene("MapScene"));
        constexpr const char* kClose = "PopupCanvas/DailyRewardsPopup/Panel/CloseButton";
        ASSERT_TRUE(engine().RunUntil([&] { return UiHarness::Find(kClose) != nullptr; }, 300));
        Step(30, 1.f / 60);
        ASSERT_TRUE(UiHarness::Click(kClose));
        ASSERT_TRUE(engine().RunUntil([&] { return UiHarness::Find(kClose) == nullptr; }, 300));
    }
    // From the map's dungeon button through the dungeon's card to the start of its current level.
    void StartTheDungeonFromTheMap() {
        const SceneObject* button = SceneObject::Find("MapDungeonButton");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(Click(*button));
        Step(40, 1.f / 60);
        Scripts::UI::DungeonInfoView* card = FirstActive<Scripts::UI::DungeonInfoView>();
        ASSERT_NE(card, nullptr) << "the dungeon button opened no dungeon list";
        ASSERT_TRUE(ClickButton(card->_button.Get()));
        Step(10, 1.f / 60);
        EXPECT_EQ(FirstActive<Scripts::UI::DungeonInfoView>(), nullptr);  // one list at a time
        ASSERT_NE(FirstActive<Scripts::UI::DungeonLevelView>(), nullptr);
        ASSERT_TRUE(Click(*SceneObject::Find("StartButton")));
        ASSERT_TRUE(RunUntilScene("DungeonScene"));
        // The content and the hero arrive by asynchronous loads: the fight starts from their arrival, not from
        // a frame count that a busy machine would shift.
        ASSERT_TRUE(engine().RunUntil(
            [] {
                auto* manager = FindFirstObjectOfType<Scripts::World::DungeonManager>();
                return manager != nullptr && manager->IsLevelGenerated() && Hero();
            },
            600));
        Step(30, 1.f / 60);
    }
    static bool Hero() { return FindFirstObjectOfType<Scripts::Characters::MotorInputCharacter>() != nullptr; }
    // Fire held throughout (it turns the hero to the nearest enemy in reach) while the stick walks the hero
    // toward the nearest enemy left, stopping in reach: the stick follows the fight, so a fight that a busy
    // machine's loads shift by a few frames is still won.
    bool WinByScriptedPlay(Scripts::World::DungeonManager& manager, int maxFrames) {
        constexpr int kDecisionFrames = 20;
        constexpr float kReach = 6.f;
        for (int spent = 0; spent < maxFrames && !manager.IsCompleted(); spent += kDecisionFrames) {
            Vector2 stick{0.f, 0.f};
            if (const auto* hero = FindFirstObjectOfType<Scripts::Characters::MotorInputCharacter>()) {
                const Vector3 from = hero->transform().position();
                float nearest = std::numeric_limits<float>::max();
                Vector3 toward{0.f};
                for (const SceneObject* enemy : Enemies()) {
                    const Vector3 offset = enemy->transform().position() - from;
                    const float distance = std::hypot(offset.x, offset.z);
                    if (distance < nearest) {
                        nearest = distance;
                        toward = offset;
                    }
                }
                // The camera looks north: the stick's Vertical is +z, its Horizontal +x.
                if (nearest > kReach && nearest < std::numeric_limits<float>::max())
                    stick = Vector2{toward.x / nearest, toward.z / nearest};
            }
            if (!Feed(fmt::format(R"("buttons": {{"Jump": true}}, "axes": {{"Horizontal": {0}, "Vertical": {1}}})", stick.x, stick.y)))
                return false;
            engine().RunUntil([&] { return manager.IsCompleted(); }, kDecisionFrames);
        }
        return manager.IsCompleted();
    }
    // One input line for the next frame (a load replaces what was still pending).
    static bool Feed(const std::string& fields) {
        std::string error;
        const std::string line = fmt::format("{{\"frame\": {0}, {1}}}\n", Time::frameCount() + 1, fields);
        if (InputScript::LoadLines(line, error)) return true;
        ADD_FAILURE() << error;
        return false;
    }
    static std::vector<SceneObject*> Enemies() {
        std::vector<SceneObject*> found;
        const Scripts::HelpfulScripts::Tags::TaggedObjectSet* enemies = nullptr;
        if (Scripts::HelpfulScripts::Tags::TagExtensions::TryFindAllWithTag("EnemiesTag", enemies) && enemies != nullptr)
            for (SceneObject* enemy : *enemies)
                if (enemy != nullptr) found.push_back(enemy);
        return found;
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
    static int EnemiesLeft() { return static_cast<int>(Enemies().size()); }
    static Scripts::DataAssets::DungeonInfo& Dungeon() {
        return *Scripts::Game::AssetContainer::Instance()->DungeonInfos()->Dungeons()[0].Get();
    }
};

TEST_F(DungeonRoadTest, FromTheMapTheCardOpensTheLevelsTheStartPlaysLevelZeroToItsWinAndTheResultGoesToTheMap) {
    ToTheMap();
    StartTheDungeonFromTheMap();
    auto* manager = FindFirstObjectOfType<Scripts::World::DungeonManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->IsLevelGenerated());
    ASSERT_EQ(EnemiesLeft(), 4);
    ASSERT_TRUE(WinByScriptedPlay(*manager, 3000)) << "enemies left: " << EnemiesLeft();

    EXPECT_TRUE(Helpers::IsDungeonLevelCompleted(Dungeon(), Dungeon().DungeonLevels()[0]));
    EXPECT_EQ(Helpers::GetLastOpenedDungeonLevelID(Dungeon()), 1);
    Step(200, 1.f / 60);
    const SceneObject* map = SceneObject::Find("MapButton");
    ASSERT_NE(map, nullptr) << "the result popup is not shown";
    ASSERT_TRUE(Click(*map));
    EXPECT_TRUE(RunUntilScene("MapScene"));
}

// The last level plays the boss's arena: the boss HUD names the boss, wears its shield down, then its health.
TEST_F(DungeonRoadTest, TheBossLevelsHudShowsTheShieldPhaseThenTheHealthPhase) {
    Recorder<std::string> phases(EventMessage::SetBossAttributeName);
    Recorder<std::string> names(EventMessage::SetBossName);
    ToTheMap();
    ASSERT_TRUE(Helpers::SetDungeonCurrentLevel(Dungeon(), Dungeon().DungeonLevels()[2]));
    StartTheDungeonFromTheMap();
    auto* manager = FindFirstObjectOfType<Scripts::World::DungeonManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(SceneObject::Find("Warden"), nullptr) << "the last level plays without its boss";
    ASSERT_TRUE(WinByScriptedPlay(*manager, 5000)) << "enemies left: " << EnemiesLeft();
    ASSERT_EQ(names.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(names.calls[0]), "The Warden");
    std::vector<std::string> order;
    for (const auto& [phase] : phases.calls) order.push_back(phase);
    EXPECT_THAT(order, testing::ElementsAre("Shield", "Health"));
    EXPECT_TRUE(Helpers::IsDungeonLevelCompleted(Dungeon(), Dungeon().DungeonLevels()[2]));
    Step(200, 1.f / 60);  // the boss's completion is written with the level's end
    EXPECT_TRUE(SaveStore::LoadBool("IsBossWasCompletedWarden", false));
    EXPECT_NE(SceneObject::Find("MapButton"), nullptr) << "the result popup is not shown";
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
