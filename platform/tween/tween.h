// Tweens: values driven from a start to an end over time by an easing curve, and sequences of them on one
// timeline. `Tween` is a weak handle to an entry of the engine's tween registry: every call on it is safe once
// the tween is gone (it does nothing and reads as inactive).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/routines/routine.h"
#include "platform/tween/ease.h"

namespace Korvane::Platform {

class Transform;

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

// String ids, and object ids (a target's instance id).
using TweenId = std::variant<std::monostate, std::string, InstanceId>;

enum class LoopType : std::uint8_t {
    Restart,      // every cycle runs start to end
    Yoyo,         // odd cycles run back from end to start
    Incremental,  // every cycle starts where the last ended, adding the change again
};
enum class UpdateType : std::uint8_t {
    Normal,  // the tweens phase, after late update
    Late,    // the same phase as Normal, kept for callers that name it
    Fixed,   // once per physics step, by the fixed step
};
enum class RotateMode {
    Fast,           // the shortest way to the end rotation
    FastBeyond360,  // Euler angles interpolated as numbers, so 360 is a full turn
};

class Tween {
public:
    Tween() = default;

    // Alive and not killed; a finished top-level tween is removed and reads inactive.
    bool IsActive() const;
    bool IsPlaying() const;  // active, not paused, not finished
    bool IsComplete() const;
    // Seconds after the delay; with includeLoops false, within the current cycle.
    float Elapsed(bool includeLoops = true) const;
    // The full duration; endless loops give infinity. Speed-based tweens know theirs from the first update.
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;

    // Kills without callbacks but OnKill; with complete, finishes first (end value, OnUpdate, OnComplete).
    // Both are safe from inside the tween's own callbacks.
    void Kill(bool complete = false);
    // Jumps to the end (of the current cycle for endless loops): OnUpdate once with the end value, then
    // OnStepComplete and OnComplete. From inside the tween's own OnUpdate it returns at once and the finishing
    // update runs when that callback returns.
    void Complete();
    void Pause();
    void Play();

    // Settings take effect before the first update; later changes to timing are not defined.
    Tween& SetEase(Ease ease);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
    Tween& SetDelay(float seconds);
    Tween& SetId(std::string id);
    Tween& SetId(const char* id) { return SetId(std::string(id)); }
    Tween& SetId(Ref<Object> object);
    Tween& SetId(TweenId id);
    // The object whose death kills the tween silently; Tw::Kill(object id) also finds it by its target.
    Tween& SetTarget(Ref<Object> target);
    // A second object whose death kills the tween silently (the owner of a sequence).
    Tween& SetLink(Ref<Object> link);
    Tween& SetUpdate(UpdateType type, bool ignoreTimeScale = false);
    Tween& SetUpdate(bool ignoreTimeScale);
    // End value = start value + the given end value. On a sequence, applies to every nested tween.
    Tween& SetRelative(bool relative = true);
    // The duration argument is a speed in units (degrees for rotations) per second; the duration is
    // |end - start| / speed, fixed at the first update. Ignored inside sequences.
    Tween& SetSpeedBased(bool speedBased = true);
    // A start value used instead of the one read at the first update; applied at once.
    Tween& From(float value);
    Tween& From(int value);
    Tween& From(Vector2 value);
    Tween& From(Vector3 value);
    Tween& From(Quaternion value);
    Tween& From(Color value);

    Tween& OnStart(std::function<void()> callback);  // the first update after the delay
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);  // the end of every cycle
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);  // killed, or removed after completing; not on silent kills

    friend bool operator==(const Tween& a, const Tween& b) { return a.Core() == b.Core(); }

    explicit Tween(std::weak_ptr<detail::TweenCore> core) : _core(std::move(core)) {}
    std::shared_ptr<detail::TweenCore> Core() const { return _core.lock(); }

private:
    std::weak_ptr<detail::TweenCore> _core;
};

// One timeline of tweens, intervals and callbacks. Nested tweens belong to the sequence from the moment they
// are added: they stop updating on their own and run at their place on the timeline.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

    Sequence& Append(Tween tween);                    // at the end of the timeline
    Sequence& Join(Tween tween);                      // at the start of the last appended item
    Sequence& Insert(float atSeconds, Tween tween);   // at a time; the timeline grows when needed
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);         // shifts everything later
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

