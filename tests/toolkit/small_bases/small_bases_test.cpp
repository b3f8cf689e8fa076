/*
 * Tests three small components: a pool of floating number texts, a list of named animation events,
 * and a manager that sends a message at its first frame. The jump text tests build a component
 * with a chosen pool size, step the engine until the pool is ready, then read back which texts are
 * active. Timing matters throughout: a text requested before the pool is put away is dropped, and
 * the manager says nothing until a frame has run.
 */
#include <string>
#include <vector>

#include "platform/anim/animation_events.h"
#include "platform/core/scene_object.h"
#include "tests/support/engine_test.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/ui/jump_text.h"
#include "toolkit/utils/small_bases.h"

namespace Korvane::Scripts::HelpfulScripts {
namespace {

using Platform::SceneObject;

class SmallBasesTest : public Testing::EngineTest {
protected:
    // The template and pool size are set between BeginBuild and EndBuild, so they are in place
    // before the component's creation step uses them. Setting them after AddComponent without that
    // bracket would be too late for the pool.
    UI::JumpText* PlaceJumpText(int poolSize) {
        SceneObject* prototype = SceneObject::Create("FloatingText");
        prototype->AddComponent<Platform::Text3D>();
        engine().BeginBuild(nullptr);
        auto* jump = SceneObject::Create("Jumper")->AddComponent<UI::JumpText>();
        jump->_textTemplate = Platform::Ref<SceneObject>(prototype);
        jump->_poolSize = poolSize;
        jump->_negativeValueColor = Platform::Color(1, 0, 0, 1);
        jump->_positiveValueColor = Platform::Color(0, 1, 0, 1);
        engine().EndBuild();
        return jump;
    }
    static std::vector<std::string> Shown(const UI::JumpText& jump) {
        std::vector<std::string> shown;
        // An active object marks a text in use. The two colours set above have red 1 and red 0, so
        // a threshold of 0.5 tells them apart.
        for (const auto& t : jump.Pool())
            if (t && t->sceneObject().activeSelf())
                shown.push_back(t->text() + (t->color().r > 0.5f ? " negative" : " positive"));
        return shown;
    }
};

TEST_F(SmallBasesTest, JumpPointsShowTheCeilingOfTheMagnitudeInTheSignsColour) {
    struct Case {
        float value;
        const char* shown;
    };
    // The magnitude is rounded up: -2.3 becomes 2.3 and shows 3. Zero takes the negative colour,
    // so only values above zero count as positive.
    for (const Case& c : {Case{-2.3f, "3 negative"}, Case{0.f, "0 negative"}, Case{4.f, "4 positive"}}) {
        UI::JumpText* jump = PlaceJumpText(1);
        Step(3);  // the pool is put away one frame after the first per-frame step
        jump->StartJumpPoints(c.value);
        EXPECT_EQ(Shown(*jump), (std::vector<std::string>{c.shown})) << c.value;
    }
}

TEST_F(SmallBasesTest, ABusyPoolDropsTextsAndTextsReturnWhenTheirRiseEnds) {
    UI::JumpText* jump = PlaceJumpText(2);
    jump->StartJumpPoints();  // before the pool is put away: every text is still busy
    Step(3);
    jump->StartJumpPoints();
    jump->StartJumpPoints(5);
    jump->StartJumpPoints(6);
    // The call without a value shows 10. With two texts in the pool, 10 and 5 take both and the
    // request for 6 is dropped, not queued.
    EXPECT_EQ(Shown(*jump), (std::vector<std::string>{"10 positive", "5 positive"}));
    Step(120);  // one second of rise and fade
    EXPECT_TRUE(Shown(*jump).empty());
    const auto pool = jump->Pool();  // the component is gone after the frame: keep the handles
    Platform::Object::Destroy(jump);  // takes the pooled texts with it
    Step();
    for (const auto& t : pool) EXPECT_FALSE(t);
}

TEST_F(SmallBasesTest, ANegativePoolSizeMakesAnEmptyPoolWithoutAnError) {
    // A size of -3 must behave like zero: no texts, no error in the log, and later requests simply
    // dropped.
    UI::JumpText* jump = PlaceJumpText(-3);
    Step(3);
    jump->StartJumpPoints(5);  // no free text: dropped
    EXPECT_TRUE(jump->Pool().empty());
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(SmallBasesTest, NamedAnimationEventsFireEveryEntryOfTheNameInOrderFromAClipEvent) {
    SceneObject* animated = SceneObject::Create("Animated");
    auto* actions = animated->AddComponent<Utils::AnimationEventActions>();
    std::vector<std::string> fired;
    actions->_animationEvents.resize(3);
    actions->_animationEvents[0]._name = "Hit";
    actions->_animationEvents[1]._name = "Step";
    actions->_animationEvents[2]._name = "Hit";
    actions->_animationEvents[0]._event.AddListener([&] { fired.push_back("first"); });
    actions->_animationEvents[1]._event.AddListener([&] { fired.push_back("step"); });
    actions->_animationEvents[2]._event.AddListener([&] { fired.push_back("second"); });

    // The dispatch answers 1 although two listeners run, because the name "Hit" is matched against
    // the entries inside the component's single method.
    EXPECT_EQ(Platform::AnimationEvents::Dispatch(*animated, "InvokeAnimationEvent", "Hit"), 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
    actions->InvokeAnimationEvent("hit");  // names compare exactly
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(SmallBasesTest, BaseManagerAnnouncesItsSceneAtItsFirstFrame) {
    int hidden = 0;
    // The listener is in place before the manager exists, so the zero checked below shows that
    // creation alone sends nothing.
    EventSystem::EventController::AddListener(EventSystem::EventMessage::HideSceneLoaderFader, [&] { ++hidden; });
    SceneObject::Create("Manager")->AddComponent<Utils::BaseManager>();
    EXPECT_EQ(hidden, 0);
    Step();
    EXPECT_EQ(hidden, 1);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts
