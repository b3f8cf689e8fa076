// Machine files: variables with None, bindings, the cached component lookup, and every check of the loader.
#include "tests/platform/fsm/fsm_fixture.h"

namespace Korvane::Testing {
namespace {

using Platform::FsmVariable;
using Platform::Ref;
using Platform::SceneObject;
using Platform::StateMachine;

// Returns the first action of the machine's first state. The machine owns the action, so the
// reference is good only while the machine keeps it. A missing state or action throws from at(),
// and another action type throws here, so a wrong setup fails the test instead of dereferencing
// null.
FieldsAction& FirstFields(StateMachine& fsm) {
    auto* action = dynamic_cast<FieldsAction*>(fsm.ActionsOf(0).at(0).get());
    if (action == nullptr) throw std::runtime_error("no FieldsAction");
    return *action;
}

TEST_F(FsmTest, VariablesAndFieldsMayBeNoneAndUnsetOutputsAreNotWritten) {
    // The text holds only the members of the machine object, without outer braces. Its variables
    // cover a given value (Speed), no value (Target, Out) and an explicit null (Count).
    WriteMachine("Vars", R"("start": "S",
      "variables": [
        { "name": "Speed", "type": "float", "value": 3 },
        { "name": "Target", "type": "sceneObject" },
        { "name": "Count", "type": "int", "value": null },
        { "name": "Out", "type": "float" } ],
      "states": [ { "name": "S", "actions": [ { "type": "FieldsAction", "fields": {
          "amount": { "var": "Speed" }, "target": { "var": "Target" }, "count": { "var": "Count" },
          "text": { "none": true }, "where": null, "store": { "var": "Out" } } } ] } ])");
    StateMachine& fsm = Run("Vars");
    ASSERT_EQ(Platform::Content::ErrorCount(), 0);
    FieldsAction& action = FirstFields(fsm);

    // Fields: bound ones are set even when their variable holds nothing; unset ones are None.
    EXPECT_TRUE(action.amount.IsBound());
    EXPECT_FLOAT_EQ(action.amount.Value(), 3.f);
    // Being None belongs to the field and to the variable separately. The field is bound, so it is
    // not None, although Target itself is still None and the value read through it is a null Ref.
    EXPECT_FALSE(action.target.IsNone());
    EXPECT_FALSE(action.target.Value());
    EXPECT_TRUE(action.text.IsNone());
    EXPECT_TRUE(action.where.IsNone());
    EXPECT_TRUE(action.flag.IsNone());  // absent: the constructor's None
    EXPECT_TRUE(action.turn.IsNone());
    EXPECT_EQ(action.turn.Value(), Platform::QuaternionIdentity());  // an unset rotation is no rotation
    EXPECT_FLOAT_EQ(Platform::FsmFloat().Value(), 0.f);

    // Variables: None until written.
    FsmVariable<Ref<SceneObject>>* target = fsm.FindVariable<Ref<SceneObject>>("Target");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->IsNone());
    // An explicit null in the file leaves the variable None, just as leaving out "value" does.
    EXPECT_TRUE(fsm.FindVariable<int>("Count")->IsNone());
    EXPECT_FALSE(fsm.FindVariable<float>("Speed")->IsNone());
    // A lookup needs both name and type to match. Speed exists as a float, so asking for an int
    // gives null and no conversion takes place.
    EXPECT_EQ(fsm.FindVariable<int>("Speed"), nullptr);  // another kind
    EXPECT_EQ(fsm.FindVariable<float>("Nope"), nullptr);

    // Outputs: a bound one writes its variable; an unset one writes nothing.
    EXPECT_TRUE(action.store.SetValue(7.f));
    EXPECT_FALSE(fsm.FindVariable<float>("Out")->IsNone());
    EXPECT_FLOAT_EQ(fsm.FindVariable<float>("Out")->Value(), 7.f);
    EXPECT_FALSE(action.text.SetValue("x"));
    EXPECT_TRUE(action.text.IsNone());

