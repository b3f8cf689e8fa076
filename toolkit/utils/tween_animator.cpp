/*
 * Plays configured move, rotate, scale and fade animations by their index in a list. Awake records
 * the starting values that some entries return to, then starts the entries marked for it.
 * StartTween resolves the target, kills a running tween with the same id, puts the property at its
 * start value if asked, and wraps a new tween in a sequence that carries the loops, id and
 * completion callback. That order matters, because a tween still running could overwrite the start
 * value.
 */
#include "toolkit/utils/tween_animator.h"

#include <fmt/format.h>

#include "platform/log/debug.h"
#include "platform/ui/rect_transform.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

using Info = TweenAnimator::TweenInfo;
using Type = Info::AnimationType;

// Forms the second half of the object-based tween id, so renaming an entry changes the ids that
// KillTween callers have to pass.
const char* TypeName(Type type) {
    switch (type) {
        case Type::Move: return "Move";
        case Type::Rotate: return "Rotate";
        case Type::Scale: return "Scale";
        case Type::Fade: return "Fade";
    }
    return "Move";
}

// Null for a plain Transform, so callers test the result before using the anchored position.
Platform::RectTransform* AsRect(Platform::Transform* transform) {
    return dynamic_cast<Platform::RectTransform*>(transform);
}

// The animated property of an info, read and written in the tween's own space.
Platform::Vector3 ReadVector(const Info& info, Platform::Transform& t) {
    switch (info._tweenType) {
        case Type::Move:
            // Anchored positions have two axes, so z reads as 0. A transform that is not a
            // RectTransform falls through to the ordinary position.
            if (info._isRectTransform)
                if (auto* rect = AsRect(&t)) return {rect->anchoredPosition.x, rect->anchoredPosition.y, 0.f};
            return info._isLocal ? t.localPosition() : t.position();
        case Type::Rotate: return info._isLocal ? t.localEulerAngles() : t.eulerAngles();
        case Type::Scale: return t.localScale();
        // Fade works on a single float and keeps its start in InitialValue, so there is no vector
        // to read.
        case Type::Fade: break;
    }
    return {0.f, 0.f, 0.f};
}

void WriteVector(const Info& info, Platform::Transform& t, Platform::Vector3 value) {
    switch (info._tweenType) {
        case Type::Move:
            if (info._isRectTransform) {
                if (auto* rect = AsRect(&t)) rect->anchoredPosition = {value.x, value.y};
            } else if (info._isLocal) {
                t.SetLocalPosition(value);
            } else {
                t.SetPosition(value);
            }
            break;
        case Type::Rotate:
            if (info._isLocal)
                t.SetLocalEulerAngles(value);
            else
                t.SetEulerAngles(value);
            break;
        case Type::Scale: t.SetLocalScale(value); break;
        case Type::Fade: break;
    }
}

// The getters and setters capture Refs and test them on each call, because the target may be
// destroyed while the tween is still running.
Platform::Tween MakeTween(const Info& info, Platform::Transform* transform, Platform::CanvasGroup* group) {
    const float time = info._time;
    if (info._tweenType == Type::Fade) {
        Platform::Ref<Platform::CanvasGroup> g(group);
        return Platform::Tw::Fade([g] { return g ? g->alpha : 0.f; },
                                  [g](float a) {
                                      if (g) g->alpha = a;
                                  },
                                  info._targetValue, time, Platform::Ref<Platform::Object>(group));
    }
    Platform::Ref<Platform::Transform> t(transform);
    switch (info._tweenType) {
        case Type::Move:
            if (info._isRectTransform && AsRect(transform) != nullptr) {
                // The z of the target vector is ignored on this path.
                const Platform::Vector2 end{info._targetVector.x, info._targetVector.y};
                return Platform::Tw::To([t] { return t ? AsRect(t.Get())->anchoredPosition : Platform::Vector2{0.f}; },
                                        [t](Platform::Vector2 v) {
                                            if (t) AsRect(t.Get())->anchoredPosition = v;
                                        },
                                        end, time, Platform::Ref<Platform::Object>(transform));
            }
            return info._isLocal ? Platform::Tw::LocalMove(t, info._targetVector, time)
                                 : Platform::Tw::Move(t, info._targetVector, time);
        case Type::Rotate:
            return info._isLocal ? Platform::Tw::LocalRotate(t, info._targetVector, time)
                                 : Platform::Tw::Rotate(t, info._targetVector, time);
        case Type::Scale: return Platform::Tw::Scale(t, info._targetVector, time);
        case Type::Fade: break;
    }
    return Platform::Tw::Scale(t, info._targetVector, time);
}

}  // namespace

