/*
 * Runs single actions inside small machines and checks what they do at enter, on each update and
 * after their state is left. Most tests build a two-state machine in which Run holds the action
 * and Done shows that it finished or sent a listed event, so the active state's name is the main
 * evidence. Outputs are read from machine variables, and side effects from the components the
 * action works on. Since activation already enters Run, listeners and input values are prepared
 * before it.
 */
#include <algorithm>
#include <limits>
#include <vector>

#include "characters/weapon_targets.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/reflect/type_info.h"
#include "state_machine_actions/combat_actions.h"
#include "state_machine_actions/data_actions.h"
#include "state_machine_actions/presentation_actions.h"
#include "state_machine_actions/raycast_is_target_visible.h"
#include "tests/state_machine_actions/actions/action_fixture.h"
#include "toolkit/data_assets/variables.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Scripts::StateMachineActions::Testing {
namespace {

TEST_F(ActionTest, EveryActionIsMadeByItsOwnNameWithoutAClashWithComponents) {
    // Content finds an action by these strings, so each has to match the registered name letter
    // for letter.
    for (const char* name : {"MotorSetAgentPosition",
                             "MotorSetMovemenMode",
                             "MotorSetMovementDirection",
                             "MotorSetRotateMode",
                             "MotorSetRotationRate",
                             "MotorStopNavMeshAgent",
                             "MotorSwitchWalkRun",
                             "SwitchCapsuleCollider",
                             "MotorAgentMoveToLocation",
                             "MotorWander",
                             "MotorDamage",
                             "MotorGetCharacterDamageInfo",
                             "MotorUseEquipment",
                             "UseEquipment",
                             "RaycastIsTargetVisible",
                             "GetAttributeValue",
                             "GetAttributeMaxValue",
                             "CompareFloat",
                             "GetConstantGameValuesName",
                             "GetSceneObjectFromListByTag",
                             "ObjectHasTag",
                             "DataVariableGetSceneObject",
                             "DataVariableGetString",
                             "DataVariableSetSceneObject",
                             "StateMachineActions.EventInvokerBase",
                             "StateMachineActions.EventInvokerString",
                             "StateMachineActions.EventInvokerFloatFloat",
                             "ClipPlayAnimation",
                             "MotorPlayAnimation",
                             "CustomAudioPlay",
                             "FeedbackPlayFeedbacks",
                             "PaintDecal",
                             "GetLocalizationString",
                             "SetSkinnedMeshRendererMesh"}) {
        const Platform::TypeInfo* info = Platform::TypeRegistry::Find(name);
        // Stops the test on a missing name, since the pointer is read on the next lines.
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->kind, Platform::TypeKind::Action) << name;
        EXPECT_TRUE(static_cast<bool>(info->create)) << name;
    }
    // The shared bases are registered as well but have no factory, so content cannot create one
    // directly.
    for (const char* abstract : {"MotorMovement", "MotorNavMesh"})
        EXPECT_FALSE(static_cast<bool>(Platform::TypeRegistry::Find(abstract)->create)) << abstract;
}

// ---- combat ----

TEST_F(ActionTest, MotorDamagePushesAlongTheNormalisedVectorPlusUpAndAZeroVectorOnlyUp) {
    // The route is set before the machine starts, because activation already delivers the first
    // hit.
    std::vector<Characters::CharacterHit> hits;
    Characters::SetCharacterDamageRoute(
        [&](MainCharacterController&, const Characters::CharacterHit& hit) { hits.push_back(hit); });
    // The direction comes from a variable and not a fixed value, so it can change between two
    // visits to the same state.
    OneState("Hit",
             "{\"type\": \"MotorDamage\", \"fields\": {\"damageValue\": 7, \"damageForce\": 10, "
             "\"damageUpwardForce\": 2, \"damageVector\": {\"var\": \"Vector\"}, \"withBlood\": true, "
             "\"forceFall\": true}}");
    SceneObject& o = Character("Victim", Vector3(0.f));
    StateMachine& fsm = Machine(o, "Hit");
    // (0, 0, 3) normalises to (0, 0, 1); times the force 10 plus 2 upwards it gives (0, 2, 10), so
    // the length of 3 does not count.
    fsm.FindVariable<Vector3>("Vector")->SetValue(Vector3(0.f, 0.f, 3.f));  // the first hit came at enable
    // The action finished at once and the machine is in Done, so this event enters Run a second
    // time and produces the second hit.
    fsm.SendEvent("Again");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].damage, 7.f);
    // The variable was still zero at the first hit. Normalising it must not spoil the force, which
    // leaves the upward part alone.
    EXPECT_EQ(hits[0].force, Vector3(0.f, 2.f, 0.f));
    EXPECT_TRUE(hits[0].withBlood);
    EXPECT_TRUE(hits[0].forceFall);
    EXPECT_FALSE(hits[0].withGore);
    EXPECT_EQ(hits[1].force, Vector3(0.f, 2.f, 10.f));
}

