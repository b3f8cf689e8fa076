/*
 * Checks timing, completion and disposal of the platform's streams by stepping the engine a known
 * number of frames. Most tests build a chain, subscribe, step, and then compare the frame numbers
 * or counts their callbacks recorded. The fixture's two helpers return callbacks that write to its
 * own members, so the fixture has to outlive the subscriptions. Frames last 1/64 s unless a test
 * runs one with another length, which keeps the expected frame numbers exact. A subscription can
 * end by completing, by an error or by disposal, and the tests tell these apart through the
 * completion count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/streams/stream.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
using ::testing::ElementsAre;

// An empty behaviour that gives the gate tests a component to bind a stream to and to disable.
class Probe final : public Behaviour {};

class StreamTest : public EngineTest {
protected:
    std::vector<std::int64_t> frames;  // the frame of each value seen
    int completions = 0;

    std::function<void(const Unit&)> RecordFrame() {
        return [this](const Unit&) { frames.push_back(Time::frameCount()); };
    }
    std::function<void()> CountCompletion() {
        return [this] { ++completions; };
    }
};

TEST_F(StreamTest, WhereAndTakeWhileFilterThenCompleteAndEndTheSubscription) {
    Disposable d = Streams::EveryUpdate()
                       .Where([](const Unit&) { return Time::frameCount() % 2 == 0; })
                       .TakeWhile([](const Unit&) { return Time::frameCount() < 7; })
                       .Subscribe(RecordFrame(), CountCompletion());
    // Frames 2, 4 and 6 pass both operators. Frame 8 passes the even filter but fails the limit,
    // and that failure completes the stream, so fewer than eight frames would leave it live.
    Step(10);
    EXPECT_THAT(frames, ElementsAre(2, 4, 6));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(d.IsDisposed());
    EXPECT_EQ(engine().Subsystem<StreamSystem>().LiveCount(), 0u);
}

TEST_F(StreamTest, FirstThenDelayDeliversOnTheTimersClockAfterTheUpstreamEnded) {
    std::vector<std::int64_t> completedAt;
    // The returned Disposable is dropped and the values still arrive, so letting go of the handle
    // does not end a subscription.
    Streams::EveryUpdate().First().Delay(0.5f).Subscribe(RecordFrame(),
                                                         [&] { completedAt.push_back(Time::frameCount()); });
    Step(40);
    // Frame 1's value, half a second (32 frames of 1/64 s) later; the completion follows in the same frame.
    EXPECT_THAT(frames, ElementsAre(33));
    EXPECT_THAT(completedAt, ElementsAre(33));
}

TEST_F(StreamTest, AfterNextPhysicsStepDelayedOneFrameArrivesInTheFollowingFrame) {
    Time::SetFixedDeltaTime(1.f / 32);  // a step every other frame of 1/64 s
    // The first physics step falls in frame 2, when two frames of 1/64 s add up to 1/32 s; one
    // frame of delay then gives frame 3.
    Streams::AfterNextPhysicsStep().DelayFrame(1).Subscribe(RecordFrame(), CountCompletion());
    Step(5);
    EXPECT_THAT(frames, ElementsAre(3));
    EXPECT_EQ(completions, 1);
}

TEST_F(StreamTest, DisposingFromInsideItsOwnCallbackStopsAtOnceAndMayResubscribe) {
    Disposable first;
    Disposable second;
    int values = 0;
    // Period 0 yields a value in each frame: n is 0, 1 and 2 in frames 1, 2 and 3. The handle is
    // declared first so that the callback can dispose its own subscription.
    first = Streams::Interval(0, Clock::Unscaled).Subscribe([&](const std::int64_t& n) {
        ++values;
        if (n == 2) {
            first.Dispose();
            first.Dispose();  // idempotent
            // Made in frame 3 with no wait, so it fires in frame 4.
            second = Streams::Timer(0).Subscribe([&](const std::int64_t&) { frames.push_back(Time::frameCount()); });
        }
    });
    Step(6);
    EXPECT_EQ(values, 3);
    EXPECT_TRUE(first.IsDisposed());
    EXPECT_THAT(frames, ElementsAre(4));  // a timer never fires in the frame it was made
}

TEST_F(StreamTest, UnscaledTimersAndIntervalsRunAtTimeScaleZeroAndScaledOnesHold) {
    Time::SetTimeScale(0);
    std::vector<std::string> seen;
    Streams::Timer(1, Clock::Scaled).Subscribe([&](const std::int64_t&) { seen.push_back("scaled"); });
    Streams::Interval(1, Clock::Unscaled).Take(3).Subscribe(
        [&](const std::int64_t& n) { seen.push_back(std::to_string(n) + "@" + std::to_string(Time::frameCount())); },
        [&] { seen.push_back("done"); });
    // These 256 frames are four unscaled seconds. The interval ticks each 64 frames and Take(3)
    // completes right after the third value, without waiting for a fourth tick; the scaled timer's
    // clock stands still.
    Step(64 * 4);
    EXPECT_THAT(seen, ElementsAre("0@64", "1@128", "2@192", "done"));
}

TEST_F(StreamTest, TimersFireInDueTimeThenCreationOrder) {
    std::vector<int> order;
    Streams::Timer(0.5f).Subscribe([&](const std::int64_t&) { order.push_back(1); });
    Streams::Timer(0.25f).Subscribe([&](const std::int64_t&) { order.push_back(2); });
    Streams::Timer(0.25f).Subscribe([&](const std::int64_t&) { order.push_back(3); });
    Step(1);
    Time::SetTimeScale(1);
    engine().RunFrame(1.f / 3);  // one long frame makes all three due together
    EXPECT_THAT(order, ElementsAre(2, 3));
    // The two frames so far bring the clock to at most about 0.349 s, past 0.25 but short of 0.5.
    // Twenty more add 0.3125 s, which takes it past 0.5 and fires the first timer. The two 0.25 s
    // timers tie and so keep their creation order.
    Step(20);
    EXPECT_THAT(order, ElementsAre(2, 3, 1));
}

// One gate setting with the values it should let through in each paused phase: 4 when the gate
// ignores that state, 0 when it holds the stream.
struct GateCase {
    const char* name;
    StreamGate gate;
    bool onBehaviour;
    int expectedWhileInactive;  // values over the 4 frames with the object inactive
    int expectedWhileDisabled;  // values over the 4 frames with the behaviour disabled
};

class StreamGateTest : public StreamTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(StreamGateTest, OwnerBoundStreamsPauseByTheirGateAndCompleteWhenTheOwnerDies) {
    const GateCase& c = GetParam();
    SceneObject* so = SceneObject::Create("Owner");
    Probe* probe = so->AddComponent<Probe>();
    // The same gate can be bound to the behaviour or to its scene object. A scene object has no
    // link to the behaviour's enabled flag, so with ComponentActive it still gives 4 values while
    // the probe is disabled.
    Ref<Object> owner = c.onBehaviour ? Ref<Object>(probe) : Ref<Object>(so);
    int values = 0;
    Streams::UpdateOf(owner, c.gate).Subscribe([&](const Unit&) { ++values; }, CountCompletion());
    Step(2);
    EXPECT_EQ(values, 2);
    so->SetActive(false);
    Step(4);
    EXPECT_EQ(values, 2 + c.expectedWhileInactive) << c.name;
    // Reactivated before the probe is disabled, so that the next four frames measure the enabled
    // flag alone.
    so->SetActive(true);
    probe->SetEnabled(false);
    Step(4);
    // The count runs on through the phases: for "object" it is 2, then 2 + 0, then 2 + 0 + 4 = 6.
    EXPECT_EQ(values, 2 + c.expectedWhileInactive + c.expectedWhileDisabled) << c.name;
    // Owner death completes the stream under each gate, even though the probe is still disabled
    // here.
    Object::Destroy(so);
    Step(3);
    EXPECT_EQ(completions, 1) << c.name;
    EXPECT_EQ(engine().Subsystem<StreamSystem>().LiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Gates, StreamGateTest,
                         ::testing::Values(GateCase{"global", StreamGate::Always, true, 4, 4},
                                           GateCase{"object", StreamGate::ObjectActive, true, 0, 4},
                                           GateCase{"component", StreamGate::ComponentActive, true, 0, 0},
                                           GateCase{"scene object", StreamGate::ComponentActive, false, 0, 4}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "scene object" becomes "sceneobject".
                             std::string n = info.param.name;
                             std::erase(n, ' ');
                             return n;
                         });

TEST_F(StreamTest, AddToDisposesWhenTheOwnerIsDestroyedWithoutCompleting) {
    SceneObject* so = SceneObject::Create("Owner");
    Disposable d = Streams::EveryUpdate().Subscribe(RecordFrame(), CountCompletion());
    // AddTo disposes the subscription with its owner, so the completion callback stays silent,
    // whereas a stream made by UpdateOf completes when its owner dies.
    d.AddTo(Ref<Object>(so));
    Step(2);
    Object::Destroy(so);
    Step(3);  // destroyed at the end of frame 3; frame 4's pass sees it dead
    EXPECT_THAT(frames, ElementsAre(1, 2, 3));
    EXPECT_TRUE(d.IsDisposed());
    EXPECT_EQ(completions, 0);
}

TEST_F(StreamTest, AnErrorEndsTheSubscriptionAndReachesOnError) {
    std::string error;
    Streams::EveryUpdate().Subscribe(
        [](const Unit&) { throw std::runtime_error("boom"); }, CountCompletion(),
        [&](std::exception_ptr e) {
            // An exception_ptr cannot be read directly; rethrowing it is how the message is
            // reached.
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                error = x.what();
            }
        });
    int after = 0;
    // Three values in three frames show that frame 1, in which the other subscriber throws, is not
    // lost for this one.
    Streams::EveryUpdate().Subscribe([&](const Unit&) { ++after; });
    Step(3);
    EXPECT_EQ(error, "boom");
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(after, 3);  // the others go on
}

TEST_F(StreamTest, ObserveOnMainThreadDeliversAtTheNextHandOver) {
    Streams::EveryUpdate().First().ObserveOnMainThread().Subscribe(RecordFrame(), CountCompletion());
    // The value is produced in frame 1 but waits for the hand-over in frame 2, and the completion
    // waits with it.
    Step(1);
    EXPECT_TRUE(frames.empty());
    Step(1);
    EXPECT_THAT(frames, ElementsAre(2));
    EXPECT_EQ(completions, 1);
}

TEST_F(StreamTest, NextLateUpdateAndFixedStreamsRunInTheirPhases) {
    int late = 0;
    int fixed = 0;
    // Fires once and ends, so the count stays at 1 although three frames run.
    Streams::NextLateUpdate().Subscribe([&](const Unit&) { ++late; });
    Streams::EveryFixedUpdate().Subscribe([&](const Unit&) { ++fixed; });
    Time::SetFixedDeltaTime(1.f / 128);  // two steps per frame
    Step(3);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(fixed, 6);
}

}  // namespace
}  // namespace Korvane::Testing