    // A variable written from outside reaches the field that binds it.
    SceneObject* player = SceneObject::Create("Player");
    // The field reads its variable at each call and holds no copy from loading time, so this
    // change shows without a Step(), and so does SetNone below.
    target->SetValue(Ref<SceneObject>(player));
    EXPECT_EQ(action.target.Value().Get(), player);
    target->SetNone();
    EXPECT_TRUE(target->IsNone());
    EXPECT_FALSE(action.target.Value());
}

TEST_F(FsmTest, EveryMachineHasItsOwnVariables) {
    WriteMachine("Vars", R"("start": "S", "variables": [ { "name": "Health", "type": "float", "value": 30 } ],
      "states": [ { "name": "S", "actions": [ { "type": "FieldsAction", "fields": { "store": { "var": "Health" } } } ] } ])");
    StateMachine& one = Run("Vars");
    // Both machines come from the same file. If they shared the variables of the loaded asset, the
    // 5 written through the first would appear in the second, which must still read 30.
    StateMachine& two = Run("Vars");
    FirstFields(one).store.SetValue(5.f);
    EXPECT_FLOAT_EQ(one.FindVariable<float>("Health")->Value(), 5.f);
    EXPECT_FLOAT_EQ(two.FindVariable<float>("Health")->Value(), 30.f);
    EXPECT_FLOAT_EQ(FirstFields(two).store.Value(), 30.f);
}

TEST_F(FsmTest, LiteralsOfEveryKindAndTheOwnerDefaultTarget) {
    // The machine below refers to this asset twice, as a field value and inside a list. Both must
    // give the very object that LoadAsset returns, not a copy.
    Write("data/One.asset.json", R"({ "$id": "data/One", "$type": "SampleData", "name": "One" })");
    WriteMachine("Lit", R"("start": "S",
      "variables": [ { "name": "Other", "type": "sceneObject" } ],
      "states": [ { "name": "S", "actions": [
        { "type": "FieldsAction", "fields": { "amount": 2.5, "count": 4, "flag": true, "text": "hi",
            "where": [1, 2, 3], "turn": { "q": [0, 0, 0, 1] }, "thing": { "$asset": "data/One" },
            "list": [1, 2.5, "a", true, null, [0, 1, 0], { "$asset": "data/One" }], "done": "Over" } },
        { "type": "FieldsAction", "fields": { "gameObject": { "object": { "var": "Other" } } } } ] } ])");
    StateMachine& fsm = Run("Lit");
    // ASSERT stops the test here, so the reads below never work on a machine that loaded with
    // errors; the error text is printed with the failure.
    ASSERT_EQ(Platform::Content::ErrorCount(), 0) << OnlyError();
    FieldsAction& a = FirstFields(fsm);
    EXPECT_FLOAT_EQ(a.amount.Value(), 2.5f);
    EXPECT_EQ(a.count.Value(), 4);
    EXPECT_TRUE(a.flag.Value());
    EXPECT_EQ(a.text.Value(), "hi");
    EXPECT_EQ(a.where.Value(), Platform::Vector3(1, 2, 3));
    EXPECT_EQ(a.thing.Value().Get(), Platform::Content::LoadAsset("data/One"));
    // List items have no declared type, so each takes its kind from the way it is written: 1 is an
    // int, 2.5 a float, three numbers a vector, an asset reference an object. The null keeps its
    // place, which is why the count is seven.
    ASSERT_EQ(a.list.Value().size(), 7u);
    EXPECT_EQ(std::get<std::int32_t>(a.list.Value()[0]), 1);
    EXPECT_FLOAT_EQ(std::get<float>(a.list.Value()[1]), 2.5f);
    EXPECT_EQ(std::get<std::string>(a.list.Value()[2]), "a");
    EXPECT_EQ(std::get<Platform::Vector3>(a.list.Value()[5]), Platform::Vector3(0, 1, 0));
    EXPECT_EQ(std::get<Ref<Platform::Object>>(a.list.Value()[6]).Get(), Platform::Content::LoadAsset("data/One"));
    EXPECT_EQ(a.done.name, "Over");
    // Default target: the machine's own object; else the named object, null while it is unset or gone.
    EXPECT_EQ(a.gameObject.Resolve(fsm).Get(), &fsm.sceneObject());
    auto* b = dynamic_cast<FieldsAction*>(fsm.ActionsOf(0).at(1).get());
    // This binding names the variable "Other", not a scene object of that name. While the variable
    // is unset the result is null; it does not fall back to the machine's own object as
    // a.gameObject does.
    EXPECT_FALSE(b->gameObject.Resolve(fsm));
    SceneObject* other = SceneObject::Create("Other");
    fsm.FindVariable<Ref<SceneObject>>("Other")->SetValue(Ref<SceneObject>(other));
    EXPECT_EQ(b->gameObject.Resolve(fsm).Get(), other);
    Platform::Object::DestroyImmediate(other);
    // The variable was not cleared. It still holds its Ref, which reads null once the object is
    // destroyed, so Resolve returns null as well.
    EXPECT_FALSE(b->gameObject.Resolve(fsm));
}

// One machine whose MarkerAction looks at the object in its "Target" variable at every update.
class FsmLookupTest : public FsmTest {
protected:
    void SetUp() override {
        // The base setup comes first, since writing and running a machine rely on the fixture it
        // prepares.
        FsmTest::SetUp();
        WriteMachine("Look", R"("start": "S", "variables": [ { "name": "Target", "type": "sceneObject" } ],
          "states": [ { "name": "S", "actions": [
            { "type": "MarkerAction", "fields": { "gameObject": { "object": { "var": "Target" } } } } ] } ])");
        // The machine is running when a test starts, but no update has happened yet: the tests
        // expect exactly three entries in found after three steps.
        StateMachine& fsm = Run("Look");
        action = dynamic_cast<MarkerAction*>(fsm.ActionsOf(0).at(0).get());
        target = fsm.FindVariable<Ref<SceneObject>>("Target");
    }
    // Both pointers reach into the running machine, which owns what they point to. They are set in
    // SetUp and must not be deleted here.
    MarkerAction* action = nullptr;
    FsmVariable<Ref<SceneObject>>* target = nullptr;
};

TEST_F(FsmLookupTest, ACachedComponentWhoseObjectWasDestroyedReadsAsMissing) {
    SceneObject* crate = SceneObject::Create("Crate");
    Marker* marker = crate->AddComponent<Marker>();
    target->SetValue(Ref<SceneObject>(crate));
    Step(1);
    EXPECT_EQ(action->Cached().Get(), marker);

    Platform::Object::Destroy(crate);
    Step(1);  // still there during this frame's update: destruction takes effect at its end
    Step(1);
    // One entry per update. The first finds the marker, the second still finds it because Destroy
    // waits for the end of that frame, and the third finds nothing. A cache that trusted its old
    // pointer would report true again and touch a dead component.
    EXPECT_THAT(action->found, ::testing::ElementsAre(true, true, false));
    EXPECT_FALSE(action->Cached());
}

TEST_F(FsmLookupTest, ACachedComponentIsLookedUpAgainWhenTheTargetChanges) {
    SceneObject* first = SceneObject::Create("First");
    SceneObject* second = SceneObject::Create("Second");
    first->AddComponent<Marker>();
    Marker* secondMarker = second->AddComponent<Marker>();
    target->SetValue(Ref<SceneObject>(first));
    Step(1);
    // The first object and its marker are still alive, so a cache that checked only whether its
    // component lives would keep the wrong one. The changed target has to cause a new lookup.
    target->SetValue(Ref<SceneObject>(second));
    Step(1);
    EXPECT_EQ(action->Cached().Get(), secondMarker);
    // This object has no Marker. The result must be a miss, not the marker remembered from the
    // second object.
    target->SetValue(Ref<SceneObject>(SceneObject::Create("Bare")));
    Step(1);
    EXPECT_THAT(action->found, ::testing::ElementsAre(true, true, false));
}

// One faulty machine and the error it must cause. The pointers refer to string literals, which
// live as long as the program, so cases can be copied freely.
struct CheckCase {
    // Becomes the last part of the test's name, so it must be unique in the list and use only
    // letters, digits and underscores.
    const char* name;
    const char* members;
    const char* error;  // the whole line after "fsm/Bad.fsm.json: "
};

class FsmCheckTest : public FsmTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(FsmCheckTest, EachProblemIsOneErrorWithFilePointerAndReason) {
    WriteMachine("Bad", GetParam().members);
    Load("Bad");
    // The whole line is compared, so a change to the loader's wording or to the path in it needs
    // the matching case changed too.
    EXPECT_EQ(OnlyError(), std::string("fsm/Bad.fsm.json: ") + GetParam().error);
}

// Each case has a single fault and is otherwise complete, so just one error is expected; a new
// case needs a valid "start" and a state unless that is the fault it shows. Paths count from zero
// and lead to the exact value at fault: a second state called "S" is reported at /states/1/name,
// and a variable of the wrong type at the "var" inside the field, not at the variable's
// declaration. The lambda at the end turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Checks, FsmCheckTest,
    ::testing::Values(
        CheckCase{"UnknownActionType",
                  R"("start": "S", "states": [ { "name": "S", "actions": [ { "type": "Teleport" } ] } ])",
                  R"(/states/0/actions/0/type: unknown action type "Teleport")"},
        CheckCase{"NotAnAction",
                  R"("start": "S", "states": [ { "name": "S", "actions": [ { "type": "Probe" } ] } ])",
                  R"(/states/0/actions/0/type: "Probe" is not a state-machine action)"},
        CheckCase{"UnknownField",
                  R"("start": "S", "states": [ { "name": "S", "actions": [
                      { "type": "SendEventAction", "fields": { "sendEvnt": "Go" } } ] } ])",
                  R"(/states/0/actions/0/fields/sendEvnt: unknown field "sendEvnt" of SendEventAction)"},
        CheckCase{"WrongFieldType",
                  R"("start": "S", "states": [ { "name": "S", "actions": [
                      { "type": "FieldsAction", "fields": { "amount": "fast" } } ] } ])",
                  R"(/states/0/actions/0/fields/amount: expected a number, got "fast")"},
        CheckCase{"WrongEventType",
                  R"("start": "S", "states": [ { "name": "S", "actions": [
                      { "type": "SendEventAction", "fields": { "sendEvent": 3 } } ] } ])",
                  R"(/states/0/actions/0/fields/sendEvent: expected an event name, got 3)"},
        CheckCase{"MissingVariable",
                  R"("start": "S", "states": [ { "name": "S", "actions": [
                      { "type": "FieldsAction", "fields": { "amount": { "var": "Ghost" } } } ] } ])",
                  R"(/states/0/actions/0/fields/amount/var: no variable named "Ghost")"},
        CheckCase{"MistypedVariable",
                  R"("start": "S", "variables": [ { "name": "Alive", "type": "bool" } ],
                     "states": [ { "name": "S", "actions": [
                      { "type": "FieldsAction", "fields": { "target": { "var": "Alive" } } } ] } ])",
                  R"(/states/0/actions/0/fields/target/var: variable "Alive" is bool, the field takes sceneObject)"},
        CheckCase{"OwnerDefaultBinding",
                  R"("start": "S", "variables": [ { "name": "Aim", "type": "vector3" } ],
                     "states": [ { "name": "S", "actions": [
                      { "type": "FieldsAction", "fields": { "gameObject": { "object": { "var": "Aim" } } } } ] } ])",
                  R"(/states/0/actions/0/fields/gameObject/object/var: variable "Aim" is vector3, the field takes sceneObject)"},
        CheckCase{"TransitionToMissingState",
                  R"("start": "S", "states": [ { "name": "S", "transitions": [ { "event": "Go", "to": "Nowhere" } ] } ])",
                  R"(/states/0/transitions/0/to: a transition to a missing state: no state named "Nowhere")"},
        CheckCase{"GlobalTransitionToMissingState",
                  R"("start": "S", "globalTransitions": [ { "event": "Go", "to": "Nowhere" } ], "states": [ { "name": "S" } ])",
                  R"(/globalTransitions/0/to: a transition to a missing state: no state named "Nowhere")"},
        CheckCase{"NoStartState", R"("states": [ { "name": "S" } ])", R"(/start: no start state)"},
        CheckCase{"StartStateMissing", R"("start": "Begin", "states": [ { "name": "S" } ])",
                  R"(/start: no start state: no state named "Begin")"},
        CheckCase{"UnknownVariableType",
                  R"("start": "S", "variables": [ { "name": "V", "type": "double" } ], "states": [ { "name": "S" } ])",
                  R"(/variables/0/type: unknown variable type "double" (one of float, int, bool, string, vector3, quaternion, sceneObject, object, array))"},
        CheckCase{"BadVariableValue",
                  R"("start": "S", "variables": [ { "name": "V", "type": "int", "value": 1.5 } ], "states": [ { "name": "S" } ])",
                  R"(/variables/0/value: expected an integer, got 1.5)"},
        CheckCase{"DuplicateState",
                  R"("start": "S", "states": [ { "name": "S" }, { "name": "S" } ])",
                  R"(/states/1/name: duplicate state "S")"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// The misspelt "Fonud" is sent while the only transition waits for "Found". The machine still
// loads with no errors, and the warning points at the field that sends the event, not at the
// transition.
TEST_F(FsmTest, AnEventNoTransitionTakesIsAWarning) {
    WriteMachine("Typo", R"("start": "S", "states": [ { "name": "S",
        "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Fonud" } } ],
        "transitions": [ { "event": "Found", "to": "S" } ] } ])");
    Load("Typo");
    EXPECT_EQ(Platform::Content::ErrorCount(), 0);
    EXPECT_TRUE(log->ContainsSubstring(
        R"(fsm/Typo.fsm.json: /states/0/actions/0/fields/sendEvent: no transition takes the event "Fonud")"));
}

