/*
 * Works out the world-space box of each kind of renderer and keeps the point list of lines.
 * Renderers with a mesh hand its local box to WorldBounds, which carries it through the transform.
 * Without a mesh or points they fall back to the zero-size box at the object's position, so
 * callers get a usable box either way.
 */
#include "platform/render/renderers.h"

#include <cmath>
#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"

namespace Korvane::Platform {

Bounds Renderer::bounds() const { return Bounds{transform().position(), Vector3(0.f)}; }

// A rotated box is no longer axis-aligned, so all eight corners are transformed and enclosed. The
// low three bits of corner choose the signs of x, y and z: corner 5 (binary 101) gives (+1, -1,
// +1).
Bounds Renderer::WorldBounds(const Bounds& local) const {
    const Transform& t = transform();
    Bounds world{t.TransformPoint(local.center), Vector3(0.f)};
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 sign((corner & 1) ? 1.f : -1.f, (corner & 2) ? 1.f : -1.f, (corner & 4) ? 1.f : -1.f);
        world.Encapsulate(t.TransformPoint(local.center + sign * local.extents));
    }
    return world;
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter != nullptr ? filter->mesh.Get() : nullptr;
    return mesh != nullptr ? WorldBounds(mesh->bounds()) : Renderer::bounds();
}

void SkinnedMeshRenderer::SetSharedMesh(Ref<Mesh> mesh) {
    _sharedMesh = std::move(mesh);
    // Counts assignments, not differences: setting the same mesh again counts too. From -1, the
    // first call brings it to 0.
    ++_meshChanges;
}

Bounds SkinnedMeshRenderer::bounds() const {
    const Mesh* mesh = _sharedMesh.Get();
    return mesh != nullptr ? WorldBounds(mesh->bounds()) : Renderer::bounds();
}

// Points below the new count keep their values. Without the clamp a negative count would turn into
// a huge unsigned size.
void LineRenderer::SetPositionCount(int count) { _positions.resize(static_cast<std::size_t>(std::max(count, 0)), Vector3(0.f)); }

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError(fmt::format("[LineRenderer]: Position index out of range | index = {0}, count = {1}", index,
                                    positionCount()));
        return;
    }
    _positions[static_cast<std::size_t>(index)] = position;
    ++_setPositionCalls;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3(0.f);
    return _positions[static_cast<std::size_t>(index)];
}

Bounds LineRenderer::bounds() const {
    if (_positions.empty()) return Renderer::bounds();
    auto world = [&](Vector3 p) { return useWorldSpace ? p : transform().TransformPoint(p); };
    // The box starts from the first point, not from zero, so the origin is not drawn into it.
    Bounds b{world(_positions[0]), Vector3(0.f)};
    for (const Vector3& p : _positions) b.Encapsulate(world(p));
    return b;
}

Mesh& Mesh::Create(std::string name, Vector3 center, Vector3 size) {
    auto mesh = std::make_unique<Mesh>();
    mesh->SetName(std::move(name));
    mesh->center = center;
    mesh->size = size;
    return Engine::Current().Own(std::move(mesh));
}

KORVANE_REGISTER_ASSET(Mesh, Object);
KORVANE_REGISTER_ASSET(Material, Object);
KORVANE_REGISTER_COMPONENT(Renderer, Behaviour);
KORVANE_REGISTER_COMPONENT(MeshRenderer, Renderer);
KORVANE_REGISTER_COMPONENT(SkinnedMeshRenderer, Renderer);
KORVANE_REGISTER_COMPONENT(MeshFilter, Component);
KORVANE_REGISTER_COMPONENT(LineRenderer, Renderer);
KORVANE_REGISTER_COMPONENT(TrailRenderer, Renderer);

}  // namespace Korvane::Platform
