/*
 * Checks small scene helpers through what they leave behind: a trace of events and update counts,
 * the pose of a detached child, and the children of a task. Each test builds its own objects.
 */
#include <string>

#include "platform/core/scene_object.h"
#include "tests/support/engine_test.h"
#include "toolkit/utils/scene_wiring.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::SceneObject;

class SceneWiringTest : public Testing::EngineTest {};

TEST_F(SceneWiringTest, PerFrameEventsFollowTheObjectNotTheComponent) {
    auto* object = SceneObject::Create("Wired");
    // Listeners must be attached before the object first becomes active, or the first "awake;" and
    // "enable;" would be missed.
    object->SetActive(false);
    auto* callbacks = object->AddComponent<BehaviourEventCallbacks>();
    std::string trace;
    callbacks->_onAwake.AddListener([&] { trace += "awake;"; });
    callbacks->_onEnable.AddListener([&] { trace += "enable;"; });
    callbacks->_onDisable.AddListener([&] { trace += "disable;"; });
    int updates = 0;
    callbacks->_onUpdate.AddListener([&] { ++updates; });
    object->SetActive(true);
    Step(2);
    EXPECT_EQ(updates, 2);
    callbacks->SetEnabled(false);
    Step(2);
    EXPECT_EQ(updates, 4);  // disabled component, active object: still firing
    // The component is already disabled, so this adds no second "disable;" to the trace.
    object->SetActive(false);
    Step(2);
    EXPECT_EQ(updates, 4);
    // On an inactive object this stays silent. The second "enable;" comes with the activation
    // below.
    callbacks->SetEnabled(true);
    object->SetActive(true);
    Platform::Object::Destroy(object);
    Step(3);
    // Four updates so far, plus at most one in the frame in which the object is destroyed.
    EXPECT_LE(updates, 5);
    EXPECT_EQ(trace, "awake;enable;disable;enable;disable;");
}

TEST_F(SceneWiringTest, UnparentingKeepsTheWorldPose) {
    auto* parent = SceneObject::Create("Parent");
    parent->transform().SetPosition({1, 2, 3});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    auto* child = SceneObject::Create("Child", &parent->transform());
    // The quarter turn and the scale of 2 put the child two units along z from its parent, so
    // ignoring either would shift it.
    child->transform().SetLocalPosition({1, 0, 0});
    const auto position = child->transform().position();
    const auto scale = child->transform().lossyScale();
    child->AddComponent<Unparenter>()->Unparent();
    EXPECT_EQ(child->transform().parent(), nullptr);
    EXPECT_NEAR(child->transform().position().x, position.x, 1e-4);
    EXPECT_NEAR(child->transform().position().z, position.z, 1e-4);
    // Without a parent the local scale must carry the whole world scale: it goes from 1 to 2.
    EXPECT_NEAR(child->transform().localScale().x, scale.x, 1e-4);
}

TEST_F(SceneWiringTest, ATaskWithoutATemplateIsLoggedAndATemplateBecomesAChild) {
    auto* task = SceneObject::Create("Task")->AddComponent<DoBehaviourTask>();
    task->DoTask();
    EXPECT_TRUE(log->Contains("[DoBehaviourTask]: No template to instantiate"));
    task->_template = Platform::Ref<SceneObject>(SceneObject::Create("Template"));
    task->DoTask();
    // A count of one also shows that the first call, which had no template, added nothing.
    EXPECT_EQ(task->transform().childCount(), 1);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
