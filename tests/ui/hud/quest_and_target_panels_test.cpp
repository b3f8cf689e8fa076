/*
 * Runs the quest list and the mission target panel on real scene objects and checks what they
 * draw. In the quest tests a change of quest state reaches the list, which adds or removes lines
 * under one container. In the target tests mission events reach the panel, whose counters show a
 * text such as "3/5". Both fixtures wire their widgets by hand and keep the templates inactive.
 * Tweens move only as frames pass, so each check depends on how many Step calls came before it.
 */
#include <string>

#include "characters/main_character_controller.h"
#include "game_data/quest.h"
#include "platform/content/content.h"
#include "platform/loc/string_tables.h"
#include "platform/tween/tween.h"
#include "tests/ui/hud/hud_fixture.h"
#include "ui/hud/mission_type_ui.h"
#include "ui/hud/quest_ui_manager.h"
#include "world/targets/target_type_rules.h"

namespace Korvane::Testing {
namespace {

using Platform::CanvasGroup;
using Platform::RectTransform;
using Platform::SceneObject;
using Platform::Text;
using Scripts::DataAssets::Quest;
using Scripts::DataAssets::QuestManager;
using Scripts::UI::MissionTypeUI;
using Scripts::UI::MissionTypeUIItem;
using Scripts::UI::QuestUIItem;
using Scripts::UI::QuestUIManager;
using QuestState = Quest::QuestState;

class QuestListTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // A quest stores its name as a table and entry pair, so the text drawn comes from the
        // "Quests" string table added further down; the entry names there must match these two.
        for (const char* name : {"FindTheKey", "OpenTheGate"}) {
            const std::string id = std::string("data/quests/") + name;
            Write(id + ".asset.json",
                  nlohmann::json{{"$id", id},
                                 {"$type", "Quest"},
                                 {"fields", {{"_questName", {{"table", "Quests"}, {"entry", name}}}}}}
                      .dump());
        }
        Write("data/quests/QuestManager.asset.json", R"({"$id": "data/quests/QuestManager", "$type": "QuestManager",
            "fields": {"_quests": [{"$asset": "data/quests/FindTheKey"}, {"$asset": "data/quests/OpenTheGate"}]}})");
        MountLevels(LevelRows());
        engine().Subsystem<Platform::StringTables>().AddTable(
            "en", "Quests", {{"FindTheKey", "Find the key"}, {"OpenTheGate", "Open the gate"}});
        questManager = dynamic_cast<QuestManager*>(Platform::Content::LoadAsset("data/quests/QuestManager"));
        ASSERT_NE(questManager, nullptr);
        // The manager is loaded as an asset, and the test runs its OnAwake by hand before a quest
        // changes state.
        questManager->OnAwake();
        key = questManager->Quests()[0].Get();
        gate = questManager->Quests()[1].Get();

        container = Widget("Quests");
        SceneObject* line = Widget("QuestLine");
        SceneObject* slide = Widget("Slide", line);
        auto* item = line->AddComponent<QuestUIItem>();
        item->_questName = slide->AddComponent<Text>();
        // The slide moves a child while the fade acts on the line's root, so position and alpha
        // are read from two different objects in the tests.
        item->_containerToAnimate = &static_cast<RectTransform&>(slide->transform());
        // A line starts 400 units left of its resting x of 0 and slides in from there.
        item->_appearDisappearPosition = {-400.f, 0.f};
        item->_canvasGroup = line->AddComponent<CanvasGroup>();
        // The template stays outside the container, so Lines() counts just the lines that the list
        // made.
        line->SetActive(false);
        lineTemplate = line;
    }

    QuestUIManager* MakeList() {
        SceneObject* object = SceneObject::Create("QuestList");
        // The object is inactive while its fields are filled, so the list starts up at
        // SetActive(true) with its manager, template and container already in place.
        object->SetActive(false);
        auto* list = object->AddComponent<QuestUIManager>();
        list->_questManager = questManager;
        list->_questTemplate = lineTemplate;
        list->_questsContainer = &container->transform();
        object->SetActive(true);
        return list;
    }
    std::size_t Lines() const { return container->transform().children().size(); }
    QuestUIItem* Line(std::size_t i) const {
        return container->transform().children()[i]->sceneObject().GetComponent<QuestUIItem>();
    }

    QuestManager* questManager = nullptr;
    Quest* key = nullptr;
    Quest* gate = nullptr;
    SceneObject* container = nullptr;
    SceneObject* lineTemplate = nullptr;
};

