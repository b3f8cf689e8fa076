// A motor that can walk to a point: the navigation agent on the same object only plans; each simulation step
// this character turns the agent's desired velocity into the motor's movement direction, and each late update
// it copies the motor's state back into the agent. The player inherits it and never gives it a destination.
#pragma once

#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/motor/character_motor.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {
class NavMeshAgent;
}

namespace Korvane::Scripts::Characters {

class CustomAgentCharacter : public Platform::CharacterMotor {
public:
    static constexpr float kMinBrakingDistance = 0.0001f;

    static void Reflect(Platform::TypeBuilder<CustomAgentCharacter>& type);

    bool autoBraking() const { return _autoBraking; }
    void SetAutoBraking(bool value);
    float brakingDistance() const { return _brakingDistance; }
    void SetBrakingDistance(float value);
    // clamp(remaining / brakingDistance, 0.1, 1) with auto-braking and a path, else 1.
    float brakingRatio() const;
    float stoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float value);
    bool halfMovementDirection() const { return _halfMovementDirection; }
    void SetHalfMovementDirection(bool value) { _halfMovementDirection = value; }
    float remainingDistance() const;
    bool pathPending() const;

    Platform::NavMeshAgent* GetNavMeshAgent();
    const Platform::NavMeshAgent* GetNavMeshAgent() const;
    // Copies the motor's speeds, pose and size into the agent (every late update).
    void SyncNavMeshAgent();
    bool HasPath() const;
    bool IsPathFollowing() const;
    // Plans to the point unless it lies within the stopping distance across the ground.
    void MoveToLocation(Platform::Vector3 point);
    void StopMovement();
    void SetPosition(Platform::Vector3 position, bool updateGround = false) override;

    bool _autoBraking = true;
    float _brakingDistance = 2.f;
    float _stoppingDistance = 1.f;
    bool _halfMovementDirection = false;

protected:
    void Awake() override;
    void OnMovementModeChanged(Platform::MovementMode prevMode, int prevCustomMode) override;
    void Move(float deltaTime) override;
    void OnLateUpdate() override;
    virtual void PathFollowing();

private:
    mutable Platform::Ref<Platform::NavMeshAgent> _agent;
    mutable bool _agentLooked = false;
};

}  // namespace Korvane::Scripts::Characters
