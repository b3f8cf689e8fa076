/*
 * Checks which per-frame calls a behaviour is listed for, and in what order subsystems run within
 * a phase. The small behaviours count or record their calls. The static_asserts fix at compile
 * time what PerFrameCallsOf finds for a class, and the tests then step the engine and compare the
 * counts with the sizes of the FrameLoop lists. The two recording subsystems push a number into a
 * vector lent by the test, so the order of the numbers is the order in which they ran.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/errors.h"
#include "platform/core/instantiate.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "platform/reflect/type_info.h"
#include "platform/time/frame_loop.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

// Start is not a per-frame call, so a class that overrides only this one belongs in no list.
class Idle : public Behaviour {
public:
    void Start() override { ++starts; }
    int starts = 0;
};

class Ticks : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// Declared out of reach of the engine's check: it must still be called.
class HiddenLate : public Behaviour {
public:
    int lates = 0;

private:
    void LateUpdate() override { ++lates; }
};

// Inherits its override from the class above.
class DerivedTicks : public Ticks {};

class AllThree : public Behaviour {
public:
    // One letter for each call, in the order of arrival, so both the order and the number of calls
    // can be checked.
    std::vector<char> calls;

protected:
    void FixedUpdate() override { calls.push_back('F'); }
    void Update() override { calls.push_back('U'); }
    void LateUpdate() override { calls.push_back('L'); }
};

class PerFrameProbe : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};
// Registration lets the class be found by name at run time, where the creating code has no C++
// type to inspect.
KORVANE_REGISTER_COMPONENT(PerFrameProbe, Platform::Behaviour);

static_assert(Behaviour::PerFrameCallsOf<Idle>() == PerFrameCall::None);
static_assert(Behaviour::PerFrameCallsOf<Ticks>() == PerFrameCall::Update);
static_assert(Behaviour::PerFrameCallsOf<HiddenLate>() == PerFrameCall::LateUpdate);
static_assert(Behaviour::PerFrameCallsOf<DerivedTicks>() == PerFrameCall::Update);
static_assert(Behaviour::PerFrameCallsOf<AllThree>() == PerFrameCall::All);

class PerFrameTest : public EngineTest {};

TEST_F(PerFrameTest, OnlyClassesWithACallAreListedForIt) {
    // A hundred objects that must add nothing to the lists: the counts below stay at 2, 1 and 0.
    for (int i = 0; i < 100; ++i) SceneObject::Create("Idle")->AddComponent<Idle>();
    auto* ticks = SceneObject::Create("Ticks")->AddComponent<Ticks>();
    auto* hidden = SceneObject::Create("Hidden")->AddComponent<HiddenLate>();
    auto* derived = SceneObject::Create("Derived")->AddComponent<DerivedTicks>();
    Step(3);
    // Ticks and DerivedTicks, which inherits its Update.
    EXPECT_EQ(FrameLoop::UpdateCount(engine()), 2u);
    EXPECT_EQ(FrameLoop::LateUpdateCount(engine()), 1u);
    EXPECT_EQ(FrameLoop::FixedUpdateCount(engine()), 0u);
    EXPECT_EQ(ticks->updates, 3);
    EXPECT_EQ(derived->updates, 3);
    EXPECT_EQ(hidden->lates, 3);
}

TEST_F(PerFrameTest, AClassWithAllThreeGetsThemInFrameOrderAndLeavesEveryListWhenDisabled) {
    // A step of the test engine is 1/64 s, so a fixed step of the same length gives exactly one
    // FixedUpdate in each frame.
    engine().TimeData().fixedDeltaTime = 1.f / 64;
    auto* all = SceneObject::Create("All")->AddComponent<AllThree>();
    Step(1);
    EXPECT_EQ(all->calls, (std::vector<char>{'F', 'U', 'L'}));
    all->SetEnabled(false);
    // Read before the next step, so disabling must take the behaviour out at once. Counts can't be
    // negative, so a sum of zero means that all three lists are empty.
    EXPECT_EQ(FrameLoop::FixedUpdateCount(engine()) + FrameLoop::UpdateCount(engine()) +
                  FrameLoop::LateUpdateCount(engine()),
              0u);
    Step(2);
    // Still the three calls of the first frame, as two more frames added none. Enabling again
    // brings three more, which makes 6.
    EXPECT_EQ(all->calls.size(), 3u);
    all->SetEnabled(true);
    Step(1);
    EXPECT_EQ(all->calls.size(), 6u);
}

TEST_F(PerFrameTest, CreatedByTypeNameClonedOrHandMadeTheCallsStillArrive) {
    const TypeInfo* type = TypeRegistry::Find("PerFrameProbe");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->perFrameCalls, PerFrameCall::Update);
    SceneObject* byName = SceneObject::Create("ByName");
    // Create() returns an owner of a more general type than AddComponent takes. Ownership is
    // therefore released, cast and wrapped again within one expression, so the object is never
    // left without an owner.
    auto* probe = static_cast<PerFrameProbe*>(byName->AddComponent(
        std::unique_ptr<Component>(static_cast<Component*>(type->Create().release()))));
    // Made without its class in sight: it keeps every call, which is only slower.
    auto handMade = std::make_unique<Ticks>();
    EXPECT_EQ(handMade->PerFrameCalls(), PerFrameCall::All);
    auto* byHand = static_cast<Ticks*>(SceneObject::Create("ByHand")->AddComponent(std::move(handMade)));
    // Cloned before the first step, so original and clone both count the same two updates.
    SceneObject* clone = Instantiate(*byName, nullptr, false);
    auto* cloned = clone->GetComponent<PerFrameProbe>();
    ASSERT_NE(cloned, nullptr);
    // The clone carries the exact set of its class, not the All that a hand-made component falls
    // back to.
    EXPECT_EQ(cloned->PerFrameCalls(), PerFrameCall::Update);
    Step(2);
    EXPECT_EQ(probe->updates, 2);
    EXPECT_EQ(cloned->updates, 2);
    EXPECT_EQ(byHand->updates, 2);
}

TEST_F(PerFrameTest, ThePerFrameCallsCannotChangeOnceAttached) {
    auto* ticks = SceneObject::Create("Ticks")->AddComponent<Ticks>();
    // The component is already attached, so the request is ignored and the set found by
    // AddComponent<Ticks> stays.
    ticks->SetPerFrameCalls(PerFrameCall::None);
    EXPECT_EQ(ticks->PerFrameCalls(), PerFrameCall::Update);
}

// Subsystems run within a phase in the order of SubsystemSlot, whatever order they were first used in.
struct LateSlot final : EngineSubsystem {
    // Render comes after Assets in SubsystemSlot, so this one must run second although the test
    // creates it first.
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Render;
    std::vector<int>* order = nullptr;
    void OnPhase(FramePhase phase) override {
        if (phase == FramePhase::End && order != nullptr) order->push_back(2);
    }
};
struct EarlySlot final : EngineSubsystem {
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Assets;
    // Null until a test lends its vector, which must outlive the steps. The null check in OnPhase
    // matters because MakesAnEarlierOne creates this subsystem without setting it.
    std::vector<int>* order = nullptr;
    void OnPhase(FramePhase phase) override {
        if (phase == FramePhase::End && order != nullptr) order->push_back(1);
    }
};
struct SameSlotAsEarly final : EngineSubsystem {
    // The same place as EarlySlot on purpose, to provoke the clash.
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Assets;
    void OnPhase(FramePhase) override {}
};
// Creates a subsystem placed before itself from inside a phase.
struct MakesAnEarlierOne final : EngineSubsystem {
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Render;
    int ends = 0;
    void OnPhase(FramePhase phase) override {
        if (phase != FramePhase::End) return;
        ++ends;
        // Creates the subsystem on the first End and just finds it on later ones. The new one
        // belongs before this one, so the running phase has its list changed under it.
        Engine::Current().Subsystem<EarlySlot>();
    }
};
// Takes no part in the phases, so it needs no place.
struct NoPhases final : EngineSubsystem {};

class SubsystemOrderTest : public EngineTest {};

TEST_F(SubsystemOrderTest, APhaseRunsSubsystemsInTableOrderNotInOrderOfFirstUse) {
    std::vector<int> order;
    engine().Subsystem<NoPhases>();
    engine().Subsystem<LateSlot>().order = &order;
    engine().Subsystem<EarlySlot>().order = &order;
    Step(1);
    // One entry from each, as both push only at the End phase and one frame was run.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(SubsystemOrderTest, ASubsystemCreatedInsideAPhaseTakesItsPlaceAndNoneRunsTwice) {
    auto& maker = engine().Subsystem<MakesAnEarlierOne>();
    Step(1);
    // If the phase simply went on by position after the insertion, the maker would move up one
    // place and run again, giving 2.
    EXPECT_EQ(maker.ends, 1);
    std::vector<int> order;
    engine().Subsystem<EarlySlot>().order = &order;
    Step(1);
    EXPECT_EQ(maker.ends, 2);
    // In the second frame the subsystem already exists and takes part like any other, exactly
    // once.
    EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST_F(SubsystemOrderTest, TwoSubsystemsClaimingOnePlaceAreAClearError) {
    engine().Subsystem<EarlySlot>();
    EXPECT_THROW(engine().Subsystem<SameSlotAsEarly>(), InvalidOperationError);
    // FindSubsystem only looks and does not create, so null shows that the refused subsystem was
    // not left behind.
    EXPECT_EQ(engine().FindSubsystem<SameSlotAsEarly>(), nullptr);
}

TEST(EngineCurrentTest, WithNoEngineIsAnErrorAndCreatesNone) {
    // This test has no engine fixture, so it first makes sure that no engine is left in the
    // process.
    Engine::Shutdown();
    EXPECT_THROW(Engine::Current(), InvalidOperationError);
    // Asked after Current() has thrown, to show that the failed call did not create an engine.
    EXPECT_FALSE(Engine::Exists());
}

}  // namespace
}  // namespace Korvane::Testing
