/*
 * Checks the attribute component: how values are clamped and announced, how shields take hits for
 * other attributes, when percentage thresholds fire and how values drift by themselves over time.
 * Build fills an inactive holder, then activates it, and the tests change values through the
 * component and compare the results, the listener calls and the log. Shields and thresholds run
 * over tables whose rows carry their expected numbers. Start and auto change need frames, so those
 * tests advance with Step, while other changes take effect within the call.
 */
#include <string>
#include <vector>

#include "characters/attributes.h"
#include "platform/core/scene_object.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"

namespace Korvane::Scripts::Characters {
namespace {

using Platform::SceneObject;
using Attribute = Attributes::Attribute;
using Condition = Attributes::ConditionType;

// Leaves the remaining fields at their defaults; tests that need auto change set it on the result.
Attribute Make(AttributeNames name, float value, float min, float max) {
    Attribute a;
    a._name = name;
    a._value = value;
    a._minValue = min;
    a._maxValue = max;
    return a;
}

// The support takes negative changes before the main attribute does, so the order of the arguments
// matters.
Attributes::SupportAttribute Pair(AttributeNames main, AttributeNames support) {
    Attributes::SupportAttribute pair;
    pair._mainAttributeName = main;
    pair._supportAttributeName = support;
    return pair;
}

class AttributesTest : public Testing::EngineTest {
protected:
    // Built inactive so the designer values are in place before the creation step, as content does.
    Attributes& Build(std::vector<Attribute> attributes, std::vector<Attributes::SupportAttribute> pairs = {}) {
        auto* object = SceneObject::Create("Holder");
        object->SetActive(false);
        auto* component = object->AddComponent<Attributes>();
        component->_attributes = std::move(attributes);
        component->_supportAttributes = std::move(pairs);
        object->SetActive(true);
        return *component;
    }
};

TEST_F(AttributesTest, SettingTheSameValueFiresNothingAndAClampedChangeReportsTheUnclampedDifference) {
    Attributes& set = Build({Make(AttributeNames::Health, 100, 0, 100)});
    std::vector<std::string> calls;
    // Listens to all four events in one list, so the test sees not just which of them fire but in
    // what order: difference, value, fraction, then value with maximum.
    auto& events = set.GetAttribute(AttributeNames::Health)->GroupOfEvents();
    events.OnAttributeChangeDifference().AddListener([&](float d) { calls.push_back("diff " + std::to_string(int(d))); });
    events.OnAttributeChange().AddListener([&](float v) { calls.push_back("value " + std::to_string(int(v))); });
    events.OnAttributeChange01().AddListener([&](float f) { calls.push_back("01 " + std::to_string(int(f * 100))); });
    events.OnAttributeChangeCurrentMax().AddListener(
        [&](float v, float m) { calls.push_back("max " + std::to_string(int(v)) + "/" + std::to_string(int(m))); });

    // Asking for the value already held is no change, so none of the four events fires.
    set.SetAttributeValue(AttributeNames::Health, 100);
    EXPECT_TRUE(calls.empty());

    // The comparison uses the requested value before clamping: 110 differs from 100, so the events
    // fire although the stored value stays 100.
    EXPECT_EQ(set.ChangeAttributeByValue("Health", 10), 100);  // a heal at the maximum
    EXPECT_EQ(calls, (std::vector<std::string>{"diff 10", "value 100", "01 100", "max 100/100"}));

    calls.clear();
    // The value is clamped to 0, yet the difference is that of the request, -40 - 100 = -140. A
    // listener that needs the real loss cannot take it from this event.
    EXPECT_EQ(set.SetAttributeValue("Health", -40), 0);
    EXPECT_EQ(calls.front(), "diff -140");
}

TEST_F(AttributesTest, NamesNoEntryCarriesDoNothing) {
    Attributes& set = Build({Make(AttributeNames::Health, 50, 0, 100)});
    EXPECT_FALSE(set.IsAttributeExist(AttributeNames::Shield_1));
    EXPECT_FALSE(set.IsAttributeExist("health"));  // names compare exactly
    EXPECT_FALSE(set.IsAttributeExist("0"));       // and a number is no name
    // For an unknown name the number calls return 0, which cannot be told from a real value of 0;
    // IsAttributeExist is the way to ask.
    EXPECT_EQ(set.ChangeAttributeByValue("Shield_1", -10), 0);
    EXPECT_EQ(set.GetAttributeMaxValue(AttributeNames::Shield_2), 0);
    // An unknown name gives a null event, so a caller has to check it before adding a listener.
    EXPECT_EQ(set.GetOnAttributeChange("Shield_3"), nullptr);
    set.ListenToCertainPercent(AttributeNames::Shield_1, 0, Condition::Equals, false, true, [] {});
    EXPECT_EQ(set.GetAttributeValue(AttributeNames::Health), 50);
    // The threshold for the unknown name must not land on the one entry that exists.
    EXPECT_TRUE(set.GetAttribute(AttributeNames::Health)->AttributeEvents().empty());
}

// Starting shields, one change to a health of 100, and the three values expected afterwards.
struct ShieldCase {
    const char* name;
    float shield1, shield1Min, shield2;  // shield2 < 0: no second shield
    float change;
    float health, shield1After, shield2After;
};

class ShieldTest : public AttributesTest, public testing::WithParamInterface<ShieldCase> {};

TEST_P(ShieldTest, AShieldAbsorbsNegativeChangesFirstAndAHitIsCountedOnce) {
    const ShieldCase& c = GetParam();
    std::vector<Attribute> attributes{Make(AttributeNames::Health, 100, 0, 100),
                                      Make(AttributeNames::Shield_1, c.shield1, c.shield1Min, 50)};
    std::vector<Attributes::SupportAttribute> pairs{Pair(AttributeNames::Health, AttributeNames::Shield_1)};
    if (c.shield2 >= 0) {
        attributes.push_back(Make(AttributeNames::Shield_2, c.shield2, 0, 50));
        // The second shield protects the first one and not health, which makes a chain: a hit goes
        // to Shield_2, the rest to Shield_1, and what is left to health.
        pairs.push_back(Pair(AttributeNames::Shield_1, AttributeNames::Shield_2));
    }
    Attributes& set = Build(std::move(attributes), std::move(pairs));
    // The call names health and returns the new health, even when a shield took the whole hit.
    EXPECT_EQ(set.ChangeAttributeByValue(AttributeNames::Health, c.change), c.health);
    EXPECT_EQ(set.GetAttributeValue(AttributeNames::Health), c.health);
    EXPECT_EQ(set.GetAttributeValue(AttributeNames::Shield_1), c.shield1After);
    if (c.shield2 >= 0) {
        EXPECT_EQ(set.GetAttributeValue(AttributeNames::Shield_2), c.shield2After);
    }
}

// A hit of 50 on a shield of 30 leaves 20 for health: 80. In the chain, Shield_2 takes 30 of 50
// and Shield_1 the other 20, so it keeps 10 and health stays at 100; 100 on the same chain leaves
// 40, so health is 60. With a minimum of 5, the shield still takes 5 off the hit, 5 - 20 = -15,
// and health falls to 85 although the shield itself stays at 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShieldTest,
    testing::Values(ShieldCase{"HitLargerThanShield", 30, 0, -1, -50, 80, 0, 0},
                    ShieldCase{"HitSmallerThanShield", 30, 0, -1, -20, 100, 10, 0},
                    ShieldCase{"ShieldAtZeroMinimum", 0, 0, -1, -20, 80, 0, 0},
                    ShieldCase{"ShieldAtNonZeroMinimum", 5, 5, -1, -20, 85, 5, 0},
                    ShieldCase{"HealLeavesTheShield", 10, 0, -1, 10, 100, 10, 0},
                    ShieldCase{"ChainAbsorbsTheHitOnce", 30, 0, 30, -50, 100, 10, 0},
                    ShieldCase{"ChainOverflowReachesHealth", 30, 0, 30, -100, 60, 0, 0},
                    ShieldCase{"ChainWithEmptyOuterShield", 30, 0, 0, -50, 80, 0, 0}),
    [](const testing::TestParamInfo<ShieldCase>& info) { return std::string(info.param.name); });

TEST_F(AttributesTest, OnlyTheFirstPairOfAnAttributeCounts) {
    Attributes& set = Build({Make(AttributeNames::Health, 100, 0, 100), Make(AttributeNames::Shield_1, 0, 0, 50),
                             Make(AttributeNames::Shield_2, 50, 0, 50)},
                            {Pair(AttributeNames::Health, AttributeNames::Shield_1),
                             Pair(AttributeNames::Health, AttributeNames::Shield_2)});
    // The first pair's shield is empty, so the full 20 reaches health; the 50 in the second shield
    // stays untouched because its pair is ignored.
    set.ChangeAttributeByValue(AttributeNames::Health, -20);
    EXPECT_EQ(set.GetAttributeValue(AttributeNames::Health), 80);
    EXPECT_EQ(set.GetAttributeValue(AttributeNames::Shield_2), 50);
}

TEST_F(AttributesTest, AMissingSupportDropsTheChangeAndIsReportedOnce) {
    Attributes& set = Build({Make(AttributeNames::Health, 100, 0, 100)},
                            {Pair(AttributeNames::Health, AttributeNames::Shield_3)});
    // The shield is looked up before health is changed, so a pair that names an absent attribute
    // makes its main attribute immune to negative changes.
    EXPECT_EQ(set.ChangeAttributeByValue(AttributeNames::Health, -20), 100);
    EXPECT_EQ(set.ChangeAttributeByValue(AttributeNames::Health, -20), 100);
    // Two dropped changes but one message: the report is not repeated for later hits.
    EXPECT_EQ(log->CountOf("[Attributes]: The support attribute is missing, the change is dropped | object = Holder | "
                          "main = Health | support = Shield_3"), 1);
    EXPECT_EQ(set.ChangeAttributeByValue(AttributeNames::Health, 0), 100);  // other changes still apply
}

TEST_F(AttributesTest, ShieldsThatProtectEachOtherEndInsteadOfRecursing) {
    // Health leads to Shield_1, that to Shield_2, and that back to Shield_1; following the pairs
    // blindly would have no end.
    Attributes& set = Build({Make(AttributeNames::Health, 100, 0, 100), Make(AttributeNames::Shield_1, 10, 0, 50),
                             Make(AttributeNames::Shield_2, 10, 0, 50)},
                            {Pair(AttributeNames::Health, AttributeNames::Shield_1),
                             Pair(AttributeNames::Shield_1, AttributeNames::Shield_2),
                             Pair(AttributeNames::Shield_2, AttributeNames::Shield_1)});
    set.ChangeAttributeByValue(AttributeNames::Health, -15);
    EXPECT_EQ(log->CountOf("[Attributes]: The shields protect each other in a cycle | object = Holder"), 1);
    // The shields hold 20 together and the hit is 15, so at most 5 may remain, however the cycle
    // split it. Health must stay whole, since the shields could cover the hit.
    EXPECT_LE(set.GetAttributeValue(AttributeNames::Shield_1) + set.GetAttributeValue(AttributeNames::Shield_2), 5);
    EXPECT_EQ(set.GetAttributeValue(AttributeNames::Health), 100);
}

// The threshold is a fraction of the maximum, so 0.5 means 50 here.
struct ThresholdCase {
    const char* name;
    Condition condition;
    float threshold;
    // Two different latches: onceOnTrue fires when the condition becomes true and is ready again
    // after it was false, while onlyOnce fires a single time for good.
    bool onceOnTrue, onlyOnce;
    std::vector<float> values;  // health set in turn, maximum 100
    int expectedFires;
};

class ThresholdTest : public AttributesTest, public testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdTest, FiresAsItsConditionAndLatchesSay) {
    const ThresholdCase& c = GetParam();
    Attributes& set = Build({Make(AttributeNames::Health, 100, 0, 100)});
    int fires = 0;
    set.ListenToCertainPercent(AttributeNames::Health, c.threshold, c.condition, c.onceOnTrue, c.onlyOnce,
                               [&] { ++fires; });
    // Each new value triggers one check. Health starts at 100, so a row has to move away from
    // that, and from its own previous value, for a step to count.
    for (float v : c.values) set.SetAttributeValue(AttributeNames::Health, v);
    EXPECT_EQ(fires, c.expectedFires);
}

