// Runs every enabled, started character motor's Move once after each physics step (FramePhase::PhysicsMotors:
// after the step's simulation and contact notices, before the end-of-step waits), in enable order.
#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"

namespace Korvane::Platform {

class CharacterMotor;

class MotorSystem final : public EngineSubsystem {
public:
    void OnPhase(FramePhase phase) override;
    void Add(CharacterMotor& motor);
    void Remove(CharacterMotor& motor);
    // One simulation step of every motor; nothing runs for a step that is not positive.
    void Simulate(float deltaTime);
    std::size_t Count() const { return _motors.size(); }

private:
    std::vector<Ref<CharacterMotor>> _motors;  // enable order
    std::vector<Ref<CharacterMotor>> _pass;    // the list as a step began, so changes wait for the next step
};

}  // namespace Korvane::Platform
