/*
 * Raises a begin and an end notice for each enabled camera in the render phase, and maps points
 * between screen pixels, the viewport and the world. Cameras join the render system's list in
 * OnEnable and leave it in OnDisable; main and allCameras read that list. Screen conversions pass
 * through viewport coordinates, where 0 to 1 spans the camera's rectangle, so pixelRect is the one
 * place that scales by the screen size.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"

namespace Korvane::Platform {

KORVANE_REGISTER_COMPONENT(Camera, Behaviour);

Signal<Camera&> Camera::onBeginRender;
Signal<Camera&> Camera::onEndRender;

namespace {
// The static notices must not carry one engine's listeners into the next.
const bool kResetHookAdded = [] {
    Engine::AddResetHook([] {
        Camera::onBeginRender.Clear();
        Camera::onEndRender.Clear();
    });
    return true;
}();

// Floor for the size, tangent and depth that WorldToViewportPoint divides by.
constexpr float kMinDepth = 1e-6f;
}  // namespace

// ---- RenderSystem ----

void RenderSystem::Add(Camera& camera) { _cameras.Add(camera); }

void RenderSystem::Remove(Camera& camera) { _cameras.Remove(camera); }

void RenderSystem::OnPhase(FramePhase phase) {
    if (phase != FramePhase::Render) return;
    // Counts render phases, including those with no camera enabled.
    ++_renderedFrames;
    // A notice may enable or disable cameras: the walk is over the cameras present when it began.
    _cameras.ForEachAlive([](Camera& camera) {
        // A notice for an earlier camera may have disabled this one since the walk began.
        if (!camera.isActiveAndEnabled()) return;
        // A begin listener may destroy the camera, so the reference is tested before it is used
        // again. A camera that was merely disabled still gets its end notice.
        const Ref<Camera> ref{camera};
        Engine::Guard("Camera.onBeginRender", [&] { Camera::onBeginRender.Invoke(camera); });
        if (!ref) return;
        Engine::Guard("Camera.onEndRender", [&] { Camera::onEndRender.Invoke(camera); });
    });
}

// ---- Camera ----

void Camera::OnEnable() {
    (void)kResetHookAdded;
    Engine::Current().Subsystem<RenderSystem>().Add(*this);
}

void Camera::OnDisable() {
    // Disabling can happen when no engine exists; there is then no list to leave.
    if (!Engine::Exists()) return;
    if (auto* system = Engine::Current().FindSubsystem<RenderSystem>()) system->Remove(*this);
}

Ref<Camera> Camera::main() {
    auto* system = Engine::Current().FindSubsystem<RenderSystem>();
    if (system == nullptr) return {};
    for (const Ref<Camera>& ref : system->Cameras())
        if (Camera* c = ref.Get(); c != nullptr && c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return ref;
    return {};
}

std::vector<Ref<Camera>> Camera::allCameras() {
    std::vector<Ref<Camera>> out;
    if (auto* system = Engine::Current().FindSubsystem<RenderSystem>())
        for (const Ref<Camera>& ref : system->Cameras())
            if (Camera* c = ref.Get(); c != nullptr && c->isActiveAndEnabled()) out.push_back(ref);
    return out;
}

Vector2 Camera::ScreenSize() { return Engine::Current().Settings().screen; }

Rect Camera::pixelRect() const {
    const Vector2 screen = ScreenSize();
    // On a 1920 x 1080 screen, a rect of (0.5, 0, 0.5, 1) gives x 960, width 960 and height 1080.
    return Rect{rect.x * screen.x, rect.y * screen.y, rect.width * screen.x, rect.height * screen.y};
}

float Camera::aspect() const {
    const Rect px = pixelRect();
    // An empty viewport yields 1, so the projections never divide by a zero aspect.
    return px.height > 0 && px.width > 0 ? px.width / px.height : 1.f;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 p) const {
    const Rect px = pixelRect();
    // For a viewport starting at pixel 960 and 960 wide, screen x 1440 gives (1440 - 960) / 960 =
    // 0.5. A viewport with no width or height gives 0 on that axis.
    return Vector3(px.width != 0 ? (p.x - px.x) / px.width : 0.f, px.height != 0 ? (p.y - px.y) / px.height : 0.f,
                   p.z);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 p) const {
    const Rect px = pixelRect();
    return Vector3(px.x + p.x * px.width, px.y + p.y * px.height, p.z);
}

Ray Camera::ViewportPointToRay(Vector2 v) const {
    const Transform& t = transform();
    // Moves the range 0 to 1 onto -1 to 1, with the view's centre at 0.
    const Vector2 ndc = v * 2.f - Vector2(1.f);
    if (orthographic) {
        // Orthographic rays are parallel: the viewport point shifts the origin, never the
        // direction.
        const Vector3 local(ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, nearClipPlane);
        return MakeRay(t.position() + Rotate(t.rotation(), local), t.forward());
    }
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // A point on the plane one unit ahead; at 60 degrees tanHalf is about 0.577, which is y at the
    // top edge.
    const Vector3 local(ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.f);
    const Vector3 dir = Rotate(t.rotation(), local);
    // dir is not normalised yet and has a forward part of 1, so scaling it by nearClipPlane lands
    // on the near plane at any angle. Normalising first would start slanted rays short of it.
    return MakeRay(t.position() + dir * nearClipPlane, dir);
}

Ray Camera::ScreenPointToRay(Vector2 screenPoint) const {
    return ViewportPointToRay(Vector2(ScreenToViewportPoint(Vector3(screenPoint, 0.f))));
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform& t = transform();
    // Undoes position, then rotation; the transform's scale plays no part.
    const Vector3 local = Rotate(Inverse(t.rotation()), world - t.position());
    if (orthographic) {
        // With size 5, a point 5 units above the axis gives 5 / 5 * 0.5 + 0.5 = 1, the top edge.
        const float h = std::max(orthographicSize, kMinDepth);
        return Vector3(local.x / (h * aspect()) * 0.5f + 0.5f, local.y / h * 0.5f + 0.5f, local.z);
    }
    const float tanHalf = std::max(std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad), kMinDepth);
    // A point in the camera's plane has no projection; nudging the depth keeps the answer finite.
    const float depth = std::abs(local.z) < kMinDepth ? (local.z < 0 ? -kMinDepth : kMinDepth) : local.z;
    // Behind the camera the negative depth mirrors x and y, so callers must check z, which is
    // returned without the nudge.
    return Vector3(local.x / (depth * tanHalf * aspect()) * 0.5f + 0.5f, local.y / (depth * tanHalf) * 0.5f + 0.5f,
                   local.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    const Transform& t = transform();
    const Vector2 ndc = Vector2(v) * 2.f - Vector2(1.f);
    if (orthographic) {
        const Vector3 local(ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, v.z);
        return t.position() + Rotate(t.rotation(), local);
    }
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // The offset grows with v.z, reversing the perspective divide; at z = 0 every viewport point
    // maps to the camera's position.
    const Vector3 local(ndc.x * tanHalf * aspect() * v.z, ndc.y * tanHalf * v.z, v.z);
    return t.position() + Rotate(t.rotation(), local);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screenPoint));
}

}  // namespace Korvane::Platform
