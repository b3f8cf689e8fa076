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
    StateMachines,  // state machines' per-step and per-frame actions, after behaviours' own calls
    Physics,        // PhysicsWorld: transforms pushed, simulated, contacts (PhysicsSimulate, PhysicsContacts)
    Motor,          // character motors sweep against the stepped world (PhysicsMotors)
    Navigation,     // agents follow their paths after behaviours and state machines chose them (Update)
    Streams,        // StreamSystem: stream ticks and timers (PhysicsFixedUpdate ... Timers)
    Animation,      // clip player (Animation)
    Tweens,         // TweenSystem (PhysicsTweens, Tweens)
    Render,         // RenderSystem: render notices (Render)
    Count,
};

}  // namespace Korvane::Platform
