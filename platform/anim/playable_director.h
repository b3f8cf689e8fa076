// The timeline stand-in: a timeline asset is an ordered list of named output tracks, and a director holds
// the bindings of those tracks, set at run time. There is no playback yet; the clip player grows into it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

struct TrackAsset {
    std::string name;
    static void Reflect(TypeBuilder<TrackAsset>& type) { type.Field("name", &TrackAsset::name); }
};

class TimelineAsset final : public Object {
public:
    std::vector<TrackAsset> outputs;  // in track order
    static void Reflect(TypeBuilder<TimelineAsset>& type) { type.Field("outputs", &TimelineAsset::outputs); }
};

class PlayableDirector final : public Behaviour {
public:
    // Any playable; only a timeline has tracks to bind.
    Ref<Object> playableAsset;

    TimelineAsset* Timeline() const { return playableAsset.As<TimelineAsset>().Get(); }
    // Bindings belong to a track of the current timeline; a track of another asset binds nothing.
    void SetGenericBinding(const TrackAsset& track, Ref<Object> value);
    Ref<Object> GetGenericBinding(const TrackAsset& track) const;

    static void Reflect(TypeBuilder<PlayableDirector>& type) {
        type.Field("playableAsset", &PlayableDirector::playableAsset);
    }

private:
    int TrackIndex(const TrackAsset& track) const;
    std::vector<std::pair<int, Ref<Object>>> _bindings;
};

}  // namespace Korvane::Platform