TEST_F(ActionTest, DamageInfoOverwritesOnEveryHitOfTheVisitAndHearsNothingAfterIt) {
    // The machine has no transition for "Hurt", so a hit does not leave Run and the action goes on
    // listening. Only "Leave" ends the visit.
    OneState(
        "Hurt",
        "{\"type\": \"MotorGetCharacterDamageInfo\", \"fields\": {\"storeDamageValue\": "
        "{\"var\": \"Value\"}, \"storeDamageVector\": {\"var\": \"Vector\"}, \"damageEvent\": \"Hurt\"}}",
        "\"Leave\"");
    SceneObject& o = Character("Victim", Vector3(0.f));
    StateMachine& fsm = Machine(o, "Hurt");
    Frames(1);
    auto* controller = o.GetComponent<MainCharacterController>();
    auto* value = fsm.FindVariable<float>("Value");
    // Two hits without a frame between them: the later one replaces both stored values instead of
    // adding to them.
    controller->OnDamage.Invoke(5.f, Vector3(1.f, 0.f, 0.f));
    controller->OnDamage.Invoke(8.f, Vector3(0.f, 0.f, 1.f));
    EXPECT_EQ(value->Value(), 8.f);
    EXPECT_EQ(fsm.FindVariable<Vector3>("Vector")->Value(), Vector3(0.f, 0.f, 1.f));
    fsm.SendEvent("Leave");
    // Comes after the exit. The stored 8 would turn into 13 if the action were still subscribed to
    // the controller.
    controller->OnDamage.Invoke(13.f, Vector3(0.f));
    EXPECT_EQ(value->Value(), 8.f);
}

TEST_F(ActionTest, UseEquipmentWithEveryFramePassesUseAtEachPhysicsStepAndNoReleaseAtExit) {
    OneState("Use", "{\"type\": \"UseEquipment\", \"fields\": {\"Use\": true, \"everyFrame\": true}}",
             "\"Leave\"");
    SceneObject& o = Character("Shooter", Vector3(0.f));
    StateMachine& fsm = Machine(o, "Use");
    auto* equipment = o.GetComponent<Characters::MotorInventoryEquipment>();
    Frames(2);
    EXPECT_TRUE(equipment->IsUsing());
    // Switched off from outside, so that the next check can tell a use passed again on each
    // physics step from one passed only at enter.
    equipment->UseEquipment(false);
    Frames(1);
    EXPECT_TRUE(equipment->IsUsing());
    // Leaving does not release the equipment. Whoever needs it to stop has to pass a false value
    // separately.
    fsm.SendEvent("Leave");
    EXPECT_TRUE(equipment->IsUsing());
}

// ---- perception ----

