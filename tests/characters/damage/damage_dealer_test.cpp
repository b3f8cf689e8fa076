/*
 * Checks how a DamageDealer turns TakeDamage calls into lost health and into separate value,
 * vector and position events. The fixture wires one dealer to an Attributes component with 50
 * health and records the events in its own fields. Each test calls TakeDamage directly, without
 * stepping the engine, then compares the remaining health or the log with what the listeners saw.
 */
#include <vector>

#include "characters/damage_dealer.h"
#include "platform/core/scene_object.h"
#include "tests/support/engine_test.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Characters::AttributeNames;
using Characters::Attributes;
using Platform::SceneObject;
using Platform::Vector3;

class DamageDealerTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* prop = SceneObject::Create("Barrel");
        // Stays inactive until the health, the attribute reference and the listeners are in place,
        // so activation finds them complete.
        prop->SetActive(false);
        attributes = prop->AddComponent<Attributes>();
        Attributes::Attribute health;
        health._name = AttributeNames::Health;
        health._value = health._maxValue = 50;
        attributes->_attributes = {health};
        dealer = prop->AddComponent<DamageDealer>();
        dealer->_attributes = Platform::Ref<Attributes>(attributes);
        dealer->_damageValue.AddListener([this](float v) { values.push_back(v); });
        dealer->_damageVector.AddListener([this](Vector3) { ++vectors; });
        dealer->_damagePosition.AddListener([this](Vector3) { ++positions; });
        prop->SetActive(true);
    }
    Attributes* attributes = nullptr;
    DamageDealer* dealer = nullptr;
    std::vector<float> values;
    int vectors = 0;
    int positions = 0;
};

TEST_F(DamageDealerTest, NothingForNoDamageAndOnlyTheValueForZeroVectors) {
    // Both vectors are non-zero here, so only the zero damage can be what holds the events back.
    dealer->TakeDamage(0, {1, 0, 0}, {1, 1, 1});
    EXPECT_EQ(attributes->GetAttributeValue(AttributeNames::Health), 50);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(vectors + positions, 0);
    dealer->TakeDamage(5, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(attributes->GetAttributeValue(AttributeNames::Health), 45);
    EXPECT_EQ(values, std::vector<float>{5});
    EXPECT_EQ(vectors + positions, 0);
}

TEST_F(DamageDealerTest, OnceFlagsSilenceLaterEventsButEveryHitStillHurts) {
    dealer->_callDamageValueOnce = true;
    dealer->_callDamageVectorOnce = true;
    dealer->TakeDamage(5, {0, 0, 0}, {1, 0, 0});  // the vector latch is not set by a zero vector
    // This first non-zero vector fires and sets the latch, which silences the third call.
    // Positions have no once flag set, so all three arrive, and health drops 50 - 3 * 5 = 35.
    dealer->TakeDamage(5, {0, 1, 0}, {1, 0, 0});
    dealer->TakeDamage(5, {0, 1, 0}, {1, 0, 0});
    EXPECT_EQ(attributes->GetAttributeValue(AttributeNames::Health), 35);
    EXPECT_EQ(values, std::vector<float>{5});
    EXPECT_EQ(vectors, 1);
    EXPECT_EQ(positions, 3);
}

TEST_F(DamageDealerTest, WithoutAttributesItLogsOnceAndDoesNothing) {
    dealer->_attributes = {};
    dealer->TakeDamage(5, {}, {});
    dealer->TakeDamage(5, {}, {});
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(log->CountOf("[DamageDealer]: No attributes to damage | object = Barrel"), 1);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
