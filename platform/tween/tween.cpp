/*
 * Builds tweens and edits them through handles. The Tw factories wrap a getter, a setter and an
 * end value in a core object, register it with the current TweenSystem and return a Tween that
 * refers to it; the chained setters then change that core and do nothing when the handle has none.
 * The start value is read in Startup, not at creation, so a tween begins from the state its target
 * has by then. Sequences take other tweens in as children, and the Tw queries collect cores by id
 * or target before acting on them.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/random/random.h"
#include "platform/tween/tween_core.h"

namespace Korvane::Platform {

namespace {
using detail::SequenceCore;
using detail::TweenCore;
using detail::TweenSystem;

// ---- value arithmetic per kind ----
float LerpV(float a, float b, float t) { return a + (b - a) * t; }
// Rounds to the nearest whole number: from 0 to 10 at t = 0.26 the blend is 2.6 and the result 3,
// where truncation would give 2.
int LerpV(int a, int b, float t) {
    return Mathf::RoundToInt(static_cast<float>(a) + static_cast<float>(b - a) * t);
}
Vector2 LerpV(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
Vector3 LerpV(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
// Colours and rotations use the unclamped blends because back and elastic eases pass progress
// below 0 or above 1, and a clamp would flatten the overshoot.
Color LerpV(Color a, Color b, float t) { return LerpUnclamped(a, b, t); }
Quaternion LerpV(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, t); }

template <class V>
V AddV(V a, V delta) {
    return a + delta;
}
Color AddV(Color a, Color d) { return {a.r + d.r, a.g + d.g, a.b + d.b, a.a + d.a}; }
// The delta goes on the right to match DeltaV, which returns Inverse(a) * b: a * (Inverse(a) * b)
// is b again. Normalising keeps rounding errors from growing as incremental loops add delta after
// delta.
Quaternion AddV(Quaternion a, Quaternion delta) { return Normalize(a * delta); }

template <class V>
V DeltaV(V from, V to) {
    return to - from;
}
// Channels of the difference may be negative, as when a colour darkens; AddV adds them back as
// they are.
Color DeltaV(Color a, Color b) { return {b.r - a.r, b.g - a.g, b.b - a.b, b.a - a.a}; }
Quaternion DeltaV(Quaternion a, Quaternion b) { return Normalize(Inverse(a) * b); }

// These overloads reduce the way from start to end to one number that is never negative: from (0,
// 0, 0) to (3, 4, 0) it is 5, and for a rotation it is the angle between the two.
float DistanceV(float a, float b) { return std::abs(b - a); }
float DistanceV(int a, int b) { return static_cast<float>(std::abs(b - a)); }
float DistanceV(Vector2 a, Vector2 b) { return Distance(a, b); }
float DistanceV(Vector3 a, Vector3 b) { return Distance(a, b); }
float DistanceV(Quaternion a, Quaternion b) { return Angle(a, b); }
// Alpha weighs as much as the other channels: fading from opaque to clear with the same colour
// measures 1, black to white at equal alpha about 1.73.
float DistanceV(Color a, Color b) {
    const Vector4 d(b.r - a.r, b.g - a.g, b.b - a.b, b.a - a.a);
    return std::sqrt(glm::dot(d, d));
}

// A property driven from its start value (read at the first update) to an end value.
template <class V>
class ValueTween final : public TweenCore {
public:
    std::function<void(V)> set;
    // The span in use now. Startup fills it and incremental loops move it along.
    V start{}, end{};
    std::function<V()> get;
    // The end as the caller gave it. Startup reads it as an offset from the start when the tween
    // is relative, otherwise as the end itself.
    V endArg{};
    // The span as Startup first worked it out, kept so that Rewind can undo the shifts of
    // incremental loops.
    V baseStart{}, baseEnd{};
    V from{};
    bool hasFrom = false;

    // The start must be known before the end, which may build on it: a relative tween that starts
    // at 2 with an endArg of 3 ends at 5. Because `relative` and `from` are read here, setting
    // them later does not move a span already worked out.
    void Startup() override {
        start = hasFrom ? from : get();
        end = relative ? AddV(start, endArg) : endArg;
        baseStart = start;
        baseEnd = end;
    }
    void Apply(float progress, bool /*backward*/) override {
        // An empty target means none was given, and the setter still runs. A target that was given
        // but no longer exists stops the write, since the setter may reach into it.
        if (!target.IsEmpty() && !target) return;
        set(LerpV(start, end, progress));
    }
    float Distance() const override { return DistanceV(start, end); }
    // An incremental loop moves the span on by its own length: 0 to 10 becomes 10 to 20, then 20
    // to 30. The change is taken first, because the next line overwrites start. Other loop types
    // keep the span.
    void EndCycle(bool /*restartFollows*/) override {
        if (loopType != LoopType::Incremental) return;
        const V change = DeltaV(start, end);
        start = end;
        end = AddV(end, change);
    }
    void Rewind() override {
        start = baseStart;
        end = baseEnd;
        RewindState();
    }
};

