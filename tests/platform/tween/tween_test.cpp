/*
 * Checks the tween engine by stepping frames of 1/64 s and comparing values and callback order at
 * known frame counts. Tw functions create tweens and return handles, and the engine's frame phases
 * advance them, so a tween goes on running when its handle is dropped. The fixture animates one
 * float to 10 and can write the start, step, complete and kill callbacks to a journal. Further
 * tests cover sequences, killing by id or by a dead target, the choice of clock, calls made from
 * inside callbacks, and a routine that waits for a tween.
 */
#include <limits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_core.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
using ::testing::ElementsAre;

struct EaseCase {
    Ease ease;
    float atHalf;
};

// The closed forms evaluated by hand at t = 0.5; every curve is 0 at 0 and 1 at 1.
TEST(EaseTest, EveryCurveMatchesItsFormulaAtZeroHalfAndOne) {
    // Each InOut curve passes through 0.5 at the middle, and each In value and its Out partner add
    // up to 1, since Out(t) = 1 - In(1 - t). For InExpo, 2^(10 * 0.5 - 10) = 2^-5 = 0.03125, so
    // OutExpo gives 0.96875.
    const EaseCase cases[] = {
        {Ease::Linear, 0.5f},        {Ease::InSine, 0.29289322f},  {Ease::OutSine, 0.70710678f},
        {Ease::InOutSine, 0.5f},     {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},     {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},    {Ease::InQuart, 0.0625f},     {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},    {Ease::InQuint, 0.03125f},    {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},    {Ease::InExpo, 0.03125f},     {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},     {Ease::InCirc, 0.13397460f},  {Ease::OutCirc, 0.86602540f},
        {Ease::InOutCirc, 0.5f},     {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f},  {Ease::InBack, -0.0876975f},  {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},     {Ease::InBounce, 0.234375f},  {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_FLOAT_EQ(EaseEvaluate(c.ease, 0), 0);
        EXPECT_NEAR(EaseEvaluate(c.ease, 0.5f), c.atHalf, 1e-5f);
        EXPECT_FLOAT_EQ(EaseEvaluate(c.ease, 1), 1);
    }
}

class TweenTest : public EngineTest {
protected:
    // The tweens made by ToTen read and write this one field, so a test that compares it over
    // several cases sets it back to 0 first.
    float value = 0;
    std::vector<std::string> journal;

    // The tween gets a getter and not the current value, which lets it read its start later.
    // SetRelative turns the 10 from a target into a distance, and SetSpeedBased turns the duration
    // into units per second.
    Tween ToTen(float duration = 1) {
        return Tw::To([this] { return value; }, [this](float v) { value = v; }, 10, duration);
    }
    // The lambdas copy name because they run after Record has returned. OnUpdate is left free for
    // the tests to use.
    Tween& Record(Tween& t, const std::string& name) {
        return t.OnStart([this, name] { journal.push_back(name + " start"); })
            .OnStepComplete([this, name] { journal.push_back(name + " step"); })
            .OnComplete([this, name] { journal.push_back(name + " complete"); })
            .OnKill([this, name] { journal.push_back(name + " kill"); });
    }
};

TEST_F(TweenTest, TheDefaultEaseIsOutQuadAndStartValuesAreReadAtTheFirstUpdate) {
    Tween t = ToTen();
    value = 2;  // changed after creation, before the first update
    Step(32);   // half of the second
    // The start is 2 and the way to go is 8. OutQuad at half time is 0.75, so the value is 2 + 6 =
    // 8.
    EXPECT_FLOAT_EQ(value, 2 + 8 * 0.75f);
    Step(32);
    EXPECT_FLOAT_EQ(value, 10);
    // A finished tween stops being active without a call to Kill.
    EXPECT_FALSE(t.IsActive());
}

struct LoopCase {
    LoopType type;
    float atOneAndAQuarter;
    float atEnd;
};

TEST_F(TweenTest, LoopsRestartYoyoAndIncrementalOverTwoCycles) {
    // At 1.25 s the second cycle is a quarter done. Restart begins again at 0 and reads 2.5, Yoyo
    // runs back from 10 and reads 7.5, and Incremental goes on from 10 towards 20 and reads 12.5.
    const LoopCase cases[] = {
        {LoopType::Restart, 2.5f, 10}, {LoopType::Yoyo, 7.5f, 0}, {LoopType::Incremental, 12.5f, 20}};
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        value = 0;
        journal.clear();
        Tween t = ToTen();
        t.SetEase(Ease::Linear).SetLoops(2, c.type);
        Record(t, "t");
        Step(80);  // 1.25 s
        EXPECT_FLOAT_EQ(value, c.atOneAndAQuarter);
        Step(48);
        EXPECT_FLOAT_EQ(value, c.atEnd);
        // Start comes once, a step comes for each cycle including the last, and complete comes
        // before kill.
        EXPECT_THAT(journal, ElementsAre("t start", "t step", "t step", "t complete", "t kill"));
    }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    Tween t = ToTen(0.25f);
    t.SetLoops(-1).SetEase(Ease::Linear);
    // 320 frames are 5 s, which is 20 cycles of 0.25 s.
    Step(64 * 5);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(t.CompletedLoops(), 20);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

// Cycles far shorter than a frame: the count of cycles crossed is no int, or a billion callbacks in one
// frame. An update crosses at most the cap, so the tween runs slow rather than hanging the frame.
TEST_F(TweenTest, CyclesFarShorterThanAFrameAreCappedPerUpdate) {
    // One frame holds about 1.56e9 cycles of 1e-11 s, and far more cycles of 1e-30 s than an int
    // can count. The finite loop counts are too large for three capped updates to use up, so those
    // tweens are still playing as well.
    struct Case {
        float duration;
        int loops;
    };
    // A duration of 0 or below (a sign slip) with a huge count of loops takes the same cap.
    for (const Case& c : {Case{1e-11f, -1}, Case{1e-30f, -1}, Case{1e-11f, 2000000000}, Case{0.f, 2000000000},
                          Case{-3.f, 898891776}}) {
        SCOPED_TRACE(testing::Message() << c.duration << " x " << c.loops);
        int steps = 0;
        Tween t = ToTen(c.duration);
        t.SetLoops(c.loops).SetEase(Ease::Linear).OnStepComplete([&steps] { ++steps; });
        Step(3);
        EXPECT_TRUE(t.IsPlaying());
        EXPECT_EQ(t.CompletedLoops(), 3 * detail::TweenCore::kMaxCyclesPerUpdate);
        EXPECT_EQ(steps, 3 * detail::TweenCore::kMaxCyclesPerUpdate);
        // The callback holds a reference to steps and the tween is far from its end, so it has to
        // be killed before steps goes out of scope.
        t.Kill();
    }
}

// Under the cap a short finite tween still ends in the update that passes its end, every cycle reported.
TEST_F(TweenTest, AFiniteTweenWithinTheCapStillEndsInOneUpdate) {
    int steps = 0;
    Tween t = ToTen(1e-5f);
    // 500 cycles of 1e-5 s take 0.005 s, less than one frame of about 0.0156 s.
    t.SetLoops(500).SetEase(Ease::Linear).OnStepComplete([&steps] { ++steps; });
    Step(1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(steps, 500);
    EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(TweenTest, ASequenceRunsAppendJoinInsertIntervalsAndCallbacksInTimelineOrderPerLoop) {
    float other = 0;
    Sequence s = Tw::Sequence();
    Tween a = ToTen(0.5f);
    a.SetEase(Ease::Linear);
    Tween b = Tw::To([&] { return other; }, [&](float v) { other = v; }, 4, 0.25f);
    b.SetEase(Ease::Linear);
    // Join starts b together with a, at 0. The interval follows a, the longer of the two, so a
    // cycle lasts 0.5 + 0.25 = 0.75 s and the appended callback lands on its very end.
    // InsertCallback takes a time on the timeline and does not lengthen it.
    s.Append(a)
        .Join(b)
        .AppendInterval(0.25f)
        .AppendCallback([&] { journal.push_back("callback at " + std::to_string(Time::frameCount())); })
        .InsertCallback(0.25f, [&] { journal.push_back("inserted"); });
    s.SetLoops(2);
    s.OnStepComplete([&] { journal.push_back("loop"); }).OnComplete([&] { journal.push_back("done"); });
    // The argument false leaves the loops out of the duration.
    EXPECT_FLOAT_EQ(s.Duration(false), 0.75f);
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    Step(16);  // 0.25 s
    // Here a is half way through its 0.5 s, and b has just finished.
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_FLOAT_EQ(other, 4);
    Step(16);  // 0.5 s
    EXPECT_FLOAT_EQ(value, 10);
    Step(16);  // 0.75 s: the interval ends, the callback fires, the second cycle starts from the start values
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_FLOAT_EQ(other, 0);
    Step(48);
    // The callback at the end of a cycle comes before that cycle's step callback. A cycle is 48
    // frames, hence 48 and 96.
    EXPECT_THAT(journal, ElementsAre("inserted", "callback at 48", "loop", "inserted", "callback at 96", "loop",
                                     "done"));
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(a.IsActive());
}

TEST_F(TweenTest, KillByIdLeavesTheValueAndSkipsCompletionUnlessAsked) {
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        value = 0;
        journal.clear();
        Tween t = ToTen();
        t.SetId("pulse").SetEase(Ease::Linear);
        Record(t, "t");
        Step(16);
        EXPECT_TRUE(Tw::IsTweening(TweenId("pulse")));
        // Kill returns how many tweens it found. With complete set, the value jumps to its end,
        // and the step and complete callbacks run before kill. Without it the value stays where 16
        // of 64 frames have brought it, at 2.5.
        EXPECT_EQ(Tw::Kill(TweenId("pulse"), complete), 1);
        EXPECT_FALSE(Tw::IsTweening(TweenId("pulse")));
        EXPECT_FLOAT_EQ(value, complete ? 10 : 2.5f);
        if (complete)
            EXPECT_THAT(journal, ElementsAre("t start", "t step", "t complete", "t kill"));
        else
            EXPECT_THAT(journal, ElementsAre("t start", "t kill"));
        // A further second shows that nothing still writes to the value.
        Step(64);
        EXPECT_FLOAT_EQ(value, complete ? 10 : 2.5f);
    }
}

TEST_F(TweenTest, ObjectIdsFindTweensByIdAndByTarget) {
    SceneObject* so = SceneObject::Create("Mover");
    // This tween gets no id and is found through its target, the transform. The object has an
    // instance id of its own, which is why each Kill below finds exactly one tween.
    Tw::Move(Ref<Transform>(&so->transform()), Vector3(1, 0, 0), 1);
    Tween byId = ToTen();
    byId.SetId(Ref<Object>(so));
    EXPECT_EQ(Tw::Kill(TweenId(so->transform().GetInstanceID())), 1);
    EXPECT_EQ(Tw::Kill(TweenId(so->GetInstanceID())), 1);
    EXPECT_EQ(Tw::ActiveCount(), 0);
}

TEST_F(TweenTest, ATweenWhoseTargetDiesMidFlightIsKilledSilently) {
    SceneObject* so = SceneObject::Create("Mover");
    Tween t = Tw::Move(Ref<Transform>(&so->transform()), Vector3(0, 8, 0), 1);
    int updates = 0;
    Record(t, "move").OnUpdate([&] { ++updates; });
    Sequence linked = Tw::Sequence();
    linked.AppendInterval(1).OnComplete([&] { journal.push_back("linked complete"); });
    // The sequence animates nothing on the object, so the link is what ties it to the object's
    // life. Without it, the interval would end after 64 of the 80 frames and the completion would
    // be journaled.
    linked.SetLink(Ref<Object>(so));
    Step(16);
    Object::Destroy(so);
    Step(64);
    EXPECT_EQ(updates, 17);  // the destroying frame's tweens phase still sees it alive
    // The death of a target journals neither kill nor complete, unlike a call to Kill.
    EXPECT_THAT(journal, ElementsAre("move start"));
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(linked.IsActive());
}

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZeroAndScaledOnesHold) {
    float scaled = 0;
    Tw::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1, 1);
    // SetUpdate(true) puts this tween on unscaled time, while the one above keeps the default.
    ToTen().SetUpdate(true);
    Time::SetTimeScale(0);
    Step(64);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_FLOAT_EQ(scaled, 0);
}

