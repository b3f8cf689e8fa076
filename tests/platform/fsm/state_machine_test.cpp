// The runtime's order of calls and its event handling, pinned on small machines written as content.
#include <fstream>

#include "platform/log/trace.h"
#include "tests/platform/fsm/fsm_fixture.h"

namespace Korvane::Testing {
namespace {

using Platform::StateMachine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Preprocess reaches the actions of both states before anything is entered, so Chase's D and E are
// prepared although Patrol runs first. A sends Go from inside its own OnUpdate, and RecordAction
// logs each call before acting on it, so A.Update stands ahead of the exits it causes. B and C
// still exit although this frame never updated them.
TEST_F(FsmTest, ATransitionSkipsTheRestOfTheStateThenExitsEveryActionInOrderThenEntersTheNext) {
    WriteMachine("Walk", R"("start": "Patrol",
      "states": [
        { "name": "Patrol", "actions": [
            { "type": "RecordAction", "fields": { "label": "A", "sendOnUpdate": "Go" } },
            { "type": "RecordAction", "fields": { "label": "B" } },
            { "type": "RecordAction", "fields": { "label": "C" } } ],
          "transitions": [ { "event": "Go", "to": "Chase" } ] },
        { "name": "Chase", "actions": [
            { "type": "RecordAction", "fields": { "label": "D" } },
            { "type": "RecordAction", "fields": { "label": "E" } } ] } ])");
    // Run assigns the asset while the object is inactive and then activates it, so the Preprocess
    // and Enter entries are already in the log before the first Step. The two steps add one update
    // pass each.
    StateMachine& fsm = Run("Walk");
    Step(2);

    const std::vector<std::string> expected = {
        // first enable: every action prepared once, then the start state entered
        "A.Preprocess", "B.Preprocess", "C.Preprocess", "D.Preprocess", "E.Preprocess",
        "A.Enter", "B.Enter", "C.Enter",
        // frame 1: A sends Go; B and C get no update; every action of Patrol exits; Chase is entered
        "A.Update", "A.Exit", "B.Exit", "C.Exit", "D.Enter", "E.Enter",
        // frame 2
        "D.Update", "E.Update"};
    // The whole log is compared, not a tail from LogSince, because the single round of Preprocess
    // is part of the rule. This works because SetUp empties the static log before each test.
    EXPECT_THAT(CallLog(), ElementsAreArray(expected));
    EXPECT_EQ(fsm.ActiveStateName(), "Chase");
}

// B is never entered, yet it gets an Exit: leaving a state exits its full action list, not only
// the actions that were reached. An OnExit therefore has to cope with an OnEnter that never ran.
TEST_F(FsmTest, AnEventSentFromEnterSkipsTheActionsAfterIt) {
    WriteMachine("Jump", R"("start": "One",
      "states": [
        { "name": "One", "actions": [
            { "type": "RecordAction", "fields": { "label": "A", "sendOnEnter": "Go" } },
            { "type": "RecordAction", "fields": { "label": "B" } } ],
          "transitions": [ { "event": "Go", "to": "Two" } ] },
        { "name": "Two", "actions": [ { "type": "RecordAction", "fields": { "label": "C" } } ] } ])");
    StateMachine& fsm = Run("Jump");
    // No Step comes before this check, so the jump from One to Two is complete by the time Run
    // returns. Starting at A.Enter leaves out the three Preprocess entries.
    EXPECT_THAT(LogSince("A.Enter"), ElementsAre("A.Enter", "A.Exit", "B.Exit", "C.Enter"));
    EXPECT_EQ(fsm.ActiveStateName(), "Two");
}

// B keeps the default finishAfterUpdates of -1, which its update count, starting at 1, does not
// match. It stays unfinished, so the state stays active and A's missing updates can be seen over
// two frames.
TEST_F(FsmTest, AnActionThatFinishesInEnterGetsNoUpdates) {
    WriteMachine("Once", R"("start": "One", "states": [ { "name": "One", "actions": [
        { "type": "RecordAction", "fields": { "label": "A", "finishOnEnter": true } },
        { "type": "RecordAction", "fields": { "label": "B" } } ] } ])");
    StateMachine& fsm = Run("Once");
    Step(2);
    EXPECT_THAT(LogSince("A.Enter"), ElementsAre("A.Enter", "B.Enter", "B.Update", "B.Update"));
    EXPECT_EQ(fsm.ActiveStateName(), "One");  // B never finished: no FINISHED
}

