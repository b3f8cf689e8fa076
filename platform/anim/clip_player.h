// The clip player: layers of clip states with weights, fades and masks. States advance on scaled time in the
// animation phase; the current state of each layer fires its clip events and end callbacks.
//
// Rules callers rely on:
// - A finished non-looping state is held at its length and still counts as playing (the layer's current
//   state) until another Play replaces it or the layer stops.
// - Play of the layer's current state while it runs continues it (same playId). Any other Play starts the
//   state from its start (or the transition's normalizedStartTime) with a new playId.
// - Per frame and state: events crossed, in time order, then the end callbacks; once per play, once per loop
//   when looping. A callback that replaces or restarts the state ends that state's calls for the frame.
// - End callbacks and event bindings stay on their state across plays until removed: compare playId() to
//   tell a later play from the one a callback was added for.
// - AnimState references stay valid while the player lives; keep a Ref<ClipPlayer> across frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/ref_list.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class AnimLayer;
class ClipPlayer;

struct AnimEventToken {
    std::uint64_t id = 0;
    bool IsEmpty() const { return id == 0; }
    friend bool operator==(const AnimEventToken&, const AnimEventToken&) = default;
};

class AnimState {
public:
    virtual ~AnimState() = default;
    AnimState(const AnimState&) = delete;
    AnimState& operator=(const AnimState&) = delete;

    AnimationClip* clip() const { return _clip.Get(); }
    const Ref<AnimationClip>& clipRef() const { return _clip; }
    virtual float length() const;
    virtual bool isLooping() const;

    float time = 0;   // seconds; a looping state wraps into [0, length)
    float speed = 1;  // negative plays backwards; events and end callbacks fire only forwards

    float normalizedTime() const;
    float weight() const { return _weight; }
    float targetWeight() const { return _targetWeight; }
    float effectiveWeight() const;  // weight x the layer's weight
    // The layer's current state, not stopped (a finished non-looping clip included).
    bool isPlaying() const;
    bool isCurrent() const;
    // Non-looping and at its end.
    bool isFinished() const;
    AnimLayer& layer() const { return *_layer; }
    // Changes on every (re)start of the state: the guard against callbacks of an earlier play.
    std::uint64_t playId() const { return _playId; }

    AnimEventToken AddEndCallback(std::function<void()> callback);
    void RemoveEndCallback(AnimEventToken token);
    void ClearEndCallbacks();
    std::size_t endCallbackCount() const { return _endCallbacks.size(); }

    AnimEventToken BindEvent(std::string_view name, std::function<void()> callback);
    void UnbindEvent(AnimEventToken token);
    std::size_t boundEventCount() const { return _bindings.size(); }

protected:
    AnimState(AnimLayer& layer, Ref<AnimationClip> clip) : _layer(&layer), _clip(std::move(clip)) {}

private:
    friend class AnimLayer;
    struct Callback {
        std::uint64_t id;
        std::function<void()> call;
    };
    struct Binding {
        std::uint64_t id;
        std::string name;
        std::function<void()> call;
    };

    AnimLayer* _layer;
    Ref<AnimationClip> _clip;
    float _weight = 0;
    float _targetWeight = 0;
    float _fadeSpeed = 0;  // weight per second toward the target
    bool _running = false;     // played and neither stopped nor faded out
    bool _fromStart = false;   // the next advance also fires events at the start time
    bool _endFired = false;    // a non-looping play's end is reported once
    std::uint64_t _playId = 0;
    std::vector<Callback> _endCallbacks;
    std::vector<Binding> _bindings;
};

// A 2D blend of clips. Its length is the blend-weighted length of its children; it loops when every child
// does; its children's clip events do not fire (only end callbacks do).
class MixerState final : public AnimState {
public:
    MixerState(AnimLayer& layer, std::vector<MixerChild> children) : AnimState(layer, {}), _children(std::move(children)) {}

    Vector2 parameter{0.f};
    const std::vector<MixerChild>& children() const { return _children; }
    // Gradient-band weights over the children's positions; they sum to 1 (all 0 without children).
    float ChildWeight(std::size_t index) const;
    bool Matches(const MixerTransition2D& transition) const;

    float length() const override;
    bool isLooping() const override;

private:
    // Every child's weight for one parameter. A frame asks for them many times (length, time, events) and
    // the parameter moves at most once a frame, so they are kept until its bits change: the kept answer is
    // the one a recomputation would give, to the bit.
    const std::vector<float>& Weights() const;

    std::vector<MixerChild> _children;
    mutable std::vector<float> _weights;
    mutable std::uint64_t _weightsKey = 0;
    mutable bool _weightsValid = false;
};

