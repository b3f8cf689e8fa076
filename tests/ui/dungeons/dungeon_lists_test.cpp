/*
 * Drives the dungeon popup through content files, list templates and the event bus, and checks the
 * rows and buttons that result. StartDungeons writes and mounts the content, loads the start scene
 * and records popup and scene requests; OpenPopup then wires a popup by hand, so it has to run
 * second. Calling InitializePopup without arguments shows the dungeon cards, while passing a
 * dungeon shows that dungeon's levels. The tests step two frames after each switch before they
 * read rows. Progress goes through Helpers into the same dungeon assets that the popup reads.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "platform/core/find.h"
#include "platform/save/save_store.h"
#include "platform/ui/canvas.h"
#include "tests/game_data/game_data_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/dungeons/dungeon_lists.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::DataAssets::DungeonInfo;
using Scripts::DataAssets::DungeonInfos;
using Scripts::HelpfulScripts::DataAssets::PopupNames;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;
using Scripts::UI::DungeonInfoView;
using Scripts::UI::DungeonLevelView;
using Scripts::UI::DungeonModePopup;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;
using Scripts::Utils::Helpers;

// A list template: an adapter on a 300 px viewport with an inactive row carrying `view` and its children.
std::string ListTemplate(const std::string& name, const std::string& adapter, const std::string& row) {
    // The name is used twice: as the last part of the template id, which OpenPopup refers to, and
    // as the root object's name, by which the list count in the last test finds it. The row text
    // must declare the id "row", since itemTemplate points at it. With 200 px rows in a 300 px
    // viewport, only about one and a half rows fit at a time.
    return R"({"$id": "templates/)" + name + R"(", "$type": "Template", "root": {"id": "list", "name": ")" + name +
           R"(", "transform": {"rect": {"sizeDelta": [400, 300]}}, "components": [{"type": "Image"}, {"type": ")" + adapter +
           R"(", "fields": {"itemTemplate": {"$obj": "row"}, "content": {"$obj": "content"}, "viewport": {"$obj": "list"}, "itemSize": 200}}],
        "children": [{"id": "content", "name": "Content", "transform": {"rect": {}}, "children": [)" + row + R"(]}]}})";
}

// "$comp" values name component ids and "$obj" values name object ids inside the template, so an
// id changed here must be changed in the fields too. The button sits on the row itself, while the
// lock is a child that can be switched without hiding the card.
constexpr const char* kCardRow = R"({"id": "row", "name": "Card", "active": false, "transform": {"rect": {"sizeDelta": [400, 200]}},
    "components": [{"type": "Image"}, {"type": "Button", "id": "button"},
                   {"type": "DungeonInfoView", "fields": {"_button": {"$comp": "button"}, "_lockSceneObject": {"$obj": "lock"},
                     "_dungeonName": {"$comp": "name"}}}],
    "children": [{"id": "lock", "name": "Lock"},
                 {"id": "nameObject", "name": "Name", "components": [{"type": "Text", "id": "name"}]}]})";

// The three arrow colours differ so that a test can tell a row's state from its colour alone:
// yellow for the current level, green for a completed one, grey for one not completed. The soft
// currency text sits below the rewards object, so hiding the rewards hides the amount with them.
constexpr const char* kLevelRow = R"({"id": "row", "name": "Level", "active": false, "transform": {"rect": {"sizeDelta": [400, 200]}},
    "components": [{"type": "DungeonLevelView", "fields": {"_levelIDText": {"$comp": "number"}, "_arrowImage": {"$comp": "arrow"},
        "_separateLine": {"$obj": "line"}, "_rewardsSceneObject": {"$obj": "rewards"},
        "_softCurrencySceneObject": {"$obj": "soft"}, "_softCurrencyText": {"$comp": "softText"},
        "_arrowCurrentColor": [1, 1, 0, 1], "_arrowCompletedColor": [0, 1, 0, 1], "_arrowNotCompletedColor": [0.5, 0.5, 0.5, 1]}}],
    "children": [{"id": "numberObject", "name": "Number", "components": [{"type": "Text", "id": "number"}]},
                 {"id": "arrowObject", "name": "Arrow", "components": [{"type": "Image", "id": "arrow"}]},
                 {"id": "line", "name": "Line"},
                 {"id": "rewards", "name": "Rewards", "children": [
                   {"id": "soft", "name": "Soft", "components": [{"type": "Text", "id": "softText"}]}]}]})";

class DungeonListsTest : public GameDataTest {
protected:
    // Two dungeons: "Crypt" opens from mission 3, "Tower" from mission 8; the crypt has four levels, the third
    // without any reward.
    void StartDungeons() {
        WriteCatalogue("HeroInfos", "HeroInfo", "_heroInfos", "HeroName", 1);
        WriteCatalogue("WeaponInfos", "WeaponInfo", "_weaponInfos", "WeaponName", 1);
        WriteCatalogue("MissionInfos", "MissionInfo", "_missions", "", 1);
        WriteStartScene();
        nlohmann::json levels = nlohmann::json::array();
        // The amounts come out as 10, 20, 0 and 40 for ids 0 to 3. The reward type stays 1
        // throughout, so a zero amount is the only thing that marks level 2 as having no reward.
        for (int id = 0; id < 4; ++id)
            levels.push_back({{"LevelID", id}, {"_rewardType", 1}, {"_softCurrencyRewardAmount", id == 2 ? 0 : 10 * (id + 1)}});
        for (const auto& [name, open] : {std::pair{"Crypt", 3}, std::pair{"Tower", 8}})
            Write(std::string("data/dungeons/") + name + ".asset.json",
                  nlohmann::json{{"$id", std::string("data/dungeons/") + name},
                                 {"$type", "DungeonInfo"},
                                 {"name", name},
                                 {"fields", {{"_dungeonName", {{"table", ""}, {"entry", name}}}, {"_levelToOpen", open}, {"_dungeonLevels", levels}}}}
                      .dump());
        // The order here fixes the indices the tests use: Crypt is 0 and Tower is 1, both for
        // Dungeon() and for the cards.
        Write("data/DungeonInfos.asset.json", R"({"$id": "data/DungeonInfos", "$type": "DungeonInfos", "fields": {
            "_dungeons": [{"$asset": "data/dungeons/Crypt"}, {"$asset": "data/dungeons/Tower"}]}})");
        Write("templates/DungeonList.template.json", ListTemplate("DungeonList", "DungeonInfosAdapter", kCardRow));
        Write("templates/LevelList.template.json", ListTemplate("LevelList", "DungeonLevelsAdapter", kLevelRow));
        // All content is written before the mount, and the scene is loaded after it.
        Mount();
        SceneManager::LoadSceneNow("Start");
        // 5 lies between the two opening missions, 3 and 8, so one run covers both a locked and an
        // unlocked card.
        ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), 5));
        // Both listeners only record what was asked for, so a test can count requests and look at
        // their arguments.
        EventController::AddListener(EventMessage::ShowPopupByEnum, std::function<void(PopupNames, PopupArgs)>([this](PopupNames name, PopupArgs args) {
                                         shown.push_back({name, args});
                                     }));
        EventController::AddListener(EventMessage::LoadScene, std::function<void(std::string)>([this](std::string scene) { loads.push_back(scene); }));
    }
    DungeonModePopup& OpenPopup() {
        auto* canvas = SceneObject::CreateWith(std::make_unique<RectTransform>(), "Canvas");
        canvas->AddComponent<Canvas>();
        auto* o = SceneObject::CreateWith(std::make_unique<RectTransform>(), "DungeonModePopup", &canvas->transform());
        // The object stays inactive until every reference below is filled, so whatever the popup
        // does on being enabled finds its parent, templates and buttons in place.
        o->SetActive(false);
        auto* parent = SceneObject::CreateWith(std::make_unique<RectTransform>(), "Lists", &o->transform());
        back = SceneObject::CreateWith(std::make_unique<RectTransform>(), "Back", &o->transform())->AddComponent<Button>();
        start = SceneObject::CreateWith(std::make_unique<RectTransform>(), "Start", &o->transform())->AddComponent<Button>();
        auto* popup = o->AddComponent<DungeonModePopup>();
        popup->_scrollViewParent = Ref<Transform>(&parent->transform());
        popup->_dungeonInfosScrollView = AssetReference("templates/DungeonList");
        popup->_dungeonLevelsScrollView = AssetReference("templates/LevelList");
        popup->_backButton = back;
        popup->_startButton = start;
        o->SetActive(true);
        // Empty arguments choose the list of dungeons, not the levels of one.
        popup->InitializePopup(PopupNames::DungeonModePopup, {});
        Step(2);
        return *popup;
    }
    template <class View>
    static std::vector<View*> Rows() {
        // The counts in the tests expect only rows made from data: two dungeons give two cards,
        // and the template's own inactive row is not among them.
        std::vector<View*> rows;
        FindObjectsOfType(rows);
        return rows;
    }
    // Returns the shared asset itself, not a copy, so progress set on it is what the popup sees.
    // It needs the catalogue loaded by StartDungeons, and the index is not checked: only 0 and 1
    // are valid.
    static DungeonInfo& Dungeon(int index) {
        return *Scripts::Game::AssetContainer::Instance()->DungeonInfos()->Dungeons()[static_cast<std::size_t>(index)].Get();
    }
    struct Shown {
        PopupNames name;
        PopupArgs args;
    };
    std::vector<Shown> shown;
    std::vector<std::string> loads;
    // Set by OpenPopup and null before it; the scene objects own both buttons.
    Button* back = nullptr;
    Button* start = nullptr;
};

// The lock rule is kept as designed: reaching a dungeon's mission shows its lock.
TEST_F(DungeonListsTest, ACardShowsItsLockFromItsMissionOnAndOnlyAnUnlockedCardOpensItsLevels) {
    StartDungeons();
    OpenPopup();
    auto cards = Rows<DungeonInfoView>();
    ASSERT_EQ(cards.size(), 2u);
    // The dungeon list has nothing to go back to and nothing selected to start, so both buttons
    // are hidden.
    EXPECT_FALSE(back->sceneObject().activeSelf());
    EXPECT_FALSE(start->sceneObject().activeSelf());
    for (DungeonInfoView* card : cards) {
        // Clearing before each click ties the count to this card alone. After the loop the vector
        // therefore holds just what the last card, Tower, asked for.
        shown.clear();
        card->_button.Get()->Click();
        const bool locked = card->_lockSceneObject.Get()->activeSelf();
        EXPECT_EQ(shown.size(), locked ? 0u : 1u);
    }
    EXPECT_TRUE(cards[0]->_lockSceneObject.Get()->activeSelf());   // Crypt opens from mission 3
    EXPECT_FALSE(cards[1]->_lockSceneObject.Get()->activeSelf());  // Tower from mission 8
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, PopupNames::DungeonModePopup);
}

TEST_F(DungeonListsTest, TheLevelListShowsEachLevelsStateAndOpensAtTheCurrentLevel) {
    StartDungeons();
    DungeonModePopup& popup = OpenPopup();
    DungeonInfo& crypt = Dungeon(0);
    // Levels 0 and 1 become completed, 2 becomes current and 3 is left untouched, so the four rows
    // cover all three states.
    for (int id : {0, 1}) ASSERT_TRUE(Helpers::SetDungeonLevelCompleted(crypt, crypt.DungeonLevels()[static_cast<std::size_t>(id)], true));
    ASSERT_TRUE(Helpers::SetDungeonCurrentLevel(crypt, crypt.DungeonLevels()[2]));
    popup.InitializePopup(PopupNames::DungeonModePopup, PopupArgs{Ref<Object>(&crypt)});
    Step(2);
    EXPECT_TRUE(back->sceneObject().activeSelf());
    EXPECT_TRUE(start->sceneObject().activeSelf());
    EXPECT_EQ(Rows<DungeonInfoView>().size(), 0u);  // one list at a time

    auto* adapter = popup.ScrollViewInstance()->GetComponent<Scripts::UI::DungeonLevelsAdapter>();
    ASSERT_NE(adapter, nullptr);
    // Four rows of 200 make 800 px, which leaves 500 px to scroll in a 300 px viewport. The offset
    // of 400 is within that, so row 2 can sit exactly at the start.
    EXPECT_FLOAT_EQ(adapter->ScrollPosition(), 2 * 200.f);  // row 2 at the viewport's start
    std::vector<int> seen;
    // Rows outside the viewport may have no holder, so they are skipped here and the list of seen
    // ids proves later that none was missed.
    auto check = [&](int id) {
        auto* holder = adapter->GetViewsHolderIfVisible(id);
        if (holder == nullptr) return;
        seen.push_back(id);
        DungeonLevelView& row = *holder->DungeonLevelView.Get();
        SCOPED_TRACE(id);
        const Color expected = id == 2 ? Color{1, 1, 0, 1} : id < 2 ? Color{0, 1, 0, 1} : Color{0.5f, 0.5f, 0.5f, 1};
        EXPECT_EQ(row._arrowImage.Get()->color, expected);
        // The last row has no next level to point to, so its arrow is hidden, though its colour is
        // still checked.
        EXPECT_EQ(row._arrowImage.Get()->sceneObject().activeSelf(), id != 3);
        EXPECT_EQ(row._rewardsSceneObject.Get()->activeSelf(), id != 2);  // level 2 has no reward at all
        // Row 2 is the only one expected without its line; it is both the current level and the
        // one with no reward.
        EXPECT_EQ(row._separateLine.Get()->activeSelf(), id != 2);
        // Takes what follows the last space, so a label before the number does not matter. Without
        // a space, rfind gives npos, adding 1 wraps to 0 and the whole text is compared. Ids count
        // from 0 and the shown numbers from 1.
        EXPECT_EQ(row._levelIDText.Get()->text.substr(row._levelIDText.Get()->text.rfind(' ') + 1), std::to_string(id + 1));
    };
    for (int id = 0; id < 4; ++id) check(id);
    // At offset 400 the viewport spans 400 to 700, which is rows 2 and 3; at 0 it spans 0 to 300,
    // which is rows 0 and 1. The two passes together reach every row.
    adapter->ScrollTo(0);
    for (int id = 0; id < 4; ++id) check(id);
    // A row can be met in both passes, and unique drops only neighbouring duplicates, so the ids
    // are sorted first.
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(DungeonListsTest, BackAndForthKeepsOneListAndTheButtonsActOnce) {
    StartDungeons();
    DungeonModePopup& popup = OpenPopup();
    DungeonInfo& tower = Dungeon(1);
    // Counts list roots by their template names. Objects already marked for destruction are left
    // out, because they may still exist for a while after a switch.
    auto lists = [] {
        int n = 0;
        Engine::Current().ForEachSceneObject([&](SceneObject& o) {
            if (!o.IsDestroyRequested() && (o.name() == "DungeonList" || o.name() == "LevelList")) ++n;
        }, true);
        return n;
    };
    // The second round starts from what the first one left, so a list that is not removed would
    // show up as a count of 2.
    for (int round = 0; round < 2; ++round) {
        popup.InitializePopup(PopupNames::DungeonModePopup, PopupArgs{Ref<Object>(&tower)});
        Step(2);
        EXPECT_EQ(lists(), 1);
        EXPECT_EQ(popup.SelectedDungeonInfo(), &tower);
        back->Click();
        Step(2);
        EXPECT_EQ(lists(), 1);
        EXPECT_EQ(Rows<DungeonInfoView>().size(), 2u);
        popup.InitializePopup(PopupNames::DungeonModePopup, {});  // the list again, without arguments
        Step(2);
    }
    // The start plays the selected dungeon at its last opened level, once however often it is tapped.
    popup.InitializePopup(PopupNames::DungeonModePopup, PopupArgs{Ref<Object>(&tower)});
    Step(2);
    // Level 1 is not the first one, so the final check can tell the stored level from a default of
    // 0.
    ASSERT_TRUE(Helpers::SetDungeonCurrentLevel(tower, tower.DungeonLevels()[1]));
    start->Click();
    start->Click();
    EXPECT_EQ(loads, std::vector<std::string>{"DungeonScene"});
    auto* catalogue = Scripts::Game::AssetContainer::Instance()->DungeonInfos();
    // The load request carries only a scene name; the choice of dungeon and level is read from the
    // catalogue.
    EXPECT_EQ(catalogue->CurrentDungeonInfo(), &tower);
    ASSERT_NE(tower.CurrentDungeonLevel(), nullptr);
    EXPECT_EQ(tower.CurrentDungeonLevel()->LevelID, 1);
}

}  // namespace
}  // namespace Korvane::Testing
