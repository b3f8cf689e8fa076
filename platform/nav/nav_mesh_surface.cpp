/*
 * Turns level colliders into a single-tile Detour mesh and hands it to the NavigationSystem
 * together with the surface that built it. BuildNavMesh does this in one blocking pass: it checks
 * the settings, gathers triangles into a NavGeometry, checks the grid, runs the Recast stages from
 * heightfield to detail mesh, then packs the result for Detour. Lengths are set in world units but
 * Recast counts in cells, so CellSettings converts them once for both the settings check and the
 * build. A step that fails logs its reason and leaves the engine without a mesh.
 */
#include "platform/nav/nav_mesh_surface.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <fmt/format.h>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/motor/character_motor.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_raster.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace Korvane::Platform {

namespace {

constexpr unsigned short kWalkableFlag = 1;
// Area 0 is bit 0 of a query's area mask, the one "Walkable" area. It differs from Recast's own
// RC_WALKABLE_AREA, so the build translates between them.
constexpr unsigned char kWalkableArea = 0;

// Recast's build objects, freed whatever step fails.
struct RecastBuild {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    RecastBuild() = default;
    // Copying is deleted because two owners would free the same Recast objects. The free functions
    // accept null, so a partly failed allocation is cleaned up as well.
    RecastBuild(const RecastBuild&) = delete;
    RecastBuild& operator=(const RecastBuild&) = delete;
    ~RecastBuild() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

bool IsLevelGeometry(const Collider& c, std::uint32_t mask) {
    if (!c.isActiveAndEnabled() || c.isTrigger()) return false;
    // The & 31 keeps the shift within the 32-bit mask; a layer outside 0 to 31 would otherwise
    // make the shift undefined.
    if ((mask & (1u << (c.sceneObject().layer() & 31))) == 0) return false;
    const Rigidbody* body = c.attachedRigidbody().Get();
    if (body != nullptr && !body->isKinematic()) return false;
    // Characters are kinematic bodies too, but they move: they are not level geometry.
    if (c.GetComponent<CharacterMotor>() != nullptr) return false;
    // The body may sit on another object than the collider, such as a parent, so the motor is
    // looked for there too.
    if (body != nullptr && body->GetComponent<CharacterMotor>() != nullptr) return false;
    return true;
}

// A setting in cells, for the build's own integer settings: clamped before the conversion, since over a tiny
// cell size the quotient is no int.
int ToCells(float cells, int most) {
    // The comparison comes first because a huge or infinite quotient fails it and yields `most`
    // without a conversion. Negative values become 0.
    return cells < static_cast<float>(most) ? static_cast<int>(std::max(cells, 0.f)) : most;
}

constexpr int kMaxCellsOfASetting = NavMeshSurface::kMaxCellsOfASetting;

}  // namespace

NavGrid NavMeshSurface::CheckGrid(Vector3 min, Vector3 max, float cellSize, float cellHeight) {
    NavGrid grid;
    // Written as !(x > 0) so that NaN is refused too; x <= 0 would let it through.
    if (!(cellSize > 0) || !(cellHeight > 0) || !std::isfinite(cellSize) || !std::isfinite(cellHeight)) {
        grid.problem = "cellSize and cellHeight must be positive";
        return grid;
    }
    const float dx = max.x - min.x;
    const float dz = max.z - min.z;
    if (!std::isfinite(dx) || !std::isfinite(dz) || !std::isfinite(max.y - min.y)) {
        grid.problem = "the level geometry is not finite";
        return grid;
    }
    // Rounded to the nearest cell in float, exactly as the library sizes its grid.
    const double width = std::floor(static_cast<double>(dx / cellSize + 0.5f));
    const double height = std::floor(static_cast<double>(dz / cellSize + 0.5f));
    // An extent of 0.05 at cellSize 1/6 is 0.3 cells, which rounds to 0 and is refused; 0.1 is 0.6
    // cells, rounds to 1 and passes.
    if (!(width >= 1) || !(height >= 1)) {
        grid.problem = fmt::format("the level geometry spans {0} x {1} across the ground, less than one cell of {2}",
                                   dx, dz, cellSize);
        return grid;
    }
    // The product is taken in double, so it cannot overflow before the test, and the int
    // conversions below it are in range. At cellSize 1/6 a 300 x 300 level makes 1800 x 1800 =
    // 3.24 million cells and passes; 400 x 400 makes 5.76 million and is refused.
    if (width * height > kMaxGridCells) {
        grid.problem = fmt::format("a grid of {0:.0f} x {1:.0f} cells passes the cap of {2:.0f} cells; raise "
                                   "cellSize or shrink the level geometry",
                                   width, height, kMaxGridCells);
        return grid;
    }
    grid.width = static_cast<int>(width);
    grid.height = static_cast<int>(height);
    return grid;
}

NavCellSettings NavMeshSurface::CellSettings() const {
    NavCellSettings cells;
    // Height and radius round up so the agent never gets less room than asked for; climb rounds
    // down so it never steps higher. The defaults give height 2 / 0.1 = 20, climb 0.4 / 0.1 = 4,
    // radius 0.5 / (1/6) = 3 and edge length 72 cells.
    cells.walkableHeight = ToCells(std::ceil(agentHeight / cellHeight), kMaxCellsOfASetting);
    cells.walkableClimb = ToCells(std::floor(std::max(maxClimb, 0.f) / cellHeight), kMaxCellsOfASetting);
    cells.walkableRadius = ToCells(std::ceil(agentRadius / cellSize), kMaxCellsOfASetting);
    cells.maxEdgeLen = ToCells(12.f / cellSize, kMaxCellsOfASetting);
    return cells;
}

std::string NavMeshSurface::CheckSettings() const {
    // One sum tests all six values, since a NaN or infinite term makes the whole sum non-finite. A
    // negative maxClimb is accepted here and counts as 0 in CellSettings.
    if (!(cellSize > 0) || !(cellHeight > 0) || !(agentHeight > 0) || !(agentRadius >= 0) ||
        !std::isfinite(cellSize + cellHeight + agentHeight + agentRadius + maxClimb + maxSlope))
        return "cellSize, cellHeight and agentHeight must be positive";
    // Runs after the test above, so the division by cellSize is valid. An agentRadius of 0.5 at
    // cellSize 0.003 is 167 cells and is refused.
    if (const int radius = CellSettings().walkableRadius; radius > kMaxRadiusCells)
        return fmt::format("agentRadius {0} is {1} cells of cellSize {2}, more than the {3} the build can keep clear "
                           "of walls; raise cellSize",
                           agentRadius, radius, cellSize, kMaxRadiusCells);
    return {};
}

NavMeshSurface::NavMeshSurface() {
    if (Engine::Exists()) layerMask = Physics::GetMask({"Default", "Static"});
    // Without an engine, or when the names give an empty mask, only layer 0 is gathered.
    if (layerMask.value == 0) layerMask.value = 1;
}

void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& type) {
    type.Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("maxSlope", &NavMeshSurface::maxSlope)
        .Field("maxClimb", &NavMeshSurface::maxClimb)
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Field("cellHeight", &NavMeshSurface::cellHeight)
        .Field("layerMask", &NavMeshSurface::layerMask)
        .Method("BuildNavMesh", &NavMeshSurface::BuildNavMesh)
        .Method("RemoveData", &NavMeshSurface::RemoveData);
}

