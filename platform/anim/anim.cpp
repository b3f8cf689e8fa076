/*
 * Holds two separate parts: the object bindings of a timeline's tracks, and the delivery of
 * animation events to an object's behaviours. Bindings are stored as pairs of track index and
 * object, and both accessors turn the track into its index first. Dispatch finds methods by name
 * through the type registry and returns how many it called.
 */
#include <array>

#include "platform/anim/animation_events.h"
#include "platform/anim/playable_director.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/value.h"
#include "platform/reflect/type_info.h"

namespace Korvane::Platform {

int PlayableDirector::TrackIndex(const TrackAsset& track) const {
    const TimelineAsset* timeline = Timeline();
    if (timeline == nullptr) return -1;
    // Tracks are matched by address, so the argument must be an element of this timeline's
    // outputs; a copy with equal contents gives -1.
    for (std::size_t i = 0; i < timeline->outputs.size(); ++i)
        if (&timeline->outputs[i] == &track) return static_cast<int>(i);
    return -1;
}

void PlayableDirector::SetGenericBinding(const TrackAsset& track, Ref<Object> value) {
    const int index = TrackIndex(track);
    if (index < 0) return;
    for (auto& [i, bound] : _bindings)
        if (i == index) {
            bound = value;
            return;
        }
    _bindings.emplace_back(index, value);
}

Ref<Object> PlayableDirector::GetGenericBinding(const TrackAsset& track) const {
    const int index = TrackIndex(track);
    // An unknown track has index -1, which SetGenericBinding refuses to store, so the search ends
    // with an empty Ref.
    for (const auto& [i, bound] : _bindings)
        if (i == index) return bound;
    return {};
}

int AnimationEvents::Dispatch(SceneObject& object, std::string_view function, const std::string& stringParameter) {
    int called = 0;
    // A copy: a called method may add or remove components.
    const std::vector<Component*> components = object.components();
    // Refs are resolved again just before each call, so a component destroyed by an earlier call
    // can be skipped.
    std::vector<Ref<Component>> targets(components.begin(), components.end());
    static constexpr std::array<ArgKind, 1> kString{ArgKind::String};
    const std::array<Value, 1> args{Value{stringParameter}};
    for (const Ref<Component>& ref : targets) {
        Component* component = ref.Get();
        if (component == nullptr || !component->IsBehaviour()) continue;
        const TypeInfo* type = TypeRegistry::TypeOf(*component);
        if (type == nullptr) continue;
        if (const MethodDesc* method = type->FindMethod(function, kString)) {
            Engine::Guard("AnimationEvent", [&] { method->call(*component, args); });
            ++called;
        } else if (const MethodDesc* bare = type->FindMethod(function, {})) {
            Engine::Guard("AnimationEvent", [&] { bare->call(*component, {}); });
            ++called;
        }
    }
    return called;
}

KORVANE_REGISTER_ASSET(TimelineAsset, Object);
KORVANE_REGISTER_COMPONENT(PlayableDirector, Behaviour);

}  // namespace Korvane::Platform
