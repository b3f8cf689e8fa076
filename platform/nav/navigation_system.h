// The engine's navigation state: the Detour mesh a surface built, its query object and fixed query buffers,
// and the agents to re-snap when the mesh changes. It runs in no frame phase: building is blocking and
// planning synchronous, both inside the caller's call.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/nav/nav_mesh.h"

namespace Korvane::Platform {

class NavMeshAgent;
class NavMeshSurface;

struct DetourMeshFree {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct DetourQueryFree {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
using DetourMesh = std::unique_ptr<dtNavMesh, DetourMeshFree>;
using DetourQuery = std::unique_ptr<dtNavMeshQuery, DetourQueryFree>;

class NavigationSystem final : public EngineSubsystem {
public:
    static constexpr int kMaxPathPolys = 512;
    static constexpr int kMaxCorners = 512;
    // Detour finds polygons through a grid of lookup cells and visits every cell a query box covers, so the
    // one tile is filed in a cell this wide (by default, the mesh's own size: a ±2 search over a mesh a
    // millionth across visited trillions). Points beyond kFarthest find nothing and reaches are held within
    // it, so every query box covers a few cells and its cell numbers stay ints.
    static constexpr float kTileSpan = 1e30f;
    static constexpr float kFarthest = 1e18f;

    NavigationSystem();
    ~NavigationSystem() override;

    // Takes a built Detour mesh (owner: the surface that built it).
    void SetMesh(DetourMesh mesh, const NavMeshSurface* owner);
    void ClearMesh(const NavMeshSurface* owner);
    bool HasMesh() const { return _mesh != nullptr; }
    const NavMeshSurface* Owner() const { return _owner; }
    dtNavMesh* Mesh() const { return _mesh.get(); }
    dtNavMeshQuery* Query() const { return _query.get(); }

    bool CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path);
    bool SamplePosition(Vector3 p, NavMeshHit& hit, float maxDistance, int areaMask);
    // The nearest polygon to p within ±extent (held within kFarthest); 0 when none, without a mesh, or for a
    // point beyond kFarthest.
    dtPolyRef NearestPoly(Vector3 p, float extent, int areaMask, Vector3& nearest);

    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    void OnShutdown() override;

private:
    DetourMesh _mesh;
    DetourQuery _query;
    dtQueryFilter _filter;
    const NavMeshSurface* _owner = nullptr;
    std::vector<Ref<NavMeshAgent>> _agents;
    std::array<dtPolyRef, kMaxPathPolys> _polys{};
    std::array<float, kMaxCorners * 3> _corners{};
};

}  // namespace Korvane::Platform
