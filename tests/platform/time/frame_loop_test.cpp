/*
 * Checks the frame loop's clocks, its number of physics steps per frame, and the hand-over of work
 * posted from another thread. Recorder components write each engine callback into a journal, which
 * the tests filter by callback name or watch through a hook. Time settings are changed before the
 * frames that should feel them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/time/main_thread_dispatcher.h"
#include "platform/time/time.h"
#include "tests/platform/core/recorder.h"
#include "tests/support/engine_test.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Testing {
namespace {

using namespace Platform;

class FrameLoopTest : public EngineTest {
protected:
    Journal journal;
};

// Inputs for a run of equal frames and the number of physics steps expected over the whole run.
struct StepCase {
    float fixedStep;
    float timeScale;
    float frameSeconds;
    int frames;
    int expectedSteps;
};

class PhysicsStepCount : public EngineTest, public ::testing::WithParamInterface<StepCase> {
protected:
    Journal journal;
};

TEST_P(PhysicsStepCount, FixedUpdateRunsOncePerStep) {
    const StepCase c = GetParam();
    Recorder::On(*SceneObject::Create("O"), journal, "A");
    Time::SetFixedDeltaTime(c.fixedStep);
    Time::SetTimeScale(c.timeScale);
    Step(c.frames, c.frameSeconds);
    // With one recorder in the scene, each physics step adds one "FixedUpdate" entry, so the
    // entries count the steps.
    EXPECT_EQ(static_cast<int>(Only(journal, "FixedUpdate").size()), c.expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(Steps, PhysicsStepCount,
                         ::testing::Values(StepCase{0.02f, 1, 1.f / 60, 60, 50},  // 1 s of frames, 50 steps
                                           StepCase{0.02f, 1, 0.1f, 1, 5},       // a long frame catches up
                                           StepCase{0.02f, 1, 0.3f, 1, 8},       // ... at most 8 steps
                                           StepCase{0.02f, 0.5f, 1.f / 50, 10, 5},
                                           StepCase{0.f, 1, 1.f / 60, 60, 0},    // step 0: physics stopped
                                           StepCase{0.02f, 0, 1.f / 60, 60, 0}),
                         CaseNames([](const StepCase& c) {
                             return CaseName(c.frames, "frames_of", c.frameSeconds, "step", c.fixedStep, "scale",
                                             c.timeScale);
                         }));  // time scale 0

TEST_F(FrameLoopTest, ClocksAdvanceAsScaledUnscaledAndCappedByMaximumDelta) {
    Time::SetTimeScale(0.5f);
    Step(4, 1.f / 64);
    // Powers of two are exact in binary, so the sums carry no rounding error.
    EXPECT_DOUBLE_EQ(Time::time(), 4.0 / 128);
    EXPECT_DOUBLE_EQ(Time::unscaledTime(), 4.0 / 64);
    EXPECT_EQ(Time::frameCount(), 4);
    engine().RunFrame(5.f);  // a stall is capped
    EXPECT_NEAR(Time::unscaledDeltaTime(), Time::maximumDeltaTime(), 1e-6);
    // A negative scale is refused: the old 0.5 stays and one error is logged.
    Time::SetTimeScale(-1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(log->CountErrors(), 1);
}

TEST_F(FrameLoopTest, DeltaTimeReadsTheFixedStepInsidePhysics) {
    Recorder* r = Recorder::On(*SceneObject::Create("O"), journal, "A");
    // Starting at -1 makes the test fail if either callback does not run.
    float seenInFixed = -1, seenInUpdate = -1;
    r->onCall = [&](Recorder&, const std::string& call) {
        if (call == "FixedUpdate") seenInFixed = Time::deltaTime();
        if (call == "Update") seenInUpdate = Time::deltaTime();
    };
    Step(3, 1.f / 30);
    EXPECT_FLOAT_EQ(seenInFixed, 0.02f);
    EXPECT_FLOAT_EQ(seenInUpdate, 1.f / 30);
}

TEST_F(FrameLoopTest, DispatcherDrainsPostsFromAnotherThreadInOrderAtTheNextFrame) {
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) MainThreadDispatcher::Post([&seen, i] { seen.push_back(i); });
    });
    // Joining first means that all 100 posts are queued before the check, so the empty list proves
    // that posting does not run them.
    worker.join();
    EXPECT_TRUE(seen.empty());
    Step();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace Korvane::Testing