// A finishes when its update count reaches 1 and B when it reaches 2, so frame 2 updates B alone.
// B's finish completes Work and sends FINISHED. Empty has no actions, so it sends its own FINISHED
// at once, and Rest is entered within the same Step.
TEST_F(FsmTest, FinishedIsSentOnceEveryActionOfTheStateHasFinished) {
    WriteMachine("Done", R"("start": "Work",
      "states": [
        { "name": "Work", "actions": [
            { "type": "RecordAction", "fields": { "label": "A", "finishAfterUpdates": 1 } },
            { "type": "RecordAction", "fields": { "label": "B", "finishAfterUpdates": 2 } } ],
          "transitions": [ { "event": "FINISHED", "to": "Empty" } ] },
        { "name": "Empty", "transitions": [ { "event": "FINISHED", "to": "Rest" } ] },
        { "name": "Rest", "actions": [ { "type": "RecordAction", "fields": { "label": "C" } } ] } ])");
    StateMachine& fsm = Run("Done");
    Step(1);
    // One finished action out of two is not enough: Work has a FINISHED transition and would have
    // been left already if A's finish alone had sent the event.
    EXPECT_EQ(fsm.ActiveStateName(), "Work");
    Step(1);
    // A finished in frame 1, B in frame 2; an empty state finishes as soon as it is entered.
    EXPECT_THAT(LogSince("A.Update"),
                ElementsAre("A.Update", "B.Update", "B.Update", "A.Exit", "B.Exit", "C.Enter"));
    EXPECT_EQ(fsm.ActiveStateName(), "Rest");
}

// One row: the state the machine starts in, the event sent to it, and the name of the state it
// must then be in.
struct GlobalCase {
    const char* start;
    const char* event;
    const char* expected;
};

class FsmGlobalTransitionTest : public FsmTest, public ::testing::WithParamInterface<GlobalCase> {};

// Alarm is listed both globally and in Patrol with different targets, so the Patrol row shows
// which list is searched first: Hide means the state's own, Chase would mean the global one. Idle
// has no transitions and falls through to the global list. Nope is in neither list and changes
// nothing. The row that starts in Chase checks only the name, so it does not tell a fresh entry
// into Chase from no transition at all.
TEST_P(FsmGlobalTransitionTest, TheActiveStatesOwnTransitionComesFirstThenTheGlobalOnesAndOtherEventsAreDropped) {
    WriteMachine("Alert", R"("start": ")" + std::string(GetParam().start) + R"(",
      "globalTransitions": [ { "event": "Alarm", "to": "Chase" } ],
      "states": [
        { "name": "Idle" },
        { "name": "Patrol", "transitions": [ { "event": "Alarm", "to": "Hide" } ] },
        { "name": "Chase" }, { "name": "Hide" } ])");
    StateMachine& fsm = Run("Alert");
    fsm.SendEvent(GetParam().event);  // from outside an action: handled at once
    EXPECT_EQ(fsm.ActiveStateName(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Events, FsmGlobalTransitionTest,
                         ::testing::Values(GlobalCase{"Idle", "Alarm", "Chase"}, GlobalCase{"Patrol", "Alarm", "Hide"},
                                           GlobalCase{"Idle", "Nope", "Idle"}, GlobalCase{"Chase", "Alarm", "Chase"}));

// Ping and Pong send Go to each other without waiting for a frame, so the entire chain runs inside
// Run. Odd transitions end in Pong and even ones in Ping, which is why the limit of 64 can be read
// off the final state name.
TEST_F(FsmTest, ATwoStateLoopStopsAtSixtyFourTransitionsInAFrameWithOneError) {
    WriteMachine("Loop", R"("start": "Ping",
      "states": [
        { "name": "Ping", "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Go" } } ],
          "transitions": [ { "event": "Go", "to": "Pong" } ] },
        { "name": "Pong", "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Go" } } ],
          "transitions": [ { "event": "Go", "to": "Ping" } ] } ])");
    // The object name differs from the machine name so that the error text can be checked for
    // both.
    StateMachine& fsm = Run("Loop", true, "Looper");
    // 64 transitions from Ping end in Ping again; the 65th is refused there.
    EXPECT_EQ(fsm.ActiveStateName(), "Ping");
    // The refused transition is reported once, with the state it was refused in and the event that
    // asked for it.
    ASSERT_EQ(log->CountErrors(), 1);
    EXPECT_TRUE(log->ContainsSubstring("[StateMachine]: More than 64 transitions in one frame"));
    EXPECT_TRUE(log->ContainsSubstring("object = Looper, machine = Loop, state = Ping, event = Go"));
    // A new frame does not take up the refused event again. If it did, each of these steps could
    // run into the limit and raise the error count above 1.
    Step(3);
    EXPECT_EQ(log->CountErrors(), 1);  // the loop is over, nothing goes on spinning
}