TEST_F(QuestListTest, AQuestInProgressAtStartGetsItsLineAndTheNewestIsOnTop) {
    // The state changes before the list exists, so this line must come from the list looking at
    // the quests when it starts, not from a notice.
    key->SetQuestState(QuestState::InProgress);
    MakeList();
    Step(1);
    ASSERT_EQ(Lines(), 1u);
    EXPECT_EQ(Line(0)->_questName.Get()->text, "Find the key");
    // No Step follows: the new line is added within the SetQuestState call itself.
    gate->SetQuestState(QuestState::InProgress);
    ASSERT_EQ(Lines(), 2u);
    EXPECT_EQ(Line(0)->BindedQuest(), gate) << "the newest line is drawn first";
    EXPECT_EQ(Line(1)->BindedQuest(), key);
}

TEST_F(QuestListTest, ALineSlidesInAndIsDestroyedAfterItLeaves) {
    QuestUIManager* list = MakeList();
    Step(1);
    key->SetQuestState(QuestState::InProgress);
    ASSERT_EQ(Lines(), 1u);
    QuestUIItem* line = Line(0);
    EXPECT_FLOAT_EQ(line->_canvasGroup.Get()->alpha, 0.f);
    EXPECT_FLOAT_EQ(line->_containerToAnimate.Get()->anchoredPosition.x, -400.f);
    // 70 frames at 64 a second are about 1.09 s, enough for the fade and the slide to finish.
    Step(70, 1.f / 64);
    EXPECT_FLOAT_EQ(line->_canvasGroup.Get()->alpha, 1.f);
    EXPECT_FLOAT_EQ(line->_containerToAnimate.Get()->anchoredPosition.x, 0.f);

    key->SetQuestState(QuestState::Completed);
    // The list drops its record of the line at once, although the object lives on until its fade
    // out ends.
    EXPECT_TRUE(list->QuestItems().empty());
    // Half a second in, the line is partly faded; the 40 frames after that bring the total to
    // 1.125 s, by which time it is destroyed.
    Step(32, 1.f / 64);
    ASSERT_EQ(Lines(), 1u) << "the line is still leaving";
    EXPECT_LT(line->_canvasGroup.Get()->alpha, 1.f);
    Step(40, 1.f / 64);
    EXPECT_EQ(Lines(), 0u) << "a faded line does not stay in the list";
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(QuestListTest, ASecondInProgressNoticeAddsASecondLineAndADisabledListHearsNothing) {
    QuestUIManager* list = MakeList();
    Step(1);
    key->SetQuestState(QuestState::InProgress);
    // The quest is still in progress, so the repeated notice adds another line for it; the list
    // does not merge duplicates.
    questManager->OnQuestChange.Invoke(key);
    EXPECT_EQ(Lines(), 2u);
    list->SetEnabled(false);
    gate->SetQuestState(QuestState::InProgress);
    EXPECT_EQ(Lines(), 2u);
    // Enabling the list again does not make up for the missed notice: gate still has no line, so
    // completing key takes the count from 2 to 1.
    list->SetEnabled(true);
    key->SetQuestState(QuestState::Completed);
    Step(70, 1.f / 64);
    EXPECT_EQ(Lines(), 1u) << "one notice sends one line away";
}

class TargetPanelTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        SceneObject* counter = Widget("Counter");
        auto* item = counter->AddComponent<MissionTypeUIItem>();
        item->_icon = Add<Platform::Image>("Icon", counter);
        item->_targetsCountText = Add<Text>("Count", counter);
        counter->SetActive(false);
        parent = Widget("Targets");
        panel = SceneObject::Create("TargetPanel")->AddComponent<MissionTypeUI>();
        panel->_missionTypeUIItem = counter;
        panel->_parent = &parent->transform();
    }
    MissionTypeUIItem* Counter(std::size_t i) const { return panel->MissionTypeUIItems()[i].Get(); }
    const std::string& CountText(std::size_t i) const { return Counter(i)->_targetsCountText.Get()->text; }

    SceneObject* parent = nullptr;
    MissionTypeUI* panel = nullptr;
};

