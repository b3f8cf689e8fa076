/*
 * Drives keyed and queued coroutines through the static RoutineController and checks what each
 * task did. The sample routines append their progress to a shared trace, so order and step counts
 * can be read after stepping the engine. A started task holds its key until it ends normally, is
 * stopped or is replaced by a new start under that key, and the tests probe this through Find and
 * State. Queued routines instead belong to a group and wait their turn.
 */
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/routines/routine.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"
#include "toolkit/utils/routine_controller.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::Routine;

// Counts its steps in `trace`; waits one frame between steps, for `frames` steps.
Routine Counter(std::shared_ptr<std::vector<std::string>> trace, std::string name, int frames) {
    // The name is recorded before each wait and the end mark after the last one, so 2 frames give
    // name, name, name:end. Parameters are taken by value because the coroutine goes on after its
    // caller's arguments are gone; the shared pointer keeps the trace alive for it.
    for (int i = 0; i < frames; ++i) {
        trace->push_back(name);
        co_await Platform::NextFrame{};
    }
    trace->push_back(name + ":end");
}

Routine AfterWait(std::shared_ptr<std::vector<std::string>> trace, std::string name, float seconds,
                  bool realtime) {
    trace->push_back(name + ":begin");
    if (realtime)
        co_await Platform::WaitForSecondsRealtime{seconds};
    else
        co_await Platform::WaitForSeconds{seconds};
    trace->push_back(name + ":after");
}

// Matches whole entries, so counting "A" leaves out "A:end".
int CountOf(const std::vector<std::string>& trace, const std::string& name) {
    return static_cast<int>(std::count(trace.begin(), trace.end(), name));
}

class RoutineControllerTest : public Testing::EngineTest {
protected:
    std::shared_ptr<std::vector<std::string>> trace = std::make_shared<std::vector<std::string>>();
};

// A needs 1 s and is replaced after 16/32 = 0.5 s. The following 80/32 = 2.5 s is far more than
// the rest of its wait, so a missing "A:after" means it was really stopped and not just late. A
// stopped task does not run its completion callback.
TEST_F(RoutineControllerTest, ReusingAKeyWhileItsRoutineWaitsStopsItForGood) {
    bool firstCompleted = false;
    auto first = RoutineController::StartRoutine(AfterWait(trace, "A", 1.f, true), "PopupQueueRoutine",
                                                 [&] { firstCompleted = true; });
    Step(16, 1.f / 32);  // half of A's wait
    auto second = RoutineController::StartRoutine(Counter(trace, "B", 2), "PopupQueueRoutine");
    Step(80, 1.f / 32);
    EXPECT_EQ(CountOf(*trace, "A:after"), 0);
    EXPECT_FALSE(firstCompleted);
    EXPECT_EQ(first->State, RoutineState::Finished);
    EXPECT_EQ(CountOf(*trace, "B:end"), 1);
    EXPECT_EQ(second->State, RoutineState::Finished);
    EXPECT_EQ(RoutineController::Find("PopupQueueRoutine"), nullptr);  // B's normal end freed the key
}

// Stopping a task may free its key only if that task still holds it. Without this check the late
// stop of A would remove B's entry, and C could then no longer find and stop B.
TEST_F(RoutineControllerTest, TheNewerTaskHoldsTheKeyAndAStaleStopLeavesIt) {
    auto first = RoutineController::StartRoutine(Counter(trace, "A", 100), "Loop");
    auto second = RoutineController::StartRoutine(Counter(trace, "B", 100), "Loop");
    EXPECT_EQ(RoutineController::Find("Loop"), second);
    first->Stop();  // already finished by the replacement: must not drop B's key
    EXPECT_EQ(RoutineController::Find("Loop"), second);
    auto third = RoutineController::StartRoutine(Counter(trace, "C", 100), "Loop");
    Step(3);
    EXPECT_EQ(second->State, RoutineState::Finished);
    // No step passed between B's start and its replacement, so this one entry shows that
    // StartRoutine runs a routine up to its first wait at once.
    EXPECT_EQ(CountOf(*trace, "B"), 1);  // its first step only
}

