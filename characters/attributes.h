// The named float values of a character, a boss or a destructible prop: health and the shields in front of
// it. Every kind of damage ends here. Values are clamped to their range, every change notifies, thresholds
// fire on the fraction of the maximum, values may drift on their own, and a shield absorbs negative changes
// of the attribute it protects first.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::Characters {

using HelpfulScripts::DataAssets::AttributeNames;

// Owns the entries and the pairs that link them to shields. Callers either go through the
// operations by name or hold an Attribute pointer from GetAttribute; changes made through that
// pointer's SetValue notify as usual but pass by the shields, which ChangeAttributeByValue alone
// consults.
class Attributes final : public Platform::Behaviour {
public:
    // The four notifications of one attribute. A change raises the difference first, then the
    // value, the fraction and the pair of value and maximum.
    class EventsGroup {
    public:
        static void Reflect(Platform::TypeBuilder<EventsGroup>& type) {
            type.Field("_onAttributeChange", &EventsGroup::_onAttributeChange)
                .Field("_onAttributeChange01", &EventsGroup::_onAttributeChange01)
                .Field("_onAttributeChangeDifference", &EventsGroup::_onAttributeChangeDifference)
                .Field("_onAttributeChangeCurrentMax", &EventsGroup::_onAttributeChangeCurrentMax);
        }
        Platform::SceneEvent<float>& OnAttributeChange() { return _onAttributeChange; }
        Platform::SceneEvent<float>& OnAttributeChange01() { return _onAttributeChange01; }
        Platform::SceneEvent<float>& OnAttributeChangeDifference() { return _onAttributeChangeDifference; }
        Platform::SceneEvent<float, float>& OnAttributeChangeCurrentMax() { return _onAttributeChangeCurrentMax; }

        // Carries the value after clamping.
        Platform::SceneEvent<float> _onAttributeChange;
        // Carries value / maximum, for example 0.25 at 50 of 200; with a maximum of 0 it carries
        // an infinity or NaN.
        Platform::SceneEvent<float> _onAttributeChange01;
        // Carries the requested value minus the old one, so it can exceed the real change. The
        // initial update from Start does not raise it.
        Platform::SceneEvent<float> _onAttributeChangeDifference;
        Platform::SceneEvent<float, float> _onAttributeChangeCurrentMax;
    };

// One list feeds both the enum and its name table, so the two cannot drift apart. A new member
// also needs a case in Check, since without one its condition counts as not met.
#define KORVANE_ATTRIBUTE_CONDITION_TYPE(X) X(Equals, 0) X(Bigger, 1) X(Smaller, 2)

    // One threshold on an attribute's fraction, with its event and the latch that limits how often
    // it fires. It lives by value in the attribute's list, so its address changes when the list
    // grows.
    class AttributePercentEvent {
    public:
        enum class ConditionType : int { KORVANE_ATTRIBUTE_CONDITION_TYPE(KORVANE_ENUM_DECLARE_MEMBER_) };

        static void Reflect(Platform::TypeBuilder<AttributePercentEvent>& type) {
            type.Field("_percentToInvoke", &AttributePercentEvent::_percentToInvoke)
                .Field("OnCertainPercent", &AttributePercentEvent::OnCertainPercent)
                .Field("_conditionType", &AttributePercentEvent::_conditionType)
                .Field("_invokeOnceOnConditionTrue", &AttributePercentEvent::_invokeOnceOnConditionTrue)
                .Field("_invokeOnlyOnce", &AttributePercentEvent::_invokeOnlyOnce)
                .Field("_alreadyInvoked", &AttributePercentEvent::_alreadyInvoked);
        }

        AttributePercentEvent() = default;
        AttributePercentEvent(float percentToInvoke, ConditionType conditionType, bool invokeOnceOnConditionTrue,
                              bool invokeOnlyOnce)
            : _percentToInvoke(percentToInvoke),
              _conditionType(conditionType),
              _invokeOnceOnConditionTrue(invokeOnceOnConditionTrue),
              _invokeOnlyOnce(invokeOnlyOnce) {}