// Offsets around a start value that come back to it (punch and shake).
class OffsetTween final : public TweenCore {
public:
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    std::function<Vector3(float)> offset;  // of the eased time; zero at 0 and 1
    std::function<void()> prepare;         // draws what the offsets need, at the first update
    // Read once in Startup. Each offset is added to this value and not to the current one, so
    // offsets do not pile up from update to update.
    Vector3 start{0.f};

    void Startup() override {
        start = get();
        if (prepare) prepare();
    }
    void Apply(float progress, bool /*backward*/) override {
        if (!target.IsEmpty() && !target) return;
        set(start + offset(progress));
    }
};

// Common end of the value factories. A negative duration becomes zero, and the core is registered
// before the handle is returned, so the caller's chained setters work on a tween the system
// already has. Nothing is read from the getter yet.
template <class V>
Tween MakeValue(std::function<V()> get, std::function<void(V)> set, V end, float duration, Ref<Object> target) {
    auto core = std::make_shared<ValueTween<V>>();
    core->get = std::move(get);
    core->set = std::move(set);
    core->endArg = end;
    core->duration = std::max(0.f, duration);
    core->target = target;
    TweenSystem::Current().Add(core);
    return Tween(core);
}

// Works only when V is exactly the type the tween animates. On a tween of another value type, an
// offset tween or a sequence the cast gives null and the call does nothing.
template <class V>
void SetFrom(const std::shared_ptr<TweenCore>& core, V value) {
    auto* typed = dynamic_cast<ValueTween<V>*>(core.get());
    if (typed == nullptr) return;
    typed->from = value;
    typed->hasFrom = true;
    // Writes the value at once, so the property does not show its old state until the first
    // update. A target that is gone is left alone, as in Apply.
    if (typed->set && (typed->target.IsEmpty() || typed->target)) typed->set(value);
}

// An empty id matches nothing; without the first test it would equal the id of a tween that has an
// empty one too. An object's id also matches tweens that merely target the object, so they can be
// found without a SetId call.
bool Matches(const TweenCore& t, const TweenId& id) {
    if (std::holds_alternative<std::monostate>(id)) return false;
    if (t.Id() == id) return true;
    const InstanceId* object = std::get_if<InstanceId>(&id);
    return object != nullptr && !t.target.IsEmpty() && t.target.Id() == *object;
}

// The property comes as a getter and setter pair of member pointers, so one body serves positions,
// scales and angles. If the transform is gone, the getter yields zero and the setter does nothing.
// The transform also becomes the target, which lets the tween be found by it.
Tween TransformVector3(Ref<Transform> tr, Vector3 (Transform::*get)() const, void (Transform::*set)(Vector3),
                       Vector3 end, float duration) {
    return MakeValue<Vector3>(
        [tr, get] { return tr ? ((*tr).*get)() : Vector3(0.f); },
        [tr, set](Vector3 v) {
            if (Transform* t = tr.Get()) (t->*set)(v);
        },
        end, duration, tr);
}