void TweenAnimator::Awake() {
    for (Info& info : _tweenInfos) {
        // Entries with a custom start take it from _fromValue or _fromVector, so there is nothing
        // to record for them.
        if (!info._tweenFromInitial || info._fromCustom) continue;
        if (info._tweenType == Type::Fade) {
            if (Platform::CanvasGroup* g = info._targetCanvasGroup.Get()) info.InitialValue = g->alpha;
        } else if (Platform::Transform* t = info._targetTransform.Get()) {
            info.InitialVector = ReadVector(info, *t);
        }
    }
    // Starts only after the loop has recorded every entry: a tween started earlier could move an
    // object that a later entry still has to read.
    if (_startOnAwake)
        for (int index : _tweensOnStart) StartTween(index);
}

void TweenAnimator::StartTween(int index, std::function<void()> onComplete) {
    // Checked here as well as in the overload below, since the listener is added before that one
    // runs.
    if (index < 0 || index >= static_cast<int>(_tweenInfos.size())) return;
    // The listener stays on the entry's event, so it also runs when later starts of the same entry
    // complete.
    _tweenInfos[static_cast<std::size_t>(index)]._onComplete.AddListener(std::move(onComplete));
    StartTween(index);
}

void TweenAnimator::StartTween(int index) {
    if (index < 0 || index >= static_cast<int>(_tweenInfos.size())) return;
    Info& info = _tweenInfos[static_cast<std::size_t>(index)];
    Platform::Transform* transform = info._targetTransform.Get();
    Platform::CanvasGroup* group = info._targetCanvasGroup.Get();
    // Fade needs the canvas group and the other types need the transform; the one that isn't
    // needed may be unset.
    Platform::Object* target = info._tweenType == Type::Fade ? static_cast<Platform::Object*>(group)
                                                              : static_cast<Platform::Object*>(transform);
    if (target == nullptr) {
        Platform::Debug::LogError(fmt::format("[TweenAnimator]: Tween has no target | index = {0} | name = {1}",
                                              index, info._tweenName));
        return;
    }
    // For a target with instance ID 42, a move gets "42Move" and a fade on that same object would
    // get "42Fade", so different kinds of tween on one object don't kill each other.
    const std::string objectId = fmt::format("{0}{1}", target->GetInstanceID(), TypeName(info._tweenType));
    // With the object-based id, a new tween replaces one of the same type on that target, even if
    // another entry started it. With a custom id it replaces whatever carries that id. With
    // neither, nothing is killed and tweens may overlap.
    if (info._objectAndTweenTypeBasedId) {
        if (Platform::Tw::IsTweening(Platform::TweenId(objectId))) Platform::Tw::Kill(Platform::TweenId(objectId));
    } else if (!info._tweenId.empty() && Platform::Tw::IsTweening(Platform::TweenId(info._tweenId))) {
        Platform::Tw::Kill(Platform::TweenId(info._tweenId));
    }

    Platform::Sequence sequence = Platform::Tw::Sequence();
    sequence.SetUpdate(_ignoreTimescale);
    // Written before the tween is made, so that it sets off from this value and not from where the
    // last run left the property.
    if (info._tweenFromInitial) {
        if (info._tweenType == Type::Fade) {
            group->alpha = info._fromCustom ? info._fromValue : info.InitialValue;
        } else {
            WriteVector(info, *transform, info._fromCustom ? info._fromVector : info.InitialVector);
        }
    }
    Platform::Tween tween = MakeTween(info, transform, group);
    tween.SetEase(info._easeType);
    sequence.Join(tween);
    sequence.SetRelative(info._isRelative);
    sequence.SetLoops(info._loops, info._loopType);
    // The id goes on the sequence, not on the inner tween, so killing by id stops the loops and
    // the completion callback along with the motion.
    if (info._objectAndTweenTypeBasedId)
        sequence.SetId(objectId);
    else if (!info._tweenId.empty())
        sequence.SetId(info._tweenId);
    // The sequence can outlast this component, so the callback holds a Ref and an index and looks
    // the entry up again on completion. If the component is gone, no event fires.
    Platform::Ref<TweenAnimator> self(this);
    sequence.OnComplete([self, index] {
        if (TweenAnimator* animator = self.Get())
            animator->_tweenInfos[static_cast<std::size_t>(index)]._onComplete.Invoke();
    });
}

// Takes the full id: the custom one, or for object-based entries the composed text, such as
// "42Scale".
void TweenAnimator::KillTween(std::string id) { Platform::Tw::Kill(Platform::TweenId(std::move(id))); }

KORVANE_REGISTER_COMPONENT(TweenAnimator, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
