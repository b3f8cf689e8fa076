// Clip metadata: a length, a loop flag and the events inside the clip. Headless builds hold no curves; the
// clip player times states and fires events by these numbers alone.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

// An event with a `name` calls the callbacks bound to that name on the playing state; one with a `function`
// calls that method, with `stringParameter`, on the animated object's behaviours. One event may do both.
struct ClipEvent {
    float time = 0;  // seconds from the clip's start
    std::string name;
    std::string function;
    std::string stringParameter;

    static void Reflect(TypeBuilder<ClipEvent>& type) {
        type.Field("time", &ClipEvent::time)
            .Field("name", &ClipEvent::name)
            .Field("function", &ClipEvent::function)
            .Field("stringParameter", &ClipEvent::stringParameter);
    }
};

class AnimationClip final : public Object {
public:
    float length() const { return _length; }
    // Seconds; a negative or non-finite length reads 0 (content reports it as an error).
    void SetLength(float seconds);
    bool isLooping = false;

    // In time order; events of equal time keep their written order.
    const std::vector<ClipEvent>& events() const { return _events; }
    void SetEvents(std::vector<ClipEvent> events);
    void AddEvent(ClipEvent event);

    // A clip the engine owns and frees at shutdown.
    static AnimationClip& Create(std::string name, float lengthSeconds, bool looping = false,
                                 std::vector<ClipEvent> events = {});

    static void Reflect(TypeBuilder<AnimationClip>& type);

private:
    float _length = 0;
    std::vector<ClipEvent> _events;
};

// A body mask: stored and compared only (there is no skeleton to mask).
class AvatarMask final : public Object {
public:
    static AvatarMask& Create(std::string name);
};

// A clip with how to play it. Content: {"clip": {"$asset": "anim/hero/Kick"}, "fade": 0.1, "speed": 1}.
struct ClipTransition {
    Ref<AnimationClip> clip;
    float fadeDuration = 0.25f;
    float speed = 1;
    float normalizedStartTime = NAN;  // NaN: continue a running state; a number: restart there (0..1)

    // The clip's playing time at this speed: length / |speed| (0 without a clip or at speed 0).
    float MaximumDuration() const;

    static void Reflect(TypeBuilder<ClipTransition>& type) {
        type.Field("clip", &ClipTransition::clip)
            .Field("fade", &ClipTransition::fadeDuration)
            .Field("speed", &ClipTransition::speed)
            .Field("normalizedStartTime", &ClipTransition::normalizedStartTime);
    }
};

struct MixerChild {
    Ref<AnimationClip> clip;
    Vector2 position{0.f};

    static void Reflect(TypeBuilder<MixerChild>& type) {
        type.Field("clip", &MixerChild::clip).Field("pos", &MixerChild::position);
    }
};

// A 2D blend: clips placed on a plane, weighted by where the state's parameter lies among them.
// Content: {"mixer2d": [{"clip": {"$asset": ...}, "pos": [0, 0]}, ...], "fade": 0.25, "speed": 1}.
struct MixerTransition2D {
    std::vector<MixerChild> children;
    float fadeDuration = 0.25f;
    float speed = 1;

    static void Reflect(TypeBuilder<MixerTransition2D>& type) {
        type.Field("mixer2d", &MixerTransition2D::children)
            .Field("fade", &MixerTransition2D::fadeDuration)
            .Field("speed", &MixerTransition2D::speed);
    }
};

}  // namespace Korvane::Platform