class VisibilityTest : public ActionTest {
protected:
    // The looker at the origin, the target 10 to the north on layer 8 with its own body.
    void SetUp() override {
        // The target's sphere has a radius of 0.5, so seen from the origin its surface begins at z
        // = 9.5.
        ActionTest::SetUp();
        Level();
        target = SceneObject::Create("Target");
        target->SetLayer(8);
        target->transform().SetPosition(Vector3(0.f, 0.f, 10.f));
        target->AddComponent<Platform::SphereCollider>()->radius = 0.5f;
        // Kinematic, so gravity does not pull the target out of the line of sight while frames
        // run. The body is also what a hit is matched against.
        target->AddComponent<Platform::Rigidbody>()->SetIsKinematic(true);
    }
    // The extra fields are appended after the last built-in one, so the text has to start with a
    // comma.
    StateMachine& Look(const std::string& extraFields) {
        OneState("Look",
                 "{\"type\": \"RaycastIsTargetVisible\", \"fields\": {\"targetBasedDirection\": "
                 "{\"var\": \"Target\"}, \"storeIsVisible\": {\"var\": \"Seen\"}, \"storeVisibleTarget\": "
                 "{\"var\": \"Target\"}, \"targetVisibleEvent\": \"Seen\"" +
                     extraFields + "}}",
                 "\"Seen\"");
        // Built here and not through Machine, because "Seen" also needs a value before activation
        // and Machine activates before it returns.
        SceneObject* looker = SceneObject::Create("Looker");
        looker->SetActive(false);
        auto* fsm = looker->AddComponent<StateMachine>();
        fsm->asset = Load("Look");
        fsm->FindVariable<Platform::Ref<SceneObject>>("Target")->SetValue(Platform::Ref<SceneObject>(target));
        // Starts as true, so a false afterwards proves that the action wrote it, and a true
        // without a target proves that it did not.
        fsm->FindVariable<bool>("Seen")->SetValue(true);
        looker->SetActive(true);
        Frames(1);
        return *fsm;
    }
    SceneObject* target = nullptr;
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct LookCase {
    const char* name;
    const char* fields;
    bool blocker;  // a plain collider (no body) between the two, on layer 8
    bool expectVisible;
};

class VisibilityCaseTest : public VisibilityTest, public testing::WithParamInterface<LookCase> {};

TEST_P(VisibilityCaseTest, SeesTheTargetOnlyWhenTheNearestHitIsItsOwnBody) {
    const LookCase& c = GetParam();
    if (c.blocker) {
        // The crate spans z = 4.5 to 5.5, well before the target. It shares layer 8, so the ray
        // meets it first and the layer does not filter it out.
        Platform::BoxCollider& box = Box("Crate", Vector3(0.f, 0.f, 5.f), Vector3(2.f, 2.f, 1.f));
        box.sceneObject().SetLayer(8);
    }
    StateMachine& fsm = Look(c.fields);
    // A sighting sends "Seen", which moves the machine to Done. Otherwise it stays in Run with the
    // variable set to false.
    EXPECT_EQ(fsm.ActiveStateName(), c.expectVisible ? "Done" : "Run");
    EXPECT_EQ(fsm.FindVariable<bool>("Seen")->Value(), c.expectVisible);
}

// The first case is the baseline and each later one changes a single thing. A length of 5 ends
// before the surface at 9.5, and layer 9 holds no collider here.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibilityCaseTest,
    testing::Values(
        LookCase{"SeenOnItsLayer", ", \"distance\": 20, \"layerMask\": 8", false, true},
        // The field holds a layer index: 8 | 32 is layer 8 again.
        LookCase{"TheIndexIsTakenModulo32", ", \"distance\": 20, \"layerMask\": 40", false, true},
        LookCase{"OtherLayerSeesNothing", ", \"distance\": 20, \"layerMask\": 9", false, false},
        LookCase{"TooShort", ", \"distance\": 5, \"layerMask\": 8", false, false},
        // A negative length casts nothing, where the physics layer would cast without limit.
        LookCase{"NegativeLengthCastsNothing", ", \"distance\": -1, \"layerMask\": 8", false, false},
        LookCase{"ABodilessColliderInFrontHidesIt", ", \"distance\": 20, \"layerMask\": 8", true, false}),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST_F(VisibilityTest, AnEmptyTargetLeavesTheOutputsAlone) {
    target->SetActive(true);
    // Destroyed at once and the pointer cleared, so that Look puts an empty reference into the
    // machine and not one to a dead object.
    Platform::Object::DestroyImmediate(target);
    target = nullptr;
    StateMachine& fsm = Look(", \"distance\": 20, \"layerMask\": 8");
    // Without a target the action makes no judgement: the value stays as it was instead of
    // becoming false.
    EXPECT_TRUE(fsm.FindVariable<bool>("Seen")->Value());
}

// ---- data ----

TEST_F(ActionTest, WaitingForASceneObjectVariableFinishesOnlyAtItsNextAssignmentOfAnObject) {
    using HelpfulScripts::DataAssets::VariableSceneObject;
    // The asset file is written before anything asks for it, as both the machine and the test load
    // it by this path.
    Write("data/Player.asset.json",
          R"({"$id": "data/Player", "$type": "VariableSceneObject", "name": "Player"})");
    OneState(
        "Wait",
        "{\"type\": \"DataVariableGetSceneObject\", \"fields\": {\"variableSceneObject\": "
        "{\"$asset\": \"data/Player\"}, \"waitUntilExist\": true, \"storeValue\": {\"var\": \"Target\"}}}");
    // Mounted only when no earlier step has done so. The test and the action then work on the same
    // loaded variable, which is how a later SetValue reaches the waiting machine.
    if (!Platform::Content::IsMounted()) Platform::Content::Mount(root);
    auto* variable = dynamic_cast<VariableSceneObject*>(Platform::Content::LoadAsset("data/Player"));
    ASSERT_NE(variable, nullptr);
    SceneObject* first = SceneObject::Create("First");
    SceneObject* second = SceneObject::Create("Second");
    // Assigned before the machine starts. A value that is already there is stored, but it does not
    // count as the awaited assignment.
    variable->SetValue(Platform::Ref<SceneObject>(first));
    SceneObject* waiter = SceneObject::Create("Waiter");
    waiter->SetActive(false);
    StateMachine& fsm = Machine(*waiter, "Wait");
    auto* stored = fsm.FindVariable<Platform::Ref<SceneObject>>("Target");
    EXPECT_EQ(stored->Value().Get(), first);  // stored at enter all the same
    Frames(3);
    EXPECT_EQ(fsm.ActiveStateName(), "Run");
    // Clearing the variable is an assignment too, but without an object it does not end the wait.
    variable->SetValue({});
    Frames(2);
    EXPECT_EQ(fsm.ActiveStateName(), "Run");
    // The first assignment of an object since the state was entered: it both ends the wait and
    // replaces the stored value.
    variable->SetValue(Platform::Ref<SceneObject>(second));
    Frames(1);
    EXPECT_EQ(fsm.ActiveStateName(), "Done");
    EXPECT_EQ(stored->Value().Get(), second);
}

TEST_F(ActionTest, SettingASceneObjectVariableToTheObjectItHoldsStillNotifies) {
    using HelpfulScripts::DataAssets::VariableSceneObject;
    Write("data/Player.asset.json",
          R"({"$id": "data/Player", "$type": "VariableSceneObject", "name": "Player"})");
    OneState("Set",
             "{\"type\": \"DataVariableSetSceneObject\", \"fields\": {\"variableSceneObject\": "
             "{\"$asset\": \"data/Player\"}, \"value\": {\"var\": \"Target\"}}}");
    if (!Platform::Content::IsMounted()) Platform::Content::Mount(root);
    auto* variable = dynamic_cast<VariableSceneObject*>(Platform::Content::LoadAsset("data/Player"));
    ASSERT_NE(variable, nullptr);
    SceneObject* hero = SceneObject::Create("Hero");
    // Done before the listener is added, so this assignment is not counted. It also means the
    // action below assigns an object that is already held.
    variable->SetValue(Platform::Ref<SceneObject>(hero));
    int notices = 0;
    variable->OnChange.Add([&notices](Platform::Ref<SceneObject>) { ++notices; });
    SceneObject* setter = SceneObject::Create("Setter");
    setter->SetActive(false);
    // Placing the hero in "Target" before activation gives the action its value. It runs at enter,
    // so the notice has arrived without a frame being stepped.
    Machine(*setter, "Set", hero);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(variable->Value().Get(), hero);
}

TEST_F(ActionTest, DataReadsWriteTheAttributeAndTheSaveKeyText) {
    // Two actions share the state. The first repeats at each update while the second writes its
    // text once at enter.
    OneState("Read",
             "{\"type\": \"GetAttributeValue\", \"fields\": {\"attributeName\": 0, \"everyFrame\": true, "
             "\"attribute\": {\"var\": \"Value\"}}},"
             "{\"type\": \"GetConstantGameValuesName\", \"fields\": {\"variableString\": 13, "
             "\"storeValue\": {\"var\": \"Key\"}}}");
    SceneObject& o = Character("Reader", Vector3(0.f));
    auto* attributes = o.GetComponent<Characters::Attributes>();
    Characters::Attributes::Attribute health;
    health._name = AttributeNames::Health;
    health._value = 40.f;
    health._maxValue = 100.f;
    // Set while the object is still inactive, so the values are there when Machine wakes the
    // components and the action reads them.
    attributes->_attributes = {health};
    StateMachine& fsm = Machine(o, "Read");
    EXPECT_EQ(fsm.FindVariable<float>("Value")->Value(), 40.f);
    // Content stores the constant as the number 13, so the text it stands for has to remain this
    // save key or existing machines would read another one.
    EXPECT_EQ(fsm.FindVariable<std::string>("Key")->Value(), "LastOpenedLevelID");
    // Changed behind the machine's back: only a fresh read on the next update can bring 25 into
    // the variable.
    attributes->GetAttribute(AttributeNames::Health)->SetValue(25.f);
    Frames(1);
    EXPECT_EQ(fsm.FindVariable<float>("Value")->Value(), 25.f);  // read again at every update
}

// The value is raw JSON text placed into the machine as it is, which is what allows the case that
// passes null.
struct CompareCase {
    const char* value;
    const char* state;  // where a machine leaving on either event is after its enter
};
class CompareCaseTest : public ActionTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareCaseTest, AtOrBelowTheThresholdSendsOneEventAndAboveItTheOther) {
    // The action does not repeat here, so the decision falls at enter and the state can be checked
    // without stepping a frame.
    WriteMachine("Compare",
                 std::string("\"start\": \"Run\", \"states\": [{\"name\": \"Run\", \"actions\": [{\"type\": "
                             "\"CompareFloat\", \"fields\": {\"value\": ") +
                     GetParam().value +
                     ", \"threshold\": 0, \"atOrBelowEvent\": \"Down\", \"aboveEvent\": \"Up\"}}], "
                     "\"transitions\": [{\"event\": \"Down\", \"to\": \"Below\"}, {\"event\": \"Up\", "
                     "\"to\": \"Above\"}]}, {\"name\": \"Below\"}, {\"name\": \"Above\"}]");
    StateMachine& fsm = Run("Compare");
    EXPECT_EQ(fsm.ActiveStateName(), GetParam().state) << GetParam().value;
}
// 0 and 0.001 mark the border: equality belongs to the lower side, and the smallest step above it
// to the other.
INSTANTIATE_TEST_SUITE_P(Values, CompareCaseTest,
                         ::testing::Values(CompareCase{"5", "Above"}, CompareCase{"0.001", "Above"},
                                           CompareCase{"0", "Below"}, CompareCase{"-3", "Below"},
                                           CompareCase{"null", "Below"}));  // unset reads as 0

