/*
 * Loads two scenes of the bundled content and checks that what their files describe works once the
 * scene is live. Each test mounts the content, loads one scene and requires an error count of zero
 * before it looks further. The first then steps a frame and reads active flags and a project
 * setting; the second completes world states by hand and follows the quests that depend on them,
 * through their state and the completion message.
 */
#include <cstdlib>

#include <functional>
#include <string>
#include <vector>

#include "game_data/quest.h"
#include "platform/core/scene.h"
#include "tests/e2e/content/bundled_fixture.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;

TEST_F(BundledContentTest, SampleSceneWiresReferencesTemplatesAndStartEvents) {
    ASSERT_TRUE(Content::Mount(BundledContent()));
    ASSERT_NE(SceneManager::LoadSceneNow("Sample"), nullptr);
    ASSERT_EQ(Content::ErrorCount(), 0);
    // The hint is reached through its parent's transform, and the conditional turns a missing
    // child into null, so the assertion below reports it instead of a dereference crashing the
    // run.
    SceneObject* hint = SceneObject::Find("SampleRoot")->transform().Find("Hint") != nullptr
                            ? &SceneObject::Find("SampleRoot")->transform().Find("Hint")->sceneObject()
                            : nullptr;
    ASSERT_NE(hint, nullptr);
    // Checked before the step as well, so that the later active flag can only be the work of that
    // frame.
    EXPECT_FALSE(hint->activeSelf());
    Step();  // Start fires the relays' scene events
    EXPECT_TRUE(hint->activeSelf());
    SceneObject* lampA = SceneObject::Find("LampA");
    ASSERT_NE(lampA, nullptr);
    EXPECT_FALSE(lampA->transform().GetChild(0)->sceneObject().activeSelf());  // its own instance's bulb
    // This value comes from the project settings which the fixture loads in Configure, not from
    // the scene.
    EXPECT_EQ(engine().Settings().raw["services"]["timeServer"]["port"], 13);
}

TEST_F(BundledContentTest, TheStartSceneWakesTheQuestsAgainstResetFlags) {
    using Scripts::DataAssets::Quest;
    using Scripts::DataAssets::WorldState;
    using Scripts::HelpfulScripts::EventSystem::EventController;
    using Scripts::HelpfulScripts::EventSystem::EventMessage;
    ASSERT_TRUE(Content::Mount(BundledContent()));
    ASSERT_NE(SceneManager::LoadSceneNow("StartScene"), nullptr);
    ASSERT_EQ(Content::ErrorCount(), 0);
    // The test counts on these lookups giving the same instances the scene has woken; otherwise
    // completing a world state here would not reach the quests.
    auto* first = dynamic_cast<Quest*>(Content::LoadAsset("data/quests/Quest_FirstSteps"));
    auto* gate = dynamic_cast<Quest*>(Content::LoadAsset("data/quests/Quest_OpenTheGate"));
    auto* seen = dynamic_cast<WorldState*>(Content::LoadAsset("data/quests/WorldState_TutorialDialogueSeen"));
    auto* won = dynamic_cast<WorldState*>(Content::LoadAsset("data/quests/WorldState_FirstMissionCompleted"));
    ASSERT_TRUE(first != nullptr && gate != nullptr && seen != nullptr && won != nullptr);
    std::vector<std::string> completed;
    // The listener is added before the first world state is completed, so no completion can slip
    // past it.
    EventController::AddListener(
        EventMessage::OnQuestComplete,
        std::function<void(LocalizedString)>([&](LocalizedString name) { completed.push_back(name.entry); }));
    // The chain runs in one direction: the first flag starts the first quest, the second flag
    // completes it, and that completion starts the gate quest. The states change within the calls,
    // with no frame stepped between.
    EXPECT_EQ(first->CurrentQuestState(), Quest::QuestState::NotStarted);
    seen->SetCompleted();
    EXPECT_EQ(first->CurrentQuestState(), Quest::QuestState::InProgress);
    won->SetCompleted();
    EXPECT_EQ(first->CurrentQuestState(), Quest::QuestState::Completed);
    EXPECT_EQ(gate->CurrentQuestState(), Quest::QuestState::InProgress);
    // The whole list is compared, so a second message for the same quest, or one for the gate
    // quest that has merely started, fails.
    EXPECT_EQ(completed, std::vector<std::string>{"FirstSteps_Name"});
}

}  // namespace
}  // namespace Korvane::Testing
