/*
 * Keeps named values inside their range, routes a loss through the shields in front of the value
 * it hits, and notifies listeners. Operations that change a value look its entry up by name and
 * end in SetValue, which clamps and then runs UpdateAllEvents, where the thresholds are tested. A
 * negative ChangeAttributeByValue first goes through ShieldedAmount and PassThrough, which call
 * each other down the chain of shields. Start publishes the initial values and launches
 * UpdateRoutine, which ends once no entry changes automatically; the setters of that flag launch
 * it again. Listeners run inside these calls and may call back into them.
 */
#include "characters/attributes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/log/debug.h"
#include "platform/core/scene_object.h"
#include "platform/time/time.h"
#include "toolkit/utils/routine_controller.h"

namespace Korvane::Scripts::Characters {

namespace {

using HelpfulScripts::Utils::RoutineController;

// Absolute distance on the fraction, not on the value: with a maximum of 200 and a threshold of
// 0.5, values from about 90 to 110 count as equal.
constexpr float kEqualsTolerance = 0.05f;

// value / maximum with the IEEE answers for a maximum of 0 (a configuration matter, reported at load), spelled
// out so no division by zero is ever evaluated.
float Fraction(float value, float maximum) {
    if (maximum != 0.f) return value / maximum;
    if (value > 0.f) return std::numeric_limits<float>::infinity();
    if (value < 0.f) return -std::numeric_limits<float>::infinity();
    return std::numeric_limits<float>::quiet_NaN();
}

// Texts name members exactly; a number or an unknown text names nothing.
bool ParseName(std::string_view text, AttributeNames& out) {
    // The comparison is case-sensitive, and out keeps its old content when nothing matches, so
    // callers must look at the result first.
    for (const auto& member : Platform::EnumMembers<AttributeNames>())
        if (member.name == text) {
            out = member.value;
            return true;
        }
    return false;
}

// The mask keeps the shift within a 32-bit unsigned. Names are told apart in the visited set as
// long as their values differ modulo 32.
unsigned Bit(AttributeNames name) { return 1u << (static_cast<unsigned>(name) & 31u); }

}  // namespace

// Tests the condition, then the latch. With neither flag set it answers true on each update while
// the condition holds; with _invokeOnceOnConditionTrue it answers once per stretch of holding;
// with _invokeOnlyOnce it answers once and stays silent. A NaN fraction fails all three
// comparisons and counts as not holding.
bool Attributes::AttributePercentEvent::Check(float fraction) {
    bool holds = false;
    switch (_conditionType) {
        case ConditionType::Equals: holds = std::fabs(fraction - _percentToInvoke) <= kEqualsTolerance; break;
        case ConditionType::Bigger: holds = _percentToInvoke < fraction; break;
        case ConditionType::Smaller: holds = fraction < _percentToInvoke; break;
    }
    if (!holds) {
        // Leaving the condition re-arms the entry. For Smaller at 0.3, the fractions 0.2, 0.1,
        // 0.5, 0.2 fire at the first and the last when only _invokeOnceOnConditionTrue is set;
        // _invokeOnlyOnce keeps the latch closed, so the last one is silent.
        if (!_invokeOnlyOnce) _alreadyInvoked = false;
        return false;
    }
    if (_alreadyInvoked) return false;
    if (_invokeOnceOnConditionTrue || _invokeOnlyOnce) _alreadyInvoked = true;
    return true;
}

void Attributes::Attribute::SetValue(float value) {
    // The requested value is compared, not the clamped one: asking for 120 at a maximum of 100
    // while already at 100 still notifies, with a difference of 20.
    if (value == _value) return;
    const float difference = value - _value;
    // Runs while _value still holds the old number. At 10 with a minimum of 0, a request for -5
    // reports -15 here, and the value then drops to 0.
    _eventsGroup._onAttributeChangeDifference.Invoke(difference);
    _value = value > _maxValue ? _maxValue : (value < _minValue ? _minValue : value);
    UpdateAllEvents();
}

// Raises the value, fraction and current/maximum events in that order, then the thresholds. It
// needs no change of value, which lets Start use it to publish the initial state; the difference
// event is not part of it.
void Attributes::Attribute::UpdateAllEvents() {
    // Listeners may change this attribute again or add thresholds to it: read the record afresh after each
    // call, and test only the entries that existed when the update began.
    _eventsGroup._onAttributeChange.Invoke(_value);
    _eventsGroup._onAttributeChange01.Invoke(Fraction(_value, _maxValue));
    _eventsGroup._onAttributeChangeCurrentMax.Invoke(_value, _maxValue);
    const std::size_t count = _attributeEvents.size();
    for (std::size_t i = 0; i < count && i < _attributeEvents.size(); ++i) {
        // The fraction is computed anew for each entry, so if a listener of one threshold heals
        // the attribute, the next threshold is tested against the healed value.
        if (!_attributeEvents[i].Check(Fraction(_value, _maxValue))) continue;
        // A local copy, because a listener that adds a threshold may reallocate the vector and
        // would otherwise destroy the event while it is being invoked.
        const Platform::SceneEvent<> event = _attributeEvents[i].OnCertainPercent;
        event.Invoke();
    }
}

void Attributes::Reflect(Platform::TypeBuilder<Attributes>& type) {
    type.Field("_attributes", &Attributes::_attributes).Field("_supportAttributes", &Attributes::_supportAttributes);
}

// A linear search where the first entry wins, so a second entry with the same name is unreachable
// by name. The pointer leads into _attributes and is valid until that vector reallocates or is
// reordered.
Attributes::Attribute* Attributes::GetAttribute(AttributeNames name) {
    for (Attribute& attribute : _attributes)
        if (attribute._name == name) return &attribute;
    return nullptr;
}

Attributes::Attribute* Attributes::GetAttribute(std::string_view name) {
    AttributeNames parsed{};
    return ParseName(name, parsed) ? GetAttribute(parsed) : nullptr;
}

// A missing entry and a real value of 0 give the same answer; use IsAttributeExist where the
// difference matters.
float Attributes::GetAttributeValue(AttributeNames name) {
    const Attribute* attribute = GetAttribute(name);
    return attribute ? attribute->_value : 0.f;
}
float Attributes::GetAttributeValue(std::string_view name) {
    const Attribute* attribute = GetAttribute(name);
    return attribute ? attribute->_value : 0.f;
}
float Attributes::GetAttributeMinValue(AttributeNames name) {
    const Attribute* attribute = GetAttribute(name);
    return attribute ? attribute->_minValue : 0.f;
}
float Attributes::GetAttributeMinValue(std::string_view name) {
    const Attribute* attribute = GetAttribute(name);
    return attribute ? attribute->_minValue : 0.f;
}
float Attributes::GetAttributeMaxValue(AttributeNames name) {
    const Attribute* attribute = GetAttribute(name);
    return attribute ? attribute->_maxValue : 0.f;
}
float Attributes::GetAttributeMaxValue(std::string_view name) {
    const Attribute* attribute = GetAttribute(name);
    return attribute ? attribute->_maxValue : 0.f;
}

Platform::SceneEvent<float>* Attributes::GetOnAttributeChange(AttributeNames name) {
    Attribute* attribute = GetAttribute(name);
    return attribute ? &attribute->_eventsGroup._onAttributeChange : nullptr;
}
Platform::SceneEvent<float>* Attributes::GetOnAttributeChange(std::string_view name) {
    AttributeNames parsed{};
    return ParseName(name, parsed) ? GetOnAttributeChange(parsed) : nullptr;
}

// One main attribute has one direct shield: later pairs with the same main are ignored. Several
// shields are stacked as a chain instead, each pair naming the previous support as its main.
const Attributes::SupportAttribute* Attributes::FirstPairOf(AttributeNames main) const {
    for (const SupportAttribute& pair : _supportAttributes)
        if (pair._mainAttributeName == main) return &pair;
    return nullptr;
}

// Damage can arrive many times a second, so each main attribute is remembered after its first
// report and stays quiet from then on.
void Attributes::ReportMissingSupport(const SupportAttribute& pair) {
    if (std::find(_reportedMissingSupports.begin(), _reportedMissingSupports.end(), pair._mainAttributeName) !=
        _reportedMissingSupports.end())
        return;
    _reportedMissingSupports.push_back(pair._mainAttributeName);
    Platform::Debug::LogError(fmt::format(
        "[Attributes]: The support attribute is missing, the change is dropped | object = {0} | main = {1} | "
        "support = {2}",
        sceneObject().name(), Platform::ToString(pair._mainAttributeName),
        Platform::ToString(pair._supportAttributeName)));
}

// A shield passes on only what it did not absorb, so a hit is counted once however long the chain is: each
// link takes what reaches it down to its minimum and hands on the part beyond its value before the hit.
// Negative when the chain names a support no entry carries; nothing has changed then (links change only
// once everything behind them has answered).
float Attributes::PassThrough(Attribute& shield, float amount, unsigned visited) {
    // Saved before the recursion and before SetValue, since the part handed on is measured against
    // the value the shield had when the hit arrived.
    const float before = shield._value;
    float reaching = amount;
    if (const SupportAttribute* pair = FirstPairOf(shield._name)) {
        const float behind = ShieldedAmount(*pair, amount, visited);
        // The negative answer travels up the whole chain before any link has called SetValue,
        // which is what makes a broken chain drop the hit as a whole.
        if (behind < 0.f) return -1.f;
        reaching = behind;
    }
    // An amount fully absorbed further back leaves this shield untouched and raises none of its
    // events.
    if (reaching > 0.f) shield.SetValue(shield._value - reaching);
    return std::max(0.f, reaching - before);
}

// What of a negative change (amount = −c) gets past the support of a pair to the attribute it protects.
float Attributes::ShieldedAmount(const SupportAttribute& pair, float amount, unsigned visited) {
    Attribute* support = GetAttribute(pair._supportAttributeName);
    if (!support) {
        ReportMissingSupport(pair);
        return -1.f;
    }
    // The set starts with the attribute that was hit and gains each support on the way down, so
    // the recursion ends after at most one visit per bit.
    if (visited & Bit(pair._supportAttributeName)) {
        if (!_reportedCycle) {
            _reportedCycle = true;
            Platform::Debug::LogError(fmt::format("[Attributes]: The shields protect each other in a cycle | object = {0}",
                                        sceneObject().name()));
        }
        return amount;  // the cycle is cut here: the link takes the change unshielded
    }
    if (support->_value > support->_minValue)
        return PassThrough(*support, amount, visited | Bit(pair._supportAttributeName));
    return std::max(0.f, amount - support->_value);  // a shield at its minimum stays as it is
}

float Attributes::ChangeAttributeByValue(AttributeNames name, float value) {
    Attribute* main = GetAttribute(name);
    if (!main) return 0.f;
    // Gains skip the shields: healing Health by 10 raises Health and leaves its shield as it is.
    const SupportAttribute* pair = value < 0.f ? FirstPairOf(name) : nullptr;
    if (!pair) {
        main->SetValue(main->_value + value);
        return main->_value;
    }
    // The sign is flipped because the shield methods work on positive amounts. An overflow of 0
    // means fully absorbed and a negative one means a broken chain; in both cases the main value
    // stays and raises no event.
    const float overflow = ShieldedAmount(*pair, -value, Bit(name));
    if (overflow > 0.f) main->SetValue(main->_value - overflow);
    return main->_value;
}
float Attributes::ChangeAttributeByValue(std::string_view name, float value) {
    AttributeNames parsed{};
    return ParseName(name, parsed) ? ChangeAttributeByValue(parsed, value) : 0.f;
}

float Attributes::ChangeAttributeInPercentage(AttributeNames name, float percent) {
    Attribute* attribute = GetAttribute(name);
    if (!attribute) return 0.f;
    // The percentage is taken of the maximum, not of the current value: -10 with a maximum of 200
    // takes 20, whether the value is 150 or 50.
    attribute->SetValue(attribute->_value + percent / 100.f * attribute->_maxValue);
    return attribute->_value;
}
float Attributes::ChangeAttributeInPercentage(std::string_view name, float percent) {
    AttributeNames parsed{};
    return ParseName(name, parsed) ? ChangeAttributeInPercentage(parsed, percent) : 0.f;
}

float Attributes::SetAttributeValue(AttributeNames name, float value) {
    Attribute* attribute = GetAttribute(name);
    if (!attribute) return 0.f;
    attribute->SetValue(value);
    return attribute->_value;
}
float Attributes::SetAttributeValue(std::string_view name, float value) {
    AttributeNames parsed{};
    return ParseName(name, parsed) ? SetAttributeValue(parsed, value) : 0.f;
}

// Adds a threshold without testing it at once: a condition that already holds fires at the next
// update of the attribute, not inside this call. An empty callback still adds an entry, just
// without a listener.
void Attributes::ListenToCertainPercent(AttributeNames name, float percentToInvoke, ConditionType condition,
                                        bool invokeOnceOnConditionTrue, bool invokeOnlyOnce,
                                        std::function<void()> onPercentReach) {
    Attribute* attribute = GetAttribute(name);
    if (!attribute) return;
    AttributePercentEvent entry(percentToInvoke, condition, invokeOnceOnConditionTrue, invokeOnlyOnce);
    if (onPercentReach) entry.OnCertainPercent.AddListener(std::move(onPercentReach));
    attribute->_attributeEvents.push_back(std::move(entry));
}
void Attributes::ListenToCertainPercent(std::string_view name, float percentToInvoke, ConditionType condition,
                                        bool invokeOnceOnConditionTrue, bool invokeOnlyOnce,
                                        std::function<void()> onPercentReach) {
    AttributeNames parsed{};
    if (ParseName(name, parsed))
        ListenToCertainPercent(parsed, percentToInvoke, condition, invokeOnceOnConditionTrue, invokeOnlyOnce,
                               std::move(onPercentReach));
}

// The routine ends by itself once a pass finds no automatic entry, so each change of the flag
// starts it again. Writing AutoChange directly does not.
void Attributes::SwitchAutoChange(AttributeNames name) {
    Attribute* attribute = GetAttribute(name);
    if (!attribute) return;
    attribute->AutoChange = !attribute->AutoChange;
    StartUpdateRoutine();
}
void Attributes::SwitchAutoChange(std::string_view name) {
    AttributeNames parsed{};
    if (ParseName(name, parsed)) SwitchAutoChange(parsed);
}

void Attributes::SetAutoChange(AttributeNames name, bool enable) {
    Attribute* attribute = GetAttribute(name);
    if (!attribute) return;
    attribute->AutoChange = enable;
    StartUpdateRoutine();
}
void Attributes::SetAutoChange(std::string_view name, bool enable) {
    AttributeNames parsed{};
    if (ParseName(name, parsed)) SetAutoChange(parsed, enable);
}

void Attributes::SetAutoChangeValue(AttributeNames name, float perSecond) {
    // No restart is needed here, because the running routine reads the rate at each step.
    if (Attribute* attribute = GetAttribute(name)) attribute->ChangePerSecondValue = perSecond;
}
void Attributes::SetAutoChangeValue(std::string_view name, float perSecond) {
    AttributeNames parsed{};
    if (ParseName(name, parsed)) SetAutoChangeValue(parsed, perSecond);
}

void Attributes::Awake() {
    for (const Attribute& attribute : _attributes)
        if (attribute._maxValue == 0.f)
            Platform::Debug::LogWarning(fmt::format("[Attributes]: The maximum is 0, its fraction is undefined | object = {0} "
                                          "| attribute = {1}",
                                          sceneObject().name(), Platform::ToString(attribute._name)));
}

// Listeners added before this point receive the starting values, and thresholds that hold from the
// beginning fire now.
void Attributes::Start() {
    for (std::size_t i = 0; i < _attributes.size(); ++i) _attributes[i].UpdateAllEvents();
    StartUpdateRoutine();
}

void Attributes::OnDestroy() {
    // The routine lives on the shared runner, not on this object: end it with the component.
    if (auto task = RoutineController::Find(RoutineKey())) task->Stop();
}

// The instance id separates the routines of different components on the shared runner. Starting
// and stopping must build the same key, or OnDestroy would not find the task.
std::string Attributes::RoutineKey() const { return fmt::format("{0}AttributesUpdateRoutine", GetInstanceID()); }

void Attributes::StartUpdateRoutine() {
    RoutineController::StartRoutine(UpdateRoutine(Platform::Ref<Attributes>(this)), RoutineKey());
}

// One auto-changing attribute per frame, then a frame's rest: with k of them each changes every k + 1 frames.
Platform::Routine Attributes::UpdateRoutine(Platform::Ref<Attributes> self) {
    bool applied = true;
    while (applied) {
        applied = false;
        for (std::size_t i = 0;; ++i) {
            // Resolved again after each wait, because the component may have been destroyed or its
            // list changed in the meantime; no pointer or reference is carried over a co_await.
            Attributes* attributes = self.Get();
            if (!attributes) co_return;
            if (i >= attributes->_attributes.size()) break;
            Attribute& attribute = attributes->_attributes[i];
            if (!attribute.AutoChange) continue;
            applied = true;
            // Goes straight to SetValue, so a drain is not absorbed by shields. At a limit the
            // value stays put, yet the step still notifies and uses up its frame; a rate of 0 uses
            // the frame silently.
            attribute.SetValue(attribute._value + attribute.ChangePerSecondValue * Platform::Time::deltaTime());
            co_await Platform::NextFrame{};
        }
        co_await Platform::NextFrame{};
        if (!self) co_return;
    }
}

KORVANE_REGISTER_RECORD(Attributes::EventsGroup);
KORVANE_REGISTER_RECORD(Attributes::AttributePercentEvent);
KORVANE_REGISTER_RECORD(Attributes::Attribute);
KORVANE_REGISTER_RECORD(Attributes::SupportAttribute);
KORVANE_REGISTER_COMPONENT(Attributes, Platform::Behaviour);

}  // namespace Korvane::Scripts::Characters
