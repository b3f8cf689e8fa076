/*
 * Holds one agent's planned path and answers steering queries from it, leaving the movement to the
 * caller. SetDestination stores the corners that the NavigationSystem plans from nextPosition, so
 * that position has to be current before the call. steeringTarget and remainingDistance first skip
 * the corners already reached, and desiredVelocity builds on both. When the mesh changes, the
 * position is matched to it again and the path is planned anew.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/nav/navigation_system.h"

namespace Korvane::Platform {

namespace {

constexpr float kArrived = 1e-4f;

float GroundDistance(Vector3 a, Vector3 b) {
    return Magnitude(Vector2(a.x - b.x, a.z - b.z));
}

}  // namespace

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& type) {
    type.Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("updateUpAxis", &NavMeshAgent::updateUpAxis)
        .Field("isStopped", &NavMeshAgent::isStopped)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("areaMask", &NavMeshAgent::areaMask)
        .Method("SetDestination", &NavMeshAgent::SetDestination)
        .Method("ResetPath", &NavMeshAgent::ResetPath)
        .Method("Warp", &NavMeshAgent::Warp);
}

void NavMeshAgent::OnEnable() {
    nextPosition = transform().position();
    Engine::Current().Subsystem<NavigationSystem>().AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
    // Runs before the engine check, so the path is dropped even when the engine is already gone.
    ResetPath();
    if (Engine::Exists())
        if (auto* system = Engine::Current().FindSubsystem<NavigationSystem>()) system->RemoveAgent(*this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (!IsFinite(target)) return false;
    NavMeshPath planned;
    // A failed plan also drops the path the agent had, while a target that is not finite returns
    // earlier and leaves that path in place.
    if (!Engine::Current().Subsystem<NavigationSystem>().CalculatePath(nextPosition, target, areaMask,
                                                                       planned)) {
        ResetPath();
        return false;
    }
    _path = std::move(planned);
    _hasPath = true;
    _destination = target;
    // Corner 0 is the start point, where the agent already stands, so it heads for corner 1. A
    // path with a single corner has only index 0 to offer.
    _corner = _path.corners.size() > 1 ? 1 : 0;
    return true;
}

void NavMeshAgent::ResetPath() {
    _path.ClearCorners();
    _hasPath = false;
    _corner = 0;
}

bool NavMeshAgent::Warp(Vector3 position) {
    NavMeshHit hit;
    if (!IsFinite(position) || !Engine::Current().Subsystem<NavigationSystem>().SamplePosition(
                                   position, hit, kWarpDistance, areaMask))
        return false;
    nextPosition = hit.position;
    // The old corners were planned from the place just left. A failed warp returns before this, so
    // it keeps the path as well as the position.
    ResetPath();
    return true;
}

void NavMeshAgent::OnMeshChanged() {
    NavMeshHit hit;
    // The snap comes before planning so that the new plan starts on the mesh. With no mesh point
    // in range the position stays, and SetDestination clears the path if it cannot plan from
    // there.
    if (Engine::Current().Subsystem<NavigationSystem>().SamplePosition(nextPosition, hit, kWarpDistance,
                                                                       areaMask))
        nextPosition = hit.position;
    if (_hasPath) SetDestination(_destination);
}

void NavMeshAgent::ConsumeCorners() const {
    if (!_hasPath) return;
    // Stopping at the last index keeps the end point available as a steering target after arrival.
    const std::size_t last = _path.corners.empty() ? 0 : _path.corners.size() - 1;
    while (_corner < last && GroundDistance(nextPosition, _path.corners[_corner]) <= radius) ++_corner;
}

Vector3 NavMeshAgent::steeringTarget() const {
    ConsumeCorners();
    return _hasPath && _corner < _path.corners.size() ? _path.corners[_corner] : nextPosition;
}

float NavMeshAgent::remainingDistance() const {
    ConsumeCorners();
    if (!_hasPath || _corner >= _path.corners.size()) return 0.f;
    // With the next corner 3 units away and later legs of 4 and 5, the total is 12.
    float total = Distance(nextPosition, _path.corners[_corner]);
    for (std::size_t i = _corner + 1; i < _path.corners.size(); ++i)
        total += Distance(_path.corners[i - 1], _path.corners[i]);
    // A position that is not finite, or a sum that overflows, is reported as 0 so that callers do
    // not receive infinity or NaN.
    return IsFinite(Vector3(total)) ? total : 0.f;
}

Vector3 NavMeshAgent::desiredVelocity() const {
    if (!_hasPath || isStopped || !(speed > 0)) return Vector3(0.f);
    const Vector3 toCorner = steeringTarget() - nextPosition;
    const Vector3 dir = SafeNormalize(toCorner);
    if (dir == Vector3(0.f)) return Vector3(0.f);
    float factor = 1.f;
    if (autoBraking) {
        const float remaining = remainingDistance();
        if (remaining <= kArrived) return Vector3(0.f);
        // With speed 3.5, stoppingDistance 2 and 0.5 left, the factor is 0.25 and the speed 0.875.
        // With stoppingDistance 0 the speed stays full until the remaining distance is within
        // kArrived.
        if (stoppingDistance > 0 && remaining < stoppingDistance) factor = remaining / stoppingDistance;
    }
    return dir * (speed * factor);
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!Engine::Exists()) return false;
    NavMeshHit hit;
    return Engine::Current().Subsystem<NavigationSystem>().SamplePosition(nextPosition, hit, kWarpDistance,
                                                                          areaMask);
}

}  // namespace Korvane::Platform