// For 40, 30, 60, 20 below one half, no latch gives three fires (40, 30, 20). With onceOnTrue, 30
// is silent, 60 makes it ready again and 20 fires, so two. Equals has a tolerance of five percent:
// at threshold 0, the value 6 does not match, but 5, 3 and 0 do.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdTest,
    testing::Values(
        ThresholdCase{"EqualsZeroCoversUpToFivePercent", Condition::Equals, 0, false, false, {6, 5, 3, 0}, 3},
        ThresholdCase{"NoLatchFiresAtEveryCheck", Condition::Smaller, 0.5f, false, false, {40, 30, 60, 20}, 3},
        ThresholdCase{"OnceEachTimeItBecomesTrue", Condition::Smaller, 0.5f, true, false, {40, 30, 60, 20}, 2},
        ThresholdCase{"OnlyOnceEver", Condition::Smaller, 0.5f, false, true, {40, 30, 60, 20}, 1},
        ThresholdCase{"BiggerIsStrict", Condition::Bigger, 0.5f, false, false, {50, 51}, 1},
        ThresholdCase{"DestructionRuleFiresOnceNearZero", Condition::Equals, 0, false, true, {4, 0, 50, 2}, 1}),
    [](const testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });

TEST_F(AttributesTest, AThresholdListenerMayChangeTheValueAndAddThresholdsWhileTheyAreChecked) {
    Attributes& set = Build({Make(AttributeNames::Health, 100, 0, 100)});
    int added = 0;
    int lateFires = 0;
    // Registered with onceOnTrue, and the nested change to 10 depends on that: the condition still
    // holds there, so the latch must be set before the listener is called, or it would run a
    // second time.
    set.ListenToCertainPercent(AttributeNames::Health, 0.5f, Condition::Smaller, true, false, [&] {
        for (int i = 0; i < 16; ++i)  // enough to move the list's storage
            set.ListenToCertainPercent(AttributeNames::Health, 0.5f, Condition::Smaller, false, false,
                                       [&] { ++lateFires; });
        ++added;
        // Changes the value from within a check, so a second pass over the grown list runs inside
        // the first one.
        set.SetAttributeValue(AttributeNames::Health, 10);
    });
    set.SetAttributeValue(AttributeNames::Health, 40);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(set.GetAttributeValue(AttributeNames::Health), 10);
    // The original threshold plus the 16 that were added.
    EXPECT_EQ(set.GetAttribute(AttributeNames::Health)->AttributeEvents().size(), 17u);
    // The nested pass reaches the 16 new entries once each. If the outer pass went on into them as
    // well, the count would be 32.
    EXPECT_EQ(lateFires, 16);  // checked by the nested change only
}