// One row: the restart setting, the state name expected after the machine is enabled again, and
// the one log entry that enabling must produce.
struct EnableCase {
    bool restartOnEnable;
    const char* afterReEnable;
    const char* enteredAgain;
};

class FsmEnableTest : public FsmTest, public ::testing::WithParamInterface<EnableCase> {};

// The machine is first moved on to Watch, because the two settings can only be told apart when the
// state at disable time is not the start state. With restart on, the machine enters Wait and logs
// W.Enter. With restart off, it goes back to Watch and logs X.Enter.
TEST_P(FsmEnableTest, DisableExitsTheStateAndReEnableEntersTheStartOrTheSameState) {
    WriteMachine("Guard", R"("start": "Wait",
      "states": [
        { "name": "Wait", "actions": [ { "type": "RecordAction", "fields": { "label": "W", "sendOnUpdate": "Go" } } ],
          "transitions": [ { "event": "Go", "to": "Watch" } ] },
        { "name": "Watch", "actions": [ { "type": "RecordAction", "fields": { "label": "X" } } ] } ])");
    StateMachine& fsm = Run("Guard", GetParam().restartOnEnable);
    Step(1);
    ASSERT_EQ(fsm.ActiveStateName(), "Watch");

    CallLog().clear();
    fsm.SetEnabled(false);
    EXPECT_THAT(CallLog(), ElementsAre("X.Exit"));
    // The active name is empty while disabled, even with restartOnEnable false. The state to
    // return to is therefore remembered apart from ActiveStateName.
    EXPECT_EQ(fsm.ActiveStateName(), "");
    Step(1);
    EXPECT_THAT(CallLog(), ElementsAre("X.Exit"));  // no calls while disabled

    // The log is emptied again so that the single expected entry stands for everything that
    // enabling does.
    CallLog().clear();
    fsm.SetEnabled(true);
    EXPECT_EQ(fsm.ActiveStateName(), GetParam().afterReEnable);
    EXPECT_THAT(CallLog(), ElementsAre(GetParam().enteredAgain));  // prepared once only: no second Preprocess
}

INSTANTIATE_TEST_SUITE_P(Restart, FsmEnableTest,
                         ::testing::Values(EnableCase{true, "Wait", "W.Enter"}, EnableCase{false, "Watch", "X.Enter"}));

// One row: the value written into K's destroyOwner field, and the log expected from the first
// A.Update to the end of the test.
struct DestroyCase {
    const char* how;
    std::vector<std::string> expected;
};

class FsmDestroyTest : public FsmTest, public ::testing::WithParamInterface<DestroyCase> {};

// K sits between A and C, so the log shows what happens to actions on both sides of the one that
// destroys the machine. In both rows each action exits once. After DestroyImmediate returns, K's
// OnUpdate still reads its own fields, so the immediate row also relies on the action staying in
// memory until that call ends.
TEST_P(FsmDestroyTest, AMachineDestroyedFromItsOwnActionExitsOnceAndIsNeverCalledAgain) {
    WriteMachine("Doomed", R"("start": "Live", "states": [ { "name": "Live", "actions": [
        { "type": "RecordAction", "fields": { "label": "A" } },
        { "type": "RecordAction", "fields": { "label": "K", "destroyOwner": ")" +
                               std::string(GetParam().how) + R"(" } },
        { "type": "RecordAction", "fields": { "label": "C" } } ] } ])");
    // The plain reference from Run would dangle once the machine is gone. A Ref can still be
    // tested then, and it reads as false.
    Platform::Ref<StateMachine> fsm{&Run("Doomed")};
    // One frame is enough to destroy the machine. The other two would add entries to the log if
    // any action were still being called.
    Step(3);
    EXPECT_FALSE(fsm);
    EXPECT_THAT(LogSince("A.Update"), ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Destroy, FsmDestroyTest,
    ::testing::Values(
        // deferred: the frame goes on; the object's end of frame exits the state
        DestroyCase{"deferred", {"A.Update", "K.Update", "C.Update", "A.Exit", "K.Exit", "C.Exit"}},
        // immediate: the state is exited inside K's update, and C is skipped
        DestroyCase{"immediate", {"A.Update", "K.Update", "A.Exit", "K.Exit", "C.Exit"}}));