TEST_F(ActionTest, CompareFloatWithEveryFrameSendsItsEventOnceTheValueFallsAndNeverForNaN) {
    // The value starts at 1, above the threshold, so entering the state sends nothing and the
    // machine stays to watch.
    WriteMachine("Watch",
                 "\"start\": \"Run\", \"variables\": [{\"name\": \"Value\", \"type\": \"float\", \"value\": 1}], "
                 "\"states\": [{\"name\": \"Run\", \"actions\": [{\"type\": \"CompareFloat\", \"fields\": "
                 "{\"value\": {\"var\": \"Value\"}, \"threshold\": 0, \"atOrBelowEvent\": \"Down\", "
                 "\"everyFrame\": true}}], \"transitions\": [{\"event\": \"Down\", \"to\": \"Done\"}]}, "
                 "{\"name\": \"Done\"}]");
    StateMachine* fsm = &Run("Watch");
    // Each ordered comparison with NaN is false. An action that asked for "not above" would fire
    // here, while asking for "at or below" does not.
    fsm->FindVariable<float>("Value")->SetValue(std::numeric_limits<float>::quiet_NaN());
    Frames(3);
    EXPECT_EQ(fsm->ActiveStateName(), "Run");
    fsm->FindVariable<float>("Value")->SetValue(30.f);
    Frames(3);
    EXPECT_EQ(fsm->ActiveStateName(), "Run");
    // Falling exactly to the threshold is enough, and one update is enough to notice it.
    fsm->FindVariable<float>("Value")->SetValue(0.f);
    Frames(1);
    EXPECT_EQ(fsm->ActiveStateName(), "Done");
}

