// On-screen sticks and buttons: interface elements that write the virtual axes and buttons game code reads
// through Input. They need a graphic on their object (or below it) for the pointer to land on.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/pointer_handler.h"

namespace Korvane::Platform {

class OnScreenStick final : public Behaviour, public IPointerHandler {
public:
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    float movementRange = 50;  // pixels of drag for a full deflection

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

    static void Reflect(TypeBuilder<OnScreenStick>& type) {
        type.Field("horizontalAxisName", &OnScreenStick::horizontalAxisName)
            .Field("verticalAxisName", &OnScreenStick::verticalAxisName)
            .Field("movementRange", &OnScreenStick::movementRange);
    }

protected:
    void OnDisable() override;

private:
    void Write(Vector2 value);
};

class OnScreenButton final : public Behaviour, public IPointerHandler {
public:
    std::string buttonName = "Jump";

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

    static void Reflect(TypeBuilder<OnScreenButton>& type) {
        type.Field("buttonName", &OnScreenButton::buttonName);
    }

protected:
    void OnDisable() override;
};

}  // namespace Korvane::Platform
