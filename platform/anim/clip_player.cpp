/*
 * Moves layered animation states forward in time, blends their weights and calls back when a
 * layer's current state crosses a clip event or its end. A Play overload picks the layer, finds or
 * makes the state there and hands it to the layer, which continues or restarts it and sets a fade
 * target for every state it holds. In the animation phase each enabled player then steps its
 * layers: the layer weight first, then state weights and times, then events and end callbacks.
 * Those callbacks may play, stop or add states in the middle of the step, so the play id is
 * compared before further calls are made for the same play.
 */
#include "platform/anim/clip_player.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fmt/format.h>

#include "platform/anim/animation_events.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/time/time.h"

namespace Korvane::Platform {

namespace {
// One counter serves callback tokens, binding tokens and play ids. It starts at 1 because 0 marks
// the empty token and a state that was never played.
std::uint64_t NextId() {
    static std::uint64_t next = 1;
    return next++;
}

// A clip far shorter than a (long) frame must not spin: later loops of the same frame are not reported.
constexpr int kMaxLoopsPerFrame = 64;

// Weights, times and speeds pass through here because a NaN added to one of them would stay there
// in every later step.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
}  // namespace

// ---- AnimState ----

float AnimState::length() const {
    const AnimationClip* c = clip();
    return c != nullptr ? c->length() : 0.f;
}

// A state whose clip is missing counts as non-looping, so it can end.
bool AnimState::isLooping() const {
    const AnimationClip* c = clip();
    return c != nullptr && c->isLooping;
}

// Without a length there is nothing to divide by: the state reads 1 once it runs or has reported
// its end, otherwise 0. A time written from outside is not clamped here.
float AnimState::normalizedTime() const {
    const float len = length();
    return len > 0 ? time / len : (_running || _endFired ? 1.f : 0.f);
}

float AnimState::effectiveWeight() const { return _weight * _layer->weight(); }

bool AnimState::isCurrent() const { return _layer->CurrentState() == this; }

// A state that is fading out still runs but is no longer current, so it does not count as playing.
bool AnimState::isPlaying() const { return isCurrent() && _running; }

// The time test needs a length above 0, or a clipless state would look finished before its first
// advance (0 >= 0). For such a state only the reported end counts.
bool AnimState::isFinished() const { return !isLooping() && (_endFired || (length() > 0 && time >= length())); }

// An empty function is refused with the empty token. A callback added while the end is being
// reported waits for the next end, because FireEnd walks a copy.
AnimEventToken AnimState::AddEndCallback(std::function<void()> callback) {
    if (!callback) return {};
    const std::uint64_t id = NextId();
    _endCallbacks.push_back({id, std::move(callback)});
    return {id};
}

// The empty token matches nothing, as ids start at 1. Removal during FireEnd does not withdraw a
// call already copied there.
void AnimState::RemoveEndCallback(AnimEventToken token) {
    std::erase_if(_endCallbacks, [&](const Callback& c) { return c.id == token.id; });
}

void AnimState::ClearEndCallbacks() { _endCallbacks.clear(); }

// One name may be bound several times; the calls run in binding order. An empty name is refused
// because FireEvent never looks up unnamed events.
AnimEventToken AnimState::BindEvent(std::string_view name, std::function<void()> callback) {
    if (!callback || name.empty()) return {};
    const std::uint64_t id = NextId();
    _bindings.push_back({id, std::string(name), std::move(callback)});
    return {id};
}

void AnimState::UnbindEvent(AnimEventToken token) {
    std::erase_if(_bindings, [&](const Binding& b) { return b.id == token.id; });
}

// ---- MixerState ----

float MixerState::ChildWeight(std::size_t index) const {
    return index < _children.size() ? Weights()[index] : 0.f;
}

// The children are fixed at construction, so the parameter is the only input and its bits serve as
// the cache key: x in the high half, y in the low half.
const std::vector<float>& MixerState::Weights() const {
    const std::uint64_t key = (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(parameter.x)) << 32) |
                              std::bit_cast<std::uint32_t>(parameter.y);
    if (_weightsValid && key == _weightsKey) return _weights;
    const std::size_t n = _children.size();
    _weights.assign(n, 0.f);
    // Gradient bands: each child's influence falls off linearly toward every other child's position.
    for (std::size_t i = 0; i < n; ++i) {
        float w = 1;
        const Vector2 pi = _children[i].position;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const Vector2 edge = _children[j].position - pi;
            const float lengthSq = Dot(edge, edge);
            // Skipping the pair avoids a division by zero. Both children then get the same
            // influence, so two alone on one spot end at 0.5 each.
            if (lengthSq <= 1e-12f) continue;  // two children on one spot share it
            // The strongest competitor decides. With children at (0,0) and (1,0) and the parameter
            // at (0.25,0), the first gets 1 - 0.25 = 0.75 and the second 1 - 0.75 = 0.25.
            w = std::min(w, std::clamp(1.f - Dot(parameter - pi, edge) / lengthSq, 0.f, 1.f));
        }
        _weights[i] = w;
    }
    float total = 0;
    for (std::size_t i = 0; i < n; ++i) total += _weights[i];
    // Influences need not sum to 1 with three or more children. For (0,0), (1,0), (0,1) and the
    // parameter (0.5,0.5) each gets 0.5, and dividing by 1.5 gives a third each.
    if (total > 1e-6f) {
        for (float& w : _weights) w /= total;
    } else if (n > 0) {
        // Outside every band (cannot happen with finite numbers): the nearest child takes it all.
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (SqrMagnitude(parameter - _children[i].position) <
                SqrMagnitude(parameter - _children[nearest].position))
                nearest = i;
        for (std::size_t i = 0; i < n; ++i) _weights[i] = i == nearest ? 1.f : 0.f;
    }
    _weightsKey = key;
    _weightsValid = true;
    return _weights;
}

