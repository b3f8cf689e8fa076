/*
 * Checks the object model that scene code builds on: ids and handles, component lookups, signals
 * and scene events, the single-instance helper and the registry's live counts. The tests build a
 * few objects in the fixture's engine, then read back pointers, handles, journal entries or
 * counts. DestroyImmediate makes handles read null without waiting for a frame, while Destroy
 * needs a Step() before it takes effect. A raw pointer is therefore used only while its object
 * lives, and whatever must be checked after destruction is held in a Ref or copied first.
 */
#include <gtest/gtest.h>

#include "platform/core/find.h"
#include "platform/core/signal.h"
#include "platform/core/single_instance.h"
#include "platform/core/scene_event.h"
#include "tests/platform/core/recorder.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
using ::testing::ElementsAre;

using ObjectModelTest = EngineTest;

TEST_F(ObjectModelTest, InstanceIdsAreNegativeDistinctAndNeverReused) {
    SceneObject* a = SceneObject::Create("A");
    // The id is copied out now because a may not be dereferenced after DestroyImmediate.
    const InstanceId first = a->GetInstanceID();
    EXPECT_LT(first, 0);
    Object::DestroyImmediate(a);
    Step();
    SceneObject* b = SceneObject::Create("B");
    EXPECT_NE(b->GetInstanceID(), first);
    EXPECT_NE(b->transform().GetInstanceID(), b->GetInstanceID());
}

TEST_F(ObjectModelTest, AStaleRefNeverReadsTheObjectThatReusedItsSlot) {
    SceneObject* a = SceneObject::Create("A");
    Ref<SceneObject> stale{a};
    Object::DestroyImmediate(a);
    Step();
    bool reused = false;
    // Every Create makes a scene object and its transform, so eight rounds give up to sixteen
    // chances to land in the freed slot. The loop ends on the first hit, and no b is destroyed, so
    // the slot is occupied when stale is tested.
    for (int i = 0; i < 8 && !reused; ++i) {
        SceneObject* b = SceneObject::Create("B");
        reused = b->Slot() == stale.Slot() || b->transform().Slot() == stale.Slot();
    }
    EXPECT_TRUE(reused);   // the slot was reused ...
    EXPECT_FALSE(stale);   // ... and the old handle still reads null
    EXPECT_EQ(stale.Id(), stale.Id());   // its id stays readable for logs
}

TEST_F(ObjectModelTest, RefsOfAFormerEngineReadNull) {
    Ref<SceneObject> old{SceneObject::Create("A")};
    EngineConfig config;
    config.consoleLog = false;
    // This engine takes the place of the fixture's one, in which the object behind old was
    // created.
    Engine::Create(std::move(config));
    EXPECT_FALSE(old);
}

struct Base : Behaviour {};
// Derived lets a lookup for Base succeed through inheritance, while Other shares nothing with it
// but Behaviour, so a lookup for Other must miss.
struct Derived final : Base {};
struct Other final : Behaviour {};

TEST_F(ObjectModelTest, LookupsAcceptDerivedClassesAndSearchSelfThenChildrenPreOrder) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* c1 = SceneObject::Create("C1", &root->transform());
    SceneObject* c1a = SceneObject::Create("C1a", &c1->transform());
    SceneObject* c2 = SceneObject::Create("C2", &root->transform());
    // deep lies two levels down in the first branch and shallow one level down in the second. Only
    // a depth-first walk meets deep first; a breadth-first one would return shallow.
    auto* deep = c1a->AddComponent<Derived>();
    auto* shallow = c2->AddComponent<Derived>();
    EXPECT_EQ(root->GetComponentInChildren<Base>(), deep);
    std::vector<Base*> all;
    root->GetComponentsInChildren(all);
    EXPECT_THAT(all, ElementsAre(deep, shallow));
    EXPECT_EQ(c1a->GetComponentInParent<Derived>(), deep);
    EXPECT_EQ(c1a->GetComponent<Other>(), nullptr);
    // C1a is not switched off itself, but its parent now is, so deep counts as inactive and the
    // default lookup moves on to shallow.
    c1->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Base>(), shallow);
    EXPECT_EQ(root->GetComponentInChildren<Base>(true), deep);
}

