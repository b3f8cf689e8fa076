/*
 * Plays a numbered state as one tween sequence over positions and rotations recorded beforehand.
 * Awake fills three maps keyed by state id, holding positions, rotations and the tween id, and the
 * later calls depend on them. Starting a state stops this object's other states, builds the
 * sequence from the maps, and then watches it every frame to fire the state's time events.
 */
#include "toolkit/utils/local_transform_tween_animator.h"

#include <memory>

#include <fmt/format.h>

#include "platform/log/debug.h"
#include "platform/streams/stream.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

void LocalTransformTweenAnimator::Awake() {
    for (std::size_t i = 0; i < _transformStates.size(); ++i) {
        const TransformState& state = _transformStates[i];
        if (state._stateID != static_cast<int>(i))
            Platform::Debug::LogWarning(fmt::format(
                "[LocalTransformTweenAnimator]: State id differs from its position | id = {0} | position = {1}",
                state._stateID, i));
        // Keyed by the state's id and not its position, so a mismatch is just a warning. States
        // that share an id add their markers to one list.
        auto& positions = _positionStates[state._stateID];
        auto& rotations = _rotationStates[state._stateID];
        for (const auto& marker : state._transformTargets) {
            // An empty marker is skipped for both lists, which keeps them equally long; playback
            // reads both with one index.
            if (!marker) continue;
            positions.push_back(transform().InverseTransformPoint(marker->position()));
            rotations.push_back(marker->localEulerAngles());
        }
        // The instance id is part of the text so that the same state number on two objects gives
        // two different tween ids.
        _tweenIdStates[state._stateID] = fmt::format("{0}{1}", state._stateID, transform().GetInstanceID());
    }
}

// The first state with the id wins. The pointer leads into _transformStates, so it must not be
// kept across a change to that vector.
const TransformState* LocalTransformTweenAnimator::FindState(int stateID) const {
    for (const TransformState& state : _transformStates)
        if (state._stateID == stateID) return &state;
    Platform::Debug::LogError(fmt::format("[LocalTransformTweenAnimator]: No state with the id | id = {0}", stateID));
    return nullptr;
}

bool LocalTransformTweenAnimator::IsTransformStateTweening(int stateID) const {
    auto it = _tweenIdStates.find(stateID);
    return it != _tweenIdStates.end() && Platform::Tw::IsTweening(Platform::TweenId(it->second));
}

std::vector<Platform::Tween> LocalTransformTweenAnimator::GetTransformStateTweenByStateID(int stateID) const {
    std::vector<Platform::Tween> tweens;
    if (auto it = _tweenIdStates.find(stateID); it != _tweenIdStates.end())
        Platform::Tw::TweensById(Platform::TweenId(it->second), tweens);
    return tweens;
}

void LocalTransformTweenAnimator::SetTransformState(int stateID, std::function<void()> callback) {
    const TransformState* state = FindState(stateID);
    // The second test covers a state added after Awake, which has no recorded path.
    if (state == nullptr || _tweenIdStates.find(stateID) == _tweenIdStates.end()) return;
    // Asking again for a state that is still running leaves it alone, and the new callback is
    // dropped without being called.
    if (IsTransformStateTweening(stateID)) return;
    // All states move the same transform, so the others must stop before a new sequence starts.
    for (const auto& [id, tweenId] : _tweenIdStates) Platform::Tw::Kill(Platform::TweenId(tweenId));

    const auto& points = _positionStates[stateID];
    const auto& rotations = _rotationStates[stateID];
    Platform::Sequence sequence = Platform::Tw::Sequence();
    sequence.SetId(_tweenIdStates[stateID]);
    // The state's ease shapes the whole path, which is why the single moves below are linear.
    sequence.SetEase(points.size() >= 2 ? state->_ease : Platform::Ease::Linear);
    sequence.SetLink(Platform::Ref<Platform::Object>(this));
    if (callback) sequence.OnComplete(std::move(callback));
    Platform::Ref<Platform::Transform> self(&transform());
    for (std::size_t j = 0; j < points.size(); ++j) {
        // Time is shared equally whatever the distances: 3 s over 4 points is 0.75 s each. With no
        // points the loop is skipped, so nothing is divided by zero.
        const float segment = state->_time / static_cast<float>(points.size());
        sequence.Append(Platform::Tw::LocalMove(self, points[j], segment).SetEase(Platform::Ease::Linear));
        sequence.Join(Platform::Tw::LocalRotate(self, rotations[j], segment).SetEase(Platform::Ease::Linear));
    }

    // Each time event fires once, in the first frame the sequence has run at least its time; events the
    // sequence never reaches go with it.
    const std::size_t stateIndex = static_cast<std::size_t>(state - _transformStates.data());
    // The subscriptions run in later frames, so they hold a reference and indices instead of raw
    // pointers.
    Platform::Ref<LocalTransformTweenAnimator> owner(this);
    for (std::size_t e = 0; e < state->_timeEvents.size(); ++e) {
        // Shared by both lambdas: setting it in the subscriber makes TakeWhile end the stream at
        // the next update.
        auto fired = std::make_shared<bool>(false);
        const float at = state->_timeEvents[e]._time;
        Platform::Streams::EveryUpdate()
            .TakeWhile([sequence, fired](const Platform::Unit&) { return !*fired && sequence.IsActive(); })
            .Subscribe([sequence, fired, at, owner, stateIndex, e](const Platform::Unit&) {
                // An event at 0.5 s with frames at 0.48 and 0.51 fires at 0.51.
                if (sequence.Elapsed(true) < at) return;
                *fired = true;
                if (LocalTransformTweenAnimator* animator = owner.Get())
                    animator->_transformStates[stateIndex]._timeEvents[e]._engineEvent.Invoke();
            })
            .AddTo(Platform::Ref<Platform::Object>(this));
    }
}

KORVANE_REGISTER_COMPONENT(LocalTransformTweenAnimator, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
