/*
 * Checks which listeners a noise reaches, by placing state machine characters around a source and
 * reading their active states afterwards. The fixture names the character layer, writes a machine
 * that moves from Idle to Alerted on one event, and creates the tag and event name that the
 * notifier and characters share. A noise counts as heard when a character's machine has changed
 * state.
 */
#include <memory>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/platform/fsm/fsm_fixture.h"
#include "toolkit/gameplay/noise_ai_notifier.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::SceneObject;
using Platform::StateMachine;
using Platform::Vector3;

// Must stay below the layer count set in Configure, currently 10, because it is used there as an
// index.
constexpr int kCharacterLayer = 8;

class NoiseTest : public Testing::FsmTest {
protected:
    void Configure(Platform::EngineConfig& config) override {
        Testing::FsmTest::Configure(config);
        config.settings.layers.resize(10);
        config.settings.layers[kCharacterLayer] = "CharacterController";
    }
    void SetUp() override {
        Testing::FsmTest::SetUp();
        // Alerted has no transition out, so a character that heard the noise stays recognisable.
        // The event must match the value given to `eventName` below, or nobody reacts.
        WriteMachine("Listener", R"("start": "Idle",
          "states": [ { "name": "Idle", "actions": [ { "type": "RecordAction", "fields": { "label": "I" } } ],
                        "transitions": [ { "event": "Heard", "to": "Alerted" } ] },
                      { "name": "Alerted", "actions": [ { "type": "RecordAction", "fields": { "label": "A" } } ] } ])");
        auto tag = std::make_unique<Tags::Tag>();
        tag->SetName("AICharacterTag");
        // Own takes over the object and returns a reference, so the fixture keeps plain pointers
        // that it must not delete.
        aiTag = &engine().Own(std::move(tag));
        auto name = std::make_unique<DataAssets::VariableString>();
        name->SetValue("Heard");
        eventName = &engine().Own(std::move(name));
    }
    // A character body on `layer` at `at`, tagged as AI or not, running the listening machine.
    StateMachine& Character(const std::string& name, Vector3 at, bool ai, int layer = kCharacterLayer) {
        StateMachine& fsm = Run("Listener", true, name);
        SceneObject& o = fsm.sceneObject();
        // Switched off while being assembled, so that position, layer, collider, body and tag are
        // all in place when the object becomes active again. The kinematic body keeps gravity from
        // moving it.
        o.SetActive(false);
        o.transform().SetPosition(at);
        o.SetLayer(layer);
        o.AddComponent<Platform::CapsuleCollider>();
        o.AddComponent<Platform::Rigidbody>()->SetIsKinematic(true);
        if (ai) o.AddComponent<Tags::Tags>()->tags.emplace_back(aiTag);
        o.SetActive(true);
        return fsm;
    }
    Tags::Tag* aiTag = nullptr;
    DataAssets::VariableString* eventName = nullptr;
};

TEST_F(NoiseTest, OnlyAICharactersOnTheCharacterLayerWithinTheSweepHearIt) {
    // The noise is at x = 0.5 with a reach of 4. Near is 1.5 away and hears it. Each of the others
    // fails on one point only: Far is 11.5 away, OtherLayer is close but on layer 0, and NotAI is
    // about 2.06 away without the tag.
    StateMachine& near = Character("Near", {2, 0, 0}, true);
    StateMachine& far = Character("Far", {12, 0, 0}, true);
    StateMachine& otherLayer = Character("OtherLayer", {1, 0, 0}, true, 0);
    StateMachine& notAi = Character("NotAI", {0, 0, 2}, false);
    auto* source = SceneObject::Create("Gun");
    auto* noise = source->AddComponent<NoiseAINotifier>();
    noise->_eventName = Platform::Ref<DataAssets::VariableString>(eventName);
    Step();
    noise->MakeNoise({0.5f, 0, 0}, 4);
    Step();
    EXPECT_EQ(near.ActiveStateName(), "Alerted");
    EXPECT_EQ(far.ActiveStateName(), "Idle");
    EXPECT_EQ(otherLayer.ActiveStateName(), "Idle");
    EXPECT_EQ(notAi.ActiveStateName(), "Idle");
    EXPECT_EQ(StateMachine::EventData().vector3Value, Vector3(0.5f, 0, 0));
    noise->MakeNoiseFromSelfOrigin(1);  // a noise that reaches nobody changes nothing
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
