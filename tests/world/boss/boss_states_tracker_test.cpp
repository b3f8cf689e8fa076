/*
 * Runs a boss tracker against a scripted series of attribute changes and compares everything it
 * announces with an expected list. SetUp registers the listeners, MakeBoss builds the attribute
 * set, and the test body plays one BossCase frame by frame. The listeners turn each message into
 * one line of text in a shared trace, so a single comparison covers content, order and the absence
 * of further messages. Listeners have to be in place before the tracker is created, or its first
 * messages would be missed.
 */
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "characters/attributes.h"
#include "platform/core/scene_object.h"
#include "platform/loc/string_tables.h"
#include "platform/math/mathf.h"
#include "tests/support/engine_test.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "world/boss_states_tracker.h"

namespace Korvane::Testing {
namespace {

using Platform::SceneObject;
using Scripts::Characters::Attributes;
using Scripts::HelpfulScripts::DataAssets::AttributeNames;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::World::BossStatesTracker;

// Before frame `frame` (the first frame is 0), the attribute gets the value; a value below -999 destroys
// the whole attribute set.
struct Change {
    // Frame -1 marks a change made before the tracker exists; the frame loop starts at 0, so it
    // never applies such a change a second time.
    int frame;
    AttributeNames name;
    float value;
};

// `expected` is the complete trace: a message too many fails the case just as a missing one does.
// `frames` may run past the last change to show that nothing more is sent.
struct BossCase {
    const char* name;
    std::vector<AttributeNames> phases;
    std::vector<Change> changes;
    int frames;
    std::vector<std::string> expected;
};

// Compared with <=, so a change carrying exactly this value destroys the set instead of writing
// the value.
constexpr float kDestroy = -1000;

class BossStatesTrackerTest : public EngineTest, public testing::WithParamInterface<BossCase> {
protected:
    // The table supplies the texts the tracker looks up, which is why the trace holds "The Warden"
    // and not the entry key "Warden".
    void SetUp() override {
        EngineTest::SetUp();
        engine().Subsystem<Platform::StringTables>().AddTable(
            "en", "Bosses", {{"Warden", "The Warden"}, {"Shield", "Shield"}, {"Health", "Health"}});
        Listen<EventMessage::SetBossName>("name");
        Listen<EventMessage::SetBossAttributeName>("label");
        Listen<EventMessage::SetBossAttributeShield>("shield");
        Listen<EventMessage::SetBossAttributeHealth>("health");
    }

    // Looks up the argument list belonging to message M and passes an empty object of that type
    // on, only so that ListenArgs can deduce the single argument types from it.
    template <EventMessage M>
    void Listen(const std::string& what) {
        using Args = typename Scripts::HelpfulScripts::EventSystem::MessageTraits<M>::Args;
        ListenArgs<M>(what, Args{});
    }
    template <EventMessage M, class... A>
    void ListenArgs(const std::string& what, Scripts::HelpfulScripts::EventSystem::ArgList<A...>) {
        // `what` is captured by copy because the listener runs long after this call has returned.
        // The fold appends the arguments from left to right, so a shield message with 30 and 50
        // becomes "shield 30 50".
        EventController::AddListener(M, std::function<void(A...)>([this, what](A... args) {
                                         std::string text = what;
                                         ((text += " " + Describe(args)), ...);
                                         trace.push_back(text);
                                     }));
    }
    static std::string Describe(const std::string& text) { return text; }
    static std::string Describe(float value) { return Platform::FormatShortest(value); }

    // The object stays inactive while the list is filled, so it becomes active with both
    // attributes already present. Shield_1 starts at 30 of 50 and Health at 100 of 100, the
    // numbers the expected traces begin with.
    Attributes* MakeBoss() {
        SceneObject* boss = SceneObject::Create("Boss");
        boss->SetActive(false);
        auto* set = boss->AddComponent<Attributes>();
        for (auto [name, value, max] : {std::tuple{AttributeNames::Shield_1, 30.f, 50.f},
                                        std::tuple{AttributeNames::Health, 100.f, 100.f}}) {
            Attributes::Attribute a;
            a._name = name;
            a._value = value;
            a._minValue = 0;
            a._maxValue = max;
            set->_attributes.push_back(a);
        }
        boss->SetActive(true);
        return set;
    }

