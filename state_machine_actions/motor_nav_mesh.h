// The navigation actions: walking a character to a point or an object by path, and wandering. Both plan on
// the navigation mesh through the controller's agent; neither stops the agent when its state is left.
#pragma once

#include "platform/nav/nav_mesh.h"
#include "state_machine_actions/motor_movement.h"

namespace Korvane::Scripts::StateMachineActions {

// The shared base of the two navigation actions; content cannot make it.
class MotorNavMesh : public MotorMovement {
public:
    static void Reflect(Platform::TypeBuilder<MotorNavMesh>& type);
    ~MotorNavMesh() override = 0;

    Platform::FsmFloat speed = 10.f;
    Platform::FsmFloat angularSpeed = 120.f;
    Platform::FsmFloat arriveDistance = 0.2f;
    Platform::FsmBool stopOnTaskEnd = true;
    Platform::FsmBool updateRotation = true;  // accepted and ignored

    virtual bool SetDestination(Platform::Vector3 point);
    virtual void SetPosition(Platform::Vector3 point);
    virtual void UpdateRotation(bool /*update*/) {}
    virtual bool HasPath();
    virtual Platform::Vector3 Velocity();
    // A pending path counts as infinitely far; no path counts as 0, so an idle character has arrived.
    virtual bool HasArrived();
    virtual void Stop();
    // A mesh point within twice the character's current height of `point`.
    bool SamplePosition(Platform::Vector3 point);

    // Planned from the owner's position; +infinity when no path can be planned, so a destination that cannot
    // be reached is never shorter than a limit.
    float PlannedPathLength(Platform::Vector3 destination, Platform::NavMeshPath& path) const;

protected:
    // Speeds applied when set; false (with the action finished) without a controller.
    bool BaseEnter();
    Platform::Vector3 OwnerPosition() const;
};

class MotorAgentMoveToLocation final : public MotorNavMesh {
public:
    static void Reflect(Platform::TypeBuilder<MotorAgentMoveToLocation>& type);
    void Reset() override { calculatePathOnce = false; }

    Platform::FsmVector3 targetPosition;
    Platform::FsmSceneObject targetSceneObject;
    Platform::FsmFloat maxPathLength;
    Platform::FsmBool calculatePathOnce = true;
    Platform::FsmBool everyFrame = false;

    Platform::Vector3 Destination() const { return _destination; }

protected:
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override;

private:
    void MoveStep();

    Platform::NavMeshPath _path;
    Platform::Vector3 _destination{0.f};
    bool _pathLengthCalculated = false;
};

class MotorWander final : public MotorNavMesh {
public:
    static void Reflect(Platform::TypeBuilder<MotorWander>& type);
    void Reset() override;

    Platform::FsmFloat minWanderDistance = 20.f;
    Platform::FsmFloat maxWanderDistance = 20.f;
    Platform::FsmSceneObject wanderAroundTarget;
    Platform::FsmVector3 wanderAroundPosition;
    Platform::FsmFloat minWanderAroundRadius = 2.f;
    Platform::FsmFloat maxWanderAroundRadius = 10.f;
    Platform::FsmFloat maxWanderPathLength = 15.f;
    Platform::FsmBool calculatePathOnce = true;
    Platform::FsmFloat wanderRate = 2.f;  // read by designers' tools only
    Platform::FsmFloat minPauseDuration = 0.f;
    Platform::FsmFloat maxPauseDuration = 0.f;
    Platform::FsmInt targetRetries = 1;
    Platform::FsmEvent onDestinationReachedEvent;

    float pauseTime = 0;
    float destinationReachTime = 0;
    bool destinationOnceSettled = false;
    float pathLength = 0;

protected:
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override;

private:
    bool TryDestination();
    bool InWanderRing(Platform::Vector3 candidate) const;

    Platform::NavMeshPath path;
    bool _pathLengthCalculated = false;
};

}  // namespace Korvane::Scripts::StateMachineActions
