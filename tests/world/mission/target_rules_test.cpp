/*
 * Drives two mission target rules through their public start sequence and checks how often they
 * report completion and what count remains. A fixture helper builds a rule, hooks a caller-owned
 * counter to its completion signal and starts tracking; the tests then cause kills through a
 * global event or falls through Health changes. Targets have to exist before the rule is built,
 * because the rule looks for them as it starts. Recorders also come first, so that they catch what
 * the rule announces during setup.
 */
#include <limits>

#include "characters/attributes.h"
#include "characters/main_character_controller.h"
#include "services/analytics/analytics.h"
#include "tests/world/mission/mission_fixture.h"
#include "world/targets/target_type_rules.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using EventSystem::EventController;
using EventSystem::EventMessage;
using Scripts::Characters::Attributes;
using Scripts::Characters::MainCharacterController;
using Scripts::HelpfulScripts::DataAssets::AttributeNames;
using Scripts::World::DestructionTargetRules;
using Scripts::World::EliminationTargetRules;

class TargetRulesTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // One default mission is written before Mount, so that the content is in place when it is
        // mounted.
        WriteMissionContent({MissionSpec{}});
        Mount();
    }
    // The listener is attached before the rule is initialized, so a completion during startup
    // would be counted too. It holds reports by reference, so the counter must outlive any
    // completion the rule sends.
    template <class R>
    R& Rule(int type, int count, int& reports) {
        R* rule = SceneObject::Create("Rule")->AddComponent<R>();
        rule->OnTargetCompleted.Add([&reports] { ++reports; });
        rule->InitializeRules(type, count);
        rule->FindTargetsAndStartMissionTracking();
        return *rule;
    }
    static void EnemyDies() {
        // A bare nullptr has its own type; the cast makes the event argument a controller pointer.
        EventController::Invoke(EventMessage::OnEnemyDeath, static_cast<MainCharacterController*>(nullptr));
    }
    // Health starts at 100 of 100, so the values the tests set read directly as percentages. The
    // returned reference belongs to the scene object and must not be used once that is destroyed.
    static Attributes& Target(const char* tag = DestructionTargetRules::kDestroyTargetTag) {
        auto* o = SceneObject::Create("Barrel");
        auto* attributes = o->AddComponent<Attributes>();
        Attributes::Attribute health;
        health._name = AttributeNames::Health;
        health._value = 100.f;
        health._maxValue = 100.f;
        attributes->_attributes = {health};
        Register(*o, tag);
        return *attributes;
    }
};

TEST_F(TargetRulesTest, EliminationCountsEveryDeathAndReportsAgainBelowZero) {
    Recorder<int, int, Sprite*, Color> types(EventMessage::SetMissionType);
    Recorder<int, int> counts(EventMessage::ChangeMissionTypeTargetsCount);
    int reports = 0;
    Rule<EliminationTargetRules>(4, 3, reports);
    ASSERT_EQ(types.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(types.calls[0]), 4);
    EXPECT_EQ(std::get<1>(types.calls[0]), 3);

    for (int death = 0; death < 4; ++death) EnemyDies();
    const std::vector<std::tuple<int, int>> expected{{4, 2}, {4, 1}, {4, 0}, {4, -1}};
    EXPECT_EQ(counts.calls, expected);
    EXPECT_EQ(reports, 2);  // at 0 and again at -1: the flow latches, not the rule
    // This is an absolute total, so it relies on starting from 0; the kill beyond the count of 3
    // is included.
    EXPECT_EQ(Scripts::Utils::Analytics::DynamicData.GetInt("EnemiesKilled"), 4);
}

// A count at the bottom of int (content validate refuses, a run must survive) stays used up on every kill.
TEST_F(TargetRulesTest, ACountAtTheLowestIntStaysUsedUpInsteadOfWrapping) {
    Recorder<int, int> counts(EventMessage::ChangeMissionTypeTargetsCount);
    int reports = 0;
    const int lowest = std::numeric_limits<int>::min();
    Rule<EliminationTargetRules>(1, lowest, reports);
    EnemyDies();
    EnemyDies();
    // Subtracting 1 from the lowest int would be signed overflow, which is undefined in C++. The
    // count is already below zero, so each of the two kills reports.
    const std::vector<std::tuple<int, int>> expected{{1, lowest}, {1, lowest}};
    EXPECT_EQ(counts.calls, expected);
    EXPECT_EQ(reports, 2);
}

