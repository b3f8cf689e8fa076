/*
 * Checks when and in what order the engine calls behaviours, from creation through scene loads,
 * pooling, cloning and destruction to quitting. Recorders write each call they get into the
 * fixture's journal as "label.Call", Step runs frames, and the tests compare the journal, often
 * narrowed to one kind of call by Only. Many tests clear the journal after the setup so that exact
 * comparisons cover just the action under test. A recorder's onCall hook lets a test act from
 * inside a callback, in the middle of a frame's pass.
 */
#include <gtest/gtest.h>

#include "platform/core/instantiate.h"
#include "platform/core/scene.h"
#include "tests/platform/core/recorder.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
using ::testing::ElementsAre;

// The constant has no effect by itself in these tests: RegisterTwo hands it to SetExecutionOrder.
// A lower number runs earlier, so -100 comes before the recorders that are left at their default.
class Early : public Recorder {
public:
    static constexpr int kExecutionOrder = -100;
};

class LifecycleTest : public EngineTest {
protected:
    // Recorders hold a plain pointer to this journal, so it has to outlive every object that can
    // still get a callback.
    Journal journal;

    // A scene "Two" with Parent{A} -> Child{B} and a second root Other{C, early D}.
    void RegisterTwo() {
        SceneManager::RegisterBuilder("Two", [this](Scene&) {
            SceneObject* parent = SceneObject::Create("Parent");
            Recorder::On(*parent, journal, "A");
            SceneObject* child = SceneObject::Create("Child", &parent->transform());
            Recorder::On(*child, journal, "B");
            SceneObject* other = SceneObject::Create("Other");
            Recorder::On(*other, journal, "C");
            // Recorder::On would make a plain Recorder and add it straight away. Building this one
            // by hand leaves room to set its order before the object takes it over.
            auto d = std::make_unique<Early>();
            d->journal = &journal;
            d->label = "D";
            d->SetExecutionOrder(Early::kExecutionOrder);
            other->AddComponent(std::move(d));
        });
    }
};

TEST_F(LifecycleTest, SceneBuildRunsAwakeAndEnableByExecutionOrderBeforeAnyStart) {
    RegisterTwo();
    ASSERT_NE(SceneManager::LoadSceneNow("Two"), nullptr);
    // D was added last and still comes first, so the creation steps wait until the builder has
    // returned instead of running inside AddComponent. Awake and OnEnable run as a pair for each
    // behaviour, not as two passes over the scene. Behaviours of equal order keep the order in
    // which the builder made them.
    EXPECT_THAT(journal, ElementsAre("D.Awake", "D.OnEnable", "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",
                                     "C.Awake", "C.OnEnable"));
    journal.clear();
    Step();
    EXPECT_THAT(Only(journal, "Start"), ElementsAre("D.Start", "A.Start", "B.Start", "C.Start"));
    EXPECT_THAT(Only(journal, "Update"), ElementsAre("D.Update", "A.Update", "B.Update", "C.Update"));
}

TEST_F(LifecycleTest, SceneLoadedNoticeComesAfterEnableAndBeforeStart) {
    RegisterTwo();
    SceneManager::sceneLoaded().Add([this](Scene& scene, LoadSceneMode) { journal.push_back("loaded:" + scene.name()); });
    // LoadScene queues the load and the next Step carries it out, unlike LoadSceneNow, which has
    // built the scene when it returns.
    SceneManager::LoadScene("Two");
    Step();
    Journal upToLoaded(journal.begin(), std::find(journal.begin(), journal.end(), "loaded:Two") + 1);
    // Four recorders with Awake and OnEnable each make 8 entries, and the notice itself is the
    // ninth.
    EXPECT_EQ(upToLoaded.size(), 9u);
    EXPECT_TRUE(Only(upToLoaded, "Start").empty());
    Step();
    EXPECT_EQ(Only(journal, "Start").size(), 4u);
}

TEST_F(LifecycleTest, InactiveObjectGetsNothingUntilActivatedThenStartsNextFrame) {
    SceneObject* o = SceneObject::Create("O");
    // The object is switched off before the recorder is added; on an active object Awake and
    // OnEnable would already have run inside Recorder::On.
    o->SetActive(false);
    Recorder::On(*o, journal, "A");
    Step(3);
    EXPECT_TRUE(journal.empty());
    o->SetActive(true);
    // Activation runs both calls inside SetActive, before any frame. Start alone is left for the
    // next Step, where it is the first entry, at index 2.
    EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable"));
    Step();
    EXPECT_EQ(journal[2], "A.Start");
}

