/*
 * Sends a character along navigation mesh paths, either to a given point or object or to random
 * points around its owner. MotorNavMesh wraps the controller: the actions ask for a move with
 * SetDestination and poll HasArrived in later updates. Both actions can first plan a path just to
 * measure it, and refuse a destination whose path is longer than a limit. With calculatePathOnce,
 * _pathLengthCalculated turns that measuring off after the first path within the limit, and OnExit
 * turns it on again for the next visit.
 */
#include "state_machine_actions/motor_nav_mesh.h"

#include <limits>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/random/random.h"
#include "platform/time/time.h"

namespace Korvane::Scripts::StateMachineActions {

using Characters::MainCharacterController;
using Platform::NavMesh;
using Platform::Vector3;

namespace {
// A gone object yields the origin, which looks like any real position, so callers must test
// `alive` before they use the result.
Vector3 PositionOf(const Platform::FsmSceneObject& field, bool& alive) {
    Platform::SceneObject* object = field.Value().Get();
    alive = object != nullptr;
    return alive ? object->transform().position() : Vector3(0.f);
}
}  // namespace

void MotorNavMesh::Reflect(Platform::TypeBuilder<MotorNavMesh>& type) {
    type.Field("speed", &MotorNavMesh::speed)
        .Field("angularSpeed", &MotorNavMesh::angularSpeed)
        .Field("arriveDistance", &MotorNavMesh::arriveDistance)
        .Field("stopOnTaskEnd", &MotorNavMesh::stopOnTaskEnd)
        .Field("updateRotation", &MotorNavMesh::updateRotation);
}

MotorNavMesh::~MotorNavMesh() = default;

bool MotorNavMesh::BaseEnter() {
    MainCharacterController* controller = Controller();
    if (controller == nullptr) {
        Finish();
        return false;
    }
    // An unset speed keeps what the controller has. A set one is written to the controller itself
    // and is not put back when the state is left.
    if (!speed.IsNone()) controller->maxWalkSpeed = speed.Value();
    if (!angularSpeed.IsNone()) controller->rotationRate = angularSpeed.Value();
    return true;
}

// Measured from Owner() and not from the target in sceneObject; planned path lengths and wander
// offsets both start here.
Vector3 MotorNavMesh::OwnerPosition() const {
    Platform::SceneObject* owner = Owner().Get();
    return owner != nullptr ? owner->transform().position() : Vector3(0.f);
}

bool MotorNavMesh::SetDestination(Vector3 point) {
    MainCharacterController* controller = Controller();
    if (controller == nullptr) return false;
    controller->MoveToLocation(point);
    // True means that a controller took the request, not that a path to the point exists.
    return true;
}

void MotorNavMesh::SetPosition(Vector3 point) {
    if (MainCharacterController* controller = Controller()) controller->SetPosition(point, false);
}

bool MotorNavMesh::HasPath() {
    MainCharacterController* controller = Controller();
    // The strict comparison makes this the counterpart of HasArrived: with arriveDistance 0.2, a
    // remaining 0.2 has arrived and no longer counts as having a path.
    return controller != nullptr && controller->HasPath() &&
           controller->remainingDistance() > arriveDistance.Value();
}

Vector3 MotorNavMesh::Velocity() {
    MainCharacterController* controller = Controller();
    return controller != nullptr ? controller->GetVelocity() : Vector3(0.f);
}

bool MotorNavMesh::HasArrived() {
    MainCharacterController* controller = Controller();
    if (controller == nullptr) return false;
    // Until the new path is ready, the remaining distance need not belong to it, so an update
    // right after SetDestination could take the old value for an arrival. Infinity fails the test
    // against any finite arriveDistance.
    const float remaining =
        controller->pathPending() ? std::numeric_limits<float>::infinity() : controller->remainingDistance();
    return remaining <= arriveDistance.Value();
}

void MotorNavMesh::Stop() {
    MainCharacterController* controller = Controller();
    if (controller != nullptr && controller->HasPath()) controller->StopMovement();
}

bool MotorNavMesh::SamplePosition(Vector3 point) {
    MainCharacterController* controller = Controller();
    if (controller == nullptr) return false;
    Platform::NavMeshHit hit;
    // Only the yes or no is used; the nearest mesh point in `hit` is dropped, and callers move to
    // their own point. A character of height 2 accepts points up to 4 away from the mesh.
    return NavMesh::SamplePosition(point, hit, 2.f * controller->GetHeight(), NavMesh::AllAreas);
}

float MotorNavMesh::PlannedPathLength(Vector3 destination, Platform::NavMeshPath& plannedPath) const {
    if (!NavMesh::CalculatePath(OwnerPosition(), destination, NavMesh::AllAreas, plannedPath))
        return std::numeric_limits<float>::infinity();
    return NavMesh::PathLength(plannedPath);
}

// ---- MotorAgentMoveToLocation ----

void MotorAgentMoveToLocation::Reflect(Platform::TypeBuilder<MotorAgentMoveToLocation>& type) {
    type.Field("targetPosition", &MotorAgentMoveToLocation::targetPosition)
        .Field("targetSceneObject", &MotorAgentMoveToLocation::targetSceneObject)
        .Field("maxPathLength", &MotorAgentMoveToLocation::maxPathLength)
        .Field("calculatePathOnce", &MotorAgentMoveToLocation::calculatePathOnce)
        .Field("everyFrame", &MotorAgentMoveToLocation::everyFrame);
}

void MotorAgentMoveToLocation::OnEnter() {
    if (!BaseEnter()) return;
    _path = Platform::NavMeshPath{};
    MoveStep();
    // Without everyFrame the action ends once the move is requested, not on arrival, and the agent
    // walks on by itself.
    if (!everyFrame.Value()) Finish();
}

void MotorAgentMoveToLocation::MoveStep() {
    Vector3 destination = targetPosition.Value();
    // A set object takes precedence over targetPosition, even when the object is gone.
    if (!targetSceneObject.IsNone()) {
        bool alive = false;
        destination = PositionOf(targetSceneObject, alive);
        if (!alive) return;  // a gone target gives no destination; the update finishes the action
    }
    // A limit of 0 or less turns the length check off.
    if (maxPathLength.Value() > 0 && !_pathLengthCalculated) {
        _path.ClearCorners();
        // A refused destination leaves the agent's current move and _destination as they were, and
        // is measured again on the next step. With a limit of 15, a path of 18 is refused; once
        // the target comes within 12 it is accepted, and with calculatePathOnce later destinations
        // go unmeasured for the rest of the visit.
        if (PlannedPathLength(destination, _path) > maxPathLength.Value()) return;
        if (calculatePathOnce.Value()) _pathLengthCalculated = true;
    }
    _destination = destination;
    SetDestination(destination);
}

void MotorAgentMoveToLocation::OnUpdate() {
    const bool targetGone = !targetSceneObject.IsNone() && !targetSceneObject.Value();
    // Arrival is tested before MoveStep, which would request the move again. With stopOnTaskEnd
    // off, arrival is not tested and the target is followed until the state is left; a gone target
    // then only pauses the following.
    if (targetGone || (stopOnTaskEnd.Value() && HasArrived())) {
        if (stopOnTaskEnd.Value()) Finish();
        return;
    }
    MoveStep();
}

void MotorAgentMoveToLocation::OnExit() {
    _pathLengthCalculated = false;
}

// ---- MotorWander ----

void MotorWander::Reflect(Platform::TypeBuilder<MotorWander>& type) {
    type.Field("minWanderDistance", &MotorWander::minWanderDistance)
        .Field("maxWanderDistance", &MotorWander::maxWanderDistance)
        .Field("wanderAroundTarget", &MotorWander::wanderAroundTarget)
        .Field("wanderAroundPosition", &MotorWander::wanderAroundPosition)
        .Field("minWanderAroundRadius", &MotorWander::minWanderAroundRadius)
        .Field("maxWanderAroundRadius", &MotorWander::maxWanderAroundRadius)
        .Field("maxWanderPathLength", &MotorWander::maxWanderPathLength)
        .Field("calculatePathOnce", &MotorWander::calculatePathOnce)
        .Field("wanderRate", &MotorWander::wanderRate)
        .Field("minPauseDuration", &MotorWander::minPauseDuration)
        .Field("maxPauseDuration", &MotorWander::maxPauseDuration)
        .Field("targetRetries", &MotorWander::targetRetries)
        .Field("onDestinationReachedEvent", &MotorWander::onDestinationReachedEvent);
}

void MotorWander::Reset() {
    // These assignments give default-constructed values, not the initializers of the header, such
    // as 20 for the wander distances. The fields inherited from MotorNavMesh are left alone.
    minWanderDistance = {};
    maxWanderDistance = {};
    minWanderAroundRadius = {};
    maxWanderAroundRadius = {};
    wanderRate = {};
    minPauseDuration = {};
    maxPauseDuration = {};
    targetRetries = {};
    wanderAroundTarget = {};
    wanderAroundPosition = {};
    onDestinationReachedEvent = {};
    calculatePathOnce = false;  // maxWanderPathLength keeps its value
}

void MotorWander::OnEnter() {
    path = Platform::NavMeshPath{};
    // A destination settled in an earlier visit is not this visit's arrival.
    destinationOnceSettled = false;
}

void MotorWander::OnUpdate() {
    // A character without a path counts as arrived, so the first update of an idle character
    // already goes on to choose a destination.
    if (!HasArrived()) return;
    // destinationOnceSettled tells a real arrival from that idle start. With stopOnTaskEnd a visit
    // therefore covers one destination: choose, walk, send the event, finish.
    if (stopOnTaskEnd.Value() && destinationOnceSettled) {
        destinationOnceSettled = false;
        SendEvent(onDestinationReachedEvent);
        Finish();
        return;
    }
    if (maxPauseDuration.Value() <= 0) {
        TryDestination();
        return;
    }
    const auto now = static_cast<float>(Platform::Time::time());
    // -1 means that no pause is running, and is set only after a destination was chosen. Both
    // times start at 0, so the very first arrival skips this draw and chooses at once.
    if (destinationReachTime == -1.f) {
        destinationReachTime = now;
        pauseTime = Platform::Random::Range(minPauseDuration.Value(), maxPauseDuration.Value());
    }
    // If every try fails, the reach time stays, so the next update tries again without a new
    // pause. Reached at 10 with a pause of 3, the first try comes at 13 and repeats on each update
    // until one succeeds.
    if (now >= destinationReachTime + pauseTime && TryDestination()) destinationReachTime = -1.f;
}

bool MotorWander::TryDestination() {
    const int retries = targetRetries.Value();
    // With targetRetries at 0 no candidate is tried and the result is false.
    for (int attempt = 0; attempt < retries; ++attempt) {
        // The vector lies inside the sphere and is not normalized, so `distance` is the farthest
        // offset, not the exact one: a vector of length 0.5 with distance 20 gives a point 10
        // away.
        const Vector3 direction = Platform::Random::insideUnitSphere();
        const float distance = Platform::Random::Range(minWanderDistance.Value(), maxWanderDistance.Value());
        const Vector3 candidate = OwnerPosition() + direction * distance;
        if (maxWanderPathLength.Value() > 0 && !_pathLengthCalculated) {
            pathLength = 0;
            pathLength = PlannedPathLength(candidate, path);
            // The flag depends on length alone, before the mesh and ring tests. Afterwards
            // pathLength keeps the value that passed, say 12 against a limit of 15, so later
            // candidates of this visit pass the length test below unmeasured.
            if (pathLength <= maxWanderPathLength.Value() && calculatePathOnce.Value())
                _pathLengthCalculated = true;
        }
        if (SamplePosition(candidate) && InWanderRing(candidate) &&
            pathLength <= maxWanderPathLength.Value()) {
            SetDestination(candidate);
            destinationOnceSettled = true;
            return true;
        }
    }
    return false;
}

bool MotorWander::InWanderRing(Vector3 candidate) const {
    bool targetAlive = false;
    const Vector3 targetPosition = PositionOf(wanderAroundTarget, targetAlive);
    const Vector3 aroundPosition = wanderAroundPosition.Value();
    // A zero position stands for no position, so the world origin cannot serve as a centre by
    // position; an object standing there can.
    if (!targetAlive && aroundPosition == Vector3(0.f)) return true;
    const Vector3 centre = targetAlive ? targetPosition : aroundPosition;
    const float distance = Platform::Distance(candidate, centre);
    // The radii are halved, so they work as diameters: the defaults 2 and 10 accept distances from
    // 1 to 5, both ends included.
    return distance >= minWanderAroundRadius.Value() * 0.5f &&
           distance <= maxWanderAroundRadius.Value() * 0.5f;
}

void MotorWander::OnExit() {
    _pathLengthCalculated = false;
}

// The base is registered too, since its Reflect holds the five fields that both actions inherit.
KORVANE_REGISTER_FSM_ACTION(MotorNavMesh, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(MotorAgentMoveToLocation, MotorNavMesh);
KORVANE_REGISTER_FSM_ACTION(MotorWander, MotorNavMesh);

}  // namespace Korvane::Scripts::StateMachineActions
