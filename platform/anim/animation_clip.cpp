/*
 * Builds clips and reads them from content, keeping two rules: a length is finite and not
 * negative, and events are sorted by time with no negative or non-finite times. The setters
 * enforce this by replacing bad numbers with 0, whereas the content readers report such numbers
 * and leave the clip's value unchanged. Create, the readers and the copy functions all go through
 * the setters.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <memory>

#include "platform/core/engine.h"
#include "platform/reflect/load_context.h"

namespace Korvane::Platform {

namespace {
// The pointer is taken as an Object first and then cast down, so callers must pass the address of
// the Object base.
AnimationClip& Self(void* p) { return *static_cast<AnimationClip*>(static_cast<Object*>(p)); }

void SortByTime(std::vector<ClipEvent>& events) {
    std::stable_sort(events.begin(), events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
}
}  // namespace

void AnimationClip::SetLength(float seconds) { _length = std::isfinite(seconds) && seconds > 0 ? seconds : 0.f; }

void AnimationClip::SetEvents(std::vector<ClipEvent> events) {
    // Times are repaired before sorting because a NaN would break the ordering the sort relies on.
    // Times 0.5, -1 and 0.2 end up as 0, 0.2 and 0.5.
    for (ClipEvent& e : events)
        if (!std::isfinite(e.time) || e.time < 0) e.time = 0;
    SortByTime(events);
    _events = std::move(events);
}

void AnimationClip::AddEvent(ClipEvent event) {
    std::vector<ClipEvent> events = _events;
    // Appended last, so after the stable sort the new event follows existing ones of the same
    // time.
    events.push_back(std::move(event));
    SetEvents(std::move(events));
}

AnimationClip& AnimationClip::Create(std::string name, float lengthSeconds, bool looping, std::vector<ClipEvent> events) {
    auto clip = std::make_unique<AnimationClip>();
    clip->SetName(std::move(name));
    clip->SetLength(lengthSeconds);
    clip->isLooping = looping;
    clip->SetEvents(std::move(events));
    // The engine takes ownership; the caller gets a reference and must not delete the clip.
    return Engine::Current().Own(std::move(clip));
}

// `length` and `events` are read by hand so a bad number is reported with its file and pointer.
void AnimationClip::Reflect(TypeBuilder<AnimationClip>& type) {
    type.Field("loop", &AnimationClip::isLooping);

    FieldDesc length;
    length.name = "length";
    length.typeName = "float";
    length.read = [](void* self, const Json& value, LoadContext& context) {
        float seconds = 0;
        if (!ReadValue(value, seconds, context)) return;
        // Checked before SetLength, which would turn the bad number into 0 without a message.
        if (!std::isfinite(seconds) || seconds < 0) {
            context.Error("a clip's length is 0 or more seconds, got " + DescribeJson(value));
            return;
        }
        Self(self).SetLength(seconds);
    };
    // The const_cast only satisfies Self's parameter; the source is read and not changed.
    length.copy = [](void* dst, const void* src) { Self(dst).SetLength(Self(const_cast<void*>(src)).length()); };
    // A number holds no object references, so cloning has nothing to redirect.
    length.remap = [](void*, const CloneMap&) {};
    type.Info().fields.push_back(std::move(length));

    FieldDesc events;
    events.name = "events";
    events.typeName = "array";
    events.read = [](void* self, const Json& value, LoadContext& context) {
        std::vector<ClipEvent> read;
        if (!ReadValue(value, read, context)) return;
        // Checking goes on after a bad event so that each one is reported, but a single bad event
        // keeps the whole list from being set.
        bool ok = true;
        for (std::size_t i = 0; i < read.size(); ++i) {
            PointerScope at(context, i);
            if (!std::isfinite(read[i].time) || read[i].time < 0) {
                PointerScope time(context, "time");
                context.Error("an event's time is 0 or more seconds, got " + DescribeJson(value[i].value("time", Json())));
                ok = false;
            }
            if (read[i].name.empty() && read[i].function.empty()) {
                context.Error("an event needs a \"name\" or a \"function\"");
                ok = false;
            }
        }
        if (ok) Self(self).SetEvents(std::move(read));
    };
    events.copy = [](void* dst, const void* src) { Self(dst).SetEvents(Self(const_cast<void*>(src)).events()); };
    events.remap = [](void*, const CloneMap&) {};
    type.Info().fields.push_back(std::move(events));
}

AvatarMask& AvatarMask::Create(std::string name) {
    auto mask = std::make_unique<AvatarMask>();
    mask->SetName(std::move(name));
    return Engine::Current().Own(std::move(mask));
}

float ClipTransition::MaximumDuration() const {
    const AnimationClip* c = clip.Get();
    // Speed 0 would divide by zero, so it yields 0 like a missing clip. Otherwise the sign is
    // ignored: a 2 second clip at speed -0.5 lasts 4 seconds.
    if (c == nullptr || speed == 0 || !std::isfinite(speed)) return 0;
    return c->length() / std::abs(speed);
}

KORVANE_REGISTER_ASSET(AnimationClip, Object);
KORVANE_REGISTER_ASSET(AvatarMask, Object);
KORVANE_REGISTER_RECORD(ClipEvent);
KORVANE_REGISTER_RECORD(ClipTransition);
KORVANE_REGISTER_RECORD(MixerChild);
KORVANE_REGISTER_RECORD(MixerTransition2D);

}  // namespace Korvane::Platform