TEST_F(FsmTest, AMachineWithoutAStartStateDoesNotRun) {
    WriteMachine("Headless", R"("states": [ { "name": "S", "actions": [ { "type": "RecordAction" } ] } ])");
    // The missing start state is a load error, yet a machine object still exists and can be asked.
    // "Statue" names its scene object, which the log line below repeats.
    StateMachine& fsm = Run("Headless", true, "Statue");
    // Two frames give RecordAction the chance to write to the call log, so an empty log shows that
    // no state was entered.
    Step(2);
    EXPECT_FALSE(fsm.IsRunning());
    EXPECT_TRUE(CallLog().empty());
    EXPECT_TRUE(log->Contains("[StateMachine]: The machine has no start state | object = Statue, machine = Headless"));
}

TEST_F(FsmTest, AMachineInASceneFileRunsItsAsset) {
    WriteMachine("Walk", R"("start": "Patrol", "states": [ { "name": "Patrol", "actions": [
        { "type": "RecordAction", "fields": { "label": "A" } } ] } ])");
    Write("scenes/Yard.scene.json", R"({ "$id": "scenes/Yard", "$type": "Scene", "name": "Yard", "objects": [
        { "id": "grunt", "name": "Grunt", "components": [
          { "type": "StateMachine", "fields": { "asset": { "$asset": "fsm/Walk" }, "restartOnEnable": false } } ] } ] })");
    // Both files are written before the folder is mounted. The scene refers to the machine by its
    // id "fsm/Walk", while it is itself loaded by its name, "Yard".
    Platform::Content::Mount(root);
    Platform::SceneManager::LoadSceneNow("Yard");
    Step(1);
    ASSERT_EQ(Platform::Content::ErrorCount(), 0) << OnlyError();
    auto* grunt = Platform::SceneObject::Find("Grunt");
    ASSERT_NE(grunt, nullptr);
    EXPECT_EQ(grunt->GetComponent<StateMachine>()->ActiveStateName(), "Patrol");
    EXPECT_FALSE(grunt->GetComponent<StateMachine>()->restartOnEnable);
    // After a single step the action has been prepared, entered and updated, in that order, each
    // exactly once.
    EXPECT_THAT(CallLog(), ::testing::ElementsAre("A.Preprocess", "A.Enter", "A.Update"));
}