// The counterpart of TransformVector3 for motions that return to their start. `prepare` may be
// empty; Startup checks before calling it.
Tween Offset(Ref<Transform> tr, Vector3 (Transform::*get)() const, void (Transform::*set)(Vector3), float duration,
             std::function<Vector3(float)> offset, std::function<void()> prepare) {
    auto core = std::make_shared<OffsetTween>();
    core->get = [tr, get] { return tr ? ((*tr).*get)() : Vector3(0.f); };
    core->set = [tr, set](Vector3 v) {
        if (Transform* t = tr.Get()) (t->*set)(v);
    };
    core->offset = std::move(offset);
    core->prepare = std::move(prepare);
    core->duration = std::max(0.f, duration);
    // The offset curve has its own shape over time, so it gets time unbent unless the caller sets
    // another ease.
    core->ease = Ease::Linear;
    core->target = tr;
    TweenSystem::Current().Add(core);
    return Tween(core);
}

std::function<Vector3(float)> PunchCurve(Vector3 punch, int vibrato, float elasticity) {
    const float swings = static_cast<float>(std::max(1, vibrato));
    const float back = std::clamp(elasticity, 0.f, 1.f);
    return [punch, swings, back](float t) {
        const float wave = std::sin(Mathf::PI * swings * t);
        return punch * ((1 - t) * (wave < 0 ? wave * back : wave));
    };
}

Tween Shake(Ref<Transform> tr, Vector3 (Transform::*get)() const, void (Transform::*set)(Vector3), float duration,
            Vector3 strength, int vibrato, bool fadeOut) {
    // Held jointly by the two lambdas below: prepare fills the list and offset reads it.
    auto points = std::make_shared<std::vector<Vector3>>();
    const int count = Tw::ShakePointCount(duration, vibrato);
    auto prepare = [points, count, strength, fadeOut] {
        // There are count + 1 points, and the first and last stay zero so that the shake leaves
        // from the start value and comes back to it. With a count of 4 and fadeOut, the inner
        // points are scaled by 0.75, 0.5 and 0.25. A count of 1 has no inner point, so nothing
        // moves.
        points->assign(static_cast<std::size_t>(count) + 1, Vector3(0.f));
        for (int k = 1; k < count; ++k) {
            const float fade = fadeOut ? 1 - static_cast<float>(k) / static_cast<float>(count) : 1.f;
            (*points)[static_cast<std::size_t>(k)] = Random::insideUnitSphere() * strength * fade;
        }
    };
    auto offset = [points, count](float t) {
        // Until prepare has run there are no points to blend, and the offset is zero.
        if (points->empty()) return Vector3(0.f);
        // Position along the list: with a count of 4, t = 0.6 gives 2.4, which is 40 % of the way
        // from point 2 to point 3.
        const float x = std::clamp(t, 0.f, 1.f) * static_cast<float>(count);
        // At t = 1 the cast alone would give count, and i + 1 would lie past the end. The cap
        // selects the last pair instead, with a blend of 1, which is the final zero point.
        const int k = std::min(count - 1, static_cast<int>(x));
        const auto i = static_cast<std::size_t>(k);
        return LerpV((*points)[i], (*points)[i + 1], x - static_cast<float>(k));
    };
    return Offset(tr, get, set, duration, offset, prepare);
}

// Shared body of the chained setters: applies the change if the handle has a core, and returns the
// same handle either way so that the chain goes on.
template <class F>
Tween& With(Tween& self, F&& change) {
    if (auto core = self.Core()) change(*core);
    return self;
}

SequenceCore* AsSequence(const std::shared_ptr<TweenCore>& core) { return dynamic_cast<SequenceCore*>(core.get()); }

