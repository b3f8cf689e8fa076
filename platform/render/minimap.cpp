/*
 * Keeps the camera a minimap renderer shows and the ordered list of items it highlights, and
 * writes a trace record for each change it accepts. Awake takes over what content placed; later
 * changes come through the setters and the register calls. Items are held by reference, so a
 * destroyed one stays listed until the next registration of a live item sweeps it out, and the
 * queries check liveness themselves.
 */
#include "platform/render/minimap.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/log/trace.h"
#include "platform/render/camera.h"

namespace Korvane::Platform {

namespace {
// A null object becomes a JSON null, so the key stays in the trace record.
nlohmann::json NameOf(const Object* object) {
    return object != nullptr ? nlohmann::json(object->name()) : nlohmann::json(nullptr);
}
nlohmann::json IdOf(const Object* object) {
    return object != nullptr ? nlohmann::json(object->GetInstanceID()) : nlohmann::json(nullptr);
}
}  // namespace

Camera* MinimapCamera::Target() const {
    if (Camera* named = camera.Get()) return named;
    return sceneObject().GetComponent<Camera>();
}

void MinimapRenderer::SetCameraToShow(Ref<Camera> camera) {
    _camera = std::move(camera);
    _minimapCamera.Reset();
    ++_cameraChanges;
    TraceCamera("set");
}

// The target is resolved once, here: changing the minimap camera's own field later has no effect
// on this renderer until it is handed over again. A missing target only logs; the switch is still
// counted and traced.
void MinimapRenderer::SetCameraToShow(MinimapCamera& minimapCamera) {
    Camera* target = minimapCamera.Target();
    if (target == nullptr)
        Debug::LogWarning("[MinimapRenderer]: The minimap camera has no camera to show | name = " +
                          minimapCamera.sceneObject().name());
    _camera = Ref<Camera>(target);
    _minimapCamera = Ref<MinimapCamera>(minimapCamera);
    ++_cameraChanges;
    TraceCamera("set");
}

void MinimapRenderer::RegisterItem(Ref<MinimapItem> item) {
    MinimapItem* live = item.Get();
    if (live == nullptr) return;
    // Sweeping comes after the null check, so registering a dead item leaves the list as it was.
    std::erase_if(_items, [](const Ref<MinimapItem>& i) { return !i; });
    if (std::find(_items.begin(), _items.end(), item) != _items.end()) return;
    _items.push_back(std::move(item));
    TraceItem(*live, "registered");
}

void MinimapRenderer::UnregisterItem(const Ref<MinimapItem>& item) {
    auto it = std::find(_items.begin(), _items.end(), item);
    if (it == _items.end()) return;
    _items.erase(it);
    // Traced after the erase, so the record carries the reduced count: removing one of three live
    // items reports 2.
    if (MinimapItem* live = item.Get()) TraceItem(*live, "unregistered");
}

// An id match alone is not enough, because a destroyed item may still be listed.
bool MinimapRenderer::IsHighlighted(const MinimapItem& item) const {
    const InstanceId id = item.GetInstanceID();
    return item.IsAlive() &&
           std::any_of(_items.begin(), _items.end(), [id](const Ref<MinimapItem>& i) { return i.Id() == id; });
}

// Can be lower than the list's size: three entries with one destroyed give 2.
int MinimapRenderer::LiveItemCount() const {
    return static_cast<int>(std::count_if(_items.begin(), _items.end(), [](const Ref<MinimapItem>& i) { return i.IsAlive(); }));
}

// A camera placed by content is traced but not counted, so cameraChanges() counts only calls to
// the setters.
void MinimapRenderer::Awake() {
    if (_camera) TraceCamera("content");
    // Content may list an item twice or name one that is gone; the list keeps one live entry per item.
    for (const Ref<MinimapItem>& item : _placedItems) {
        MinimapItem* live = item.Get();
        if (live == nullptr || std::find(_items.begin(), _items.end(), item) != _items.end()) continue;
        _items.push_back(item);
        TraceItem(*live, "content");
    }
}

void MinimapRenderer::TraceCamera(const char* how) const {
    if (!Trace::IsOpen()) return;
    const Camera* camera = _camera.Get();
    const MinimapCamera* minimapCamera = _minimapCamera.Get();
    // Names come from the scene objects, while cameraId is the id of the camera component itself.
    Trace::Write("minimapCamera", {{"renderer", sceneObject().name()},
                                   {"rendererId", sceneObject().GetInstanceID()},
                                   {"camera", camera != nullptr ? NameOf(&camera->sceneObject()) : nullptr},
                                   {"cameraId", IdOf(camera)},
                                   {"minimapCamera", minimapCamera != nullptr ? NameOf(&minimapCamera->sceneObject()) : nullptr},
                                   {"how", how},
                                   {"frame", Engine::Current().TimeData().frameCount}});
}

void MinimapRenderer::TraceItem(const MinimapItem& item, const char* how) const {
    if (!Trace::IsOpen()) return;
    Trace::Write("minimapItem", {{"renderer", sceneObject().name()},
                                 {"rendererId", sceneObject().GetInstanceID()},
                                 {"item", item.sceneObject().name()},
                                 {"itemId", item.GetInstanceID()},
                                 {"how", how},
                                 {"highlighted", LiveItemCount()},
                                 {"frame", Engine::Current().TimeData().frameCount}});
}

// The class name is also the name content uses, so renaming a class here breaks content that
// mentions it.
KORVANE_REGISTER_COMPONENT(MinimapItem, Behaviour);
KORVANE_REGISTER_COMPONENT(MinimapCamera, Behaviour);
KORVANE_REGISTER_COMPONENT(MinimapRenderer, Behaviour);

}  // namespace Korvane::Platform
