#include "world/map/listen_for_streamer_loading.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Scripts::Map {

void ListenForStreamerLoading::Update() {
    if (_raised) return;
    // A source that is gone has nothing left to load; the streamer counts a tile that failed as settled, so a
    // broken tile cannot hold the map for ever.
    const bool loaded = std::all_of(_streamers.begin(), _streamers.end(), [](const Platform::Ref<Platform::WorldStreamer>& s) {
        const Platform::WorldStreamer* streamer = s.Get();
        return streamer == nullptr || streamer->LoadingProgress() >= 1.f;
    });
    if (!loaded) return;
    // The object's destruction is deferred to the end of the frame; the latch keeps this frame to one raise.
    _raised = true;
    HelpfulScripts::EventSystem::EventController::Invoke(_onWorldLoaded);
    Platform::Object::Destroy(&sceneObject());
}

KORVANE_REGISTER_COMPONENT(ListenForStreamerLoading, Platform::Behaviour);

}  // namespace Korvane::Scripts::Map