// After a full stop A's task is not marked finished, so its later Stop takes the full path instead
// of returning early as in the previous test. It must still see that the key now belongs to B.
TEST_F(RoutineControllerTest, AStaleStopAfterAFullStopLeavesTheKeyOfItsReuser) {
    auto first = RoutineController::StartRoutine(Counter(trace, "A", 100), "Loop");
    RoutineController::StopAllRoutines();  // ends A's run but not A's own state
    auto second = RoutineController::StartRoutine(Counter(trace, "B", 100), "Loop");
    first->Stop();
    EXPECT_EQ(RoutineController::Find("Loop"), second);
    Step(3);
    EXPECT_EQ(second->State, RoutineState::Running);
    RoutineController::StartRoutine(Counter(trace, "C", 1), "Loop");  // stops the key's holder, B
    EXPECT_EQ(second->State, RoutineState::Finished);
}

// Two tasks under the empty key both run to their end, where a real key would have let the second
// stop the first.
TEST_F(RoutineControllerTest, AnEmptyKeyStopsNothingAndIsNotTracked) {
    auto a = RoutineController::StartRoutine(Counter(trace, "A", 3), "");
    auto b = RoutineController::StartRoutine(Counter(trace, "B", 3), "");
    Step(5);
    EXPECT_EQ(CountOf(*trace, "A:end"), 1);
    EXPECT_EQ(CountOf(*trace, "B:end"), 1);
    EXPECT_EQ(RoutineController::Find(""), nullptr);
}

TEST_F(RoutineControllerTest, APausedTaskHoldsItsKeyUntilAStartUnderItStopsIt) {
    auto task = RoutineController::StartRoutine(Counter(trace, "A", 100), "Key");
    Step(2);
    task->Pause();
    // The count is remembered because a paused task must add nothing over five frames and then
    // continue with exactly one entry per frame, neither restarting nor catching up.
    const int steps = CountOf(*trace, "A");
    Step(5);
    EXPECT_EQ(CountOf(*trace, "A"), steps);
    EXPECT_EQ(RoutineController::Find("Key"), task);
    task->Resume();
    Step(1);
    EXPECT_EQ(CountOf(*trace, "A"), steps + 1);
    task->Pause();
    // Replacement works on a paused task as well, and finishing is final: the Resume that follows
    // is refused and logged.
    RoutineController::StartRoutine(Counter(trace, "B", 1), "Key");
    EXPECT_EQ(task->State, RoutineState::Finished);
    task->Resume();
    EXPECT_TRUE(log->Contains("Unable to resume routine in state: Finished"));
}

TEST_F(RoutineControllerTest, PauseAndResumeInTheWrongStateLogAndKeepTheState) {
    auto task = RoutineController::StartRoutine(Counter(trace, "A", 100), "Key");
    task->Resume();
    EXPECT_TRUE(log->Contains("Unable to resume routine in state: Running"));
    EXPECT_EQ(task->State, RoutineState::Running);
    task->Pause();
    task->Pause();
    EXPECT_TRUE(log->Contains("Unable to pause routine in state: Paused"));
    EXPECT_EQ(task->State, RoutineState::Paused);
}

// 70 steps of 1/60 s are about 1.17 s, a little over the 1 s wait so that rounding cannot decide
// the result. At scale zero only the real-time wait finishes; the scaled one needs the second run
// at normal speed.
TEST_F(RoutineControllerTest, RealTimeWaitsRunAtTimeScaleZeroAndScaledWaitsHold) {
    Platform::Time::SetTimeScale(0);
    RoutineController::StartRoutine(AfterWait(trace, "Real", 1.f, true), "R");
    RoutineController::StartRoutine(AfterWait(trace, "Scaled", 1.f, false), "S");
    Step(70, 1.f / 60);
    EXPECT_EQ(CountOf(*trace, "Real:after"), 1);
    EXPECT_EQ(CountOf(*trace, "Scaled:after"), 0);
    Platform::Time::SetTimeScale(1);
    Step(70, 1.f / 60);
    EXPECT_EQ(CountOf(*trace, "Scaled:after"), 1);
}

Routine Parent(std::shared_ptr<std::vector<std::string>> trace) {
    trace->push_back("parent:begin");
    co_await Counter(trace, "child", 2);
    trace->push_back("parent:end");
}

// Awaiting a routine runs it to its end before the parent goes on, so "child:end" comes before
// "parent:end". Completion callback and key release belong to the outer task and follow the
// parent's end.
TEST_F(RoutineControllerTest, ANestedRoutineIsAwaitedAndTheTaskEndsAfterIt) {
    bool completed = false;
    auto task = RoutineController::StartRoutine(Parent(trace), "Nested", [&] { completed = true; });
    Step(5);
    EXPECT_EQ(*trace, (std::vector<std::string>{"parent:begin", "child", "child", "child:end", "parent:end"}));
    EXPECT_TRUE(completed);
    EXPECT_EQ(RoutineController::Find("Nested"), nullptr);
}