// A tween may join one sequence, once, before it ran on its own.
std::shared_ptr<TweenCore> Adoptable(const Tween& tween, const SequenceCore& into) {
    auto core = tween.Core();
    // The last test turns away a sequence added to itself. On null the calling Append, Join or
    // Insert leaves its sequence as it was.
    if (!core || core->killed || core->nested || core->started || core.get() == &into) return nullptr;
    return core;
}
}  // namespace

// ---- Tween ----
bool Tween::IsActive() const {
    // A tween that is complete but not killed still counts as active; IsPlaying excludes it.
    auto c = Core();
    return c && !c->killed;
}
bool Tween::IsPlaying() const {
    auto c = Core();
    return c && !c->killed && c->playing && !c->complete;
}
bool Tween::IsComplete() const {
    auto c = Core();
    return c && c->complete;
}
float Tween::Elapsed(bool includeLoops) const {
    auto c = Core();
    if (!c) return 0;
    // Without loops this is the time within the current cycle: duration 2, loop 3 and 7 s elapsed
    // give 1.
    return includeLoops ? c->elapsed : c->elapsed - c->duration * static_cast<float>(c->loop);
}
float Tween::Duration(bool includeLoops) const {
    auto c = Core();
    if (!c) return 0;
    return includeLoops ? c->FullDuration() : c->duration;
}
int Tween::CompletedLoops() const {
    auto c = Core();
    // `loop` counts the cycles before the current one, so a complete tween adds its last: loop 2
    // and complete gives 3.
    return c ? c->loop + (c->complete ? 1 : 0) : 0;
}
void Tween::Kill(bool complete) {
    if (auto c = Core()) c->KillNow(complete);
}
void Tween::Complete() {
    if (auto c = Core()) c->CompleteNow();
}
void Tween::Pause() {
    if (auto c = Core()) c->playing = false;
}
void Tween::Play() {
    if (auto c = Core()) c->playing = true;
}
Tween& Tween::SetEase(Ease ease) {
    return With(*this, [&](TweenCore& c) { c.ease = ease; });
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    return With(*this, [&](TweenCore& c) {
        // Every negative count is stored as -1 and zero becomes one cycle. A tween that already
        // sits in a sequence plays once instead of taking the negative count.
        c.loops = loops < 0 ? -1 : std::max(1, loops);
        if (c.nested && c.loops < 0) c.loops = 1;
        c.loopType = type;
    });
}
Tween& Tween::SetDelay(float seconds) {
    return With(*this, [&](TweenCore& c) { c.delay = std::max(0.f, seconds); });
}
Tween& Tween::SetId(std::string id) { return SetId(TweenId(std::move(id))); }
// Stores the object's id, not a reference, so Matches can compare it directly with the id a query
// passes.
Tween& Tween::SetId(Ref<Object> object) { return SetId(TweenId(object.Id())); }
Tween& Tween::SetId(TweenId id) {
    return With(*this, [&](TweenCore& c) { c.Callbacks().id = std::move(id); });
}
Tween& Tween::SetTarget(Ref<Object> target) {
    return With(*this, [&](TweenCore& c) { c.target = target; });
}
Tween& Tween::SetLink(Ref<Object> link) {
    return With(*this, [&](TweenCore& c) { c.link = link; });
}
Tween& Tween::SetUpdate(UpdateType type, bool ignoreTimeScale) {
    return With(*this, [&](TweenCore& c) {
        c.updateType = type;
        c.unscaled = ignoreTimeScale;
    });
}
// Changes the clock alone; the update type set earlier stays.
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    return With(*this, [&](TweenCore& c) { c.unscaled = ignoreTimeScale; });
}
Tween& Tween::SetRelative(bool relative) {
    return With(*this, [&](TweenCore& c) {
        c.relative = relative;
        if (auto* seq = dynamic_cast<SequenceCore*>(&c)) {
            seq->relativeChildren = relative;
            // Children already in the sequence are changed here, and relativeChildren keeps the
            // choice on the sequence itself. Only direct children are reached: a sequence within
            // this one gets the flag, but its own items keep theirs.
            for (auto& item : seq->items)
                if (item.tween) item.tween->relative = relative;
        }
    });
}
Tween& Tween::SetSpeedBased(bool speedBased) {
    return With(*this, [&](TweenCore& c) { c.speedBased = speedBased; });
}
Tween& Tween::From(float value) {
    if (auto c = Core()) SetFrom(c, value);
    return *this;
}
// The argument's type picks the overload, and SetFrom needs an exact match: From(2) on a float
// tween lands here and has no effect, while From(2.f) works.
Tween& Tween::From(int value) {
    if (auto c = Core()) SetFrom(c, value);
    return *this;
}
Tween& Tween::From(Vector2 value) {
    if (auto c = Core()) SetFrom(c, value);
    return *this;
}
Tween& Tween::From(Vector3 value) {
    if (auto c = Core()) SetFrom(c, value);
    return *this;
}
Tween& Tween::From(Quaternion value) {
    if (auto c = Core()) SetFrom(c, value);
    return *this;
}
Tween& Tween::From(Color value) {
    if (auto c = Core()) SetFrom(c, value);
    return *this;
}
// Each event holds one callback, so a second call replaces the first. The same goes for the
// setters below.
Tween& Tween::OnStart(std::function<void()> callback) {
    return With(*this, [&](TweenCore& c) { c.Callbacks().onStart = std::move(callback); });
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    return With(*this, [&](TweenCore& c) { c.Callbacks().onUpdate = std::move(callback); });
}
Tween& Tween::OnStepComplete(std::function<void()> callback) {
    return With(*this, [&](TweenCore& c) { c.Callbacks().onStep = std::move(callback); });
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    return With(*this, [&](TweenCore& c) { c.Callbacks().onComplete = std::move(callback); });
}
Tween& Tween::OnKill(std::function<void()> callback) {
    return With(*this, [&](TweenCore& c) { c.Callbacks().onKill = std::move(callback); });
}