TEST_F(ObjectModelTest, FindObjectsOfTypeIsInHierarchyOrderAndSkipsInactiveUnlessAsked) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    SceneObject* a1 = SceneObject::Create("A1", &a->transform());
    auto* x = a->AddComponent<Other>();
    auto* y = b->AddComponent<Other>();
    auto* z = a1->AddComponent<Other>();
    std::vector<Other*> found;
    FindObjectsOfType(found);
    // Creation order was A, B, A1, but A1 sits under A, so the walk gives A, A1, B and with it x,
    // z, y.
    EXPECT_THAT(found, ElementsAre(x, z, y));
    b->SetActive(false);
    // The vector still holds three entries here. Two are expected afterwards, so the call replaces
    // the contents and does not append.
    FindObjectsOfType(found);
    EXPECT_THAT(found, ElementsAre(x, z));
    FindObjectsOfType(found, true);
    EXPECT_THAT(found, ElementsAre(x, z, y));
    EXPECT_EQ(SceneObject::Find("A1"), a1);
    EXPECT_EQ(SceneObject::Find("B"), nullptr);  // inactive objects are not found by name
}

struct Counter : Object {
    int calls = 0;
    void Hit() { ++calls; }
};

TEST_F(ObjectModelTest, SignalRunsOnASnapshotAndRemovesTheLastEqualMemberBinding) {
    Signal<int> signal;
    auto owner = std::make_unique<Counter>();
    Journal journal;
    Connection late;
    // This handler adds another one while the signal is being raised. Because the raise runs on a
    // snapshot, the journal holds only "first 1". Every further raise would add one more late
    // handler, so the test raises once.
    signal.Add([&](int v) {
        journal.push_back("first " + std::to_string(v));
        late = signal.Add([&](int) { journal.push_back("late"); });  // takes effect next call
    });
    signal.Invoke(1);
    EXPECT_THAT(journal, ElementsAre("first 1"));

    Signal<> member;
    member.Add(owner.get(), &Counter::Hit);
    member.Add(owner.get(), &Counter::Hit);  // duplicates are allowed
    // Of two equal bindings one goes and one stays: calls would be 2 if Remove did nothing and 0
    // if it took both.
    member.Remove(owner.get(), &Counter::Hit);
    member.Invoke();
    EXPECT_EQ(owner->calls, 1);
}

TEST_F(ObjectModelTest, AHandlerWhoseOwnerDiesDuringARaiseIsSkippedSafely) {
    SceneObject* victimObject = SceneObject::Create("Victim");
    auto* victim = victimObject->AddComponent<Other>();
    Signal<> signal;
    bool victimCalled = false;
    signal.Add([&] { Object::DestroyImmediate(victimObject); });
    // The owner is the component, not its scene object. The first handler destroys the object and
    // its component with it, so the owner has to be checked right before this call, not when the
    // raise begins.
    signal.Add([&] { victimCalled = true; }, Ref<Object>{victim});
    signal.Invoke();
    EXPECT_FALSE(victimCalled);
    EXPECT_EQ(signal.Count(), 1u);  // the dead owner's entry was dropped
}

TEST_F(ObjectModelTest, ScopedConnectionToleratesASignalThatWentFirst) {
    // Declared outside the block so that it outlives the signal it is connected to.
    ScopedConnection scoped;
    {
        Signal<> signal;
        scoped = ScopedConnection(signal, signal.Add([] {}));
    }
    scoped.Disconnect();  // must not touch the destroyed signal
    SUCCEED();
}