        // Decides on the fraction and updates the latch; the caller invokes the event when this says so, so
        // that nothing of this record is touched after a listener ran (it may grow the list that holds it).
        bool Check(float fraction);

        // A fraction despite the name: 0.5 stands for half of the maximum, and 50 would be
        // compared as fifty times the maximum.
        float _percentToInvoke = 0;
        Platform::SceneEvent<> OnCertainPercent;
        ConditionType _conditionType = ConditionType::Equals;
        // Fires once each time the condition becomes true, and is armed again when an update finds
        // it false.
        bool _invokeOnceOnConditionTrue = false;
        // Fires once for the life of the entry; it wins over _invokeOnceOnConditionTrue when both
        // are set.
        bool _invokeOnlyOnce = false;
        // The latch. It is a reflected field like the settings, and an entry that starts with it
        // set stays silent until re-armed, or for good with _invokeOnlyOnce.
        bool _alreadyInvoked = false;
    };

    // One named value with its range, automatic change, events and thresholds. It knows nothing of
    // shields; those are resolved by the Attributes that holds it.
    class Attribute {
    public:
        static void Reflect(Platform::TypeBuilder<Attribute>& type) {
            type.Field("_name", &Attribute::_name)
                .Field("_value", &Attribute::_value)
                .Field("_minValue", &Attribute::_minValue)
                .Field("_maxValue", &Attribute::_maxValue)
                .Field("AutoChange", &Attribute::AutoChange)
                .Field("ChangePerSecondValue", &Attribute::ChangePerSecondValue)
                .Field("_eventsGroup", &Attribute::_eventsGroup)
                .Field("_attributeEvents", &Attribute::_attributeEvents);
        }

        AttributeNames Name() const { return _name; }
        float Value() const { return _value; }
        // The only path that changes the value: no event for an equal value, the difference before the clamp.
        void SetValue(float value);
        float MinValue() const { return _minValue; }
        float MaxValue() const { return _maxValue; }
        EventsGroup& GroupOfEvents() { return _eventsGroup; }
        std::vector<AttributePercentEvent>& AttributeEvents() { return _attributeEvents; }

        // May be called without a change to publish the current state again; thresholds without a
        // latch then fire again if their condition holds.
        void UpdateAllEvents();

        AttributeNames _name = AttributeNames::None;
        // Writing the field directly skips both the clamp and the events, so code outside loading
        // goes through SetValue.
        float _value = 0;
        float _minValue = 0;
        // Must differ from 0 for the fraction, and with it the thresholds, to mean anything; Awake
        // warns otherwise.
        float _maxValue = 0;
        bool AutoChange = false;
        // Signed: a positive rate fills and a negative one drains. It has no effect while
        // AutoChange is off.
        float ChangePerSecondValue = 0;
        EventsGroup _eventsGroup;
        std::vector<AttributePercentEvent> _attributeEvents;
    };

    // Says that the support takes losses before the main attribute. A support may be the main of
    // another pair, which builds a chain such as Health behind Shield_1 behind a second shield.
    class SupportAttribute {
    public:
        static void Reflect(Platform::TypeBuilder<SupportAttribute>& type) {
            type.Field("_mainAttributeName", &SupportAttribute::_mainAttributeName)
                .Field("_supportAttributeName", &SupportAttribute::_supportAttributeName);
        }
        AttributeNames MainAttributeName() const { return _mainAttributeName; }
        AttributeNames SupportAttributeName() const { return _supportAttributeName; }

        AttributeNames _mainAttributeName = AttributeNames::None;
        AttributeNames _supportAttributeName = AttributeNames::None;
    };

    using ConditionType = AttributePercentEvent::ConditionType;

    static void Reflect(Platform::TypeBuilder<Attributes>& type);

