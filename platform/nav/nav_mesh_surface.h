// Builds the engine's navigation mesh from level geometry. BuildNavMesh blocks: it gathers, from every loaded
// scene in scene order and pre-order, the enabled non-trigger colliders of active objects whose layer is in
// layerMask and which are static or belong to a kinematic body (character motors excluded), triangulates
// boxes, spheres and capsules, takes mesh colliders as they are, and replaces the engine's mesh. The same
// colliders give the same mesh. Disabling or destroying the surface removes the mesh it built.
#pragma once

#include <cstddef>
#include <string>

#include "platform/core/component.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

struct NavBuildStats {
    std::size_t colliders = 0;
    std::size_t triangles = 0;
    int polygons = 0;
};

class NavMeshSurface final : public Behaviour {
public:
    NavMeshSurface();

    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float maxSlope = 45.f;
    float maxClimb = 0.4f;
    float cellSize = 1.f / 6;
    float cellHeight = 0.1f;
    LayerMask layerMask;  // default: the "Default" and "Static" layers

    static void Reflect(TypeBuilder<NavMeshSurface>& type);

    // False (with an error log naming the surface) when the geometry gives no mesh; the old mesh is then
    // gone.
    bool BuildNavMesh();
    void RemoveData();
    bool HasData() const;
    const NavBuildStats& LastBuild() const { return _stats; }

protected:
    void OnDisable() override { RemoveData(); }

private:
    NavBuildStats _stats;
};

}  // namespace Korvane::Platform
