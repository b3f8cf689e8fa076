// The minimap stand-ins: a renderer that shows one camera's view and highlights the items registered with
// it, the camera that looks down on the player for it, and the items (markers) it can highlight. Nothing is
// drawn; what the minimap shows is data, and each change goes to the run trace.
#pragma once

#include <vector>

#include "platform/assets/sprite.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class Camera;

class MinimapItem final : public Behaviour {
public:
    Ref<Sprite> icon;               // the marker drawn for it
    Color color = Color::White();  // its tint when highlighted

    static void Reflect(TypeBuilder<MinimapItem>& type) {
        type.Field("icon", &MinimapItem::icon).Field("color", &MinimapItem::color);
    }
};

class MinimapCamera final : public Behaviour {
public:
    // The camera whose view the minimap shows; empty: the Camera on this object.
    Ref<Camera> camera;

    Camera* Target() const;

    static void Reflect(TypeBuilder<MinimapCamera>& type) { type.Field("camera", &MinimapCamera::camera); }
};

class MinimapRenderer final : public Behaviour {
public:
    // Shows this camera's view from now on; null shows nothing.
    void SetCameraToShow(Ref<Camera> camera);
    // Shows the view of a minimap camera (the camera it names, else the one on its object).
    void SetCameraToShow(MinimapCamera& minimapCamera);
    Ref<Camera> cameraToShow() const { return _camera; }
    // The minimap camera last handed over; empty when a plain camera was.
    Ref<MinimapCamera> minimapCameraToShow() const { return _minimapCamera; }
    int cameraChanges() const { return _cameraChanges; }

    // Highlights an item, after those already highlighted; an item registered twice keeps its first place,
    // a null or destroyed one is ignored. Destroyed items drop out of the list at the next registration.
    void RegisterItem(Ref<MinimapItem> item);
    void UnregisterItem(const Ref<MinimapItem>& item);
    bool IsHighlighted(const MinimapItem& item) const;
    // In registration order; an entry reads null once its item is destroyed.
    const std::vector<Ref<MinimapItem>>& items() const { return _items; }
    int LiveItemCount() const;

    Color highlightColor = Color::White();  // the ring drawn round highlighted items
    float zoom = 1;                         // the view's scale; 1 shows what the camera frames

    static void Reflect(TypeBuilder<MinimapRenderer>& type) {
        type.Field("cameraToShow", &MinimapRenderer::_camera)
            .Field("items", &MinimapRenderer::_placedItems)
            .Field("highlightColor", &MinimapRenderer::highlightColor)
            .Field("zoom", &MinimapRenderer::zoom);
    }

protected:
    // A camera and items placed by content show from creation on, and say so in the trace.
    void Awake() override;

private:
    void TraceCamera(const char* how) const;
    void TraceItem(const MinimapItem& item, const char* how) const;

    Ref<Camera> _camera;
    Ref<MinimapCamera> _minimapCamera;
    int _cameraChanges = 0;
    std::vector<Ref<MinimapItem>> _items;
    std::vector<Ref<MinimapItem>> _placedItems;  // the designer's list, registered at creation
};

}  // namespace Korvane::Platform