// Order and exact positions count: the same clips listed differently make a separate state. Speed
// and fade are not compared, so changing them reuses the state.
bool MixerState::Matches(const MixerTransition2D& transition) const {
    if (transition.children.size() != _children.size()) return false;
    for (std::size_t i = 0; i < _children.size(); ++i)
        if (!(transition.children[i].clip == _children[i].clip) || transition.children[i].position != _children[i].position)
            return false;
    return true;
}

float MixerState::length() const {
    float len = 0;
    for (std::size_t i = 0; i < _children.size(); ++i)
        if (const AnimationClip* c = _children[i].clip.Get()) len += ChildWeight(i) * c->length();
    return len;
}

bool MixerState::isLooping() const {
    // all_of is true for an empty range, which would make a mixer without children loop.
    if (_children.empty()) return false;
    return std::all_of(_children.begin(), _children.end(), [](const MixerChild& c) {
        const AnimationClip* clip = c.clip.Get();
        return clip != nullptr && clip->isLooping;
    });
}

// ---- AnimLayer ----

AnimLayer::AnimLayer(ClipPlayer& player, int index)
    : _player(&player), _index(index), _weight(index == 0 ? 1.f : 0.f), _targetWeight(_weight) {}

// There is no upper bound, only a floor of 0. The target moves along, or the next Advance could
// pull the weight back toward an old fade.
void AnimLayer::SetWeight(float weight) {
    _weight = std::max(0.f, Finite(weight, 0.f));
    _targetWeight = _weight;
    _fadeSpeed = 0;
}

void AnimLayer::StartFade(float target, float duration) {
    target = std::max(0.f, Finite(target, 0.f));
    // The negated test also catches a NaN duration.
    if (!(duration > 0) || !std::isfinite(duration)) {
        SetWeight(target);
        return;
    }
    _targetWeight = target;
    // From 0.25 to 1 in 0.5 s gives 1.5 per second.
    _fadeSpeed = std::abs(target - _weight) / duration;
}

// The states themselves stay, with their callbacks and bindings, and no end callback is called.
// Clearing the running flag also makes StillPlays fail, so a Stop made inside a callback ends the
// remaining calls.
void AnimLayer::Stop() {
    for (auto& s : _states) {
        s->_running = false;
        s->_weight = s->_targetWeight = 0;
        s->_fadeSpeed = 0;
        s->time = 0;
    }
    _current = nullptr;
}

AnimState& AnimLayer::StateFor(const Ref<AnimationClip>& clip) {
    // Mixers are skipped because they hold an empty clip reference, which a lookup for a missing
    // clip would otherwise match.
    for (auto& s : _states)
        if (dynamic_cast<MixerState*>(s.get()) == nullptr && s->_clip == clip) return *s;
    // AnimState's constructor is protected, so make_unique needs a derived type with a public one.
    struct ClipState final : AnimState {
        ClipState(AnimLayer& layer, Ref<AnimationClip> clip) : AnimState(layer, std::move(clip)) {}
    };
    _states.push_back(std::make_unique<ClipState>(*this, clip));
    return *_states.back();
}