TEST_F(TargetPanelTest, ThePanelCountsTheKillsOfTheMission) {
    auto* rule = SceneObject::Create("Rule")->AddComponent<Scripts::World::EliminationTargetRules>();
    // The 3 is the number of kills wanted and shows up as the total in "0/3".
    rule->InitializeRules(0, 3);
    rule->FindTargetsAndStartMissionTracking();
    ASSERT_EQ(panel->MissionTypeUIItems().size(), 1u);
    EXPECT_EQ(CountText(0), "0/3");
    for (int kill = 1; kill <= 2; ++kill) {
        // The kill is counted from the event alone, so a null character will do; the cast only
        // gives the null its pointer type.
        EventController::Invoke(EventMessage::OnEnemyDeath,
                                static_cast<Scripts::Characters::MainCharacterController*>(nullptr));
        EXPECT_EQ(CountText(0), std::to_string(kill) + "/3");
    }
}

TEST_F(TargetPanelTest, ACountChangePulsesAndTwoQuickChangesComeBackToRest) {
    // The arguments are the mission type, its target count, the icon and the icon's colour. Types
    // 4 and 7 each get a counter of their own.
    EventController::Raise<EventMessage::SetMissionType>(4, 5, static_cast<Platform::Sprite*>(nullptr),
                                                         Platform::Color{0, 0, 1, 1});
    EventController::Raise<EventMessage::SetMissionType>(7, 2, static_cast<Platform::Sprite*>(nullptr),
                                                         Platform::Color{1, 0, 0, 1});
    ASSERT_EQ(parent->transform().children().size(), 2u);
    EXPECT_EQ(Counter(0)->Icon()->color, (Platform::Color{0, 0, 1, 1}));
    // The second value is how many targets remain, not how many are done: 5 - 2 = 3 gives "3/5",
    // and the counter of type 7 is left alone.
    EventController::Raise<EventMessage::ChangeMissionTypeTargetsCount>(4, 2);
    EXPECT_EQ(CountText(0), "3/5");
    EXPECT_EQ(CountText(1), "0/2");
    Platform::Transform& text = Counter(0)->_targetsCountText.Get()->transform();
    // An eighth of a second lands inside the pulse, while the text is still enlarged.
    Step(8, 1.f / 64);
    EXPECT_GT(text.localScale().x, 1.f);
    // This change arrives in mid-pulse. If the new pulse took the enlarged scale as its rest
    // value, the text would end up larger than 1 after the steps below.
    EventController::Raise<EventMessage::ChangeMissionTypeTargetsCount>(4, 1);
    EXPECT_EQ(CountText(0), "4/5");
    Step(40, 1.f / 64);
    EXPECT_FLOAT_EQ(text.localScale().x, 1.f) << "the pulse always comes back to rest";
    EXPECT_EQ(Counter(0)->_targetsCountText.Get()->color, Platform::Color::White());

    EventController::Raise<EventMessage::ChangeMissionTypeTargetsCount>(9, 0);  // no counter of that type
    EXPECT_EQ(CountText(0), "4/5");
    EXPECT_EQ(CountText(1), "0/2");
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
}  // namespace Korvane::Testing
