// Where each engine subsystem runs within a frame phase. Every subsystem that hooks frame phases has one
// place here; within a phase they run top to bottom, whatever order they were first used in. Placing a new
// subsystem: one line below, and in its class `static constexpr SubsystemSlot kSlot = SubsystemSlot::Name;`.
// A subsystem that overrides OnPhase without a place does not compile.
#pragma once

#include <cstdint>

namespace Korvane::Platform {

enum class SubsystemSlot : std::uint8_t {
    Assets,         // AssetLoader: completed loads handed over (HandOver)
    Input,          // InputSystem: the frame's input latched (Input)
    Ui,             // UiSystem: pointer routing (StartPass)
    StateMachines,  // StateMachines: actions' per-step and per-frame calls, after behaviours' own (PhysicsFixedUpdate, Update)
    Physics,        // PhysicsWorld: transforms pushed, simulated, contacts (PhysicsSimulate, PhysicsContacts)
    Motor,          // MotorSystem: character motors sweep against the stepped world (PhysicsMotors)
    Navigation,     // NavigationSystem: no phase of its own; builds and plans inside the caller's call
    Streams,        // StreamSystem: stream ticks and timers (PhysicsFixedUpdate ... Timers)
    Animation,      // AnimationSystem: clip time, clip events and end callbacks (Animation)
    Particles,      // ParticleSystems: plays advance on their clock (Render), before the render notices
    Tweens,         // TweenSystem (PhysicsTweens, Tweens)
    Render,         // RenderSystem: render notices (Render)
    Count,
};

}  // namespace Korvane::Platform
