/*
 * Turns pointer events on screen elements into virtual axis and button state. A press centres the
 * stick, drags deflect it, and release or disabling centres it again; a button is held from press
 * to release or disabling.
 */
#include "platform/ui/on_screen_controls.h"

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"

namespace Korvane::Platform {

void OnScreenStick::Write(Vector2 value) {
    VirtualInput::SetAxis(horizontalAxisName, value.x);
    VirtualInput::SetAxis(verticalAxisName, value.y);
}

void OnScreenStick::OnPointerDown(const PointerEventData& /*data*/) {
    Write(Vector2{0.f});
}

void OnScreenStick::OnDrag(const PointerEventData& data) {
    if (movementRange <= 0) return;
    Vector2 offset = data.position - data.pressPosition;
    const float length = glm::length(offset);
    // Past the range the offset is shortened with its direction kept: at a range of 50, a drag of
    // (60, 80) has length 100, becomes (30, 40) and is written as (0.6, 0.8).
    if (length > movementRange) offset *= movementRange / length;
    Write(offset / movementRange);
}

void OnScreenStick::OnPointerUp(const PointerEventData& /*data*/) {
    Write(Vector2{0.f});
}

// Only an input state that exists is reset: a teardown must not bring one up.
void OnScreenStick::OnDisable() {
    if (Engine::Current().FindSubsystem<InputSystem>() != nullptr) Write(Vector2{0.f});
}

void OnScreenButton::OnPointerDown(const PointerEventData& /*data*/) {
    VirtualInput::PressButton(buttonName);
}
void OnScreenButton::OnPointerUp(const PointerEventData& /*data*/) {
    VirtualInput::ReleaseButton(buttonName);
}
void OnScreenButton::OnDisable() {
    if (Engine::Current().FindSubsystem<InputSystem>() != nullptr) VirtualInput::ReleaseButton(buttonName);
}

}  // namespace Korvane::Platform