// VisitResourcesAction ties three things to its visit in OnEnter: a routine through StartRoutine,
// a bus subscription through Track and a callback through AtExit. Leaving the state has to end the
// first two and run the third once.
TEST_F(FsmTest, ARoutineAndASubscriptionOfAStateEndWhenTheStateIsLeft) {
    WriteMachine("Listen", R"("start": "Ear",
      "states": [
        { "name": "Ear", "actions": [ { "type": "VisitResourcesAction" } ],
          "transitions": [ { "event": "Leave", "to": "Deaf" } ] },
        { "name": "Deaf" } ])");
    StateMachine& fsm = Run("Listen");
    // Index 0 is Ear, the first state in the list. This action writes nothing to CallLog, so the
    // test reads its counters directly. It does so again after Ear is left, which relies on the
    // machine keeping its actions across transitions.
    auto* action = dynamic_cast<VisitResourcesAction*>(fsm.ActionsOf(0).at(0).get());
    ASSERT_NE(action, nullptr);
    // The routine waits for the next frame before its first increment, so starting it counts
    // nothing and two steps give frames == 2. The handler counts calls and ignores the value
    // passed.
    Step(2);
    TestBus().Invoke(1);
    EXPECT_EQ(action->frames, 2);
    EXPECT_EQ(action->heard, 1);
    EXPECT_TRUE(action->routine.IsRunning());

    // The event comes from outside an action, so the visit is over when SendEvent returns. The
    // checks below need no Step.
    fsm.SendEvent("Leave");
    ASSERT_EQ(fsm.ActiveStateName(), "Deaf");
    EXPECT_FALSE(action->routine.IsRunning());
    EXPECT_EQ(TestBus().Count(), 0u);
    EXPECT_EQ(action->cleanups, 1);
    // Two more frames and another signal must leave both counters at their old values of 2 and 1.
    Step(2);
    TestBus().Invoke(2);
    EXPECT_EQ(action->frames, 2);
    EXPECT_EQ(action->heard, 1);
}

// Here the visit ends by switching off the object, with no transition involved, and the same
// cleanup has to happen. No frame has passed by then, so the routine has not counted yet and
// frames stays 0.
TEST_F(FsmTest, DisablingTheMachineEndsTheVisitsRoutineAndSubscriptionToo) {
    WriteMachine("Listen", R"("start": "Ear", "states": [ { "name": "Ear", "actions": [ { "type": "VisitResourcesAction" } ] } ])");
    StateMachine& fsm = Run("Listen");
    auto* action = dynamic_cast<VisitResourcesAction*>(fsm.ActionsOf(0).at(0).get());
    ASSERT_NE(action, nullptr);
    fsm.sceneObject().SetActive(false);
    Step(2);
    TestBus().Invoke(1);
    EXPECT_EQ(action->frames, 0);
    EXPECT_EQ(action->heard, 0);
    EXPECT_EQ(action->cleanups, 1);
}

// The request is made by one action in OnPreprocess but holds for its whole machine: G never
// asked, yet it gets FixedUpdate because F did. P belongs to another machine and gets only Update.
TEST_F(FsmTest, PhysicsStepCallsReachOnlyMachinesThatAskedForThem) {
    WriteMachine("Steps", R"("start": "S", "states": [ { "name": "S", "actions": [
        { "type": "RecordAction", "fields": { "label": "F", "fixedUpdate": true } },
        { "type": "RecordAction", "fields": { "label": "G" } } ] } ])");
    WriteMachine("Plain", R"("start": "S", "states": [ { "name": "S", "actions": [
        { "type": "RecordAction", "fields": { "label": "P" } } ] } ])");
    StateMachine& asking = Run("Steps");
    StateMachine& plain = Run("Plain");
    // Both answers are known before any frame, because preprocessing already happened inside Run.
    EXPECT_TRUE(asking.WantsFixedUpdate());
    EXPECT_FALSE(plain.WantsFixedUpdate());
    CallLog().clear();
    Step(1, 0.02f);  // exactly one physics step
    // Physics calls come before the frame's updates, and the machine that was started first is
    // updated first.
    EXPECT_THAT(CallLog(), ElementsAre("F.FixedUpdate", "G.FixedUpdate", "F.Update", "G.Update", "P.Update"));
}

