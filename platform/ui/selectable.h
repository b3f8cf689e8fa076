// Controls the pointer can press: buttons, toggles and sliders.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/pointer_handler.h"

namespace Korvane::Platform {

class Selectable : public Behaviour, public IPointerHandler {
public:
    bool interactable = true;

    // Active, enabled, interactable, and no enclosing canvas group locks it.
    bool IsInteractable() const;

    static void Reflect(TypeBuilder<Selectable>& type) {
        type.Field("interactable", &Selectable::interactable);
    }
};

class Button final : public Selectable {
public:
    SceneEvent<> onClick;

    // What a tap does once it has landed here: fires onClick when interactable. True when it fired.
    bool Click();
    void OnPointerClick(const PointerEventData& data) override;

    static void Reflect(TypeBuilder<Button>& type) {
        type.Field("onClick", &Button::onClick).Method("Click", &Button::Click);
    }
};

class Toggle final : public Selectable {
public:
    SceneEvent<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Fires onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { _isOn = on; }
    void OnPointerClick(const PointerEventData& data) override;

    static void Reflect(TypeBuilder<Toggle>& type) {
        type.Field("isOn", &Toggle::_isOn)
            .Field("onValueChanged", &Toggle::onValueChanged)
            .Method("SetIsOn", &Toggle::SetIsOn);
    }

private:
    bool _isOn = true;
};

class Slider final : public Selectable {
public:
    SceneEvent<float> onValueChanged;
    bool wholeNumbers = false;

    float minValue() const { return _minValue; }
    float maxValue() const { return _maxValue; }
    // Read inside the bounds, whatever order content set value and bounds in.
    float value() const { return Clamped(_value); }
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

    // Bounds and value are read raw so their order in a file does not matter.
    static void Reflect(TypeBuilder<Slider>& type) {
        type.Field("minValue", &Slider::_minValue)
            .Field("maxValue", &Slider::_maxValue)
            .Field("wholeNumbers", &Slider::wholeNumbers)
            .Field("value", &Slider::_value)
            .Field("onValueChanged", &Slider::onValueChanged)
            .Method("SetValue", &Slider::SetValue);
    }

private:
    float Clamped(float value) const;
    void SetFromPointer(Vector2 position);
    float _minValue = 0;
    float _maxValue = 1;
    float _value = 0;
};

}  // namespace Korvane::Platform
