// Designer-configured tweens of one target each (move, rotate, scale, fade), played by index.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// Each tween is one TweenInfo record in _tweenInfos, and the switches beside that list belong to
// the component as a whole. Starting and stopping use different handles: StartTween takes an
// index, while KillTween takes a string id.
class TweenAnimator final : public Platform::Behaviour {
public:
    // One configured tween. The data members are public so that Reflect can name them by member
    // pointer. The accessors below give read access, apart from OnComplete, which hands out the
    // event itself.
    class TweenInfo {
    public:
        // The numbers are written out, so reordering the names changes no value. A new kind needs
        // a number that is not in use yet.
        enum class AnimationType { Move = 0, Rotate = 1, Scale = 2, Fade = 3 };

        // InitialVector and InitialValue are left out of this list, so the type builder does not
        // know them: they hold working state, not configuration. Each string here is separate from
        // the member it stands beside, so renaming a member does not rename its field.
        static void Reflect(Platform::TypeBuilder<TweenInfo>& type) {
            type.Field("_tweenName", &TweenInfo::_tweenName)
                .Field("_tweenType", &TweenInfo::_tweenType)
                .Field("_isLocal", &TweenInfo::_isLocal)
                .Field("_isRectTransform", &TweenInfo::_isRectTransform)
                .Field("_targetTransform", &TweenInfo::_targetTransform)
                .Field("_targetCanvasGroup", &TweenInfo::_targetCanvasGroup)
                .Field("_targetVector", &TweenInfo::_targetVector)
                .Field("_targetValue", &TweenInfo::_targetValue)
                .Field("_tweenFromInitial", &TweenInfo::_tweenFromInitial)
                .Field("_fromCustom", &TweenInfo::_fromCustom)
                .Field("_fromVector", &TweenInfo::_fromVector)
                .Field("_fromValue", &TweenInfo::_fromValue)
                .Field("_time", &TweenInfo::_time)
                .Field("_isRelative", &TweenInfo::_isRelative)
                .Field("_isSpeedBased", &TweenInfo::_isSpeedBased)
                .Field("_loops", &TweenInfo::_loops)
                .Field("_loopType", &TweenInfo::_loopType)
                .Field("_easeType", &TweenInfo::_easeType)
                .Field("_onComplete", &TweenInfo::_onComplete)
                .Field("_objectAndTweenTypeBasedId", &TweenInfo::_objectAndTweenTypeBasedId)
                .Field("_tweenId", &TweenInfo::_tweenId);
        }

        AnimationType TweenType() const { return _tweenType; }
        bool IsLocal() const { return _isLocal; }
        bool IsRectTransform() const { return _isRectTransform; }
        // May be null, since the reference can be unset or its object destroyed; check the result
        // at each use. The same holds for TargetCanvasGroup.
        Platform::Transform* TargetTransform() const { return _targetTransform.Get(); }
        Platform::CanvasGroup* TargetCanvasGroup() const { return _targetCanvasGroup.Get(); }
        Platform::Vector3 TargetVector() const { return _targetVector; }
        float TargetValue() const { return _targetValue; }
        bool TweenFromInitial() const { return _tweenFromInitial; }
        bool FromCustom() const { return _fromCustom; }
        Platform::Vector3 FromVector() const { return _fromVector; }
        float FromValue() const { return _fromValue; }
        float Time() const { return _time; }
        bool IsRelative() const { return _isRelative; }
        bool IsSpeedBased() const { return _isSpeedBased; }
        int Loops() const { return _loops; }
        // Inside this class the plain name LoopType now means this method, so the enum has to be
        // written with its Platform qualifier, as on the _loopType member.
        Platform::LoopType LoopType() const { return _loopType; }
        Platform::Ease EaseType() const { return _easeType; }
        bool ObjectAndTweenTypeBasedId() const { return _objectAndTweenTypeBasedId; }
        // The reference points into this record. If the record sits in _tweenInfos, growing or
        // reordering that vector makes it stale, so copy the string to keep it longer.
        const std::string& TweenId() const { return _tweenId; }
        // Not const, unlike the other accessors: callers get the live event and can add listeners
        // to it, so it cannot be called on a const TweenInfo.
        Platform::SceneEvent<>& OnComplete() { return _onComplete; }

        std::string _tweenName;
        AnimationType _tweenType = AnimationType::Move;
        bool _isLocal = false;
        bool _isRectTransform = false;
        Platform::Ref<Platform::Transform> _targetTransform;
        Platform::Ref<Platform::CanvasGroup> _targetCanvasGroup;
        Platform::Vector3 _targetVector{0.f};
        float _targetValue = 0;
        bool _tweenFromInitial = false;
        bool _fromCustom = false;
        Platform::Vector3 InitialVector{0.f};
        float InitialValue = 0;
        Platform::Vector3 _fromVector{0.f};
        float _fromValue = 0;
        float _time = 0;
        bool _isRelative = false;
        bool _isSpeedBased = false;  // handed on and inert: the time is always a duration
        int _loops = 1;
        Platform::LoopType _loopType = Platform::LoopType::Restart;
        Platform::Ease _easeType = Platform::Ease::Linear;
        Platform::SceneEvent<> _onComplete;
        bool _objectAndTweenTypeBasedId = false;
        std::string _tweenId;
    };

    // StartTween is overloaded, so its address is ambiguous without the cast, which picks the
    // version taking only an index. The overload with a callback is not registered and can be
    // reached from C++ alone.
    static void Reflect(Platform::TypeBuilder<TweenAnimator>& type) {
        type.Field("_ignoreTimescale", &TweenAnimator::_ignoreTimescale)
            .Field("_startOnAwake", &TweenAnimator::_startOnAwake)
            .Field("_tweensOnStart", &TweenAnimator::_tweensOnStart)
            .Field("_tweenInfos", &TweenAnimator::_tweenInfos)
            .Method("StartTween", static_cast<void (TweenAnimator::*)(int)>(&TweenAnimator::StartTween))
            .Method("KillTween", &TweenAnimator::KillTween);
    }

    void StartTween(int index);
    // The listener stays: every later completion of that tween calls it again.
    void StartTween(int index, std::function<void()> onComplete);
    void KillTween(std::string id);

    bool _ignoreTimescale = true;
    bool _startOnAwake = false;
    std::vector<int> _tweensOnStart;
    // An entry's position is its index, so inserting or removing one shifts those after it: with a
    // new entry put in at 0, the tween that was played as 2 is now 3.
    std::vector<TweenInfo> _tweenInfos;

protected:
    void Awake() override;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
