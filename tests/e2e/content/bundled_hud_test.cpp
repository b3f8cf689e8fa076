// The bundled HUD, dialogue popup, intro and boss: the Game scene's HUD template follows the bus alone, mission
// 0's level opens the intro, a tap per line takes it through and its last marker starts the first quest on the
// quest list; the boss template feeds the boss block phase by phase.
#include <string>

#include "characters/attributes.h"
#include "game_data/quest.h"
#include "game_data/world_state.h"
#include "platform/assets/assets.h"
#include "platform/core/scene.h"
#include "platform/loc/string_tables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_harness.h"
#include "tests/e2e/content/bundled_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/hud/quest_ui_manager.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::HelpfulScripts::DataAssets::AttributeNames;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::UI::PopupNames;
using Scripts::UI::PopupUIManager;

// Each test starts in a scene whose builder adds nothing and instantiates the templates it needs,
// so the order in which they are made is part of the test.
class BundledHudTest : public BundledContentTest {
protected:
    // The content is mounted before any template is asked for, and the scene's builder is
    // registered before the scene is loaded by that name. At least one string table entry must
    // load, so missing texts stop the test here and not later as wrong labels.
    void SetUp() override {
        BundledContentTest::SetUp();
        ASSERT_TRUE(Content::Mount(BundledContent()));
        ASSERT_GT(engine().Subsystem<StringTables>().LoadFromDirectory(BundledContent()), 0);
        engine().RegisterSceneBuilder("Hud", [](Scene&) {});
        engine().LoadSceneNow("Hud", LoadSceneMode::Single);
    }
    // A missing object or Text gives a marker string with the path, so a failed comparison tells
    // which element was not found.
    static std::string TextAt(const std::string& path) {
        SceneObject* object = UiHarness::Find(path);
        const Text* text = object != nullptr ? object->GetComponent<Text>() : nullptr;
        return text != nullptr ? text->text : "<missing " + path + ">";
    }
    // A missing object counts as inactive, so a false result alone does not prove that the path
    // exists; the boss test expects its paths active before it expects them hidden.
    static bool ActiveAt(const std::string& path) {
        SceneObject* object = UiHarness::Find(path);
        return object != nullptr && object->activeInHierarchy();
    }
};

TEST_F(BundledHudTest, TheHudFollowsTheBusAlone) {
    ASSERT_TRUE(Assets::Instantiate(AssetReference("templates/ui/GameHud")));
    ASSERT_EQ(Content::ErrorCount(), 0);
    Step(2);
    EventController::Raise<EventMessage::SetPlayerHealthAttribute>(37.2f, 100.f);
    EventController::Raise<EventMessage::SetPlayerShieldAttribute>(5.f, 20.f);
    // Health is rounded up: 37.2 reads 38, where the nearest whole number would be 37. No frame is
    // stepped after the Raise, so the text has to be written within that call.
    EXPECT_EQ(TextAt("GameHud/HealthBar/HealthText"), "38/100 HP");
    EXPECT_TRUE(ActiveAt("GameHud/ShieldPlate"));
    EXPECT_EQ(TextAt("GameHud/ShieldPlate/ShieldText"), "5/20 SP");
    EventController::Raise<EventMessage::SetAbilityUI>(1, static_cast<Sprite*>(nullptr), Color::White());
    // The message for slot 1 shows its button even with a null sprite; slot 0 has had no message
    // and stays hidden.
    EXPECT_TRUE(ActiveAt("GameHud/AbilityButton1"));
    EXPECT_FALSE(ActiveAt("GameHud/AbilityButton0"));
    EventController::Raise<EventMessage::ReloadAbility>(1, 1.f);
    // Thirty frames of 1/60 s are half of the one-second reload, so the fill should be near 0.5.
    // The band around it leaves room for a few frames either way.
    Step(30, 1.f / 60);
    const float fill = UiHarness::Find("GameHud/AbilityButton1/ReloadPlate")->GetComponent<Image>()->fillAmount;
    EXPECT_GT(fill, 0.3f);
    EXPECT_LT(fill, 0.7f);
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(1500, false);
    EXPECT_EQ(TextAt("GameHud/SoftCurrencyPlate/SoftCurrencyText"), "1,500");
    // The test has raised no experience message, so this is the text the HUD starts with.
    EXPECT_EQ(TextAt("GameHud/ExperienceBar/PointsText"), "0/100");
    EXPECT_TRUE(ActiveAt("GameHud/AutoShootingMarker"));
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(LogType::Error));
}

