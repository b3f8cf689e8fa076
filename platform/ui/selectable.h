// Controls the pointer can press: buttons, toggles and sliders.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/ui/pointer_handler.h"

namespace Korvane::Platform {

class Selectable : public Behaviour, public IPointerHandler {
public:
    bool interactable = true;

    // Active, enabled, interactable, and no enclosing canvas group locks it.
    bool IsInteractable() const;
};

class Button final : public Selectable {
public:
    SceneEvent<> onClick;

    // What a tap does once it has landed here: fires onClick when interactable. True when it fired.
    bool Click();
    void OnPointerClick(const PointerEventData& data) override;
};

class Toggle final : public Selectable {
public:
    SceneEvent<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Fires onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { _isOn = on; }
    void OnPointerClick(const PointerEventData& data) override;

private:
    bool _isOn = true;
};

class Slider final : public Selectable {
public:
    SceneEvent<float> onValueChanged;
    bool wholeNumbers = false;

    float minValue() const { return _minValue; }
    float maxValue() const { return _maxValue; }
    float value() const { return _value; }
    // Changing a bound pulls the value inside it (and notifies, as a value change would).
    void SetMinValue(float value);
    void SetMaxValue(float value);
    // Clamped to the bounds (rounded with wholeNumbers); fires onValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;  // 0 when the bounds coincide
    void SetNormalizedValue(float t);

    // Pointer presses and drags set the value from the pointer's place along the slider, left to right.
    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

private:
    float Clamped(float value) const;
    void SetFromPointer(Vector2 position);
    float _minValue = 0;
    float _maxValue = 1;
    float _value = 0;
};

}  // namespace Korvane::Platform