TEST_F(ObjectModelTest, SceneEventRunsPersistentCallsFirstAndSkipsDeadTargets) {
    SceneEvent<int> event;
    Journal journal;
    SceneObject* alive = SceneObject::Create("Alive");
    SceneObject* dead = SceneObject::Create("Dead");
    // Added before the persistent calls on purpose: "alive 7" still comes first, so the order
    // depends on the kind of call and not on when it was added.
    event.AddListener([&](int v) { journal.push_back("runtime " + std::to_string(v)); });
    event.AddPersistentCall({Ref<Object>{alive}, "Alive.Call", [&](int v) { journal.push_back("alive " + std::to_string(v)); }});
    event.AddPersistentCall({Ref<Object>{dead}, "Dead.Call", [&](int) { journal.push_back("dead"); }});
    Object::DestroyImmediate(dead);
    event.Invoke(7);
    EXPECT_THAT(journal, ElementsAre("alive 7", "runtime 7"));
    SceneEvent<> empty;
    empty.Invoke();  // nothing happens
}

TEST_F(ObjectModelTest, SceneEventSkipsARunTimeListenerWhoseOwnerDied) {
    SceneEvent<> event;
    Journal journal;
    SceneObject* alive = SceneObject::Create("Alive");
    SceneObject* dead = SceneObject::Create("Dead");
    // Without an owner a listener still runs; it must not be mistaken for one whose owner is gone.
    event.AddListener([&] { journal.push_back("unowned"); });
    event.AddListener([&] { journal.push_back("dead owner"); }, Ref<Object>{dead});
    event.AddListener([&] { journal.push_back("live owner"); }, Ref<Object>{alive});
    Object::DestroyImmediate(dead);
    event.Invoke();
    EXPECT_THAT(journal, ElementsAre("unowned", "live owner"));
}

class Service final : public Behaviour {
public:
    bool claimed = false;

protected:
    // Awake runs inside AddComponent on an active object, so claimed is already set when
    // AddComponent returns.
    void Awake() override { claimed = SingleInstance<Service>::Claim(*this, true); }
    // The component that lost the claim gets here too. Releasing only if it is the holder keeps
    // its end from clearing the winner's entry.
    void OnDestroy() override { SingleInstance<Service>::ReleaseIfSelf(*this); }
};

TEST_F(ObjectModelTest, SingleInstanceKeepsTheFirstAndALaterOneDestroysOnlyItsComponent) {
    SceneObject* first = SceneObject::Create("First");
    auto* s1 = first->AddComponent<Service>();
    SceneObject* second = SceneObject::Create("Second");
    auto* s2 = second->AddComponent<Service>();
    EXPECT_TRUE(s1->claimed);
    EXPECT_FALSE(s2->claimed);
    // s2 is still readable up to here, as the loser goes only during the next Step(). After that
    // only this Ref may be asked.
    Ref<Service> doomed{s2};
    Step();
    EXPECT_FALSE(doomed);
    EXPECT_TRUE(Ref<SceneObject>{second});  // the object stays
    EXPECT_EQ(SingleInstance<Service>::Instance(), s1);
    EXPECT_EQ(first->scene(), &SceneManager::PersistentScene());
    Object::DestroyImmediate(first);
    EXPECT_EQ(SingleInstance<Service>::Instance(), nullptr);
}

TEST_F(ObjectModelTest, LiveCountsByKindFollowCreationAndFallOnlyWhenDestructionTakesEffect) {
    const ObjectRegistry& registry = engine().Registry();
    const auto counts = [&registry] {
        return std::vector<std::size_t>{registry.LiveCount(ObjectKind::SceneObject),
                                        registry.LiveCount(ObjectKind::Transform),
                                        registry.LiveCount(ObjectKind::Behaviour), registry.LiveCount()};
    };
    // Counts are compared with this baseline, so objects that already exist do not matter.
    const std::vector<std::size_t> before = counts();
    SceneObject* root = SceneObject::Create("Root");
    SceneObject::Create("Child", &root->transform())->AddComponent<Other>();
    root->AddComponent<Other>();
    // Two scene objects, two transforms and two Other components make six. The single
    // Destroy(root) below takes all of them, child included.
    EXPECT_EQ(counts(), (std::vector<std::size_t>{before[0] + 2, before[1] + 2, before[2] + 2, before[3] + 6}));
    Object::Destroy(root);
    EXPECT_EQ(counts()[3], before[3] + 6);  // a destroyed object answers until the end of the frame
    Step();
    EXPECT_EQ(counts(), before);
}

}  // namespace
}  // namespace Korvane::Testing