    std::vector<std::string> trace;
};

TEST_P(BossStatesTrackerTest, SendsEachPhaseInOrderAndFallsSilentAfterTheLast) {
    const BossCase& c = GetParam();
    Attributes* set = MakeBoss();
    // This reference turns empty once the object is destroyed, so later changes in the script are
    // skipped instead of reaching through the raw pointer.
    Platform::Ref<Attributes> setRef(set);
    for (const Change& change : c.changes)
        if (change.frame == -1) set->SetAttributeValue(change.name, change.value);

    auto* tracker = SceneObject::Create("BossTracker")->AddComponent<BossStatesTracker>();
    tracker->_attributes = set;
    tracker->_bossName = {"Bosses", "Warden"};
    for (AttributeNames phase : c.phases) {
        BossStatesTracker::LocalizedState state;
        state._attributeName = phase;
        state._localizedString = {"Bosses", phase == AttributeNames::Health ? "Health" : "Shield"};
        tracker->_localizedStates.push_back(state);
    }
    // Changes are applied before the step, so the tracker sees them in the same frame: 10 set at
    // frame 1 appears in the trace before the 0 set at frame 2.
    for (int frame = 0; frame < c.frames; ++frame) {
        for (const Change& change : c.changes) {
            if (change.frame != frame || !setRef) continue;
            if (change.value <= kDestroy)
                Platform::Object::DestroyImmediate(&setRef.Get()->sceneObject());
            else
                setRef.Get()->SetAttributeValue(change.name, change.value);
        }
        Step(1);
    }
    // Compares the whole list at once, so a message sent after the last phase or after the set is
    // gone would show up here as an extra line.
    EXPECT_EQ(trace, c.expected);
    EXPECT_EQ(log->CountErrors(), 0);
}

const std::vector<AttributeNames> kShieldThenHealth{AttributeNames::Shield_1, AttributeNames::Health};

// A phase that reaches zero closes with "0 0", its maximum cleared, and the next label and value
// follow. A shield already at zero is still announced first as "0 50" before that closing line,
// while an attribute missing from the set reads "0 0" and so appears twice. In the last case the
// set goes at frame 2 and the trace stops at "20 50", with neither a closing line nor a Health
// label.
INSTANTIATE_TEST_SUITE_P(
    Phases, BossStatesTrackerTest,
    testing::Values(
        BossCase{"ShieldThenHealth",
                 kShieldThenHealth,
                 {{1, AttributeNames::Shield_1, 10}, {2, AttributeNames::Shield_1, 0}, {3, AttributeNames::Health, 40},
                  {4, AttributeNames::Health, 0}},
                 8,
                 {"name The Warden", "label Shield", "shield 30 50", "shield 10 50", "shield 0 0", "label Health",
                  "health 100 100", "health 40 100", "health 0 0"}},
        BossCase{"APhaseAlreadyAtZero",
                 kShieldThenHealth,
                 {{-1, AttributeNames::Shield_1, 0}, {2, AttributeNames::Health, 0}},
                 5,
                 {"name The Warden", "label Shield", "shield 0 50", "shield 0 0", "label Health", "health 100 100",
                  "health 0 0"}},
        BossCase{"AnAttributeTheSetDoesNotHave",
                 {AttributeNames::Shield_3, AttributeNames::Health},
                 {{2, AttributeNames::Health, 0}},
                 5,
                 {"name The Warden", "label Shield", "shield 0 0", "shield 0 0", "label Health", "health 100 100",
                  "health 0 0"}},
        BossCase{"NoPhases", {}, {}, 3, {"name The Warden"}},
        BossCase{"TheSetIsDestroyedMidPhase",
                 kShieldThenHealth,
                 {{1, AttributeNames::Shield_1, 20}, {2, AttributeNames::None, kDestroy}},
                 5,
                 {"name The Warden", "label Shield", "shield 30 50", "shield 20 50"}}),
    [](const testing::TestParamInfo<BossCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Korvane::Testing