// ---- Sequence ----
Sequence& Sequence::Append(Tween tween) {
    auto core = Core();
    if (auto* seq = AsSequence(core))
        if (auto child = Adoptable(tween, *seq)) {
            seq->Adopt(child);
            // Noted before Add, while duration is still the old end. In a sequence 2 s long the
            // tween goes in at 2, and a Join that follows lands at 2 as well.
            seq->lastAppendAt = seq->duration;
            seq->Add(seq->duration, SequenceCore::Item{0, child, {}, false});
        }
    return *this;
}
// Starts the tween together with the last appended one. lastAppendAt stays put, so several joins
// in a row share one start.
Sequence& Sequence::Join(Tween tween) {
    auto core = Core();
    if (auto* seq = AsSequence(core))
        if (auto child = Adoptable(tween, *seq)) {
            seq->Adopt(child);
            seq->Add(seq->lastAppendAt, SequenceCore::Item{0, child, {}, false});
        }
    return *this;
}
// Places the tween at a given time and leaves lastAppendAt alone, so a later Join still follows
// the last Append.
Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    auto core = Core();
    if (auto* seq = AsSequence(core))
        if (auto child = Adoptable(tween, *seq)) {
            seq->Adopt(child);
            seq->Add(atSeconds, SequenceCore::Item{0, child, {}, false});
        }
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    auto core = Core();
    if (auto* seq = AsSequence(core)) {
        // The gap counts as the last appended piece. After 3 s of content, an interval of 2 makes
        // the duration 5; a Join then starts at 3, with the gap, and an Append at 5.
        seq->lastAppendAt = seq->duration;
        seq->duration += std::max(0.f, seconds);
    }
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    auto core = Core();
    if (auto* seq = AsSequence(core)) {
        // Everything moves by the same amount: items at 0 and 2 with a shift of 1 go to 1 and 3.
        // lastAppendAt moves too, or the next Join would start ahead of its partner.
        const float shift = std::max(0.f, seconds);
        for (auto& item : seq->items) item.at += shift;
        seq->duration += shift;
        seq->lastAppendAt += shift;
    }
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto core = Core();
    // Adds no tween and does not touch lastAppendAt, so a Join after a callback still pairs with
    // the tween before it.
    if (auto* seq = AsSequence(core)) seq->Add(seq->duration, SequenceCore::Item{0, nullptr, std::move(callback), false});
    return *this;
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    auto core = Core();
    if (auto* seq = AsSequence(core)) seq->Add(atSeconds, SequenceCore::Item{0, nullptr, std::move(callback), false});
    return *this;
}