TEST_F(LifecycleTest, DisabledBehaviourGetsAwakeButNotEnableAndStartsOnFirstEnable) {
    SceneObject* o = SceneObject::Create("O");
    o->SetActive(false);
    Recorder* r = Recorder::On(*o, journal, "A");
    // Disabling has to happen while the object is inactive, or OnEnable would have run on adding.
    // Awake depends on the object being active, while OnEnable and Start also need the behaviour
    // itself to be enabled.
    r->SetEnabled(false);
    o->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("A.Awake"));
    Step();
    EXPECT_THAT(journal, ElementsAre("A.Awake"));
    r->SetEnabled(true);
    Step();
    EXPECT_THAT(Only(journal, "Start"), ElementsAre("A.Start"));
}

TEST_F(LifecycleTest, StartRunsOnceInALife) {
    SceneObject* o = SceneObject::Create("O");
    Recorder* r = Recorder::On(*o, journal, "A");
    Step();
    r->SetEnabled(false);
    r->SetEnabled(true);
    o->SetActive(false);
    o->SetActive(true);
    Step(2);
    EXPECT_EQ(Only(journal, "Start").size(), 1u);
    EXPECT_EQ(Only(journal, "Awake").size(), 1u);
    // The three enables are the one on adding, the one from SetEnabled(true) and the one from
    // SetActive(true). The two switches off give the two disables, and neither way back on repeats
    // Awake or Start.
    EXPECT_EQ(Only(journal, "OnEnable").size(), 3u);
    EXPECT_EQ(Only(journal, "OnDisable").size(), 2u);
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeInPreOrder) {
    SceneObject* parent = SceneObject::Create("P");
    Recorder::On(*parent, journal, "A");
    SceneObject* child = SceneObject::Create("C", &parent->transform());
    Recorder::On(*child, journal, "B");
    journal.clear();
    parent->SetActive(false);
    EXPECT_THAT(journal, ElementsAre("A.OnDisable", "B.OnDisable"));
    // The child is inactive through its parent, but its own flag is untouched, so it would come
    // back with the parent.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
}

// Objects switched off and on, as a pool does every frame, take their per-frame turn by their last enable,
// once per frame, whether their lists were closed up since or still hold the holes they left.
TEST_F(LifecycleTest, ObjectsSwitchedOffAndOnUpdateOnceInTheOrderOfTheirLastEnable) {
    constexpr int kObjects = 60;
    std::vector<SceneObject*> objects;
    std::vector<std::string> expected;  // the order the frame lists should hold
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(SceneObject::Create("O" + std::to_string(i)));
        Recorder::On(*objects.back(), journal, "R" + std::to_string(i));
        expected.push_back("R" + std::to_string(i) + ".Update");
    }
    Step();
    auto off = [&](int i) {
        objects[static_cast<std::size_t>(i)]->SetActive(false);
        // The model of the frame list: switching off takes the entry out, switching on puts it at
        // the very end, whatever place it had before.
        std::erase(expected, "R" + std::to_string(i) + ".Update");
    };
    auto on = [&](int i) {
        objects[static_cast<std::size_t>(i)]->SetActive(true);
        expected.push_back("R" + std::to_string(i) + ".Update");
    };
    // Few at a time (the holes stay), then most at once (the lists are closed up), then back in another order.
    const std::vector<std::vector<int>> offs = {{3}, {7, 11}, {0, 59}, {}, {}};
    // Entry k of both tables belongs to round k, and the offs of a round come before its ons. R3
    // leaves in round 0 and returns in round 1, after R59; by the end of round 4 all 60 are back
    // and the list ends with R3, R11, R7, R0, R59.
    const std::vector<std::vector<int>> ons = {{}, {3}, {11}, {7, 0}, {59}};
    for (std::size_t round = 0; round < offs.size(); ++round) {
        SCOPED_TRACE(round);
        for (int i : offs[round]) off(i);
        for (int i : ons[round]) on(i);
        journal.clear();
        Step();
        EXPECT_EQ(Only(journal, "Update"), expected);
    }
    // Switches off 45 of the 60, which leaves 15. The next loop brings back 49, 46 and so on down
    // to 22, ten objects in falling order, so 25 update and their order no longer follows their
    // numbers.
    for (int i = 5; i < 50; ++i) off(i);
    for (int i = 49; i >= 20; i -= 3) on(i);
    journal.clear();
    Step();
    EXPECT_EQ(Only(journal, "Update"), expected);
    // Switched off and on inside a pass: one already called this frame waits for the next; one not yet called
    // is skipped and comes again after everyone enabled before it.
    Recorder* switcher = objects[4]->GetComponent<Recorder>();  // R1 and R2 come before it, R52 after
    // The hook runs after every call R4 gets, so without this filter its other per-frame calls
    // would switch the two objects again.
    switcher->onCall = [&](Recorder&, const std::string& call) {
        if (call != "Update") return;
        for (int i : {2, 52}) {
            objects[static_cast<std::size_t>(i)]->SetActive(false);
            objects[static_cast<std::size_t>(i)]->SetActive(true);
        }
    };
    journal.clear();
    Step();
    // R2 had its turn before R4 and keeps its entry for this frame. R52 loses its turn, since its
    // new place at the end of the list isn't visited in the pass that is already running.
    Journal passExpected = expected;
    std::erase(passExpected, "R52.Update");
    EXPECT_EQ(Only(journal, "Update"), passExpected);
    // The hook must go before the next Step, or R4 would switch both objects again. They then come
    // last, R2 before R52, in the order in which the hook enabled them.
    switcher->onCall = nullptr;
    std::erase(expected, "R2.Update");
    std::erase(expected, "R52.Update");
    expected.push_back("R2.Update");
    expected.push_back("R52.Update");
    journal.clear();
    Step();
    EXPECT_EQ(Only(journal, "Update"), expected);
}