TEST_F(BundledHudTest, MissionZeroOpensTheIntroATapPerLineEndsItAndTheFirstQuestShows) {
    auto* quests = dynamic_cast<Scripts::DataAssets::QuestManager*>(Content::LoadAsset("data/quests/QuestManager"));
    ASSERT_NE(quests, nullptr);
    // The quest manager is a loaded asset and not an object in the scene; the test wakes it by
    // hand before the HUD, popups and level are made.
    quests->OnAwake();
    ASSERT_TRUE(Assets::Instantiate(AssetReference("templates/ui/GameHud")));
    ASSERT_TRUE(Assets::Instantiate(AssetReference("templates/ui/PopupCanvas")));
    Step(2);
    // The level comes last, after two frames for the HUD and the popup canvas, because it opens
    // the dialogue, which needs the popup manager and hides the HUD.
    ASSERT_TRUE(Assets::Instantiate(AssetReference("templates/levels/Level_0")));
    ASSERT_EQ(Content::ErrorCount(), 0);
    Step(10, 1.f / 60);
    PopupUIManager* manager = PopupUIManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->IsPopupOpened(PopupNames::DialoguePopup));
    // The HUD is hidden by disabling its Canvas while its object stays, so this pointer is read
    // again once the dialogue has closed.
    const Canvas* hud = UiHarness::Find("GameHud")->GetComponent<Canvas>();
    EXPECT_FALSE(hud->enabled()) << "the HUD is away while the dialogue runs";
    // Two seconds of game time let the first line run as far as its marker, which brings in the
    // talking head.
    Step(120, 1.f / 60);
    EXPECT_EQ(TextAt("PopupCanvas/DialoguePopup/Panel/ActorName"), "Guide");
    EXPECT_NE(UiHarness::Find("PopupCanvas/DialoguePopup/TalkingHead")->transform().children().size(), 0u)
        << "the first line's marker shows the guide's head";
    // One tap moves on by one line and does not end the dialogue. The two seconds stepped after it
    // show that the second line does not pass by itself; the next tap closes the popup.
    ASSERT_TRUE(UiHarness::Click("PopupCanvas/DialoguePopup/SkipButton"));
    Step(120, 1.f / 60);
    EXPECT_TRUE(manager->IsPopupOpened(PopupNames::DialoguePopup)) << "the second line waits for its tap";
    ASSERT_TRUE(UiHarness::Click("PopupCanvas/DialoguePopup/SkipButton"));
    Step(30, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::DialoguePopup));
    EXPECT_TRUE(hud->enabled()) << "and back once it has closed";

    // This relies on LoadAsset giving the same object that the dialogue's marker completed.
    auto* seen = dynamic_cast<Scripts::DataAssets::WorldState*>(
        Content::LoadAsset("data/quests/WorldState_TutorialDialogueSeen"));
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->Completed()) << "the last line's marker";
    auto* list = UiHarness::Find("GameHud")->GetComponent<Scripts::UI::QuestUIManager>();
    ASSERT_EQ(list->QuestItems().size(), 1u);
    EXPECT_EQ(list->QuestItems()[0].Get()->BindedQuest()->name(), "Quest_FirstSteps");
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(LogType::Error));
}

TEST_F(BundledHudTest, TheBossFeedsTheBossBlockPhaseByPhase) {
    ASSERT_TRUE(Assets::Instantiate(AssetReference("templates/ui/GameHud")));
    // The boss is made after the HUD, so the block is already there to receive the name and the
    // first phase.
    Ref<SceneObject> boss = Assets::Instantiate(AssetReference("templates/characters/Boss"));
    ASSERT_TRUE(boss);
    ASSERT_EQ(Content::ErrorCount(), 0);
    Step(2);
    EXPECT_TRUE(ActiveAt("GameHud/BossStates"));
    EXPECT_EQ(TextAt("GameHud/BossStates/BossName"), "The Warden");
    EXPECT_EQ(TextAt("GameHud/BossStates/AttributeName"), "Shield");
    EXPECT_TRUE(ActiveAt("GameHud/BossStates/BossShieldBar"));
    EXPECT_EQ(TextAt("GameHud/BossStates/BossShieldBar/BossShieldText"), "60/60 SP");
    auto* attributes = boss.Get()->GetComponent<Scripts::Characters::Attributes>();
    // Emptying the attribute directly ends the shield phase without a fight. The frames after it
    // let the boss change phase and the HUD follow; health still reads 120/120, as the shield
    // phase takes nothing from it.
    attributes->SetAttributeValue(AttributeNames::Shield_1, 0);
    Step(2);
    EXPECT_EQ(TextAt("GameHud/BossStates/AttributeName"), "Health");
    EXPECT_TRUE(ActiveAt("GameHud/BossStates/BossHealthBar"));
    EXPECT_FALSE(ActiveAt("GameHud/BossStates/BossShieldBar"));
    EXPECT_EQ(TextAt("GameHud/BossStates/BossHealthBar/BossHealthText"), "120/120 HP");
    attributes->SetAttributeValue(AttributeNames::Health, 0);
    Step(2);
    EXPECT_FALSE(ActiveAt("GameHud/BossStates")) << "the last phase's end hides the block";
}

}  // namespace
}  // namespace Korvane::Testing
