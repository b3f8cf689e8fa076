/*
 * Walks a character along a path planned by a NavMeshAgent while the motor does the actual moving.
 * MoveToLocation hands the goal to the agent; at each Move, PathFollowing turns the agent's
 * desired velocity into a movement direction before the base class performs the step. After the
 * late update SyncNavMeshAgent copies the motor's state back, so the agent plans from where the
 * character really is. Without an agent the path methods do nothing and the character remains an
 * ordinary motor.
 */
#include "characters/custom_agent_character.h"

#include <algorithm>

#include "platform/math/mathf.h"
#include "platform/nav/nav_mesh_agent.h"

namespace Korvane::Scripts::Characters {

using Platform::MovementMode;
using Platform::NavMeshAgent;
using Platform::Vector3;

void CustomAgentCharacter::Reflect(Platform::TypeBuilder<CustomAgentCharacter>& type) {
    type.Field("_autoBraking", &CustomAgentCharacter::_autoBraking)
        .Field("_brakingDistance", &CustomAgentCharacter::_brakingDistance)
        .Field("_stoppingDistance", &CustomAgentCharacter::_stoppingDistance)
        .Field("_halfMovementDirection", &CustomAgentCharacter::_halfMovementDirection)
        .Method("MoveToLocation", &CustomAgentCharacter::MoveToLocation)
        .Method("StopMovement", &CustomAgentCharacter::StopMovement)
        .Method("HasPath", &CustomAgentCharacter::HasPath)
        .Method("IsPathFollowing", &CustomAgentCharacter::IsPathFollowing);
}
KORVANE_REGISTER_COMPONENT(CustomAgentCharacter, Platform::CharacterMotor);

// The field is kept even when there is no agent, since brakingRatio reads it as well.
void CustomAgentCharacter::SetAutoBraking(bool value) {
    _autoBraking = value;
    if (NavMeshAgent* agent = GetNavMeshAgent()) agent->autoBraking = value;
}

// Not forwarded to the agent: this distance shapes the motor's slowdown through brakingRatio.
void CustomAgentCharacter::SetBrakingDistance(float value) {
    _brakingDistance = std::max(kMinBrakingDistance, value);
}

void CustomAgentCharacter::SetStoppingDistance(float value) {
    _stoppingDistance = std::max(0.f, value);
    if (NavMeshAgent* agent = GetNavMeshAgent()) agent->stoppingDistance = _stoppingDistance;
}

// Scales speed near the goal: with a braking distance of 2, 1 unit left gives 0.5. At 0.1 left the
// quotient 0.05 is raised to 0.1, so the character keeps creeping instead of stalling short of the
// goal.
float CustomAgentCharacter::brakingRatio() const {
    if (!_autoBraking || !HasPath()) return 1.f;
    // Content may carry a braking distance below the floor; the floor keeps the division finite.
    return Platform::Mathf::Clamp(remainingDistance() / std::max(kMinBrakingDistance, _brakingDistance), 0.1f,
                                  1.f);
}

// Also 0 without an agent, so a 0 alone does not prove arrival; HasPath tells the cases apart.
float CustomAgentCharacter::remainingDistance() const {
    const NavMeshAgent* agent = GetNavMeshAgent();
    return agent ? agent->remainingDistance() : 0.f;
}

bool CustomAgentCharacter::pathPending() const {
    const NavMeshAgent* agent = GetNavMeshAgent();
    return agent && agent->pathPending();
}

// Shares the cached lookup of the const overload; the cast merely gives back the non-const access
// that this non-const caller is entitled to.
NavMeshAgent* CustomAgentCharacter::GetNavMeshAgent() {
    return const_cast<NavMeshAgent*>(static_cast<const CustomAgentCharacter*>(this)->GetNavMeshAgent());
}

// Looks once and remembers a failure too, which spares a component search on each call. An agent
// added after the first call is therefore not found.
const NavMeshAgent* CustomAgentCharacter::GetNavMeshAgent() const {
    if (!_agentLooked) {
        _agentLooked = true;
        _agent = GetComponent<NavMeshAgent>();
    }
    return _agent.Get();
}

void CustomAgentCharacter::Awake() {
    CharacterMotor::Awake();
    // The setters enforce these limits, but values loaded into the fields bypass them, so they are
    // applied again here before the agent receives them.
    _brakingDistance = std::max(kMinBrakingDistance, _brakingDistance);
    _stoppingDistance = std::max(0.f, _stoppingDistance);
    if (NavMeshAgent* agent = GetNavMeshAgent()) {
        agent->autoBraking = _autoBraking;
        agent->stoppingDistance = _stoppingDistance;
        // The motor owns the transform. With these left on, the agent would move and turn the
        // character as well, and the two would fight over it.
        agent->updatePosition = false;
        agent->updateRotation = false;
        agent->updateUpAxis = false;
        agent->nextPosition = GetPosition();
    }
}

bool CustomAgentCharacter::HasPath() const {
    const NavMeshAgent* agent = GetNavMeshAgent();
    return agent && agent->hasPath();
}

// A stopped agent keeps its path, so HasPath can be true while this is false.
bool CustomAgentCharacter::IsPathFollowing() const {
    const NavMeshAgent* agent = GetNavMeshAgent();
    return agent && agent->hasPath() && !agent->isStopped;
}

// Distance is measured in the plane across the up vector: a point 3 units straight above the
// character counts as already reached whenever the stopping distance is above 0.
void CustomAgentCharacter::MoveToLocation(Vector3 point) {
    const Vector3 toPoint = Platform::ProjectOnPlane(point - GetPosition(), GetUpVector());
    if (Platform::SqrMagnitude(toPoint) < _stoppingDistance * _stoppingDistance) return;
    if (NavMeshAgent* agent = GetNavMeshAgent()) agent->SetDestination(point);
}

void CustomAgentCharacter::StopMovement() {
    if (NavMeshAgent* agent = GetNavMeshAgent()) agent->ResetPath();
    // Dropping the path is not enough, because the direction PathFollowing set last would remain
    // as movement input.
    SetMovementDirection(Vector3(0.f));
}

void CustomAgentCharacter::SetPosition(Vector3 position, bool updateGround) {
    // The agent keeps a position of its own and has to jump along, or it would go on planning from
    // the old place.
    if (NavMeshAgent* agent = GetNavMeshAgent()) agent->Warp(position);
    CharacterMotor::SetPosition(position, updateGround);
}

void CustomAgentCharacter::OnMovementModeChanged(MovementMode prevMode, int prevCustomMode) {
    CharacterMotor::OnMovementModeChanged(prevMode, prevCustomMode);
    // Mode None discards the path instead of pausing it, so leaving that mode later needs a new
    // MoveToLocation.
    if (GetMovementMode() == MovementMode::None) StopMovement();
}

// The direction has to be set before the base step, or the character would steer by the previous
// step's path.
void CustomAgentCharacter::Move(float deltaTime) {
    PathFollowing();
    CharacterMotor::Move(deltaTime);
}

void CustomAgentCharacter::OnLateUpdate() {
    CharacterMotor::OnLateUpdate();
    // Runs after the base late update so that the agent receives the position and velocity the
    // motor ended with.
    SyncNavMeshAgent();
}

// Overwrites the movement direction while a path is followed, and leaves it alone otherwise, so
// direct input works when there is no path.
void CustomAgentCharacter::PathFollowing() {
    if (GetMovementMode() == MovementMode::None || !IsPathFollowing()) return;
    NavMeshAgent& agent = *GetNavMeshAgent();
    // The agent consumes corners by where it thinks the character is: keep that current inside the step.
    agent.nextPosition = GetPosition();
    if (agent.remainingDistance() <= _stoppingDistance) {
        StopMovement();
        return;
    }
    Vector3 v = Platform::ProjectOnPlane(agent.desiredVelocity(), GetUpVector()) * brakingRatio();
    // A zero desired velocity (a speed of 0, the agent on its corner) has no direction: it stays zero.
    const Vector3 direction = Platform::SafeNormalize(v);
    // Braking may not push the speed below the analog minimum: a desired speed of 4 at ratio 0.1
    // gives 0.4, which a minimum of 1 raises to 1.
    if (Platform::SqrMagnitude(v) < minAnalogWalkSpeed * minAnalogWalkSpeed)
        v = direction * minAnalogWalkSpeed;
    const float cap = _halfMovementDirection ? 0.5f : 1.f;
    // The cap limits the length of the input, it does not halve it: with _halfMovementDirection a
    // modifier of 0.8 becomes 0.5, while 0.3 stays 0.3.
    SetMovementDirection(direction * Platform::Mathf::Clamp(ComputeAnalogInputModifier(v), 0.f, cap));
}

// The motor is the source of these values. Speed, acceleration, radius or height set directly on
// the agent are overwritten at the next late update.
void CustomAgentCharacter::SyncNavMeshAgent() {
    NavMeshAgent* agent = GetNavMeshAgent();
    if (!agent) return;
    agent->angularSpeed = rotationRate;
    agent->speed = GetMaxSpeed();
    agent->acceleration = GetMaxAcceleration();
    agent->velocity = GetVelocity();
    agent->nextPosition = GetPosition();
    agent->radius = GetRadius();
    // Follows the crouch state, so the agent's height matches the character's current posture.
    agent->height = IsCrouched() ? crouchedHeight : GetHeight();
}

}  // namespace Korvane::Scripts::Characters
