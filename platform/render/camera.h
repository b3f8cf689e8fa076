// Cameras: pose from their transform, a vertical field of view, a normalised viewport rectangle, and the
// mappings between screen pixels, viewport coordinates and the world. Screen pixels run right and up from the
// bottom-left corner of the project's screen ("screen": [width, height], default 1920 x 1080). Nothing is
// drawn: each frame's render phase raises onBeginRender and onEndRender for every enabled camera.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/ref_list.h"
#include "platform/core/signal.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class Camera final : public Behaviour {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;     // half the view's height in world units
    Rect rect{0.f, 0.f, 1.f, 1.f};    // the viewport, as fractions of the screen

    static void Reflect(TypeBuilder<Camera>& type) {
        type.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Field("orthographic", &Camera::orthographic)
            .Field("orthographicSize", &Camera::orthographicSize);
    }

    // The first enabled camera, in enable order, whose object has the engine tag "MainCamera".
    static Ref<Camera> main();
    // Enabled cameras in enable order.
    static std::vector<Ref<Camera>> allCameras();
    static Vector2 ScreenSize();

    Rect pixelRect() const;
    float aspect() const;  // the viewport's width over its height

    Ray ScreenPointToRay(Vector2 screenPoint) const;
    Ray ScreenPointToRay(Vector3 screenPoint) const { return ScreenPointToRay(Vector2(screenPoint)); }
    Ray ViewportPointToRay(Vector2 viewportPoint) const;
    Ray ViewportPointToRay(Vector3 viewportPoint) const { return ViewportPointToRay(Vector2(viewportPoint)); }
    // z passes through: it is the distance in front of the camera.
    Vector3 ScreenToViewportPoint(Vector3 screenPoint) const;
    Vector3 ViewportToScreenPoint(Vector3 viewportPoint) const;
    // The result's z is the depth in front of the camera (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 worldPoint) const;
    Vector3 WorldToViewportPoint(Vector3 worldPoint) const;
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
    Vector3 ViewportToWorldPoint(Vector3 viewportPoint) const;

    static Signal<Camera&> onBeginRender;
    static Signal<Camera&> onEndRender;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Keeps the enabled cameras and raises their render notices in the render phase.
class RenderSystem final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Render;
    void OnPhase(FramePhase phase) override;
    void Add(Camera& camera);
    void Remove(Camera& camera);
    const std::vector<Ref<Camera>>& Cameras() const { return _cameras.Items(); }
    int RenderedFrames() const { return _renderedFrames; }

private:
    RefList<Camera> _cameras;
    int _renderedFrames = 0;
};

}  // namespace Korvane::Platform
