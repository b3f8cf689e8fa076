/*
 * Runs two tween components through the real frame loop and checks positions, alpha values and
 * callback counts against hand-worked times. One fixture builds a component that starts a tween by
 * its index in a list, the other a component that moves its own object through the markers of a
 * state chosen by id. Both fill the component while its object is inactive, start it from the
 * test, advance time with Step and then read the result. The checks around a second start matter
 * most: what is stopped, where the target stands and whose callback still runs.
 */
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "tests/support/engine_test.h"
#include "toolkit/utils/local_transform_tween_animator.h"
#include "toolkit/utils/tween_animator.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseNames;


namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::SceneObject;
using Platform::Vector3;
using Type = TweenAnimator::TweenInfo::AnimationType;

// An eighth of a second is exact in binary, so frame sums carry no rounding: 4 frames make 0.5 s
// and 8 make exactly 1 s, and the tween times used here fall on whole frames.
constexpr float kFrame = 0.125f;

class TweenAnimatorTest : public Testing::EngineTest {
protected:
    // Built inactive, so the creation step runs after the designer fields are in place.
    TweenAnimator& Animator(std::vector<TweenAnimator::TweenInfo> infos) {
        auto* object = SceneObject::Create("Animator");
        object->SetActive(false);
        auto* animator = object->AddComponent<TweenAnimator>();
        animator->_tweenInfos = std::move(infos);
        object->SetActive(true);
        return *animator;
    }
    // Identifying the tween by its object and type is what lets a second start find and stop the
    // first, so the restart tests depend on this flag.
    TweenAnimator::TweenInfo LocalMove(Platform::Transform& target, Vector3 to, float time) {
        TweenAnimator::TweenInfo info;
        info._tweenType = Type::Move;
        info._isLocal = true;
        info._targetTransform = Platform::Ref<Platform::Transform>(&target);
        info._targetVector = to;
        info._time = time;
        info._objectAndTweenTypeBasedId = true;
        return info;
    }
};

// The parameter is _tweenFromInitial: true puts the target back to its initial value on each
// start, false lets it go on from where it stands.
class RestartTest : public TweenAnimatorTest, public testing::WithParamInterface<bool> {};

TEST_P(RestartTest, AnObjectIdentifiedTweenStartedAgainStopsTheFirstWhereItIs) {
    const bool fromInitial = GetParam();
    auto& target = SceneObject::Create("Target")->transform();
    auto info = LocalMove(target, {8, 0, 0}, 1.f);
    info._tweenFromInitial = fromInitial;
    TweenAnimator& animator = Animator({info});
    int completions = 0;
    animator._tweenInfos[0]._onComplete.AddListener([&] { ++completions; });
    animator.StartTween(0);
    Step(4, kFrame);  // halfway
    const float stoppedAt = target.localPosition().x;
    EXPECT_NEAR(stoppedAt, 4, 1e-4);
    // The same index again, half a second into a one-second move. No frame runs before the next
    // check, so it sees what the start itself did: back to 0 when starting from the initial value,
    // still at about 4 otherwise.
    animator.StartTween(0);
    EXPECT_NEAR(target.localPosition().x, fromInitial ? 0.f : stoppedAt, 1e-4);
    // 12 frames are 1.5 s, enough for the second run's full second. One completion in total shows
    // that the stopped first run did not report itself as finished.
    Step(12, kFrame);
    EXPECT_NEAR(target.localPosition().x, 8, 1e-4);
    EXPECT_EQ(completions, 1);
}
INSTANTIATE_TEST_SUITE_P(FromInitial, RestartTest, testing::Bool(),
                         CaseNames([](bool fromInitial) { return fromInitial ? "FromTheInitialValue" : "FromWhereItIs"; }));