// ---- Tw ----
Tween Tw::To(std::function<float()> get, std::function<void(float)> set, float end, float duration,
             Ref<Object> target) {
    return MakeValue<float>(std::move(get), std::move(set), end, duration, target);
}
Tween Tw::ToInt(std::function<int()> get, std::function<void(int)> set, int end, float duration,
                 Ref<Object> target) {
    return MakeValue<int>(std::move(get), std::move(set), end, duration, target);
}
Tween Tw::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration,
             Ref<Object> target) {
    return MakeValue<Vector2>(std::move(get), std::move(set), end, duration, target);
}
Tween Tw::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration,
             Ref<Object> target) {
    return MakeValue<Vector3>(std::move(get), std::move(set), end, duration, target);
}
Tween Tw::To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end, float duration,
             Ref<Object> target) {
    return MakeValue<Quaternion>(std::move(get), std::move(set), end, duration, target);
}
Tween Tw::To(std::function<Platform::Color()> get, std::function<void(Platform::Color)> set, Platform::Color end,
             float duration, Ref<Object> target) {
    return MakeValue<Platform::Color>(std::move(get), std::move(set), end, duration, target);
}
Tween Tw::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    Tween t = MakeValue<float>([from] { return from; }, std::move(onValue), to, duration, {});
    // The fields are set directly and not through From, which would call onValue at once, before
    // the caller even has the handle.
    if (auto* typed = dynamic_cast<ValueTween<float>*>(t.Core().get())) {
        typed->from = from;
        typed->hasFrom = true;
    }
    return t;
}
Tween Tw::Fade(std::function<float()> get, std::function<void(float)> set, float end, float duration,
               Ref<Object> target) {
    return MakeValue<float>(std::move(get), std::move(set), end, duration, target);
}
Tween Tw::Fill(std::function<float()> get, std::function<void(float)> set, float end, float duration,
               Ref<Object> target) {
    return MakeValue<float>(std::move(get), std::move(set), end, duration, target);
}

