// The world-loaded watcher: once every streaming source it watches has loaded, it raises its message (a
// message without arguments) and removes its own scene object, so the message goes out once.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/streaming/world_streamer.h"
#include "toolkit/events/event_message.h"

namespace Korvane::Scripts::Map {

class ListenForStreamerLoading final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<ListenForStreamerLoading>& type) {
        type.Field("_onWorldLoaded", &ListenForStreamerLoading::_onWorldLoaded)
            .Field("_streamers", &ListenForStreamerLoading::_streamers);
    }

    HelpfulScripts::EventSystem::EventMessage _onWorldLoaded{};
    std::vector<Platform::Ref<Platform::WorldStreamer>> _streamers;

protected:
    void Update() override;

private:
    bool _raised = false;
};

}  // namespace Korvane::Scripts::Map