MixerState& AnimLayer::StateFor(const MixerTransition2D& mixer) {
    for (auto& s : _states)
        if (auto* m = dynamic_cast<MixerState*>(s.get()); m != nullptr && m->Matches(mixer)) return *m;
    _states.push_back(std::make_unique<MixerState>(*this, mixer.children));
    return static_cast<MixerState&>(*_states.back());
}

// The new play id cuts off calls still due for the earlier play. The start is a fraction of the
// length: 0.5 of a 2 s clip starts at 1 s, and NaN starts at 0. The weight is left alone, so a
// state caught while fading out rises from where it was.
void AnimLayer::Restart(AnimState& state, float normalizedStartTime) {
    const float start = std::isfinite(normalizedStartTime) ? std::clamp(normalizedStartTime, 0.f, 1.f) : 0.f;
    state.time = start * state.length();
    state._running = true;
    state._fromStart = true;
    state._endFired = false;
    state._playId = NextId();
}

AnimState& AnimLayer::Play(AnimState& state, float fade, bool fixedDuration, float normalizedStartTime) {
    // A NaN start time means that none was asked for. A finite one restarts the state even when it
    // is current and running.
    const bool continues = &state == _current && state._running && !state.isFinished() &&
                           !std::isfinite(normalizedStartTime);
    if (!continues) Restart(state, normalizedStartTime);
    _current = &state;
    fade = Finite(fade, 0.f);
    // Nothing else visible on the layer: there is nothing to fade from.
    const bool othersVisible = std::any_of(_states.begin(), _states.end(), [&](const auto& s) {
        return s.get() != &state && s->_running && s->_weight > 0;
    });
    // A continued state keeps its weight, so a fade-in already under way does not jump to 1.
    if (!othersVisible && !continues) state._weight = 1;
    for (auto& s : _states) {
        const float target = s.get() == &state ? 1.f : 0.f;
        s->_targetWeight = target;
        if (fade <= 0) {
            s->_weight = target;
            s->_fadeSpeed = 0;
            if (target == 0) s->_running = false;
        } else {
            // For a state at 0.5 rising to 1 with a fade of 0.2, a fixed duration gives 2.5 per
            // second and takes 0.2 s; otherwise the rate is 5 per second and it takes 0.1 s.
            s->_fadeSpeed = fixedDuration ? std::abs(target - s->_weight) / fade : 1.f / fade;
        }
    }
    return state;
}

void AnimLayer::StepWeight(float& weight, float target, float rate, float deltaTime) {
    if (weight == target) return;
    const float step = rate * deltaTime;
    if (!(step > 0)) return;
    // Stopping exactly on the target lets the equality test above end the fade.
    weight = weight < target ? std::min(target, weight + step) : std::max(target, weight - step);
}

// A zero step does nothing at all, so no event or end fires while scaled time stands still.
void AnimLayer::Advance(float deltaTime) {
    if (!(deltaTime > 0) || !std::isfinite(deltaTime)) return;
    StepWeight(_weight, _targetWeight, _fadeSpeed, deltaTime);
    AnimState* current = _current;
    float from = 0;
    bool includeFrom = false;
    const std::size_t count = _states.size();  // states made by callbacks start next frame
    for (std::size_t i = 0; i < count; ++i) {
        AnimState& s = *_states[i];
        if (!s._running) continue;
        StepWeight(s._weight, s._targetWeight, s._fadeSpeed, deltaTime);
        // The current state is exempt: it may sit at weight 0 at the start of its fade-in.
        if (&s != current && s._weight <= 0) {
            s._running = false;  // faded out
            continue;
        }
        // The start time is taken before AdvanceTime wraps it. The flag is cleared before any
        // callback runs, so a restart from a callback can set it again for the next advance.
        if (&s == current) {
            from = s.time;
            includeFrom = s._fromStart;
            s._fromStart = false;
        }
        AdvanceTime(s, deltaTime);
    }
    if (current == nullptr || !current->_running || current->speed <= 0) return;
    // The unwrapped end of this frame's advance, for looping states that wrapped.
    float to = from + deltaTime * Finite(current->speed, 0.f);
    // Without this limit, events placed past the end of a non-looping clip would fire. At 1.9 s of
    // a 2 s clip, a 0.3 s step reaches 2, not 2.2.
    if (!current->isLooping()) to = std::min(to, current->length());
    FireCrossed(*current, from, to, includeFrom);
}