// ---- presentation ----

TEST_F(ActionTest, ADelayedSoundOfALeftStateNeitherPlaysNorSendsItsEvent) {
    // A delay of 0.5 is 30 frames. Both events lead to Done, so a late "Played" could only matter
    // if it were sent after the state was left.
    OneState("Sound",
             "{\"type\": \"CustomAudioPlay\", \"fields\": {\"delay\": 0.5, \"finishedEvent\": \"Played\"}}",
             "\"Leave\",\"Played\"");
    SceneObject& o = Character("Singer", Vector3(0.f));
    auto* source = o.AddComponent<Platform::AudioSource>();
    // Switched off so that a playing source could only have been started by the action.
    source->playOnAwake = false;
    source->SetClip(Platform::Ref<Platform::AudioClip>(&Platform::AudioClip::Create("Shout", 1.f)));
    StateMachine& fsm = Machine(o, "Sound");
    fsm.SendEvent("Leave");
    Frames(1);
    ASSERT_EQ(fsm.ActiveStateName(), "Done");
    // A second visit is started and left again within the same frame, so two delays have been
    // abandoned by the time the long wait begins.
    fsm.SendEvent("Again");
    fsm.SendEvent("Leave");
    // Cleared after the visits, because each of them recorded its own entry into Done.
    Korvane::Testing::CallLog().clear();
    // One second is twice the delay, so a sound or event still pending from either visit would
    // have come due.
    Frames(60);
    EXPECT_FALSE(source->isPlaying());
    const auto& log = Korvane::Testing::CallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "done.Enter"),
              0);  // no stray event took the machine anywhere
}

