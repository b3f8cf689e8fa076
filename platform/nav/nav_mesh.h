// Navigation queries on the engine's one navigation mesh (the last one a NavMeshSurface built).
//
// Query rules:
// - Points are matched to the mesh within a box of ±2 units around them (kQueryExtent); SamplePosition uses
// its
//   own maxDistance instead.
// - CalculatePath clears the corners first. Corners include the start and the end point. A destination that
//   cannot be reached plans to the reachable point nearest to it with PathPartial; no mesh, or a start or end
//   off the mesh, gives PathInvalid and false.
// - The mesh has one area, "Walkable" (bit 0 of an area mask); AllAreas includes it.
// - Results depend on the colliders only: the same colliders give the same corners.
#pragma once

#include <limits>
#include <vector>

#include "platform/math/math_types.h"
#include "platform/reflect/enum_table.h"

namespace Korvane::Platform {

#define KORVANE_NAV_PATH_STATUS(X) X(PathComplete, 0) X(PathPartial, 1) X(PathInvalid, 2)
KORVANE_ENUM(NavMeshPathStatus, int, KORVANE_NAV_PATH_STATUS)

struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> corners;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

struct NavMeshHit {
    Vector3 position{std::numeric_limits<float>::infinity()};
    float distance = std::numeric_limits<float>::infinity();
    bool hit = false;
};

class NavMesh final {
public:
    NavMesh() = delete;
    static constexpr int AllAreas = -1;
    static constexpr float kQueryExtent = 2.f;

    static bool CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path);
    // The nearest mesh point within maxDistance of p.
    static bool SamplePosition(Vector3 p, NavMeshHit& hit, float maxDistance, int areaMask);
    static bool HasData();
    // Length of a corner polyline (0 for fewer than two corners).
    static float PathLength(const NavMeshPath& path);
};

}  // namespace Korvane::Platform