// LateSenderAction does not hand its subscription to the visit, so its handler is still on the bus
// after A is left. The handler's Ref is still valid too, because the machine keeps the action, so
// SendEvent really is called. B has a transition for Back, so a change to A here would mean the
// event had been let through.
TEST_F(FsmTest, AnEventFromAnActionWhoseStateIsOverIsDropped) {
    WriteMachine("Late", R"("start": "A",
      "states": [
        { "name": "A", "actions": [ { "type": "LateSenderAction" } ], "transitions": [ { "event": "Go", "to": "B" } ] },
        { "name": "B", "transitions": [ { "event": "Back", "to": "A" } ] } ])");
    StateMachine& fsm = Run("Late");
    fsm.SendEvent("Go");
    ASSERT_EQ(fsm.ActiveStateName(), "B");
    TestBus().Invoke(1);  // state A's action calls back after A was left
    EXPECT_EQ(fsm.ActiveStateName(), "B");
    // This shows that B's transition works and that the earlier event was dropped because of its
    // sender. Entering A again adds a second handler to the static bus, which SetUp clears before
    // the next test.
    fsm.SendEvent("Back");  // the same event from outside is taken
    EXPECT_EQ(fsm.ActiveStateName(), "A");
}

// RecordAction logs Update before it throws, so A still appears in the log. B's entry shows that
// the exception ends only A's own call.
TEST_F(FsmTest, AnExceptionFromAnActionIsLoggedAndThePassGoesOn) {
    WriteMachine("Shaky", R"("start": "S", "states": [ { "name": "S", "actions": [
        { "type": "RecordAction", "fields": { "label": "A", "throwOnUpdate": true } },
        { "type": "RecordAction", "fields": { "label": "B" } } ] } ])");
    Run("Shaky");
    Step(1);
    EXPECT_THAT(LogSince("A.Update"), ElementsAre("A.Update", "B.Update"));
    EXPECT_TRUE(log->ContainsSubstring("[Engine]: Exception in FsmAction.OnUpdate"));
}

// EventData is static, so it is filled in before the event is sent, and the transition runs inside
// SendEvent. Reading the same values afterwards shows that sending by name neither clears nor
// replaces them.
TEST_F(FsmTest, TheSharedEventDataGoesWithAnEventSentByName) {
    WriteMachine("Ears", R"("start": "Calm", "globalTransitions": [ { "event": "NoiseEvent", "to": "Alert" } ],
      "states": [ { "name": "Calm" }, { "name": "Alert" } ])");
    StateMachine& fsm = Run("Ears");
    StateMachine::EventData().vector3Value = Platform::Vector3(4, 0, 2);
    StateMachine::EventData().floatValue = 12;
    fsm.SendEvent("NoiseEvent");
    EXPECT_EQ(fsm.ActiveStateName(), "Alert");
    EXPECT_EQ(StateMachine::EventData().vector3Value, Platform::Vector3(4, 0, 2));
    EXPECT_FLOAT_EQ(StateMachine::EventData().floatValue, 12.f);
}

TEST_F(FsmTest, TheTraceGetsOneLinePerStateChange) {
    WriteMachine("Walk", R"("start": "Patrol",
      "states": [
        { "name": "Patrol", "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Seen", "delay": 0.01 } } ],
          "transitions": [ { "event": "Seen", "to": "Chase" } ] },
        { "name": "Chase" } ])");
    // The trace is opened before Run because entering the start state already writes a line.
    // Opened later, it would miss the first of the two changes.
    const auto file = root / "trace.jsonl";
    ASSERT_TRUE(Platform::Trace::Open(file));
    Run("Walk", true, "Grunt");
    Step(2);
    // The file is closed before it is read back, so that buffered lines are on disk.
    Platform::Trace::Close();

    std::vector<nlohmann::json> changes;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto json = nlohmann::json::parse(line);
        // The trace may hold lines of other kinds, so only state changes are counted.
        if (json["kind"] == "stateChange") changes.push_back(json);
    }
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0]["object"], "Grunt");
    EXPECT_EQ(changes[0]["machine"], "Walk");
    // Entering the start state is a change with no source and no event, and both are written as
    // null.
    EXPECT_TRUE(changes[0]["from"].is_null());
    EXPECT_EQ(changes[0]["to"], "Patrol");
    EXPECT_TRUE(changes[0]["event"].is_null());
    EXPECT_EQ(changes[1]["from"], "Patrol");
    EXPECT_EQ(changes[1]["to"], "Chase");
    EXPECT_EQ(changes[1]["event"], "Seen");
    // The event's delay of 0.01 has run out by the first frame, so the change to Chase belongs to
    // frame 1.
    EXPECT_EQ(changes[1]["frame"], 1);
}

}  // namespace
}  // namespace Korvane::Testing