TEST_F(LifecycleTest, DestroyIsDeferredAndTheObjectAnswersUntilTheEndOfTheFrame) {
    SceneObject* parent = SceneObject::Create("P");
    Recorder* a = Recorder::On(*parent, journal, "A");
    SceneObject* child = SceneObject::Create("C", &parent->transform());
    Recorder::On(*child, journal, "B");
    Step();
    journal.clear();
    Ref<SceneObject> parentRef{parent};
    // This handle watches a component of the child, which is never destroyed directly: it shows
    // that destroying the parent takes the whole subtree, and not before the frame ends.
    Ref<Recorder> childRecorder{child->GetComponent<Recorder>()};
    bool answeredInUpdate = false;
    a->onCall = [&](Recorder& self, const std::string& call) {
        if (call == "Update") {
            Object::Destroy(&self.sceneObject());
            answeredInUpdate = static_cast<bool>(parentRef) && static_cast<bool>(childRecorder);
        }
    };
    Step();
    EXPECT_TRUE(answeredInUpdate);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRecorder);
    // Disable for the whole subtree first, then destroy, both in pre-order.
    EXPECT_THAT(Journal(journal.end() - 4, journal.end()),
                ElementsAre("A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyImmediateKillsTheHandleAtOnce) {
    SceneObject* o = SceneObject::Create("O");
    Recorder::On(*o, journal, "A");
    Ref<SceneObject> ref{o};
    Object::DestroyImmediate(o);
    EXPECT_FALSE(ref);
    // All four calls are there before any Step: DestroyImmediate runs OnDisable and OnDestroy
    // before it returns.
    EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"));
    Step();  // the memory goes at the end of the frame without touching anything again
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsForScaledTime) {
    SceneObject* o = SceneObject::Create("O");
    Ref<SceneObject> ref{o};
    // A frame lasts 1/64 s, so 0.5 s is 32 frames. Multiples of 1/64 are exact in binary, so no
    // rounding can move the deadline by a frame.
    Object::Destroy(o, 0.5f);
    Step(31);  // 31/64 s
    EXPECT_TRUE(ref);
    Step(1);  // 32/64 s reaches the deadline
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingOnlyAComponentLeavesTheObject) {
    SceneObject* o = SceneObject::Create("O");
    Recorder* r = Recorder::On(*o, journal, "A");
    Ref<Recorder> ref{r};
    Object::Destroy(r);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<SceneObject>{o});
}

TEST_F(LifecycleTest, InstantiateRunsTheClonesCreationStepsInsideTheCall) {
    // The hooks are shared by the whole process, so they are saved here and put back at the end
    // for the tests that follow.
    CloneHooks saved = CloneHooks::Current();
    CloneHooks::Current().cloneComponent = [&](const Component& source) -> std::unique_ptr<Component> {
        auto& src = static_cast<const Recorder&>(source);
        auto copy = std::make_unique<Recorder>();
        copy->journal = src.journal;
        // The apostrophe tells a clone's entries from the original's, which share the journal.
        // Journal and label are set before the copy is returned because the clone's Awake runs
        // inside Instantiate and already writes with them.
        copy->label = src.label + "'";
        return copy;
    };
    SceneObject* original = SceneObject::Create("Orig");
    Recorder::On(*original, journal, "A");
    SceneObject* child = SceneObject::Create("Kid", &original->transform());
    Recorder::On(*child, journal, "B");
    child->transform().SetLocalPosition({1, 2, 3});
    Step();
    journal.clear();

    SceneObject* clone = Instantiate(*original, Vector3{10, 0, 0}, QuaternionIdentity());
    EXPECT_THAT(journal, ElementsAre("A'.Awake", "A'.OnEnable", "B'.Awake", "B'.OnEnable"));
    ASSERT_NE(clone->transform().Find("Kid"), nullptr);
    // The position given applies to the clone's root, and the child keeps its local offset: (10,
    // 0, 0) + (1, 2, 3) with no rotation is (11, 2, 3).
    EXPECT_EQ(clone->transform().Find("Kid")->position(), (Vector3{11, 2, 3}));
    Step();
    EXPECT_THAT(Only(journal, "Start"), ElementsAre("A'.Start", "B'.Start"));
    CloneHooks::Current() = saved;
}