// The clip lasts 0.5, or 30 frames. At frame 20 the machine still waits and by frame 40 it has
// left; the second visit gets 5 and then 40 more frames for the same check.
TEST_F(ActionTest, ClipPlayAnimationWaitsForTheEndOfItsOwnClipOnEveryVisit) {
    Write("anim/Bow.clip.json",
          R"({"$id": "anim/Bow", "$type": "AnimationClip", "name": "Bow", "length": 0.5})");
    OneState("Clip",
             "{\"type\": \"ClipPlayAnimation\", \"fields\": {\"animationClip\": {\"$asset\": \"anim/Bow\"}, "
             "\"endOnComplete\": true}}");
    SceneObject* o = SceneObject::Create("Dancer");
    o->SetActive(false);
    // The player has to be on the object before activation, since the action starts the clip when
    // the state is entered.
    o->AddComponent<Platform::ClipPlayer>();
    StateMachine& fsm = Machine(*o, "Clip");
    Frames(20);
    EXPECT_EQ(fsm.ActiveStateName(), "Run");
    Frames(20);
    ASSERT_EQ(fsm.ActiveStateName(), "Done");
    fsm.SendEvent("Again");
    Frames(5);
    EXPECT_EQ(fsm.ActiveStateName(), "Run");  // the first visit's end does not end this one
    Frames(40);
    EXPECT_EQ(fsm.ActiveStateName(), "Done");
}

