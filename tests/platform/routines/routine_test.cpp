/*
 * Checks how coroutine routines are started, resumed, stopped and ended by the engine's frame
 * loop. A test starts a routine on the fixture's Recorder component, or without an owner through
 * PersistentRoutines, advances the engine with Step, and compares what the body pushed to the
 * journal. The first part of a body runs inside the start call, so some tests look at the journal
 * before the first Step. Step's default frame is 1/64 s, which binary floating point holds
 * exactly, so frame counts carry no rounding.
 */
#include <gtest/gtest.h>

#include "platform/routines/routine.h"
#include "platform/time/time.h"
#include "tests/platform/core/recorder.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
using ::testing::ElementsAre;

class RoutineTest : public EngineTest {
protected:
    Journal journal;
    // The recorder writes to a journal of its own, so the exact list matchers on journal see just
    // what the routine bodies push.
    Journal ownerJournal;
    Recorder* owner = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        owner = Recorder::On(*SceneObject::Create("Owner"), ownerJournal, "R");
    }
};

Routine Count(Journal& journal, std::int64_t& frameAtEnd) {
    journal.push_back("first step");
    co_await NextFrame{};
    journal.push_back("second step");
    co_await WaitForSeconds{1};
    frameAtEnd = Time::frameCount();
    journal.push_back("done");
}

TEST_F(RoutineTest, TheFirstStepRunsInsideStartAndSecondsCountOnScaledTime) {
    std::int64_t frameAtEnd = 0;
    RoutineHandle h = owner->StartCoroutine(Count(journal, frameAtEnd));
    EXPECT_THAT(journal, ElementsAre("first step"));
    Step();  // frame 1: the next-frame wait ends; WaitForSeconds starts here
    EXPECT_THAT(journal, ElementsAre("first step", "second step"));
    Step(63);
    EXPECT_TRUE(h.IsRunning());
    Step(1);  // exactly 64 frames of 1/64 s later
    EXPECT_EQ(frameAtEnd, 65);
    EXPECT_FALSE(h.IsRunning());
}

Routine WaitBoth(Journal& journal) {
    co_await WaitForSecondsRealtime{0.5f};
    journal.push_back("realtime");
    co_await WaitForSeconds{0.5f};
    journal.push_back("scaled");
}

TEST_F(RoutineTest, AtTimeScaleZeroRealTimeWaitsEndAndScaledOnesHold) {
    Time::SetTimeScale(0);
    owner->StartCoroutine(WaitBoth(journal));
    // 40 frames are 0.625 s of real time, past the 0.5 s wait; the scaled wait that follows gains
    // nothing while the scale is 0.
    Step(40);
    EXPECT_THAT(journal, ElementsAre("realtime"));
    Time::SetTimeScale(1);
    Step(40);
    EXPECT_THAT(journal, ElementsAre("realtime", "scaled"));
}

TEST_F(RoutineTest, AZeroSecondWaitAndWaitUntilEndNoEarlierThanTheNextFrame) {
    bool flag = true;
    auto body = [](Journal& j, bool& f) -> Routine {
        co_await WaitForSeconds{0};
        j.push_back("zero");
        co_await WaitUntil{[&f] { return f; }};
        j.push_back("until");
    };
    owner->StartCoroutine(body(journal, flag));
    EXPECT_TRUE(journal.empty());
    Step();
    EXPECT_THAT(journal, ElementsAre("zero"));
    // The flag was true from the start, yet WaitUntil still costs a frame, so "until" can't arrive
    // in the same Step as "zero".
    Step();
    EXPECT_THAT(journal, ElementsAre("zero", "until"));
}

Routine Child(Journal& journal) {
    journal.push_back("child start");
    co_await NextFrame{};
    journal.push_back("child end");
}

Routine Parent(Journal& journal) {
    journal.push_back("parent start");
    co_await Child(journal);
    journal.push_back("parent end");
}

TEST_F(RoutineTest, AwaitingAnotherRoutineRunsItsFirstStepAtOnceAndResumesWhenItEnds) {
    owner->StartCoroutine(Parent(journal));
    EXPECT_THAT(journal, ElementsAre("parent start", "child start"));
    // One frame covers both ends: the child finishes and the parent goes on within the same Step.
    Step();
    EXPECT_THAT(journal, ElementsAre("parent start", "child start", "child end", "parent end"));
}

Routine Forever(Journal& journal) {
    for (;;) {
        journal.push_back("tick");
        co_await NextFrame{};
    }
}

TEST_F(RoutineTest, RoutinesStopWithTheObjectButNotWithTheComponent) {
    owner->StartCoroutine(Forever(journal));
    owner->SetEnabled(false);
    Step(2);
    // One tick inside StartCoroutine plus one in each of the two frames; disabling the component
    // didn't stop them.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "tick"), 3);
    owner->sceneObject().SetActive(false);
    Step(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "tick"), 3);
    owner->sceneObject().SetActive(true);
    RoutineHandle h = owner->StartCoroutine(Forever(journal));
    Object::Destroy(&owner->sceneObject());
    Step(2);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    owner->sceneObject().SetActive(false);
    RoutineHandle h = owner->StartCoroutine(Forever(journal));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log->CountErrors(), 1);
}

TEST_F(RoutineTest, StopTakesEffectAtOnceEvenFromInsideTheRoutine) {
    RoutineHandle self;
    auto body = [](Journal& j, RoutineHandle& me) -> Routine {
        j.push_back("before");
        co_await NextFrame{};
        // Stop doesn't unwind the running step: the code goes on to the next co_await and is not
        // resumed from there.
        me.Stop();
        j.push_back("after stop, same step");
        co_await NextFrame{};
        j.push_back("never");
    };
    // The body holds a reference to self, which is assigned only when StartCoroutine returns. The
    // first step runs before that, so the body has to wait a frame before it calls Stop.
    self = owner->StartCoroutine(body(journal, self));
    Step(3);
    EXPECT_THAT(journal, ElementsAre("before", "after stop, same step"));
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsOnlyThatRoutine) {
    auto bad = [](Journal& j) -> Routine {
        co_await NextFrame{};
        j.push_back("bad");
        throw std::runtime_error("broken");
    };
    bad(journal).debugName = "Bad";  // a dropped routine is simply destroyed
    Routine r = bad(journal);
    r.debugName = "Bad";
    owner->StartCoroutine(std::move(r));
    owner->StartCoroutine(Forever(journal));
    Step(2);
    EXPECT_TRUE(log->Contains("[Engine]: Exception in Bad | error = broken"));
    // One tick at the start and two frames make 3, so the exception thrown in the first of those
    // frames left this routine running.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "tick"), 3);
}

TEST_F(RoutineTest, WaitForFixedUpdateResumesAfterAPhysicsStepOnly) {
    auto body = [](Journal& j) -> Routine {
        co_await WaitForFixedUpdate{};
        j.push_back("after step");
    };
    Time::SetTimeScale(0);
    PersistentRoutines::Start(body(journal));
    Step(5);
    EXPECT_TRUE(journal.empty());
    Time::SetTimeScale(1);
    // Two frames of 0.02 s give enough scaled time for a physics step, while the five frames at
    // scale 0 gave none.
    Step(2, 0.02f);
    EXPECT_THAT(journal, ElementsAre("after step"));
}

}  // namespace
}  // namespace Korvane::Testing
