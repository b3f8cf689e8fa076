/*
 * Holds the minimap's chosen camera and its highlighted items.
 */
#include "platform/render/minimap.h"

#include <algorithm>

#include "platform/render/camera.h"

namespace Korvane::Platform {

void MinimapRenderer::SetCameraToShow(Ref<Camera> camera) {
    _camera = std::move(camera);
    // Counts calls, not differences: setting the same camera again, or an empty reference, adds
    // one too.
    ++_cameraChanges;
}

void MinimapRenderer::RegisterItem(Ref<MinimapItem> item) {
    // An empty reference is dropped, so it never takes a place in the list.
    if (!item) return;
    if (std::find(_items.begin(), _items.end(), item) == _items.end()) _items.push_back(std::move(item));
}

KORVANE_REGISTER_COMPONENT(MinimapItem, Behaviour);
KORVANE_REGISTER_COMPONENT(MinimapCamera, Behaviour);
KORVANE_REGISTER_COMPONENT(MinimapRenderer, Behaviour);

}  // namespace Korvane::Platform