    // Every operation comes with an enum name and with its text ("Health", "Shield_1" ...); a name no entry
    // carries does nothing and answers 0, null or false.
    Attribute* GetAttribute(AttributeNames name);
    // The text must match the enum member exactly, including case, so "health" does not find
    // Health.
    Attribute* GetAttribute(std::string_view name);
    bool IsAttributeExist(AttributeNames name) { return GetAttribute(name) != nullptr; }
    bool IsAttributeExist(std::string_view name) { return GetAttribute(name) != nullptr; }
    float GetAttributeValue(AttributeNames name);
    float GetAttributeValue(std::string_view name);
    float GetAttributeMinValue(AttributeNames name);
    float GetAttributeMinValue(std::string_view name);
    float GetAttributeMaxValue(AttributeNames name);
    float GetAttributeMaxValue(std::string_view name);
    Platform::SceneEvent<float>* GetOnAttributeChange(AttributeNames name);
    Platform::SceneEvent<float>* GetOnAttributeChange(std::string_view name);

    // The damage path (callers pass the damage negated); the value afterwards.
    float ChangeAttributeByValue(AttributeNames name, float value);
    float ChangeAttributeByValue(std::string_view name, float value);
    // value + percent / 100 × maximum; shields are not consulted.
    float ChangeAttributeInPercentage(AttributeNames name, float percent);
    float ChangeAttributeInPercentage(std::string_view name, float percent);
    // Sets the value outright, even downwards, without asking the shields. The answer is the value
    // after clamping: 150 with a maximum of 100 normally answers 100.
    float SetAttributeValue(AttributeNames name, float value);
    float SetAttributeValue(std::string_view name, float value);

    // percentToInvoke is a fraction from 0 to 1 for values within a range that starts at 0. The
    // callback is kept with the entry, so whatever it captures must stay valid as long as the
    // attribute can still update.
    void ListenToCertainPercent(AttributeNames name, float percentToInvoke, ConditionType condition,
                                bool invokeOnceOnConditionTrue, bool invokeOnlyOnce,
                                std::function<void()> onPercentReach);
    void ListenToCertainPercent(std::string_view name, float percentToInvoke, ConditionType condition,
                                bool invokeOnceOnConditionTrue, bool invokeOnlyOnce,
                                std::function<void()> onPercentReach);

    void SwitchAutoChange(AttributeNames name);
    void SwitchAutoChange(std::string_view name);
    void SetAutoChange(AttributeNames name, bool enable);
    void SetAutoChange(std::string_view name, bool enable);
    void SetAutoChangeValue(AttributeNames name, float perSecond);
    void SetAutoChangeValue(std::string_view name, float perSecond);

    // Must not grow or shrink while a change is being notified: the methods hold pointers and
    // references to entries across listener calls. Adding thresholds to an entry is allowed.
    std::vector<Attribute> _attributes;
    // Order matters when a main attribute appears twice, because the first pair is the one used.
    std::vector<SupportAttribute> _supportAttributes;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // visited holds one bit per name already on the chain and is passed by value, so each hit
    // starts with a fresh set.
    float PassThrough(Attribute& shield, float amount, unsigned visited);
    float ShieldedAmount(const SupportAttribute& pair, float amount, unsigned visited);
    const SupportAttribute* FirstPairOf(AttributeNames main) const;
    void ReportMissingSupport(const SupportAttribute& pair);
    void StartUpdateRoutine();
    // Static and given a Ref, because the routine runs on a shared runner and must be able to
    // notice that the component is gone.
    static Platform::Routine UpdateRoutine(Platform::Ref<Attributes> self);
    std::string RoutineKey() const;

    // Keyed by the main attribute, so two broken pairs with different mains are each reported
    // once.
    std::vector<AttributeNames> _reportedMissingSupports;
    bool _reportedCycle = false;
};

KORVANE_ENUM_NAMES(Attributes::AttributePercentEvent::ConditionType, KORVANE_ATTRIBUTE_CONDITION_TYPE)

}  // namespace Korvane::Scripts::Characters