Routine Throwing() {
    // The wait makes the exception come out while a later frame resumes the routine, not inside
    // the StartRoutine call.
    co_await Platform::NextFrame{};
    throw std::runtime_error("boom");
}

// After an exception neither State nor Find tells that the routine is over: the state still reads
// Running and the key still leads to the task. The log entry is the visible sign.
TEST_F(RoutineControllerTest, AThrowingRoutineEndsButKeepsItsKey) {
    auto task = RoutineController::StartRoutine(Throwing(), "Throws");
    Step(3);
    EXPECT_TRUE(log->ContainsSubstring("boom"));
    EXPECT_EQ(task->State, RoutineState::Running);
    EXPECT_EQ(RoutineController::Find("Throws"), task);
}

TEST_F(RoutineControllerTest, StopAllEndsEverythingWithoutCallbacks) {
    bool completed = false;
    RoutineController::StartRoutine(Counter(trace, "A", 3), "A", [&] { completed = true; });
    RoutineController::StopAllRoutines();
    Step(6);
    EXPECT_FALSE(completed);
    EXPECT_EQ(CountOf(*trace, "A:end"), 0);
    EXPECT_EQ(RoutineController::Find("A"), nullptr);
    EXPECT_EQ(log->CountOf("All routines are stopped"), 1);
}

// A default-constructed Routine has no coroutine behind it. The start returns null, so callers
// that may pass one must check the result before using it.
TEST_F(RoutineControllerTest, MissingRoutineIsRefused) {
    EXPECT_EQ(RoutineController::StartRoutine(Routine{}, "X"), nullptr);
    EXPECT_TRUE(log->Contains("Routine is null"));
}

// The routine starts in one scene and needs four more frames. Reaching its end after a Single load
// proves that what drives it is not destroyed with the old scene.
TEST_F(RoutineControllerTest, TheRunnerSurvivesASceneLoad) {
    engine().RegisterSceneBuilder("Next", [](Platform::Scene&) {});
    RoutineController::StartRoutine(Counter(trace, "A", 4), "A");
    engine().LoadSceneNow("Next", Platform::LoadSceneMode::Single);
    Step(6);
    EXPECT_EQ(CountOf(*trace, "A:end"), 1);
}

// The queue: one group runs in order, and every group is drained, also after a full stop.
TEST_F(RoutineControllerTest, QueuedRoutinesRunOneAfterAnotherInEveryGroup) {
    // C is in another group yet starts only after B has ended, so groups are drained one after the
    // other, here in the order they were first used.
    RoutineController::AddRoutineToQueue(Counter(trace, "A", 2), "G");
    RoutineController::AddRoutineToQueue(Counter(trace, "B", 1), "G");
    RoutineController::AddRoutineToQueue(Counter(trace, "C", 1), "H");
    Step(10);
    EXPECT_EQ(*trace, (std::vector<std::string>{"A", "A", "A:end", "B", "B:end", "C", "C:end"}));

    trace->clear();
    // D would need 50 frames, so E can finish within four only if the full stop also cleared the
    // group's running state. Otherwise E would wait behind a routine that no longer runs.
    RoutineController::AddRoutineToQueue(Counter(trace, "D", 50), "G");
    RoutineController::StopAllRoutines();
    RoutineController::AddRoutineToQueue(Counter(trace, "E", 1), "G");
    Step(4);
    EXPECT_EQ(CountOf(*trace, "E:end"), 1);
}

// A starts as soon as it is added to an idle queue, so only B is still waiting when the group is
// stopped. The empty Routine passed here does not prevent the group from being cleared.
TEST_F(RoutineControllerTest, StoppingAGroupDropsOnlyItsWaitingRoutines) {
    RoutineController::AddRoutineToQueue(Counter(trace, "A", 2), "G");
    RoutineController::AddRoutineToQueue(Counter(trace, "B", 1), "G");
    RoutineController::StopQueuedRoutines(Routine{}, "G");
    Step(6);
    EXPECT_EQ(CountOf(*trace, "A:end"), 1);  // already started: runs on
    EXPECT_EQ(CountOf(*trace, "B"), 0);
    EXPECT_EQ(log->CountOf("Queued routines are stopped"), 1);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