TEST_F(LifecycleTest, SingleLoadUnloadsTheOldSceneButNotPersistentObjects) {
    RegisterTwo();
    SceneManager::RegisterBuilder("Empty", [](Scene&) {});
    SceneManager::LoadSceneNow("Two");
    SceneObject* keeper = SceneObject::Create("Keeper");
    Recorder::On(*keeper, journal, "K");
    // Keeper was created while "Two" was the active scene, so without this call it would be
    // unloaded along with it.
    engine().DontDestroyOnLoad(*keeper);
    Step();
    journal.clear();
    const auto generation = SceneManager::LoadGeneration();
    SceneManager::LoadScene("Empty");
    Step();
    EXPECT_EQ(SceneManager::LoadGeneration(), generation + 1);
    // Destruction goes by hierarchy and then by the order of components on an object, not by
    // execution order: D, first to wake, is last here because it was added to Other after C.
    EXPECT_THAT(Only(journal, "OnDestroy"), ElementsAre("A.OnDestroy", "B.OnDestroy", "C.OnDestroy", "D.OnDestroy"));
    EXPECT_EQ(SceneObject::Find("Parent"), nullptr);
    EXPECT_NE(SceneObject::Find("Keeper"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Empty");
    Step();
    EXPECT_FALSE(Only(journal, "Update").empty());  // the persistent behaviour keeps running
}

TEST_F(LifecycleTest, UnknownSceneIsAnErrorAndNothingChanges) {
    SceneManager::RegisterBuilder("Empty", [](Scene&) {});
    SceneManager::LoadSceneNow("Empty");
    SceneLoadOp op = SceneManager::LoadScene("Nowhere");
    // The name is looked up during the call, so the operation has failed before any frame runs.
    // The Step after it shows that nothing was queued and that the error isn't logged twice.
    EXPECT_TRUE(op.failed());
    Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Empty");
    EXPECT_EQ(log->CountErrors(), 1);
}

TEST_F(LifecycleTest, AsyncLoadReportsProgressAndIsBuiltInALaterFrame) {
    SceneManager::RegisterBuilder("Empty", [](Scene&) {});
    SceneLoadOp op = SceneManager::LoadSceneAsync("Empty");
    EXPECT_FALSE(op.isDone());
    Step();
    EXPECT_TRUE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 1.f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Empty");
}

TEST_F(LifecycleTest, ApplicationPauseAndQuitReachActiveBehaviours) {
    SceneObject* o = SceneObject::Create("O");
    Recorder::On(*o, journal, "A");
    Step();
    journal.clear();
    // Pause and quit are queued and delivered by the next Step, where the pause comes ahead of the
    // frame's other calls.
    engine().QueuePause(true);
    Step();
    EXPECT_EQ(journal.front(), "A.Pause");
    journal.clear();
    engine().QueueQuit();
    Step();
    // The exact list also shows that the quitting frame runs no Update: the notice goes out, then
    // the objects are taken down.
    EXPECT_THAT(journal, ElementsAre("A.Quit", "A.OnDisable", "A.OnDestroy"));
    EXPECT_TRUE(engine().HasQuit());
}

TEST_F(LifecycleTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    SceneObject* o = SceneObject::Create("O");
    Recorder* a = Recorder::On(*o, journal, "A");
    Recorder::On(*o, journal, "B");
    a->onCall = [](Recorder&, const std::string& call) {
        // The recorder writes its entry before it calls the hook, so A.Update is in the journal
        // although the callback throws. B sits behind A on the same object, so its entry shows
        // that the pass went on.
        if (call == "Update") throw std::runtime_error("boom");
    };
    Step();
    EXPECT_TRUE(log->Contains("[Engine]: Exception in Behaviour.Update | error = boom"));
    EXPECT_THAT(Only(journal, "Update"), ElementsAre("A.Update", "B.Update"));
}

}  // namespace
}  // namespace Korvane::Testing