TEST_F(TweenTest, FixedTweensAdvanceOncePerPhysicsStepByTheStep) {
    Time::SetFixedDeltaTime(1.f / 128);
    Tween t = ToTen();
    t.SetUpdate(UpdateType::Fixed).SetEase(Ease::Linear);
    Step(16);  // 32 steps of 1/128 s
    // 32 steps of 1/128 s make 0.25 s. One fixed step a frame would give 1.25, and a whole frame's
    // time for each physics step would give 5.
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweenTest, CompleteFromInsideItsOwnUpdateFinishesWithOneMoreUpdate) {
    int updates = 0;
    Tween t = ToTen();
    t.SetEase(Ease::Linear).OnUpdate([&] {
        ++updates;
        // The test for exactly 3 keeps the fourth update, the one that brings the value to its
        // end, from calling Complete again.
        if (updates == 3) t.Complete();
    });
    Record(t, "t");
    Step(5);
    EXPECT_EQ(updates, 4);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_THAT(journal, ElementsAre("t start", "t step", "t complete", "t kill"));
}

TEST_F(TweenTest, KillAndNewTweensFromInsideCallbacksAreSafe) {
    // The handles are captured by reference, so they are declared before the lambdas that use them
    // and have to live until the callbacks have run.
    Tween second;
    Tween t = ToTen(0.25f);
    t.OnComplete([&] {
        t.Kill();  // already finishing: a no-op
        second = Tw::Float(0, 1, 0.25f, [&](float v) { value = v; });
    });
    Tween killer = Tw::Float(0, 1, 1, [](float) {});
    killer.OnUpdate([&] { killer.Kill(true); });
    Step(16);
    // t ended in frame 16 and started second there, which needs 16 more frames to bring value to
    // 1.
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(killer.IsActive());
    Step(16);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenTest, SpeedBasedRelativeTweensTakeTheirDurationFromTheDistance) {
    value = 2;
    Tween t = ToTen(4);  // 4 units per second
    // The target becomes 2 + 10 = 12, and the distance of 10 at 4 units a second takes 2.5 s. The
    // delay uses up the first 32 frames, and one second after it the value is 2 + 4 = 6.
    t.SetRelative().SetSpeedBased().SetEase(Ease::Linear).SetDelay(0.5f);
    Step(32);
    EXPECT_FLOAT_EQ(value, 2);
    Step(64);
    EXPECT_FLOAT_EQ(t.Duration(), 2.5f);  // 10 units
    EXPECT_FLOAT_EQ(value, 6);
}

