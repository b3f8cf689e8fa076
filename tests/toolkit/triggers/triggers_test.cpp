/*
 * Tests components that react when colliders enter or leave a trigger volume: a container that
 * lists them, a component that raises events through filters, and two magnets. A test places a
 * volume at the origin, adds small kinematic bodies inside or beside it, and steps the physics so
 * that the overlaps are reported. Objects that enter in the same step may be reported in either
 * order, so tests that depend on order step between them, and the others sort the result. Bodies
 * are tagged, layered and placed before the first step, because the filters look at them on entry.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_test.h"
#include "toolkit/tags/tag_extensions.h"
#include "toolkit/triggers/trigger_colliders_container.h"
#include "toolkit/triggers/trigger_helpers.h"

namespace Korvane::Scripts::HelpfulScripts::Triggers {
namespace {

using Platform::Ref;
using Platform::SceneObject;
using Platform::Vector3;

// Tracks the transform of whatever enters, as a subclass tracks its characters.
class TransformContainer final : public TriggerCollidersContainer<Platform::Transform> {
public:
    std::vector<std::string> calls;

protected:
    // The base class keeps the colliders, while a subclass fills _objects itself. This class adds
    // on entry but doesn't remove on exit; it only logs the name.
    void OnOnTriggerEnter(Platform::Collider& other) override {
        _objects.emplace_back(&other.transform());
        calls.push_back("+" + other.sceneObject().name());
    }
    void OnOnTriggerExit(Platform::Collider& other) override { calls.push_back("-" + other.sceneObject().name()); }
};

class TriggersTest : public Testing::EngineTest {
protected:
    Tags::Tag* NewTag(const std::string& name) {
        auto owned = std::make_unique<Tags::Tag>();
        owned->SetName(name);
        return &engine().Own(std::move(owned));
    }
    // A trigger volume at the origin with the component under test beside it.
    template <class C>
    C& Zone(float size = 2.f) {
        auto* zone = SceneObject::Create("Zone");
        // The object stays inactive while it is put together, so its components wake only when the
        // collider has its size and trigger flag.
        zone->SetActive(false);
        auto* box = zone->AddComponent<Platform::BoxCollider>();
        // The size is the full edge length, so the default of 2 reaches from -1 to 1 on each axis.
        box->size = Vector3(size);
        box->SetIsTrigger(true);
        C* component = zone->AddComponent<C>();
        zone->SetActive(true);
        return *component;
    }
    // A kinematic body that the test moves; tagged and layered as asked, built like content.
    SceneObject& Mover(const std::string& name, Vector3 at, std::vector<Tags::Tag*> tags = {}, int layer = 0) {
        engine().BeginBuild(nullptr);
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(at);
        o->SetLayer(layer);
        o->AddComponent<Platform::SphereCollider>()->radius = 0.25f;
        // A kinematic body isn't moved by gravity or contacts, so it stays where the test puts it.
        o->AddComponent<Platform::Rigidbody>()->SetIsKinematic(true);
        // Without tags the object gets no Tags component at all, which differs from having an
        // empty list.
        if (!tags.empty()) {
            auto* list = o->AddComponent<Tags::Tags>();
            for (Tags::Tag* t : tags) list->tags.emplace_back(t);
        }
        engine().EndBuild();
        return *o;
    }
    void StepPhysics(int steps = 1) { Step(steps, 0.02f); }
};

TEST_F(TriggersTest, TheContainerListsWhatPassesItsLayerAndTagsInOrderOfEntry) {
    Tags::Tag* enemy = NewTag("Enemy");
    Tags::Tag* boss = NewTag("Boss");
    auto& container = Zone<TransformContainer>();
    // The mask has one bit for each layer, so 1 << 3 is 8 and lets only layer 3 through.
    container._layerMask.value = 1 << 3;
    container._tags = {Ref<Tags::Tag>(enemy), Ref<Tags::Tag>(boss)};
    // Each of the first two bodies fails one condition only: this one has both tags on the wrong
    // layer, the next is on the right layer but lacks a tag. An object needs every listed tag, in
    // any order, as "Second" shows.
    Mover("WrongLayer", {0, 0, 0}, {enemy, boss}, 0);
    Mover("MissingTag", {0, 0, 0}, {enemy}, 3);
    SceneObject& first = Mover("First", {0, 0, 0}, {enemy, boss}, 3);
    // Stepping before "Second" exists fixes the order of entry.
    StepPhysics();
    Mover("Second", {0.5f, 0, 0}, {boss, enemy}, 3);
    StepPhysics();
    ASSERT_EQ(container.GetTriggerCollidersCount(), 2);
    EXPECT_EQ(container.GetTriggerCollider(0).sceneObject().name(), "First");
    EXPECT_EQ(container.calls, (std::vector<std::string>{"+First", "+Second"}));

    // MovePosition is carried out by the physics step, so the exit is reported only after
    // stepping.
    first.GetComponent<Platform::Rigidbody>()->MovePosition({10, 0, 0});
    StepPhysics(2);
    EXPECT_EQ(container.GetTriggerCollidersCount(), 1);
    EXPECT_EQ(container.calls.back(), "-First");
}

TEST_F(TriggersTest, IndexesPastTheCountThrowTheirMessages) {
    auto& container = Zone<TransformContainer>();
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const std::out_of_range& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([&] { container.GetTriggerCollider(0); }), "Collider index out of list bounds");
    // A negative index has to be refused as well as one past the end.
    EXPECT_EQ(message([&] { container.GetTriggerObject(-1); }), "Object index out of list bounds");
}

TEST_F(TriggersTest, TheNearestSearchDropsDestroyedEntriesAndKeepsTheFirstOfEqualDistances) {
    auto& container = Zone<TransformContainer>(4.f);
    // All bits set lets every layer through, and the tag list stays empty, so nothing is filtered
    // out.
    container._layerMask.value = ~0;
    // One a step: pairs entering in the same step arrive in the engine's pair order.
    SceneObject& a = Mover("A", {1, 0, 0});
    StepPhysics();
    Mover("B", {-1, 0, 0});
    StepPhysics();
    SceneObject& c = Mover("C", {0.2f, 0, 0});
    StepPhysics();
    ASSERT_EQ(container.GetTriggerObjectsCount(), 3);
    // C is nearest at a distance of 0.2, so a search that failed to drop its dead entry would not
    // fall back to A at distance 1.
    Platform::Object::Destroy(&c);
    Step();
    Platform::Transform* nearest = nullptr;
    EXPECT_TRUE(container.GetNearestTriggerObject({0, 0, 0}, nearest));
    EXPECT_EQ(nearest, &a.transform());  // A and B tie; A entered first
    // The search itself removes dead entries from the list, taking the count from 3 to 2.
    EXPECT_EQ(container.GetTriggerObjectsCount(), 2);

    Platform::Object::Destroy(&a);
    Platform::Object::Destroy(SceneObject::Find("B"));
    Step();
    nearest = nullptr;
    // With every entry dead, the search empties the list, answers false and leaves the result
    // null.
    EXPECT_FALSE(container.GetNearestTriggerObject({0, 0, 0}, nearest));
    EXPECT_EQ(nearest, nullptr);
    EXPECT_EQ(container.GetTriggerObjectsCount(), 0);
}

struct FilterCase {
    const char* name;
    std::string tagTarget;
    int layerMask;
    bool ignoreTrigger;
    std::vector<std::string> expected;
};

class EnterExitFilterTest : public TriggersTest, public testing::WithParamInterface<FilterCase> {};

// A single matching filter is enough, unlike in the container, and with no filter set nothing is
// accepted. The player matches by tag only, while the other two bodies match by layer 5 only.
TEST_P(EnterExitFilterTest, AnyConfiguredFilterAccepts) {
    const FilterCase& c = GetParam();
    auto& events = Zone<TriggerEnterExitEvents>();
    events._tagTarget = c.tagTarget;
    events._layerMaskTarget.value = c.layerMask;
    events._ignoreTrigger = c.ignoreTrigger;
    std::vector<std::string> entered;
    events._onTriggerEnterEvent.AddListener([&](Platform::Collider* o) { entered.push_back(o->sceneObject().name()); });
    // SetTag sets the engine's own text tag, which is separate from the Tags list that the
    // container and the magnets use.
    Mover("Player", {0, 0, 0}).SetTag("Player");
    Mover("Layered", {0, 0, 0}, {}, 5);
    SceneObject& sensor = Mover("Sensor", {0, 0, 0}, {}, 5);
    // This body is a trigger itself, so it is the one that _ignoreTrigger has to keep out.
    sensor.GetComponent<Platform::SphereCollider>()->SetIsTrigger(true);
    StepPhysics();
    // All three bodies enter in the same step, so the names are sorted before they are compared.
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnterExitFilterTest,
    testing::Values(FilterCase{"NoFilterAcceptsNothing", "", 0, false, {}},
                    FilterCase{"EngineTagOnly", "Player", 0, false, {"Player"}},
                    FilterCase{"LayerIncludesTriggers", "", 1 << 5, false, {"Layered", "Sensor"}},
                    FilterCase{"LayerIgnoringTriggers", "", 1 << 5, true, {"Layered"}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(TriggersTest, EnterReportsTheVolumePointNearestTheOther) {
    auto& events = Zone<TriggerEnterExitEvents>();
    events._triggerCollider = Ref<Platform::Collider>(events.sceneObject().GetComponent<Platform::BoxCollider>());
    events._tagTarget = "Player";
    std::vector<Vector3> points;
    events._onTriggerEnterPositionEvent.AddListener([&](Vector3 p) { points.push_back(p); });
    // The body's centre at 1.1 lies outside the box, but its radius of 0.25 reaches in to 0.85, so
    // it enters. The box point nearest that centre is on the face at x = 1.
    Mover("Player", {1.1f, 0, 0}).SetTag("Player");
    StepPhysics();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, 1.f, 1e-4);
}

class MagnetTest : public TriggersTest {
protected:
    // Builds a pickup that pulls itself: the transform to be moved is its own, and the trigger of
    // radius 3 finds the collector. It stays inactive until all fields are set, so that it wakes
    // fully configured.
    TriggerMagnetObject& Magnet(Tags::Tag* collector, float distanceToInvoke) {
        auto* pickup = SceneObject::Create("Pickup");
        pickup->SetActive(false);
        auto* trigger = pickup->AddComponent<Platform::SphereCollider>();
        trigger->radius = 3.f;
        trigger->SetIsTrigger(true);
        auto* magnet = pickup->AddComponent<TriggerMagnetObject>();
        magnet->_magnetToTags = {Ref<Tags::Tag>(collector)};
        magnet->_triggerCollider = Ref<Platform::Collider>(trigger);
        magnet->_magnetTranform = Ref<Platform::Transform>(&pickup->transform());
        magnet->_speed = 5;
        magnet->_distanceToInvoke = distanceToInvoke;
        pickup->SetActive(true);
        return *magnet;
    }
};

TEST_F(MagnetTest, ArrivalIsRaisedOnceAndEndsThePull) {
    Tags::Tag* player = NewTag("Player");
    auto& magnet = Magnet(player, 0.5f);
    int arrivals = 0;
    magnet._event.AddListener([&] { ++arrivals; });
    StepPhysics(10);  // the trigger wakes 0.1 s after the first frame
    Mover("Hero", {2, 0, 0}, {player});
    // These 2.4 seconds run well past the arrival, so an event raised in every later frame would
    // show up in the count.
    StepPhysics(120);
    // The flag stays true after arrival, so it can't be used to tell whether the pull is still
    // going on.
    EXPECT_TRUE(magnet.IsAttracting());
    EXPECT_EQ(arrivals, 1);
    // The pull ends within the 0.5 set as the arrival distance; 0.6 leaves a small margin.
    EXPECT_LT(Platform::Distance(magnet.transform().position(), {2, 0, 0}), 0.6f);
}

TEST_F(MagnetTest, ATargetDestroyedMidFlightRaisesTheEventOnceAndStops) {
    Tags::Tag* player = NewTag("Player");
    auto& magnet = Magnet(player, 0.f);
    int arrivals = 0;
    magnet._event.AddListener([&] { ++arrivals; });
    StepPhysics(10);
    SceneObject& hero = Mover("Hero", {2.5f, 0, 0}, {player});
    // A few steps only, so that the pickup has left the origin but is still on its way when its
    // target is destroyed.
    StepPhysics(5);
    const Vector3 flying = magnet.transform().position();
    EXPECT_GT(flying.x, 0.f);
    Platform::Object::Destroy(&hero);
    StepPhysics(30);
    EXPECT_EQ(arrivals, 1);
    // A second round of frames shows that losing the target ends the pull for good instead of
    // raising the event again.
    StepPhysics(30);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(MagnetTest, TheRigidbodyMagnetStartsWithItsFirstBodyAndEndsOnceTheBodiesAreGone) {
    Tags::Tag* crate = NewTag("Crate");
    auto& magnet = Zone<TaggedRigidbodyMagnet>(4.f);
    magnet._tagsToAttract = {Ref<Tags::Tag>(crate)};
    magnet._magnetForce = 0.1f;
    auto* target = SceneObject::Create("Target");
    target->transform().SetPosition({0, 5, 0});
    magnet._attractingTarget = Ref<Platform::Transform>(&target->transform());
    EXPECT_FALSE(magnet.IsAttracting());

    // The crate's tag and body are in place before its creation step, as in Mover, but this body
    // is not kinematic because the magnet has to be able to push it.
    engine().BeginBuild(nullptr);
    SceneObject* box = SceneObject::Create("Box");
    box->AddComponent<Platform::SphereCollider>()->radius = 0.25f;
    auto* body = box->AddComponent<Platform::Rigidbody>();
    // With gravity off and the target straight above, upward speed can come only from the magnet.
    body->useGravity = false;
    box->AddComponent<Tags::Tags>()->tags.emplace_back(crate);
    engine().EndBuild();
    StepPhysics(3);
    EXPECT_TRUE(magnet.IsAttracting());
    EXPECT_GT(body->velocity().y, 0.f);

    // Destroying the only attracted body must both empty the list and end the pull, with no exit
    // by movement involved.
    Platform::Object::Destroy(box);
    StepPhysics(3);
    EXPECT_FALSE(magnet.IsAttracting());
    EXPECT_TRUE(magnet.AttractingObjects().empty());
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Triggers