// Each loop takes 0.5 s, or 4 frames: alpha goes from 1 to 0 in the first and back to 1 in the
// second. The callback counts the whole tween and not its loops, hence one completion.
TEST_F(TweenAnimatorTest, AYoyoFadeOfTwoLoopsReturnsAndCompletesOnceAtTimeScaleZero) {
    auto* group = SceneObject::Create("Panel")->AddComponent<Platform::CanvasGroup>();
    TweenAnimator::TweenInfo info;
    info._tweenType = Type::Fade;
    info._targetCanvasGroup = Platform::Ref<Platform::CanvasGroup>(group);
    info._targetValue = 0;
    info._time = 0.5f;
    info._loops = 2;
    info._loopType = Platform::LoopType::Yoyo;
    TweenAnimator& animator = Animator({info});
    int completions = 0;
    // With the time scale at 0 a tween on scaled time would never move, so the alpha changes below
    // prove that it runs on unscaled time.
    Platform::Time::SetTimeScale(0);
    animator.StartTween(0, [&] { ++completions; });
    Step(4, kFrame);
    EXPECT_NEAR(group->alpha, 0, 1e-4);
    Step(8, kFrame);
    EXPECT_NEAR(group->alpha, 1, 1e-4);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenAnimatorTest, CompletionListenersAccumulateAndABadIndexOrMissingTargetIsIgnored) {
    auto& target = SceneObject::Create("Target")->transform();
    auto noTarget = LocalMove(target, {1, 0, 0}, 0.25f);
    // Only the second entry loses its target; it stays in the list so that index 1 is valid and
    // reaches the missing-target report.
    noTarget._targetTransform.Reset();
    TweenAnimator& animator = Animator({LocalMove(target, {1, 0, 0}, 0.25f), noTarget});
    int a = 0;
    int b = 0;
    animator.StartTween(0, [&] { ++a; });
    // This start stops the first run before any frame, yet the callback given to that run stays
    // registered, so the one completion raises both counters.
    animator.StartTween(0, [&] { ++b; });
    // There are two entries, so 7 is out of range and must leave the running tween alone.
    animator.StartTween(7);
    animator.StartTween(1);
    Step(4, kFrame);
    EXPECT_EQ(a, 1);  // the first run was killed; the second completion calls both
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(log->ContainsSubstring("[TweenAnimator]: Tween has no target"));
}

// The initial position is the 2 held when the component was created, not the 5 set later. The
// start returns the target to 2, and the relative move adds 1 to that, ending at 3; counted from 5
// it would end at 6.
TEST_F(TweenAnimatorTest, ALocalMoveFromInitialGoesBackToItsCreationPositionAndRelativeAdds) {
    auto& target = SceneObject::Create("Target")->transform();
    target.SetLocalPosition({2, 0, 0});
    auto info = LocalMove(target, {1, 0, 0}, 0.25f);
    info._tweenFromInitial = true;
    info._isRelative = true;
    TweenAnimator& animator = Animator({info});
    target.SetLocalPosition({5, 0, 0});
    animator.StartTween(0);
    EXPECT_NEAR(target.localPosition().x, 2, 1e-4);
    Step(4, kFrame);
    EXPECT_NEAR(target.localPosition().x, 3, 1e-4);
}

class PathTest : public Testing::EngineTest {
protected:
    // The states are filled in before activation because the check of their ids runs at creation,
    // as the test of differing ids relies on.
    LocalTransformTweenAnimator& Path(std::vector<TransformState> states) {
        auto* object = SceneObject::Create("Mover");
        object->SetActive(false);
        auto* animator = object->AddComponent<LocalTransformTweenAnimator>();
        animator->_transformStates = std::move(states);
        object->SetActive(true);
        return *animator;
    }
    TransformState State(int id, int markers, float time, Platform::Ease ease = Platform::Ease::InQuad) {
        TransformState state;
        state._stateID = id;
        state._time = time;
        state._ease = ease;
        for (int j = 0; j < markers; ++j) {
            auto& marker = SceneObject::Create("Marker")->transform();
            // Puts the markers 10 * (id + 1) apart along x, so a position tells which state moved
            // the object: state 0 has 10, 20, 30 and 40, while the first marker of state 1 is at
            // 20.
            marker.SetPosition({static_cast<float>((j + 1) * 10 * (id + 1)), 0, 0});
            state._transformTargets.emplace_back(&marker);
        }
        return state;
    }
};