void AnimLayer::AdvanceTime(AnimState& state, float deltaTime) {
    const float len = state.length();
    const float next = state.time + deltaTime * Finite(state.speed, 0.f);
    if (state.isLooping() && len > 0) {
        // With a length of 2, 1.9 + 0.3 wraps to 0.2. fmod keeps the sign of its first argument,
        // so playing backwards from 0.1 by 0.3 gives -0.2, and the next line makes it 1.8.
        state.time = std::fmod(next, len);
        if (state.time < 0) state.time += len;
    } else {
        // Looping clips of zero length come here too, as fmod by 0 would give NaN.
        state.time = std::clamp(next, 0.f, len);
    }
}

// Another Play changes the current state and Stop clears the running flag; a replay of the same
// state shows only in the play id.
bool AnimLayer::StillPlays(const AnimState& state, std::uint64_t playId) const {
    return _current == &state && state._running && state._playId == playId;
}

void AnimLayer::FireCrossed(AnimState& state, float from, float to, bool includeFrom) {
    const std::uint64_t playId = state._playId;
    const float len = state.length();
    const AnimationClip* clip = state.clip();
    const std::vector<ClipEvent> none;
    // The clip's events are copied: a callback may edit the asset.
    const std::vector<ClipEvent> events = clip != nullptr ? clip->events() : none;
    // The start is excluded and the end included, so an event on a frame boundary fires once: at
    // 1.0 it belongs to the frame 0.9 to 1.0, not to 1.0 to 1.1. The first advance of a play has
    // no frame before it and includes its start.
    auto crossed = [&](float t) { return (includeFrom ? t >= from : t > from) && t <= to; };

    // A looping clip without length is treated as non-looping and reports one end, since its loops
    // would never move forward.
    if (!state.isLooping() || len <= 0) {
        if (state._endFired) return;
        for (const ClipEvent& e : events) {
            if (!crossed(e.time)) continue;
            FireEvent(state, e);
            if (!StillPlays(state, playId)) return;
        }
        if (to >= len) {
            // Set before the callbacks run: they see the state as finished, and a replay made by
            // one of them can reset the flag without it being overwritten.
            state._endFired = true;
            FireEnd(state);
        }
        return;
    }
    // Looping: `from` lies in [0, len); walk each loop the frame touched.
    for (int loop = 0; loop < kMaxLoopsPerFrame; ++loop) {
        // With a length of 1, from 0.8 to 2.1 touches three loops: an event at 0.9 fires at 0.9
        // and 1.9, ends fire at 1 and 2, and one at 0.05 fires at 1.05 and 2.05.
        const float base = static_cast<float>(loop) * len;
        if (base > to) break;
        for (const ClipEvent& e : events) {
            if (!crossed(base + e.time)) continue;
            FireEvent(state, e);
            if (!StillPlays(state, playId)) return;
        }
        if (crossed(base + len)) {
            FireEnd(state);
            if (!StillPlays(state, playId)) return;
        }
    }
}

// Bound callbacks come first, then the method call by function name. A callback that replaces or
// restarts the state also suppresses that method call.
void AnimLayer::FireEvent(AnimState& state, const ClipEvent& event) {
    const std::uint64_t playId = state._playId;
    if (!event.name.empty()) {
        // The calls are copied because a callback may bind or unbind on this state while the list
        // is walked.
        std::vector<std::function<void()>> calls;
        for (const auto& b : state._bindings)
            if (b.name == event.name) calls.push_back(b.call);
        for (auto& call : calls) {
            Engine::Guard("ClipPlayer.Event", call);
            if (!StillPlays(state, playId)) return;
        }
    }
    if (!event.function.empty()) AnimationEvents::Dispatch(_player->sceneObject(), event.function, event.stringParameter);
}

void AnimLayer::FireEnd(AnimState& state) {
    const std::uint64_t playId = state._playId;
    std::vector<std::function<void()>> calls;
    calls.reserve(state._endCallbacks.size());
    for (const auto& c : state._endCallbacks) calls.push_back(c.call);
    for (auto& call : calls) {
        Engine::Guard("ClipPlayer.EndCallback", call);
        if (!StillPlays(state, playId)) return;
    }
}

// ---- ClipPlayer ----

ClipPlayer::ClipPlayer() { SetLayerCount(1); }

ClipPlayer::~ClipPlayer() = default;