TEST_F(AttributesTest, StartShowsTheDesignerValuesToEveryListener) {
    auto* object = SceneObject::Create("Holder");
    object->SetActive(false);
    auto* set = object->AddComponent<Attributes>();
    // Set up by hand and not with Build, because the listener has to be in place before the holder
    // is activated.
    set->_attributes = {Make(AttributeNames::Health, 30, 0, 100)};
    std::vector<float> fractions;
    set->_attributes[0].GroupOfEvents().OnAttributeChange01().AddListener([&](float f) { fractions.push_back(f); });
    object->SetActive(true);
    // Activation alone announces nothing; the first frame does, as Start runs then.
    EXPECT_TRUE(fractions.empty());
    Step();
    // One call with 30 / 100 = 0.3, so a display that listens gets the right value without a
    // change having happened.
    EXPECT_EQ(fractions, std::vector<float>{0.3f});
}

TEST_F(AttributesTest, TwoAutoChangingAttributesEachChangeOnEveryThirdFrame) {
    Attribute health = Make(AttributeNames::Health, 0, 0, 1000);
    // Starts at 0 with a maximum of 1000, so nothing is clamped during the nine frames.
    health.AutoChange = true;
    health.ChangePerSecondValue = 64;
    // Copied after auto change was set, so both attributes drift at the same rate and differ in
    // name alone.
    Attribute shield = health;
    shield._name = AttributeNames::Shield_1;
    Attributes& set = Build({health, shield});
    std::vector<int> healthFrames;
    std::vector<int> shieldFrames;
    int frame = 0;
    set.GetOnAttributeChange(AttributeNames::Health)->AddListener([&](float) { healthFrames.push_back(frame); });
    set.GetOnAttributeChange(AttributeNames::Shield_1)->AddListener([&](float) { shieldFrames.push_back(frame); });
    // The listeners capture frame by reference, so each call is stored under the step during which
    // it happened.
    for (frame = 1; frame <= 9; ++frame) Step();
    // The first frame's listener calls come from Start's initial update; count the changes after it.
    ASSERT_GE(healthFrames.size(), 3u);
    // Index 0 is Start's call, so the spacing is measured between the first two real changes.
    EXPECT_EQ(healthFrames[2] - healthFrames[1], 3);
    EXPECT_EQ(shieldFrames[2] - shieldFrames[1], 3);
    // The two take turns, the second one frame after the first, so their changes do not fall into
    // the same frame.
    EXPECT_EQ(shieldFrames[1] - healthFrames[1], 1);
    // Each change adds 1, and the first recorded call is not a change, hence the size less one.
    EXPECT_NEAR(set.GetAttributeValue(AttributeNames::Health), (healthFrames.size() - 1) * 1.f, 1e-4);
}

