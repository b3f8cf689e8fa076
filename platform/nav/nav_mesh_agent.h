// A planning-only navigation agent: it plans on the navigation mesh and reports the way; game code moves the
// character and writes nextPosition (and velocity) back each frame. The agent never moves the transform,
// whatever updatePosition says.
//
// - SetDestination plans inside the call, so pathPending() is always false.
// - Corners are consumed when nextPosition comes within `radius` of them, measured across the ground (the
//   height difference is ignored); the last corner is never consumed.
// - remainingDistance: from nextPosition through the corners left, 0 without a path.
// - desiredVelocity: toward the next corner at `speed`; with autoBraking, slowed in proportion inside
//   stoppingDistance of the end; zero without a path, when stopped, or at the end.
// - Warp samples the mesh within 2 units; on failure it returns false and keeps the old position.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/nav/nav_mesh.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class NavMeshAgent final : public Behaviour {
public:
    static constexpr float kWarpDistance = 2.f;

    bool updatePosition = true;
    bool updateRotation = true;
    bool updateUpAxis = true;
    bool isStopped = false;
    bool autoBraking = true;
    float speed = 3.5f;
    float angularSpeed = 120.f;
    float acceleration = 8.f;
    float stoppingDistance = 0.f;
    float radius = 0.5f;
    float height = 2.f;
    int areaMask = NavMesh::AllAreas;
    Vector3 velocity{0.f};
    Vector3 nextPosition{0.f};

    static void Reflect(TypeBuilder<NavMeshAgent>& type);

    bool SetDestination(Vector3 target);
    void ResetPath();
    bool Warp(Vector3 position);

    bool hasPath() const { return _hasPath; }
    bool pathPending() const { return false; }
    NavMeshPathStatus pathStatus() const { return _path.status; }
    const NavMeshPath& path() const { return _path; }
    float remainingDistance() const;
    Vector3 desiredVelocity() const;
    Vector3 destination() const { return _destination; }
    // The corner the agent heads for, nextPosition when there is no path.
    Vector3 steeringTarget() const;
    bool isOnNavMesh() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    void OnMeshChanged();
    void ConsumeCorners() const;

    NavMeshPath _path;
    bool _hasPath = false;
    Vector3 _destination{0.f};
    mutable std::size_t _corner = 0;  // index of the next corner; consumption happens on read
};

}  // namespace Korvane::Platform