TEST_F(TargetRulesTest, ADestroyedRuleStopsCounting) {
    int reports = 0;
    auto& rule = Rule<EliminationTargetRules>(0, 1, reports);
    Object::Destroy(&rule.sceneObject());
    Step();
    // With a count of 1, a single surviving handler would be enough to raise reports.
    EnemyDies();
    EXPECT_EQ(reports, 0);
    const auto chain = EventController::ChainOf(EventMessage::OnEnemyDeath);
    // Either no chain or an empty one shows that no handler is left behind.
    EXPECT_TRUE(chain == nullptr || chain->handlers.empty());
}

// The health fraction must come within 0.05 of zero; a target counts once, whatever happens to it later.
TEST_F(TargetRulesTest, DestructionThresholds) {
    struct Case {
        float health;
        int reports;
    };
    // Of 100 health, 4 gives 0.04 and counts, 5 sits on the inclusive 0.05 limit, and 6 gives 0.06
    // and does not.
    const Case cases[] = {{4.f, 1}, {5.f, 1}, {6.f, 0}, {0.f, 1}};
    for (const Case& c : cases) {
        Attributes& target = Target();
        int reports = 0;
        auto& rule = Rule<DestructionTargetRules>(1, 1, reports);
        target.SetAttributeValue(AttributeNames::Health, c.health);
        EXPECT_EQ(reports, c.reports) << "health " << c.health;
        target.SetAttributeValue(AttributeNames::Health, 100.f);  // healed after its fall, then hit again
        target.SetAttributeValue(AttributeNames::Health, 0.f);
        // The row with 6 gets its first report from this later fall; the others must stay at 1,
        // since a second count would leave -1 and report again.
        EXPECT_EQ(reports, 1) << "health " << c.health;
        EXPECT_EQ(rule.TargetsCount(), 0) << "health " << c.health;
        // Both objects go before the next row, so its rule cannot pick up an old target.
        Object::Destroy(&target.sceneObject());
        Object::Destroy(&rule.sceneObject());
        Step();
    }
}

TEST_F(TargetRulesTest, AStandingTargetAtSixPercentDoesNotCount) {
    Attributes& target = Target();
    int reports = 0;
    auto& rule = Rule<DestructionTargetRules>(1, 1, reports);
    target.SetAttributeValue(AttributeNames::Health, 6.f);
    EXPECT_EQ(reports, 0);
    target.SetAttributeValue(AttributeNames::Health, 4.f);
    EXPECT_EQ(reports, 1);
    // A target that has counted leaves the tracked set.
    EXPECT_EQ(rule.TrackedCount(), 0u);
}

TEST_F(TargetRulesTest, TheConfiguredCountDecidesNotTheMarkedObjects) {
    struct Case {
        int marked;
        int count;
        int reports;
    };
    // Two falls from 3 leave 1, so nothing is reported; four falls pass through 2, 1, 0 and -1.
    const Case cases[] = {{2, 3, 0}, {4, 3, 2}};  // the fourth fall reports again below zero
    for (const Case& c : cases) {
        std::vector<Attributes*> targets;
        for (int i = 0; i < c.marked; ++i) targets.push_back(&Target());
        // Two decoys: this one has neither tag nor Attributes, the next has the tag alone.
        // TrackedCount must leave out both.
        SceneObject::Create("NoAttributes");
        Register(*SceneObject::Create("Marked"), DestructionTargetRules::kDestroyTargetTag);  // not a target
        int reports = 0;
        auto& rule = Rule<DestructionTargetRules>(1, c.count, reports);
        EXPECT_EQ(rule.TrackedCount(), static_cast<std::size_t>(c.marked));
        for (Attributes* t : targets) t->SetAttributeValue(AttributeNames::Health, 0.f);
        EXPECT_EQ(reports, c.reports) << c.marked << " marked, count " << c.count;
        for (Attributes* t : targets) Object::Destroy(&t->sceneObject());
        // Clears the rule and the decoys as well, so the next row's tracked count starts fresh.
        Engine::Current().ForEachSceneObject([](SceneObject& o) { Object::Destroy(&o); }, true);
        Step();
    }
}

}  // namespace
}  // namespace Korvane::Testing