// Four markers share the 2 s equally, 0.5 s or 4 frames each, so the object, starting from the
// origin, stands on the next marker after each pass of the loop.
TEST_F(PathTest, FourMarkersTakeEqualSegmentsAndTimeEventsFireOnceWhenReached) {
    TransformState state = State(0, 4, 2.f, Platform::Ease::Linear);
    state._timeEvents.resize(2);
    state._timeEvents[0]._time = 1.f;
    // Lies beyond the 2 s path, so it must never fire, even though the test runs on to 4 s in all.
    state._timeEvents[1]._time = 3.f;
    int atOne = 0;
    int atThree = 0;
    state._timeEvents[0]._engineEvent.AddListener([&] { ++atOne; });
    state._timeEvents[1]._engineEvent.AddListener([&] { ++atThree; });
    LocalTransformTweenAnimator& path = Path({state});
    int done = 0;
    path.SetTransformState(0, [&] { ++done; });
    std::vector<float> atMarkers;
    for (int j = 0; j < 4; ++j) {
        Step(4, kFrame);
        atMarkers.push_back(path.transform().localPosition().x);
    }
    EXPECT_NEAR(atMarkers[0], 10, 1e-3);
    EXPECT_NEAR(atMarkers[1], 20, 1e-3);
    EXPECT_NEAR(atMarkers[3], 40, 1e-3);
    Step(16, kFrame);
    EXPECT_EQ(atOne, 1);
    EXPECT_EQ(atThree, 0);
    EXPECT_EQ(done, 1);
}

TEST_F(PathTest, ARunningStateIsNotRestartedAndAnotherStateStopsItWithoutItsCallback) {
    LocalTransformTweenAnimator& path = Path({State(0, 1, 1.f), State(1, 1, 1.f)});
    int firstDone = 0;
    path.SetTransformState(0, [&] { ++firstDone; });
    Step(4, kFrame);
    EXPECT_NEAR(path.transform().localPosition().x, 5, 1e-3);  // one marker: linear whatever the ease
    // State 0 is still running, so this request is ignored: the state keeps its single tween and
    // its callback is not called.
    path.SetTransformState(0, [&] { ++firstDone; });
    EXPECT_TRUE(path.IsTransformStateTweening(0));
    EXPECT_EQ(path.GetTransformStateTweenByStateID(0).size(), 1u);
    // Stops state 0 halfway, and its callback is dropped rather than called early. The 12 frames
    // that follow are 1.5 s, longer than this state's 1 s, so the object ends on the marker at 20.
    path.SetTransformState(1, {});
    EXPECT_FALSE(path.IsTransformStateTweening(0));
    Step(12, kFrame);
    EXPECT_EQ(firstDone, 0);
    EXPECT_NEAR(path.transform().localPosition().x, 20, 1e-3);
    path.SetTransformState(9, {});
    EXPECT_TRUE(log->ContainsSubstring("[LocalTransformTweenAnimator]: No state with the id | id = 9"));
}

// Ids 0 and 2 match their positions and only 5, at position 1, does not. Counting all warnings as
// well shows that the matching states are not reported, and no state has to be started for the
// check to run.
TEST_F(PathTest, AStateWhoseIdDiffersFromItsPositionIsReportedAtCreation) {
    Path({State(0, 1, 1.f), State(5, 1, 1.f), State(2, 1, 1.f)});
    EXPECT_EQ(log->CountOf("[LocalTransformTweenAnimator]: State id differs from its position | id = 5 | position = 1"), 1);
    EXPECT_EQ(log->Lines(Platform::LogType::Warning).size(), 1u);
}

// With no markers there is nothing to spread the 2 s over, so the state is finished by the first
// frame. The 16 further frames, another 2 s, show that neither the callback nor the event at 1 s
// comes later.
TEST_F(PathTest, AStateWithoutMarkersCompletesAtOnce) {
    TransformState state = State(0, 0, 2.f);
    state._timeEvents.resize(1);
    state._timeEvents[0]._time = 1.f;
    int reached = 0;
    state._timeEvents[0]._engineEvent.AddListener([&] { ++reached; });
    LocalTransformTweenAnimator& path = Path({state});
    int done = 0;
    path.SetTransformState(0, [&] { ++done; });
    Step(1, kFrame);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(path.IsTransformStateTweening(0));
    Step(16, kFrame);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(reached, 0);  // the path ended before the event's time
    EXPECT_EQ(path.transform().localPosition(), Vector3(0.f));
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
