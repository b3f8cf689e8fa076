/*
 * Holds one Detour mesh with a query object on it and answers nearest-point and path requests
 * synchronously. Both kinds of request go through NearestPoly, which checks the input, sets the
 * shared filter and snaps a point to a polygon; CalculatePath then finds a polygon corridor and
 * pulls it into corners. The static NavMesh calls forward to the current engine's instance. The
 * filter and the result buffers are members that the next request overwrites, so results are
 * copied out before returning.
 */
#include "platform/nav/navigation_system.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/nav/nav_mesh_agent.h"

namespace Korvane::Platform {

namespace {

constexpr unsigned short kWalkableFlag = 1;  // area bit 0, "Walkable"
constexpr int kQueryNodes = 4096;

// Only bit 0 of the mask counts. A mask without it, such as 6, includes no flags, and Detour then
// passes no polygon, so every search finds nothing.
void SetFilter(dtQueryFilter& filter, int areaMask) {
    filter.setIncludeFlags((areaMask & 1) != 0 ? kWalkableFlag : 0);
    filter.setExcludeFlags(0);
}

}  // namespace

NavigationSystem::NavigationSystem() = default;
NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::SetMesh(DetourMesh mesh, const NavMeshSurface* owner) {
    // The query points into the old mesh, so it goes first.
    _query.reset();
    _mesh = std::move(mesh);
    _owner = owner;
    if (_mesh) {
        _query.reset(dtAllocNavMeshQuery());
        if (!_query || dtStatusFailed(_query->init(_mesh.get(), kQueryNodes))) {
            _query.reset();
            _mesh.reset();
            _owner = nullptr;
        }
    }
    std::erase_if(_agents, [](const Ref<NavMeshAgent>& a) { return !a; });
    // Iterates a copy, so an agent that adds or removes itself in OnMeshChanged cannot invalidate
    // the loop. Agents are told even when the new mesh is null or its query failed to initialise.
    const std::vector<Ref<NavMeshAgent>> agents = _agents;
    for (const Ref<NavMeshAgent>& ref : agents)
        if (NavMeshAgent* agent = ref.Get()) agent->OnMeshChanged();
}

void NavigationSystem::ClearMesh(const NavMeshSurface* owner) {
    // A surface whose mesh has since been replaced by another's must not clear the newer one.
    if (owner != _owner || !_mesh) return;
    SetMesh(nullptr, nullptr);
}

void NavigationSystem::OnShutdown() {
    _agents.clear();
    _query.reset();
    _mesh.reset();
    _owner = nullptr;
}

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    const Ref<NavMeshAgent> ref{&agent};
    if (std::find(_agents.begin(), _agents.end(), ref) == _agents.end()) _agents.push_back(ref);
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    std::erase(_agents, Ref<NavMeshAgent>{&agent});
}

dtPolyRef NavigationSystem::NearestPoly(Vector3 p, float extent, int areaMask, Vector3& nearest) {
    const auto near = [](float v) { return std::abs(v) <= kFarthest; };
    // The comparisons are written so that NaN fails them: a NaN coordinate or extent is refused,
    // as is a negative extent.
    if (!_query || !near(p.x) || !near(p.y) || !near(p.z) || !(extent >= 0)) return 0;
    SetFilter(_filter, areaMask);
    const float center[3] = {p.x, p.y, p.z};
    const float reach = std::min(extent, kFarthest);
    const float half[3] = {reach, reach, reach};
    float point[3] = {p.x, p.y, p.z};
    dtPolyRef ref = 0;
    // Detour reports success with a zero reference when the box holds no matching polygon.
    if (dtStatusFailed(_query->findNearestPoly(center, half, &_filter, &ref, point)) || ref == 0) return 0;
    nearest = Vector3(point[0], point[1], point[2]);
    return ref;
}

bool NavigationSystem::SamplePosition(Vector3 p, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    Vector3 nearest(0.f);
    if (NearestPoly(p, maxDistance, areaMask, nearest) == 0) return false;
    const float distance = Distance(p, nearest);
    // The search covers a box, whose corners lie farther out than its half-width: with maxDistance
    // 2, a point offset by (2, 2, 0) is about 2.83 away and is refused here.
    if (distance > maxDistance) return false;
    hit.position = nearest;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

bool NavigationSystem::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    Vector3 start(0.f), end(0.f);
    const dtPolyRef startRef = NearestPoly(from, NavMesh::kQueryExtent, areaMask, start);
    if (startRef == 0) return false;
    const dtPolyRef endRef = NearestPoly(to, NavMesh::kQueryExtent, areaMask, end);
    if (endRef == 0) return false;
    int polyCount = 0;
    // Relies on the filter the NearestPoly calls above left set for this areaMask.
    const dtStatus found = _query->findPath(startRef, endRef, &start.x, &end.x, &_filter, _polys.data(),
                                            &polyCount, kMaxPathPolys);
    if (dtStatusFailed(found) || polyCount == 0) return false;
    // The last polygon is compared too, since a corridor that fills the buffer also stops short of
    // the goal.
    bool partial =
        dtStatusDetail(found, DT_PARTIAL_RESULT) || _polys[static_cast<std::size_t>(polyCount - 1)] != endRef;
    if (partial) {
        // Detour ends a partial corridor at the polygon nearest the goal; the corner is the goal's nearest
        // point on it.
        float clamped[3];
        if (dtStatusFailed(_query->closestPointOnPoly(_polys[static_cast<std::size_t>(polyCount - 1)], &end.x,
                                                      clamped, nullptr)))
            return false;
        end = Vector3(clamped[0], clamped[1], clamped[2]);
    }
    int cornerCount = 0;
    if (dtStatusFailed(_query->findStraightPath(&start.x, &end.x, _polys.data(), polyCount, _corners.data(),
                                                nullptr, nullptr, &cornerCount, kMaxCorners, 0)) ||
        cornerCount == 0)
        return false;
    path.corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) {
        const float* c = &_corners[static_cast<std::size_t>(i) * 3];
        path.corners.emplace_back(c[0], c[1], c[2]);
    }
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// ---------------------------------------------------------------------------------------------------------

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) {
    return Engine::Current().Subsystem<NavigationSystem>().CalculatePath(from, to, areaMask, path);
}

bool NavMesh::SamplePosition(Vector3 p, NavMeshHit& hit, float maxDistance, int areaMask) {
    return Engine::Current().Subsystem<NavigationSystem>().SamplePosition(p, hit, maxDistance, areaMask);
}

bool NavMesh::HasData() {
    return Engine::Current().Subsystem<NavigationSystem>().HasMesh();
}

// Fewer than two corners give 0. Corners (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7.
float NavMesh::PathLength(const NavMeshPath& path) {
    float length = 0;
    for (std::size_t i = 1; i < path.corners.size(); ++i)
        length += Distance(path.corners[i - 1], path.corners[i]);
    return length;
}

}  // namespace Korvane::Platform