// There is no controller to play anything, so waiting for an end would hold the machine in Run
// forever. The action finishes during activation instead, without a frame.
TEST_F(ActionTest, MotorPlayAnimationWithoutAControllerFinishesAtOnce) {
    OneState("Play", "{\"type\": \"MotorPlayAnimation\", \"fields\": {\"endOnComplete\": true}}");
    SceneObject* prop = SceneObject::Create("Prop");
    prop->SetActive(false);
    StateMachine& fsm = Machine(*prop, "Play");
    EXPECT_EQ(fsm.ActiveStateName(), "Done");
}

TEST_F(ActionTest, CustomAudioPlayWithANonClipObjectPlaysTheSourcesOwnClipAfterTheDelay) {
    OneState("Sound",
             "{\"type\": \"CustomAudioPlay\", \"fields\": {\"delay\": 0.25, \"volume\": 0.5, "
             "\"oneShotClip\": {\"var\": \"Target\"}, \"WaitForEndOfClip\": true}}",
             "\"Leave\"");
    SceneObject& o = Character("Singer", Vector3(0.f));
    auto* source = o.AddComponent<Platform::AudioSource>();
    source->playOnAwake = false;
    // The clip is 2 long, far more than the frames stepped here, so the wait for its end keeps the
    // machine in Run at the last check.
    source->SetClip(Platform::Ref<Platform::AudioClip>(&Platform::AudioClip::Create("Shout", 2.f)));
    SceneObject* notAClip = SceneObject::Create("NotAClip");
    // "Target" holds a scene object where the action looks for a clip. It falls back to the
    // source's own clip instead of staying silent.
    StateMachine& fsm = Machine(o, "Sound", notAClip);
    // The delay of 0.25 is 15 frames: after 10 the source is still silent, after 20 it plays.
    Frames(10);
    EXPECT_FALSE(source->isPlaying());
    Frames(10);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->volume(), 0.5f);
    EXPECT_EQ(fsm.ActiveStateName(), "Run");
}

TEST_F(ActionTest, PaintDecalWithEveryFramePaintsOncePerUpdate) {
    OneState("Paint",
             "{\"type\": \"PaintDecal\", \"fields\": {\"priority\": 2, \"pressure\": 0.5, "
             "\"position\": [1, 2, 3], \"everyFrame\": true}}",
             "\"Leave\"");
    SceneObject* wall = SceneObject::Create("Wall");
    wall->SetActive(false);
    // Added while the wall is inactive, so the paint made at enter already has a painter to record
    // it.
    auto* painter = wall->AddComponent<Platform::DecalPainter>();
    Machine(*wall, "Paint");
    Frames(3);
    ASSERT_EQ(painter->Hits().size(), 4u);  // at enter, then three updates
    EXPECT_EQ(painter->Hits()[0].priority, 2);
    // The three numbers of the JSON array arrive in order as x, y and z.
    EXPECT_EQ(painter->Hits()[0].position, Vector3(1.f, 2.f, 3.f));
}

TEST_F(ActionTest, TheStringInvokerRaisesItsMessageWithItsParameter) {
    using HelpfulScripts::EventSystem::EventController;
    using HelpfulScripts::EventSystem::EventMessage;
    std::vector<std::string> heard;
    // Registered before the machine starts, as the message goes out at enter. The handler takes a
    // string to match the parameter this message carries.
    EventController::AddListener(
        EventMessage::TalkingHeadShow,
        std::function<void(std::string)>([&](std::string text) { heard.push_back(text); }));
    // Content stores the message as the number 56, which has to stay the value of TalkingHeadShow.
    // Renumbering the enum would make existing machines raise a different message.
    OneState("Say",
             "{\"type\": \"StateMachineActions.EventInvokerString\", \"fields\": {\"EventMessage\": 56, "
             "\"Parameter\": \"Hello\"}}");
    SceneObject* speaker = SceneObject::Create("Speaker");
    speaker->SetActive(false);
    Machine(*speaker, "Say");
    // Compares the whole list, so a message raised twice would fail as well as one with the wrong
    // text.
    EXPECT_EQ(heard, std::vector<std::string>{"Hello"});
}

}  // namespace
}  // namespace Korvane::Scripts::StateMachineActions::Testing