// A smaller count than the present one changes nothing.
void ClipPlayer::SetLayerCount(int count) {
    count = std::clamp(count, 1, kMaxLayers);
    while (layerCount() < count) _layers.push_back(std::make_unique<AnimLayer>(*this, layerCount()));
}

AnimLayer& ClipPlayer::Layer(int index) {
    if (index < 0 || index >= kMaxLayers) {
        Debug::LogError(fmt::format("[ClipPlayer]: No such layer | layer = {0}", index));
        // Layer 0 is there from construction on, so the fallback needs no check.
        return *_layers[0];
    }
    if (index >= layerCount()) SetLayerCount(index + 1);
    return *_layers[static_cast<std::size_t>(index)];
}

AnimState& ClipPlayer::PlayClip(const Ref<AnimationClip>& clip, float fade, bool fixedDuration, float speed,
                                bool setSpeed, float normalizedStartTime, int layer) {
    // A missing clip plays as an empty state that ends at its first advance, so end callbacks still come.
    if (!clip) Debug::LogWarning(fmt::format("[ClipPlayer]: Play without a clip | object = {0}", sceneObject().name()));
    AnimLayer& target = Layer(layer);
    AnimState& state = target.StateFor(clip);
    // Playing a bare clip keeps whatever speed the state had from earlier use.
    if (setSpeed) state.speed = Finite(speed, 1.f);
    return target.Play(state, fade, fixedDuration, normalizedStartTime);
}

AnimState& ClipPlayer::Play(const ClipTransition& transition, int layer) {
    return PlayClip(transition.clip, transition.fadeDuration, true, transition.speed, true,
                    transition.normalizedStartTime, layer);
}

AnimState& ClipPlayer::Play(const ClipTransition& transition, float fade, int layer) {
    return PlayClip(transition.clip, fade, false, transition.speed, true, transition.normalizedStartTime, layer);
}

AnimState& ClipPlayer::Play(const Ref<AnimationClip>& clip, float fade, int layer) {
    return PlayClip(clip, fade, false, 1, false, NAN, layer);
}

// The blend parameter is left as it is, so replaying the same mixer continues at its present
// blend.
MixerState& ClipPlayer::Play(const MixerTransition2D& mixer, int layer) {
    AnimLayer& target = Layer(layer);
    MixerState& state = target.StateFor(mixer);
    state.speed = Finite(mixer.speed, 1.f);
    target.Play(state, mixer.fadeDuration, true, NAN);
    return state;
}

// A mixer never matches, even when it blends this clip, because its own clip reference is empty.
// Unlike Layer, the query adds no layers.
bool ClipPlayer::IsPlaying(const AnimationClip& clip, int layer) const {
    if (layer < 0 || layer >= layerCount()) return false;
    const AnimLayer& l = *_layers[static_cast<std::size_t>(layer)];
    const AnimState* s = l.CurrentState();
    return s != nullptr && s->isPlaying() && s->clip() == &clip && l.weight() > 0;
}

AnimState* ClipPlayer::CurrentState(int layer) const {
    if (layer < 0 || layer >= layerCount()) return nullptr;
    return _layers[static_cast<std::size_t>(layer)]->CurrentState();
}

void ClipPlayer::Stop() {
    for (auto& l : _layers) l->Stop();
}

void ClipPlayer::Advance(float deltaTime) {
    // By index: a callback may add layers.
    for (std::size_t i = 0; i < _layers.size(); ++i) _layers[i]->Advance(deltaTime);
}

void ClipPlayer::OnEnable() { Engine::Current().Subsystem<AnimationSystem>().Add(*this); }

void ClipPlayer::OnDisable() {
    // The engine or its subsystem may be gone by the time a player is disabled, so neither is
    // taken for granted.
    if (!Engine::Exists()) return;
    if (auto* system = Engine::Current().FindSubsystem<AnimationSystem>()) system->Remove(*this);
}

// ---- AnimationSystem ----

void AnimationSystem::OnPhase(FramePhase phase) {
    if (phase != FramePhase::Animation) return;
    // Read once, so every player in the walk steps by the same time.
    const float dt = Time::deltaTime();
    // Callbacks may enable and disable players: those present when the walk began are visited.
    _players.ForEachAlive([dt](ClipPlayer& player) {
        // A callback of an earlier player may have disabled this one during the walk.
        if (player.isActiveAndEnabled()) player.Advance(dt);
    });
}

KORVANE_REGISTER_COMPONENT(ClipPlayer, Behaviour);

}  // namespace Korvane::Platform