TEST_F(TweenTest, PunchAndShakeComeBackToTheStartValue) {
    SceneObject* so = SceneObject::Create("Box");
    Ref<Transform> tr(&so->transform());
    tr->SetLocalPosition(Vector3(1, 2, 3));
    Tween punch = Tw::PunchScale(tr, Vector3(0.5f), 0.5f);
    Tween shake = Tw::ShakePosition(tr, 0.5f, Vector3(1));
    // Eight frames are a quarter of the 0.5 s, and forty are past its end. The checks at the end
    // are exact, because a small remainder would add up when such tweens are repeated on one
    // object.
    Step(8);
    EXPECT_NE(tr->localScale(), Vector3(1));
    Step(32);
    EXPECT_EQ(tr->localScale(), Vector3(1));
    EXPECT_EQ(tr->localPosition(), Vector3(1, 2, 3));
    EXPECT_FALSE(punch.IsActive() || shake.IsActive());
}

TEST(ShakePointsTest, ComeFromTheRateAndLengthWithinOneAndTheCap) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The count is duration times vibrato, kept between 1 and the cap: 0.5 s at 10 gives 5, while
    // 0.01 s at 10 gives 0.1 and is raised to 1. NaN and infinity give 1, not the cap. 1e7 s at
    // 1000 is 1e10, beyond an int, and takes the cap.
    const struct {
        float duration;
        int vibrato;
        int points;
    } cases[] = {{0.5f, 10, 5},  {2.f, 10, 20},  {0.01f, 10, 1},      {0.f, 10, 1},
                 {-3.f, 10, 1},  {1.f, -5, 1},   {nan, 10, 1},        {inf, 10, 1},
                 {1e7f, 1000, Tw::kMaxShakePoints}, {3e9f, std::numeric_limits<int>::max(), Tw::kMaxShakePoints}};
    for (const auto& c : cases)
        EXPECT_EQ(Tw::ShakePointCount(c.duration, c.vibrato), c.points) << c.duration << " s at " << c.vibrato;
}

// A coroutine copies its by-value parameters into its frame, so the handle lives across the wait.
// The journal is a reference and has to outlive the wait, as the fixture's member does here.
Routine AwaitTween(Tween t, std::vector<std::string>& journal) {
    co_await WaitForTween{t};
    journal.push_back("resumed at " + std::to_string(Time::frameCount()));
}

TEST_F(TweenTest, ARoutineAwaitsATweenUntilItCompletes) {
    Tween t = ToTen(0.5f);
    engine().Routines().Start(AwaitTween(t, journal));
    // The tween takes 32 frames, and the others leave room for the routine to resume.
    Step(40);
    // Completed in frame 32's tweens phase; the routines phase of frame 33 resumes it.
    EXPECT_THAT(journal, ElementsAre("resumed at 33"));
}

}  // namespace
}  // namespace Korvane::Testing