TEST_F(FsmTest, ActionsAreListedWithTheirFieldsInTheTypeRegistry) {
    const Platform::TypeInfo* send = Platform::TypeRegistry::Find("SendEventAction");
    // ASSERT, because the next lines dereference the pointer; the same goes for the field lookup
    // below.
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->kind, Platform::TypeKind::Action);
    ASSERT_NE(send->FindField("sendEvent"), nullptr);
    EXPECT_EQ(send->FindField("sendEvent")->typeName, "FsmEvent");
    // The registry gives the wrapper type and not a plain float. That is why a delay can be a
    // number or a variable, and the documented example below uses both.
    EXPECT_EQ(send->FindField("delay")->typeName, "FsmFloat");
    EXPECT_EQ(Platform::TypeRegistry::Find("FieldsAction")->FindField("gameObject")->typeName, "FsmOwnerDefault");
    EXPECT_FALSE(Platform::TypeRegistry::Find("FsmAction")->create);  // the base is not content's to name
}

}  // namespace
}  // namespace Korvane::Testing

namespace Korvane::Testing {
namespace {

// The worked example of docs/content-format.md, word for word: it must load clean and do what the text says.
TEST_F(FsmTest, TheDocumentedExampleRunsAsDescribed) {
    // Written with its outer braces and header members, unlike the texts given to WriteMachine. An
    // edit here has to be made in the document as well, or the two no longer match.
    Write("fsm/EnemyGrunt.fsm.json", R"({ "$id": "fsm/EnemyGrunt", "$type": "StateMachineAsset", "name": "EnemyGrunt", "start": "Patrol",
  "variables": [
    { "name": "Player", "type": "sceneObject" },
    { "name": "Wait", "type": "float", "value": 1.5 } ],
  "events": ["Seen", "NoiseEvent"],
  "globalTransitions": [ { "event": "NoiseEvent", "to": "Chase" } ],
  "states": [
    { "name": "Patrol",
      "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Seen", "delay": { "var": "Wait" } } } ],
      "transitions": [ { "event": "Seen", "to": "Chase" } ] },
    { "name": "Chase",
      "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "FINISHED", "delay": 4 } } ],
      "transitions": [ { "event": "FINISHED", "to": "Patrol" } ] } ] })");
    StateMachine& fsm = Run("EnemyGrunt");
    // Warnings count too. "FINISHED" is not listed under "events", but a transition of Chase takes
    // it, and no warning follows.
    EXPECT_EQ(log->CountErrors() + log->Count(Platform::LogType::Warning), 0);
    EXPECT_EQ(fsm.ActiveStateName(), "Patrol");
    // A step is 1/64 s, so 95 steps fall just short of the 1.5 s in Wait and the 96th reaches it
    // exactly: 96 / 64 = 1.5.
    Step(95);  // 1.484 s
    EXPECT_EQ(fsm.ActiveStateName(), "Patrol");
    Step(1);
    EXPECT_EQ(fsm.ActiveStateName(), "Chase");
    // 4 s times 64 steps is 256. The delay counts from the moment Chase was entered, and a timer
    // that started one frame late would leave the machine in Chase here.
    Step(256);  // 4 s
    EXPECT_EQ(fsm.ActiveStateName(), "Patrol");
    // Patrol has no transition for this event, so the global one takes it. The state changes
    // within the call, without a Step().
    fsm.SendEvent("NoiseEvent");
    EXPECT_EQ(fsm.ActiveStateName(), "Chase");
}

}  // namespace
}  // namespace Korvane::Testing