// The static facade over the engine's tween registry.
struct Tw final {
    Tw() = delete;

    // Setter-style tweens. The target, when given, gates the setter and is the tween's target.
    static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                    Ref<Object> target = {});
    // Whole numbers under their own name: an overload of To would capture float properties given an int end.
    static Tween ToInt(std::function<int()> get, std::function<void(int)> set, int end, float duration,
                       Ref<Object> target = {});
    static Tween To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration,
                    Ref<Object> target = {});
    static Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration,
                    Ref<Object> target = {});
    static Tween To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end,
                    float duration, Ref<Object> target = {});
    static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
                    Ref<Object> target = {});
    // A tween of no property: onValue gets from..to.
    static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
    // Alpha (canvas groups, graphics) and fill amounts: plain float tweens under their own names.
    static Tween Fade(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                      Ref<Object> target = {});
    static Tween Fill(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                      Ref<Object> target = {});

    // Transform tweens: the transform is the target.
    static Tween Move(Ref<Transform> transform, Vector3 end, float duration);
    static Tween LocalMove(Ref<Transform> transform, Vector3 end, float duration);
    static Tween MoveY(Ref<Transform> transform, float end, float duration);
    static Tween LocalMoveY(Ref<Transform> transform, float end, float duration);
    static Tween Rotate(Ref<Transform> transform, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Ref<Transform> transform, Vector3 euler, float duration,
                             RotateMode mode = RotateMode::Fast);
    static Tween RotateAroundAxis(Ref<Transform> transform, Vector3 worldAxis, float degrees, float duration);
    static Tween Scale(Ref<Transform> transform, Vector3 end, float duration);
    static Tween Scale(Ref<Transform> transform, float end, float duration);
    // Swings around the start value and comes back to it: `vibrato` swings that fade out; elasticity in [0, 1]
    // scales the swings to the opposite side.
    static Tween PunchPosition(Ref<Transform> transform, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1);
    static Tween PunchScale(Ref<Transform> transform, Vector3 punch, float duration, int vibrato = 10,
                            float elasticity = 1);
    static Tween PunchRotation(Ref<Transform> transform, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1);
    // Random offsets within strength, `vibrato` new points per second, fading out when asked; ends at the start.
    // A shake holds at most kMaxShakePoints points: a long or fast one moves between fewer, farther apart,
    // instead of taking memory in proportion to its length.
    static constexpr int kMaxShakePoints = 10000;
    static int ShakePointCount(float duration, int vibrato);
    static Tween ShakePosition(Ref<Transform> transform, float duration, Vector3 strength, int vibrato = 10,
                               bool fadeOut = true);
    static Tween ShakeScale(Ref<Transform> transform, float duration, Vector3 strength, int vibrato = 10,
                            bool fadeOut = true);
    static Tween ShakeRotation(Ref<Transform> transform, float duration, Vector3 strength, int vibrato = 10,
                               bool fadeOut = true);

    static Platform::Sequence Sequence();

    // By id: tweens whose id equals it, or, for an object id, whose target is that object.
    static int Kill(const TweenId& id, bool complete = false);
    static int Complete(const TweenId& id);
    static bool IsTweening(const TweenId& id, bool alsoCheckIfPlaying = false);
    static void TweensById(const TweenId& id, std::vector<Tween>& out, bool playingOnly = false);
    static int KillAll(bool complete = false);
    static int ActiveCount();

    static Ease DefaultEase();
    static void SetDefaultEase(Ease ease);  // per engine; OutQuad in every new engine
};

// `co_await WaitForTween{t};` resumes at the routines phase after the tween completed or was killed.
struct WaitForTween {  // a constructor, not an aggregate: see the note on the routine awaitables
    explicit WaitForTween(Tween t) : tween(std::move(t)) {}
    Tween tween;
    detail::WaitAwaiter operator co_await() const;
};

}  // namespace Korvane::Platform