class AnimLayer {
public:
    AnimLayer(ClipPlayer& player, int index);
    AnimLayer(const AnimLayer&) = delete;
    AnimLayer& operator=(const AnimLayer&) = delete;

    int index() const { return _index; }
    ClipPlayer& player() const { return *_player; }

    float weight() const { return _weight; }
    float targetWeight() const { return _targetWeight; }
    void SetWeight(float weight);                   // at once; ends a running fade
    void StartFade(float target, float duration);   // linear, on scaled time; duration <= 0 sets it at once

    Ref<AvatarMask> mask() const { return _mask; }
    void SetMask(Ref<AvatarMask> mask) { _mask = std::move(mask); }

    AnimState* CurrentState() const { return _current; }
    // Stops every state (times back to 0, weights 0); the layer's own weight stays.
    void Stop();

    // The layer's state of a clip, made (not playing) on first use: bind events before the first Play.
    AnimState& StateFor(const Ref<AnimationClip>& clip);
    MixerState& StateFor(const MixerTransition2D& mixer);
    const std::vector<std::unique_ptr<AnimState>>& States() const { return _states; }

    // fixedDuration: the fade takes `fade` seconds whatever the weights start at; otherwise weights move at
    // 1/fade per second (a half-faded state arrives in half the time).
    AnimState& Play(AnimState& state, float fade, bool fixedDuration, float normalizedStartTime);

    void Advance(float deltaTime);

private:
    void Restart(AnimState& state, float normalizedStartTime);
    static void StepWeight(float& weight, float target, float rate, float deltaTime);
    void AdvanceTime(AnimState& state, float deltaTime);
    // Fires what the current state crossed between two unwrapped times.
    void FireCrossed(AnimState& state, float from, float to, bool includeFrom);
    bool StillPlays(const AnimState& state, std::uint64_t playId) const;
    void FireEvent(AnimState& state, const ClipEvent& event);
    void FireEnd(AnimState& state);

    ClipPlayer* _player;
    int _index;
    float _weight;
    float _targetWeight;
    float _fadeSpeed = 0;
    Ref<AvatarMask> _mask;
    std::vector<std::unique_ptr<AnimState>> _states;
    AnimState* _current = nullptr;
};

class ClipPlayer final : public Behaviour {
public:
    static constexpr int kMaxLayers = 32;

    ClipPlayer();
    ~ClipPlayer() override;

    int layerCount() const { return static_cast<int>(_layers.size()); }
    // Grows to count layers (at most kMaxLayers); layers are never removed, so states handed out stay valid.
    // Layer 0 starts at weight 1, the others at 0.
    void SetLayerCount(int count);
    // Layers past the count are added on use; an index outside 0..kMaxLayers-1 is logged and reads layer 0.
    AnimLayer& Layer(int index);

    AnimState& Play(const ClipTransition& transition, int layer = 0);            // the transition's fade
    AnimState& Play(const ClipTransition& transition, float fade, int layer);    // fixed-speed fade
    AnimState& Play(const Ref<AnimationClip>& clip, float fade = 0, int layer = 0);  // fixed-speed fade
    MixerState& Play(const MixerTransition2D& mixer, int layer = 0);

    // The layer's current state plays that clip and the layer's weight is above 0.
    bool IsPlaying(const AnimationClip& clip, int layer = 0) const;
    AnimState* CurrentState(int layer = 0) const;
    AnimState& StateFor(const Ref<AnimationClip>& clip, int layer = 0) { return Layer(layer).StateFor(clip); }
    void Stop();

    // The animation phase's step: layers in index order.
    void Advance(float deltaTime);

    static void Reflect(TypeBuilder<ClipPlayer>& type) {
        type.Property("layerCount", &ClipPlayer::layerCount, &ClipPlayer::SetLayerCount)
            .Method("Stop", &ClipPlayer::Stop);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    AnimState& PlayClip(const Ref<AnimationClip>& clip, float fade, bool fixedDuration, float speed, bool setSpeed,
                        float normalizedStartTime, int layer);
    std::vector<std::unique_ptr<AnimLayer>> _layers;
};

// Advances the enabled players in the animation phase, in enable order, on scaled time.
class AnimationSystem final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Animation;
    void OnPhase(FramePhase phase) override;
    void Add(ClipPlayer& player) { _players.Add(player); }
    void Remove(ClipPlayer& player) { _players.Remove(player); }
    std::size_t PlayerCount() const { return _players.Size(); }

private:
    RefList<ClipPlayer> _players;
};

}  // namespace Korvane::Platform