Tween Tw::Move(Ref<Transform> tr, Vector3 end, float duration) {
    return TransformVector3(tr, &Transform::position, &Transform::SetPosition, end, duration);
}
Tween Tw::LocalMove(Ref<Transform> tr, Vector3 end, float duration) {
    return TransformVector3(tr, &Transform::localPosition, &Transform::SetLocalPosition, end, duration);
}
// Only y is driven. x and z are read again at each write, so other code or another tween can move
// the object along them at the same time.
Tween Tw::MoveY(Ref<Transform> tr, float end, float duration) {
    return MakeValue<float>(
        [tr] { return tr ? tr->position().y : 0.f; },
        [tr](float y) {
            if (Transform* t = tr.Get()) t->SetPosition(Vector3(t->position().x, y, t->position().z));
        },
        end, duration, tr);
}
Tween Tw::LocalMoveY(Ref<Transform> tr, float end, float duration) {
    return MakeValue<float>(
        [tr] { return tr ? tr->localPosition().y : 0.f; },
        [tr](float y) {
            if (Transform* t = tr.Get()) t->SetLocalPosition(Vector3(t->localPosition().x, y, t->localPosition().z));
        },
        end, duration, tr);
}
// FastBeyond360 blends the angles as plain numbers, so a way from 0 to 720 makes two turns. The
// other modes blend between orientations, where whole turns vanish: an end of 450 degrees is the
// same as 90.
Tween Tw::Rotate(Ref<Transform> tr, Vector3 euler, float duration, RotateMode mode) {
    if (mode == RotateMode::FastBeyond360)
        return TransformVector3(tr, &Transform::eulerAngles, &Transform::SetEulerAngles, euler, duration);
    return MakeValue<Quaternion>(
        [tr] { return tr ? tr->rotation() : QuaternionIdentity(); },
        [tr](Quaternion q) {
            if (Transform* t = tr.Get()) t->SetRotation(Normalize(q));
        },
        Euler(euler), duration, tr);
}
Tween Tw::LocalRotate(Ref<Transform> tr, Vector3 euler, float duration, RotateMode mode) {
    if (mode == RotateMode::FastBeyond360)
        return TransformVector3(tr, &Transform::localEulerAngles, &Transform::SetLocalEulerAngles, euler, duration);
    return MakeValue<Quaternion>(
        [tr] { return tr ? tr->localRotation() : QuaternionIdentity(); },
        [tr](Quaternion q) {
            if (Transform* t = tr.Get()) t->SetLocalRotation(Normalize(q));
        },
        Euler(euler), duration, tr);
}
// Tweens the angle from 0 to `degrees` as a float, so turns beyond 360 are kept. Each write turns
// the stored start rotation by the whole angle so far, which keeps rounding errors from adding up.
// The angle's rotation stands on the left because the axis is in world space.
Tween Tw::RotateAroundAxis(Ref<Transform> tr, Vector3 worldAxis, float degrees, float duration) {
    auto startRotation = std::make_shared<Quaternion>(QuaternionIdentity());
    return MakeValue<float>(
        [tr, startRotation] {  // read once, at the first update
            if (tr) *startRotation = tr->rotation();
            return 0.f;
        },
        [tr, startRotation, worldAxis](float angle) {
            if (Transform* t = tr.Get()) t->SetRotation(Normalize(AngleAxis(angle, worldAxis) * *startRotation));
        },
        degrees, duration, tr);
}
Tween Tw::Scale(Ref<Transform> tr, Vector3 end, float duration) {
    return TransformVector3(tr, &Transform::localScale, &Transform::SetLocalScale, end, duration);
}
Tween Tw::Scale(Ref<Transform> tr, float end, float duration) { return Scale(tr, Vector3(end), duration); }

// The three punches differ only in the local property they drive. Their curve is fixed when the
// tween is made, so there is nothing to prepare.
Tween Tw::PunchPosition(Ref<Transform> tr, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Offset(tr, &Transform::localPosition, &Transform::SetLocalPosition, duration,
                  PunchCurve(punch, vibrato, elasticity), {});
}
Tween Tw::PunchScale(Ref<Transform> tr, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Offset(tr, &Transform::localScale, &Transform::SetLocalScale, duration, PunchCurve(punch, vibrato, elasticity),
                  {});
}
Tween Tw::PunchRotation(Ref<Transform> tr, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Offset(tr, &Transform::localEulerAngles, &Transform::SetLocalEulerAngles, duration,
                  PunchCurve(punch, vibrato, elasticity), {});
}
// Points are counted per second: a vibrato of 10 over 0.5 s gives 5. The result is at least 1,
// which Shake needs because it divides by it.
int Tw::ShakePointCount(float duration, int vibrato) {
    const double wanted = static_cast<double>(vibrato) * static_cast<double>(duration);
    if (!std::isfinite(wanted) || wanted < 1) return 1;  // also NaN, a negative rate and a negative length
    // Capped while still a double, since converting a value too large for int is undefined.
    return static_cast<int>(std::min<double>(std::round(wanted), kMaxShakePoints));
}

