// Builds the engine's navigation mesh from level geometry. BuildNavMesh blocks: it gathers, from every loaded
// scene in scene order and pre-order, the enabled non-trigger colliders of active objects whose layer is in
// layerMask and which are static or belong to a kinematic body (character motors excluded), triangulates
// boxes, spheres and capsules, takes mesh colliders as they are, and replaces the engine's mesh. The same
// colliders give the same mesh. Disabling or destroying the surface removes the mesh it built.
#pragma once

#include <cstddef>
#include <string>

#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

struct NavBuildStats {
    std::size_t colliders = 0;
    std::size_t triangles = 0;
    int polygons = 0;
};

// The surface's lengths in cells, as the build takes them.
struct NavCellSettings {
    int walkableHeight = 0;  // agentHeight over cellHeight, rounded up
    int walkableClimb = 0;   // maxClimb over cellHeight, rounded down
    int walkableRadius = 0;  // agentRadius over cellSize, rounded up
    int maxEdgeLen = 0;      // 12 over cellSize
};

// The build grid over the geometry's bounds, checked before any cell is made.
struct NavGrid {
    int width = 0;   // cells along x
    int height = 0;  // cells along z
    std::string problem;  // empty when the grid can be built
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

    // Cells one build may make (width × height): a fine cell size over an ordinary level would take seconds and
    // gigabytes, a huge level more cells than an int counts.
    static constexpr double kMaxGridCells = 4'000'000;
    // The grid of a build over geometry within [min, max]: finite bounds with an extent across the ground of
    // at least one cell each way, and at most kMaxGridCells cells. `problem` says what is wrong otherwise.
    static NavGrid CheckGrid(Vector3 min, Vector3 max, float cellSize, float cellHeight);
    // The library keeps agents clear of walls by a distance counted in one byte of half cells: a wider radius
    // wraps (128 cells erode nothing), so it is refused.
    static constexpr int kMaxRadiusCells = 127;
    // The surface's own settings, as the build refuses them: empty when they are usable.
    std::string CheckSettings() const;
    // Span heights count in 13 bits and the library's walks stay far below this: a length of more cells (a
    // tiny cell size) is held here rather than converted out of int's range.
    static constexpr int kMaxCellsOfASetting = 1 << 16;
    // The lengths in cells, each 0 to kMaxCellsOfASetting, for settings CheckSettings accepts.
    NavCellSettings CellSettings() const;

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
