/*
 * Keeps a duplicate-free list of motors and moves each runnable one when the physics motor phase
 * arrives, using the fixed step length.
 */
#include "platform/motor/motor_system.h"

#include <algorithm>
#include <cmath>

#include "platform/motor/character_motor.h"
#include "platform/time/time.h"

namespace Korvane::Platform {

void MotorSystem::OnPhase(FramePhase phase) {
    if (phase == FramePhase::PhysicsMotors) Simulate(Time::fixedDeltaTime());
}

void MotorSystem::Add(CharacterMotor& motor) {
    const Ref<CharacterMotor> ref{&motor};
    if (std::find(_motors.begin(), _motors.end(), ref) == _motors.end()) _motors.push_back(ref);
}

void MotorSystem::Remove(CharacterMotor& motor) {
    const Ref<CharacterMotor> ref{&motor};
    std::erase(_motors, ref);
}

void MotorSystem::Simulate(float deltaTime) {
    // The test is written as !(x > 0) so that a NaN step is refused along with zero and negative
    // ones. A time scale of 0 stops the pass too.
    if (!(deltaTime > 0) || !std::isfinite(deltaTime) || !(Time::timeScale() > 0)) return;
    std::erase_if(_motors, [](const Ref<CharacterMotor>& m) { return !m; });
    _pass.assign(_motors.begin(), _motors.end());
    for (const Ref<CharacterMotor>& ref : _pass) {
        CharacterMotor* motor = ref.Get();
        // Tested at each motor's turn, because an earlier Move in the same pass may have disabled
        // or destroyed this one.
        if (motor == nullptr || !motor->HasStarted() || !motor->isActiveAndEnabled()) continue;
        Engine::Guard("CharacterMotor.Move", [&] { motor->Move(deltaTime); });
    }
}

}  // namespace Korvane::Platform