Tween Tw::ShakePosition(Ref<Transform> tr, float duration, Vector3 strength, int vibrato, bool fadeOut) {
    return ::Korvane::Platform::Shake(tr, &Transform::localPosition, &Transform::SetLocalPosition, duration,
                                      strength, vibrato, fadeOut);
}
Tween Tw::ShakeScale(Ref<Transform> tr, float duration, Vector3 strength, int vibrato, bool fadeOut) {
    return ::Korvane::Platform::Shake(tr, &Transform::localScale, &Transform::SetLocalScale, duration, strength,
                                      vibrato, fadeOut);
}
Tween Tw::ShakeRotation(Ref<Transform> tr, float duration, Vector3 strength, int vibrato, bool fadeOut) {
    return ::Korvane::Platform::Shake(tr, &Transform::localEulerAngles, &Transform::SetLocalEulerAngles, duration,
                                      strength, vibrato, fadeOut);
}

Platform::Sequence Tw::Sequence() {
    auto core = std::make_shared<SequenceCore>();
    TweenSystem::Current().Add(core);
    return Platform::Sequence(core);
}

// Matches are collected before the first kill, so callbacks that create or end tweens do not
// disturb the walk. The result is the number found.
int Tw::Kill(const TweenId& id, bool complete) {
    std::vector<Tween> found;
    TweensById(id, found);
    for (Tween& t : found) t.Kill(complete);
    return static_cast<int>(found.size());
}
int Tw::Complete(const TweenId& id) {
    std::vector<Tween> found;
    TweensById(id, found);
    int n = 0;
    // Completing one tween may complete a later one in the list through its callbacks. Testing
    // again here skips that one and leaves it out of the count.
    for (Tween& t : found)
        if (!t.IsComplete()) {
            t.Complete();
            ++n;
        }
    return n;
}
bool Tw::IsTweening(const TweenId& id, bool alsoCheckIfPlaying) {
    std::vector<Tween> found;
    // With alsoCheckIfPlaying set, a paused tween does not count.
    TweensById(id, found, alsoCheckIfPlaying);
    return !found.empty();
}
void Tw::TweensById(const TweenId& id, std::vector<Tween>& out, bool playingOnly) {
    out.clear();
    if (!Engine::Exists()) return;
    TweenSystem::Current().ForEachPointer([&](const std::shared_ptr<TweenCore>& t) {
        // Nested tweens are left out because their sequence runs them; a query that should reach
        // them has to match the sequence. Tweens that are complete or whose target is dead do not
        // count either.
        if (t->killed || t->nested || t->complete || t->TargetDead() || !Matches(*t, id)) return;
        if (playingOnly && !t->playing) return;
        out.emplace_back(t);
    });
}
// Takes in more than TweensById does: complete tweens and those with a dead target are killed and
// counted as well. Children are left to their sequence.
int Tw::KillAll(bool complete) {
    if (!Engine::Exists()) return 0;
    std::vector<Tween> all;
    TweenSystem::Current().ForEachPointer([&](const std::shared_ptr<TweenCore>& t) {
        if (!t->killed && !t->nested) all.emplace_back(t);
    });
    for (Tween& t : all) t.Kill(complete);
    return static_cast<int>(all.size());
}
int Tw::ActiveCount() {
    int n = 0;
    TweenSystem::Current().ForEachLive([&](TweenCore&) { ++n; });
    return n;
}
Ease Tw::DefaultEase() { return TweenSystem::Current().defaultEase; }
void Tw::SetDefaultEase(Ease ease) {
    // Unset tells a tween to use this default, so it cannot be the default itself; asking for it
    // restores OutQuad.
    TweenSystem::Current().defaultEase = ease == Ease::Unset ? Ease::OutQuad : ease;
}

detail::WaitAwaiter WaitForTween::operator co_await() const {
    // The wait ends when the tween completes or is killed, whichever comes first, and at once for
    // a handle without a core. The lambda keeps its own copy of the handle, so it does not rely on
    // this object staying alive.
    return WaitUntil{[t = tween] { return !t.IsActive() || t.IsComplete(); }}.operator co_await();
}

}  // namespace Korvane::Platform
