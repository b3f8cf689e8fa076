/*
 * Checks the components that tie scene objects to a shared variable and to a timeline. One
 * publishes its object into the variable when it starts, another listens to the variable and
 * passes present objects on as two events, and a third binds an object to a timeline track found
 * by name. The tests record the events as strings in order, or read the director's bindings back,
 * so both what fired and in what sequence are compared.
 */
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "tests/support/engine_test.h"
#include "toolkit/data_assets/variable_components.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {
namespace {

using Platform::Ref;
using Platform::SceneObject;

class VariableComponentsTest : public Testing::EngineTest {
protected:
    VariableSceneObject* player = nullptr;
    // The base set-up must come first, since the variable is handed to the engine it creates.
    void SetUp() override {
        EngineTest::SetUp();
        auto owned = std::make_unique<VariableSceneObject>();
        owned->SetName("PlayerVariable");
        player = &engine().Own(std::move(owned));
    }
    // The variable is set inside the build, before the component enables and subscribes to it. The
    // listeners are added after EndBuild, so the record holds what fires from then on; it is
    // captured by reference and has to outlive the component's events.
    AssignSceneObjectVariable* Assign(std::vector<std::string>& record) {
        engine().BeginBuild(nullptr);
        auto* assign = SceneObject::Create("assign")->AddComponent<AssignSceneObjectVariable>();
        assign->_variable = Ref<VariableSceneObject>(player);
        engine().EndBuild();
        assign->_onVariableExist.AddListener([&record](Ref<SceneObject> o) { record.push_back("object " + o->name()); });
        assign->_onSceneObjectExistTransform.AddListener(
            [&record](Platform::Transform* t) { record.push_back("transform " + t->name()); });
        return assign;
    }
};

TEST_F(VariableComponentsTest, AssignFiresOnlyForSetsMadeWhileEnabledAndOnlyForPresentObjects) {
    SceneObject* hero = SceneObject::Create("Hero");
    player->SetValue(Ref<SceneObject>(hero));  // published before the assign exists
    std::vector<std::string> record;
    AssignSceneObjectVariable* assign = Assign(record);
    EXPECT_TRUE(record.empty());

    // Two kinds of missing object: a reference that never held one, and one whose object is
    // already destroyed. Neither may reach the listeners, which read the object's name.
    player->SetValue(Ref<SceneObject>());  // absent
    SceneObject* doomed = SceneObject::Create("Doomed");
    Platform::Object::DestroyImmediate(doomed);
    player->SetValue(Ref<SceneObject>(doomed));  // already destroyed
    EXPECT_TRUE(record.empty());

    // The same hero as before the component existed; a set is passed on even when the object is
    // not new. The object event comes before the transform event.
    player->SetValue(Ref<SceneObject>(hero));
    EXPECT_EQ(record, (std::vector<std::string>{"object Hero", "transform Hero"}));

    // Disabling ends the subscription, so a set that was passed on a moment ago now leaves the
    // record empty.
    assign->SetEnabled(false);
    record.clear();
    player->SetValue(Ref<SceneObject>(hero));
    EXPECT_TRUE(record.empty());
}

TEST_F(VariableComponentsTest, AttachesPublishInStartOrderAndTheLastWins) {
    std::vector<std::string> record;
    Assign(record);
    engine().BeginBuild(nullptr);
    for (const char* name : {"First", "Second"}) {
        SceneObject* object = SceneObject::Create(name);
        auto* attach = object->AddComponent<AttachToSceneObjectVariable>();
        attach->_variable = Ref<VariableSceneObject>(player);
        attach->_valueToAttach = Ref<SceneObject>(object);
    }
    engine().EndBuild();
    // The attaches publish in their start step, which needs a frame after the build. They start in
    // creation order and each set reaches the listener, so four entries are recorded and the
    // variable keeps the second object.
    Step();
    EXPECT_EQ(record, (std::vector<std::string>{"object First", "transform First", "object Second",
                                                "transform Second"}));
    EXPECT_EQ(player->Value()->name(), "Second");
}

TEST_F(VariableComponentsTest, TimelineBindsOnlyTheFirstTrackOfTheName) {
    auto timeline = std::make_unique<Platform::TimelineAsset>();
    // Two tracks share the name "Hero", at index 1 and 2. The search stops at the first, so index
    // 2 must stay unbound.
    timeline->outputs = {{"Camera"}, {"Hero"}, {"Hero"}};
    Platform::TimelineAsset& asset = engine().Own(std::move(timeline));
    SceneObject* holder = SceneObject::Create("Cutscene");
    auto* director = holder->AddComponent<Platform::PlayableDirector>();
    director->playableAsset = Ref<Platform::Object>(&asset);
    auto* attach = holder->AddComponent<AttachObjectToTimeline>();
    attach->_playableDirector = Ref<Platform::PlayableDirector>(director);
    attach->_trackName = "Hero";
    attach->_objectToAttach.value = Ref<Platform::Object>(holder);
    attach->AttachObject();
    EXPECT_EQ(director->GetGenericBinding(asset.outputs[1]).Get(), holder);
    EXPECT_FALSE(director->GetGenericBinding(asset.outputs[2]));

    attach->_trackName = "hero";  // names compare exactly
    // Uses a different object from the first call, so a wrong match on "hero" would show up as a
    // changed binding on track 1.
    attach->_objectToAttach.value = Ref<Platform::Object>(director);
    attach->AttachObject();
    EXPECT_EQ(director->GetGenericBinding(asset.outputs[1]).Get(), holder);
    director->playableAsset = Ref<Platform::Object>(director);  // not a timeline: nothing to bind
    attach->_trackName = "Camera";
    attach->AttachObject();
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
