/*
 * Applies clicks and drags to buttons, toggles and sliders, and raises their events. Pointer input
 * is checked with IsInteractable first, while SetIsOn and SetValue called from code are not;
 * Button::Click checks in either case.
 */
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace Korvane::Platform {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupsAllowInteraction(sceneObject());
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(const PointerEventData& /*data*/) {
    Click();
}

void Toggle::SetIsOn(bool on) {
    if (_isOn == on) return;
    _isOn = on;
    // _isOn is set before the event, so listeners read the new state.
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEventData& /*data*/) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

float Slider::Clamped(float value) const {
    // A NaN would pass through std::clamp unchanged, so values that are not finite become the
    // minimum first.
    if (!std::isfinite(value)) value = _minValue;
    // Content may give the bounds reversed, and std::clamp needs low <= high.
    const float low = std::min(_minValue, _maxValue);
    const float high = std::max(_minValue, _maxValue);
    value = std::clamp(value, low, high);
    return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) {
    const float before = this->value();
    _value = Clamped(value);
    if (_value != before) onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float value) {
    _value = Clamped(value);
}

void Slider::SetMinValue(float value) {
    const float before = this->value();
    _minValue = value;
    _value = this->value();
    if (_value != before) onValueChanged.Invoke(_value);
}

void Slider::SetMaxValue(float value) {
    const float before = this->value();
    _maxValue = value;
    // value() clamps the old value to the new bound: 8 in 0 to 10 becomes 5 when the maximum drops
    // to 5, and listeners hear 5.
    _value = this->value();
    if (_value != before) onValueChanged.Invoke(_value);
}

float Slider::normalizedValue() const {
    if (_maxValue == _minValue) return 0;
    return (value() - _minValue) / (_maxValue - _minValue);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(_minValue + (_maxValue - _minValue) * t);
}

void Slider::SetFromPointer(Vector2 position) {
    if (!IsInteractable()) return;
    const auto* rect = dynamic_cast<const RectTransform*>(&transform());
    if (rect == nullptr) return;
    const Rect area = rect->ScreenRect();
    if (area.width <= 0) return;
    // A slider 200 wide starting at x = 100, pressed at 150, gives 0.25; drags beyond the ends
    // stay at 0 or 1.
    SetNormalizedValue(std::clamp((position.x - area.x) / area.width, 0.f, 1.f));
}

void Slider::OnPointerDown(const PointerEventData& data) {
    SetFromPointer(data.position);
}
void Slider::OnDrag(const PointerEventData& data) {
    SetFromPointer(data.position);
}

}  // namespace Korvane::Platform