bool NavMeshSurface::HasData() const {
    if (!Engine::Exists()) return false;
    const auto* system = Engine::Current().FindSubsystem<NavigationSystem>();
    // Ownership matters: once another surface has built, the engine still has a mesh but this
    // surface reports false.
    return system != nullptr && system->HasMesh() && system->Owner() == this;
}

void NavMeshSurface::RemoveData() {
    if (!Engine::Exists()) return;
    if (auto* system = Engine::Current().FindSubsystem<NavigationSystem>()) system->ClearMesh(this);
}

bool NavMeshSurface::BuildNavMesh() {
    NavigationSystem& system = Engine::Current().Subsystem<NavigationSystem>();
    // Failure drops the engine's current mesh whichever surface built it, so queries don't go on
    // using a mesh that no longer matches the level.
    const auto fail = [&](std::string_view reason) {
        Debug::LogError(fmt::format("[NavMeshSurface]: Navigation build failed | name = {0}, reason = {1}",
                                    sceneObject().name(), reason));
        system.SetMesh(nullptr, nullptr);
        return false;
    };
    if (const std::string problem = CheckSettings(); !problem.empty()) return fail(problem);

    NavGeometry geometry;
    _stats = {};
    const auto mask = static_cast<std::uint32_t>(layerMask.value);
    std::vector<Collider*> colliders;
    Engine::Current().ForEachSceneObject(
        [&](SceneObject& object) {
            colliders.clear();
            object.GetComponents<Collider>(colliders);
            for (Collider* c : colliders)
                if (IsLevelGeometry(*c, mask) && geometry.Add(*c)) ++_stats.colliders;
        },
        false);
    _stats.triangles = static_cast<std::size_t>(geometry.TriangleCount());
    // Also protects rcCalcBounds below, which reads the first vertex without checking the count.
    if (geometry.TriangleCount() == 0) return fail("no geometry on the surface's layers");

    rcContext context(false);
    rcConfig cfg{};
    cfg.cs = cellSize;
    cfg.ch = cellHeight;
    cfg.walkableSlopeAngle = maxSlope;
    const NavCellSettings cells = CellSettings();
    cfg.walkableHeight = cells.walkableHeight;
    cfg.walkableClimb = cells.walkableClimb;
    cfg.walkableRadius = cells.walkableRadius;
    cfg.maxEdgeLen = cells.maxEdgeLen;
    cfg.maxSimplificationError = 1.3f;
    // Region areas are in cells. At cellSize 1/6, isolated regions under 64 cells (about 1.8
    // square units) are dropped, and those under 400 (about 11) are merged into neighbours where
    // possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cellSize * 6.f;
    cfg.detailSampleMaxError = cellHeight;
    const float* verts = geometry.vertices.data();
    const int nverts = geometry.VertexCount();
    const int* tris = geometry.triangles.data();
    const int ntris = geometry.TriangleCount();
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // The library trusts its grid: checked here, the build refuses what would crash it or eat the machine.
    const NavGrid grid = CheckGrid(Vector3(cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]),
                                   Vector3(cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]), cellSize, cellHeight);
    if (!grid.problem.empty()) return fail(grid.problem);
    cfg.width = grid.width;
    cfg.height = grid.height;

    RecastBuild build;
    if (!build.solid || !build.compact || !build.contours || !build.polys || !build.detail)
        return fail("out of memory");
    if (!rcCreateHeightfield(&context, *build.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return fail("the level is too large for the cell size");
    // Marking only writes the triangles that are flat enough, so the rest must already hold the
    // null area.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!RasterizeTriangles(context, verts, tris, areas.data(), ntris, *build.solid, cfg.walkableClimb))
        return fail("rasterizing failed");
    // This filter runs first because it makes low obstacles within climbing height walkable; the
    // next two then take away ledges and spots with too little headroom, and would be partly
    // undone if it came later.
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *build.solid);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *build.solid);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *build.solid);
    // Each stage reads what the one before wrote, and || stops at the first failure. Erosion must
    // precede the distance field, so that regions are grown from the area already shrunk by the
    // agent's radius.
    if (!rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *build.solid,
                                   *build.compact) ||
        !rcErodeWalkableArea(&context, cfg.walkableRadius, *build.compact) ||
        !rcBuildDistanceField(&context, *build.compact) ||
        !rcBuildRegions(&context, *build.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&context, *build.compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                         *build.contours) ||
        !rcBuildPolyMesh(&context, *build.contours, cfg.maxVertsPerPoly, *build.polys) ||
        !rcBuildPolyMeshDetail(&context, *build.polys, *build.compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *build.detail))
        return fail("the mesh build failed");
    rcPolyMesh& pm = *build.polys;
    if (pm.npolys == 0) return fail("no walkable surface");
    // Polygons store 16-bit vertex indices and 0xffff marks an unused corner, so it can't be a
    // vertex count that Detour accepts.
    if (pm.nverts >= 0xffff) return fail("too many vertices for one mesh; raise cellSize");
    for (int i = 0; i < pm.npolys; ++i) {
        const bool walkable = pm.areas[i] == RC_WALKABLE_AREA;
        // The flag is derived before the area is overwritten on the next line. A polygon with flag
        // 0 matches no query filter's include flags.
        pm.flags[i] = walkable ? kWalkableFlag : 0;
        pm.areas[i] = kWalkableArea;
    }
    _stats.polygons = pm.npolys;

    dtNavMeshCreateParams params{};
    params.verts = pm.verts;
    params.vertCount = pm.nverts;
    params.polys = pm.polys;
    params.polyAreas = pm.areas;
    params.polyFlags = pm.flags;
    params.polyCount = pm.npolys;
    params.nvp = pm.nvp;
    params.detailMeshes = build.detail->meshes;
    params.detailVerts = build.detail->verts;
    params.detailVertsCount = build.detail->nverts;
    params.detailTris = build.detail->tris;
    params.detailTriCount = build.detail->ntris;
    // Detour takes these three in world units, not in the cells used for cfg.
    params.walkableHeight = agentHeight;
    params.walkableRadius = agentRadius;
    params.walkableClimb = maxClimb;
    rcVcopy(params.bmin, pm.bmin);
    rcVcopy(params.bmax, pm.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    // Copies the arrays that params points to into one block, so `build` may be freed on return.
    // The block belongs to this function until addTile succeeds; DT_TILE_FREE_DATA then makes the
    // mesh free it.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("the mesh data could not be made");
    DetourMesh mesh(dtAllocNavMesh());
    dtNavMeshParams tiles{};
    rcVcopy(tiles.orig, pm.bmin);
    tiles.tileWidth = NavigationSystem::kTileSpan;
    tiles.tileHeight = NavigationSystem::kTileSpan;
    tiles.maxTiles = 1;
    tiles.maxPolys = pm.npolys;
    if (!mesh || dtStatusFailed(mesh->init(&tiles)) ||
        dtStatusFailed(mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);  // a mesh that failed to load did not take the data
        return fail("the mesh could not be loaded");
    }
    // Recording `this` as owner is what HasData later compares against.
    system.SetMesh(std::move(mesh), this);
    return system.HasMesh();
}

}  // namespace Korvane::Platform