TEST_F(AttributesTest, AutoChangeStopsAtTimeScaleZeroAndDiesWithItsComponent) {
    Attribute health = Make(AttributeNames::Health, 50, 0, 100);
    health.AutoChange = true;
    health.ChangePerSecondValue = -64;
    Attributes& set = Build({health});
    // With a change on every third frame, five steps are enough to see health fall.
    Step(5);
    const float drained = set.GetAttributeValue(AttributeNames::Health);
    EXPECT_LT(drained, 50);
    Platform::Time::SetTimeScale(0);
    // Six frames would hold two changes at normal speed, so an unchanged value shows that the
    // pause works and is not a matter of timing.
    Step(6);
    EXPECT_EQ(set.GetAttributeValue(AttributeNames::Health), drained);
    // Time has to run again before the holder is destroyed; at scale 0 a routine that outlived its
    // component would go unnoticed.
    Platform::Time::SetTimeScale(1);
    // set is a reference into the holder and must not be used after the Destroy, so the Ref is
    // what the last check reads.
    Platform::Ref<SceneObject> holder(&set.sceneObject());
    Platform::Object::Destroy(holder.Get());
    Step(6);  // the routine must not touch the destroyed component
    EXPECT_FALSE(holder);
}

TEST_F(AttributesTest, SwitchingAutoChangeOffEndsTheDrift) {
    Attribute health = Make(AttributeNames::Health, 50, 0, 100);
    health.AutoChange = true;
    health.ChangePerSecondValue = -64;
    Attributes& set = Build({health});
    Step(4);
    // Flips the flag, which is on here, so this turns it off; SetAutoChange further down states
    // the value instead.
    set.SwitchAutoChange("Health");
    const float stopped = set.GetAttributeValue(AttributeNames::Health);
    // Four frames are longer than the gap between two changes, so a drift that went on would show.
    // The same wait proves the restart below.
    Step(4);
    EXPECT_EQ(set.GetAttributeValue(AttributeNames::Health), stopped);
    set.SetAutoChange(AttributeNames::Health, true);
    Step(4);
    EXPECT_LT(set.GetAttributeValue(AttributeNames::Health), stopped);
}

}  // namespace
}  // namespace Korvane::Scripts::Characters
