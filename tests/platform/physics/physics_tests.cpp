/*
 * Builds small scenes in a running engine and checks what the physics layer reports about them:
 * ray and shape queries, trigger and collision notices, and the motion of rigid bodies. A test
 * places colliders and bodies through the fixture's helpers, then queries them at once or advances
 * time with Step or StepPhysics and reads the result. Notices reach Recorder components, which
 * append to one log shared by the whole scene, so a test can check order across receivers and
 * clears the log between phases. The last test stands apart and reads the type registry without
 * the fixture.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_info.h"
#include "tests/support/engine_test.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Platform {
namespace {

using Testing::EngineTest;
using QTI = QueryTriggerInteraction;

// Serves both as a query distance meaning no limit and as the distance expected in a reset hit
// slot.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Writes every contact notice it hears as "<receiver> <kind> <other>".
class Recorder final : public Behaviour {
public:
    // Static, so notices to different objects land in one sequence and their relative order can be
    // tested. It outlives the scene of a test, which is why SetUp has to clear it.
    static inline std::vector<std::string> log;

protected:
    void OnTriggerEnter(Collider& other) override { Note("trigger+", other); }
    void OnTriggerExit(Collider& other) override { Note("trigger-", other); }
    // The contact list is checked before front() is read. With no contacts the normal becomes
    // zero, so a test that expects an upward normal fails cleanly.
    void OnCollisionEnter(const Collision& c) override {
        Note("collision+", *c.collider);
        lastNormal = c.contacts.empty() ? Vector3(0.f) : c.contacts.front().normal;
    }
    void OnCollisionExit(const Collision& c) override { Note("collision-", *c.collider); }

public:
    // Kept per component, unlike the log. It holds the first contact normal of the latest
    // collision enter; an exit leaves it as it was.
    Vector3 lastNormal{0.f};

private:
    // The receiver's name comes from the object that holds this Recorder, not from the collider
    // that was touched. A body object whose child carries the collider therefore logs under its
    // own name: "Mover trigger+ ZoneA", next to "Child trigger+ ZoneA".
    void Note(const char* kind, Collider& other) {
        log.push_back(sceneObject().name() + " " + kind + " " + other.sceneObject().name());
    }
};

class PhysicsTest : public EngineTest {
protected:
    // The base fixture is set up first; the log is then emptied, so a test starts with no lines
    // from the one before.
    void SetUp() override {
        EngineTest::SetUp();
        Recorder::log.clear();
    }

    // This hides the Object class in plain calls inside the fixture, yet Object::Destroy still
    // works in the tests, because name lookup before :: ignores functions.
    static SceneObject& Object(const std::string& name, Vector3 position, Transform* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->transform().SetPosition(position);
        return *o;
    }
    // The size is the full edge length, not half of it: a default box at z 10 has its near face at
    // 9.5. No Rigidbody is added, so the box stays where it was put.
    static BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size = Vector3(1.f)) {
        auto* box = Object(name, position).AddComponent<BoxCollider>();
        box->size = size;
        return *box;
    }
    // A dynamic sphere without gravity, so only what the test does moves it.
    static Rigidbody& Ball(const std::string& name, Vector3 position, float radius = 0.5f) {
        SceneObject& o = Object(name, position);
        o.AddComponent<SphereCollider>()->radius = radius;
        auto* body = o.AddComponent<Rigidbody>();
        body->useGravity = false;
        return *body;
    }
    // One frame of exactly one physics step.
    void StepPhysics(int steps = 1) { Step(steps, 0.02f); }
    // The collider is tested before it is followed, so a cast that hit nothing shows up as a
    // failed name comparison and not as a null access.
    static std::string NameOf(const RaycastHit& hit) {
        return hit.collider ? hit.collider->sceneObject().name() : "";
    }
};

// ---- sweeps: initial overlaps --------------------------------------------------------------------------

TEST_F(PhysicsTest, EverySweepReportsWhatOverlapsItsStartAtDistanceZero) {
    // This box spans -1 to 1 on each axis, so the three shapes cast from the origin below begin
    // entirely within it. "Ahead" has its near face at z 9.5.
    Box("Inside", {0, 0, 0}, Vector3(2.f));
    Box("Ahead", {0, 0, 10});
    const Vector3 dir{0, 0, 1};
    struct Case {
        const char* name;
        std::function<int(std::span<RaycastHit>)> cast;
        float reach;  // how far the shape reaches ahead of its centre
    };
    // The reach is measured along z. The capsule stands upright along y, so only its radius of 0.2
    // counts there, and it should meet "Ahead" at 9.5 - 0.2 = 9.3. The sphere and the box, whose
    // 0.25 is a half extent, should meet it at 9.25.
    const std::vector<Case> cases = {
        {"sphere",
         [&](auto out) {
             return Physics::SphereCastNonAlloc({0, 0, 0}, 0.25f, dir, out, 20.f);
         },
         0.25f},
        {"box",
         [&](auto out) {
             return Physics::BoxCastNonAlloc({0, 0, 0}, Vector3(0.25f), dir, out);
         },
         0.25f},
        {"capsule",
         [&](auto out) {
             return Physics::CapsuleCastNonAlloc({0, -0.2f, 0}, {0, 0.2f, 0}, 0.2f, dir, out, 20.f);
         },
         0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<RaycastHit, 4> hits;
        ASSERT_EQ(c.cast(hits), 2);
        EXPECT_EQ(NameOf(hits[0]), "Inside");
        // A shape that starts in an overlap has met no surface, so fixed values are expected:
        // distance zero, the cast's origin as the point and the reversed direction as the normal.
        // They are compared exactly because nothing is measured.
        EXPECT_EQ(hits[0].distance, 0.f);
        EXPECT_EQ(hits[0].point, Vector3(0.f));
        EXPECT_EQ(hits[0].normal, -dir);
        EXPECT_EQ(NameOf(hits[1]), "Ahead");
        EXPECT_NEAR(hits[1].distance, 9.5f - c.reach, 1e-2f);
    }
    // The single form returns that overlap too, and a zero direction still reports it.
    RaycastHit hit;
    EXPECT_TRUE(Physics::SphereCast({0, 0, 0}, 0.25f, Vector3(0.f), hit, 20.f));
    EXPECT_EQ(NameOf(hit), "Inside");
    // A ray does not report the collider it starts inside.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, dir, hit));
    EXPECT_EQ(NameOf(hit), "Ahead");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

// ---- ordering, one hit per collider, buffer reset --------------------------------------------------------

TEST_F(PhysicsTest, BufferedHitsAreOnePerColliderNearestFirstTiesByIdAndUnusedSlotsReset) {
    // Left covers x from -1.1 to -0.1 and Right from 0.1 to 1.1, both with a near face at z 4.5. A
    // sphere of radius 0.3 moving along x 0 cannot fit the 0.2 gap and touches both at the same
    // distance, which forces the tie.
    BoxCollider& left = Box("Left", {-0.6f, 0, 5});
    BoxCollider& right = Box("Right", {0.6f, 0, 5});
    Box("Far", {0, 0, 9});
    // A closed mesh cube: the ray meets two of its triangles, the hit list keeps the nearer one.
    auto* mesh = Object("Mesh", {0, 0, 14}).AddComponent<MeshCollider>();
    std::vector<Vector3> v;
    // The bits of i choose the corner: bit 0 gives x, bit 1 gives y and bit 2 gives z. For i = 5
    // the corner is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        v.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    // Twelve triangles, two to a face, wound so that the right-hand rule gives an outward normal.
    // The first, 0-2-1, yields (0, 0, -1), the normal the ray check at the end expects; reversing
    // the order would turn it inward.
    mesh->SetMesh(v, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});

    // Six slots for four colliders leave two unused, which is what the reset check below needs.
    std::array<RaycastHit, 6> hits;
    for (RaycastHit& h : hits) h.distance = -5.f;  // stale junk the cast must clear
    hits[5].collider = &left;
    ASSERT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, 0.3f, {0, 0, 1}, hits), 4);
    // The test does not assume which box gets the lower id; it reads both ids and expects the tie
    // to follow them.
    const bool leftFirst = left.GetInstanceID() < right.GetInstanceID();
    EXPECT_EQ(NameOf(hits[0]), leftFirst ? "Left" : "Right");
    EXPECT_EQ(NameOf(hits[1]), leftFirst ? "Right" : "Left");
    EXPECT_EQ(hits[0].distance, hits[1].distance);
    EXPECT_EQ(NameOf(hits[2]), "Far");
    EXPECT_EQ(NameOf(hits[3]), "Mesh");
    // The cube's near face is at 14 - 0.5 = 13.5, and the sphere's surface runs 0.3 ahead of its
    // centre, which gives 13.2.
    EXPECT_NEAR(hits[3].distance, 13.2f, 0.05f);
    for (std::size_t i = 4; i < hits.size(); ++i) {
        EXPECT_TRUE(hits[i].IsEmpty());
        EXPECT_EQ(hits[i].distance, kInf);
    }
    // A short buffer keeps the nearest.
    std::array<RaycastHit, 2> two;
    // The return value counts the hits written, here 2 although four colliders lie on the path.
    // Left and Right are the nearest, so the second slot must carry their shared distance; keeping
    // whichever hits were found first could leave Far or Mesh there.
    ASSERT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, 0.3f, {0, 0, 1}, two), 2);
    EXPECT_EQ(two[1].distance, hits[1].distance);
    // "All" forms agree with the buffer, and the single form is the first of them.
    const auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(all.size(), 2u);  // the thin ray passes between Left and Right
    EXPECT_EQ(NameOf(all[0]), "Far");
    EXPECT_EQ(NameOf(all[1]), "Mesh");
    EXPECT_NEAR(all[1].distance, 13.5f, 1e-3f);
    EXPECT_EQ(all[1].normal, Vector3(0, 0, -1));
}

TEST_F(PhysicsTest, NegativeOrInfiniteDistanceIsUnlimited) {
    Box("Distant", {0, 0, 500});
    for (const float distance : {-1.f, kInf, 1000.f}) {
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, distance)) << distance;
        EXPECT_NEAR(hit.distance, 499.5f, 1e-2f);
    }
    // The counterpart to the loop: a positive finite distance is a real limit, and 10 falls far
    // short of the face at 499.5.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3(0.f), -1.f));  // no direction, nothing to meet
    std::array<RaycastHit, 2> hits;
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, 1.f, {0, 0, 1}, hits, -1.f), 1);
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 600}));
}

// ---- triggers and layers ------------------------------------------------------------------------------

struct TriggerCase {
    // The project-wide default. It should matter only when the query says UseGlobal.
    bool global;
    QTI query;
    bool hits;
};

class QueryTriggerTest : public PhysicsTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(QueryTriggerTest, TriggersAreHitPerCallOrByTheProjectDefault) {
    const TriggerCase c = GetParam();
    // Has to be set before the queries below, since the UseGlobal rows take their answer from it.
    Physics::SetQueriesHitTriggers(c.global);
    Box("Zone", {0, 0, 5}).SetIsTrigger(true);
    std::array<Ref<Collider>, 2> overlaps;
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInf, kAllLayers, c.query), c.hits);
    RaycastHit hit;
    EXPECT_EQ(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, kInf, kAllLayers, c.query), c.hits);
    EXPECT_EQ(Physics::CheckSphere({0, 0, 5}, 0.2f, kAllLayers, c.query), c.hits);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 5}, 0.2f, overlaps, kAllLayers, c.query), c.hits ? 1 : 0);
}

// The first two rows flip the project default and expect the result to follow. The last two set
// the call against the default, Ignore while it is on and Collide while it is off, so they fail if
// the default wins over the call.
INSTANTIATE_TEST_SUITE_P(Table, QueryTriggerTest,
                         ::testing::Values(TriggerCase{true, QTI::UseGlobal, true},
                                           TriggerCase{false, QTI::UseGlobal, false},
                                           TriggerCase{true, QTI::Ignore, false},
                                           TriggerCase{false, QTI::Collide, true}),
                         CaseNames([](const TriggerCase& c) {
                             const char* query = c.query == QTI::UseGlobal ? "UseGlobal"
                                                 : c.query == QTI::Ignore  ? "Ignore"
                                                                           : "Collide";
                             return CaseName(c.global ? "GlobalHits" : "GlobalIgnores", query);
                         }));

TEST_F(PhysicsTest, QueriesFilterByTheObjectLayer) {
    BoxCollider& water = Box("Water", {0, 0, 5});
    // The water box is the nearer one. The later cast with the "Default" mask has to pass through
    // it to reach "Plain", which shows that filtered colliders do not block.
    water.sceneObject().SetLayer(Physics::NameToLayer("Water"));
    Box("Plain", {0, 0, 8});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, kInf, Physics::GetMask({"Water"})));
    EXPECT_EQ(NameOf(hit), "Water");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, kInf, Physics::GetMask({"Default"})));
    EXPECT_EQ(NameOf(hit), "Plain");
    EXPECT_FALSE(
        Physics::CheckBox({0, 0, 5}, Vector3(0.2f), QuaternionIdentity(), Physics::GetMask({"UI"})));
    // An unknown layer name adds no bit and does not spoil the rest of the mask: layers 0 and 4
    // give 1 + 16 = 17.
    EXPECT_EQ(Physics::GetMask({"Default", "Water", "no such layer"}).value, (1 << 0) | (1 << 4));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInf, 1 << 4));  // raw bits work as well
}

class LayerMatrixTest : public PhysicsTest {
protected:
    void Configure(EngineConfig& config) override {
        // Ten entries make index 9 valid, so "Projectile" becomes layer 9, the number the test
        // uses.
        config.settings.layers.resize(10);
        config.settings.layers[9] = "Projectile";
        // The explicit json::array is needed. Plain nested braces around two strings would be read
        // as an object with the key "Projectile", not as a list holding one pair.
        config.settings.raw["physics"] = {
            {"gravity", {0, -10, 0}}, {"ignoreLayerPairs", nlohmann::json::array({{"Projectile", "Water"}})}};
    }
};

TEST_F(LayerMatrixTest, IgnoredLayerPairsPassThroughEachOtherAndGravityComesFromSettings) {
    EXPECT_EQ(Physics::gravity(), Vector3(0, -10, 0));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 4));
    // The floor's top is at y 0.5, so a ball of radius 0.5 that is stopped by it rests at y 1. The
    // ghost falls for 60 steps of 0.02, or 1.2 seconds; at gravity 10 that is about 7 units
    // without drag, well past the -2 checked below.
    Box("Floor", {0, 0, 0}, {20, 1, 20}).sceneObject().SetLayer(4);
    Rigidbody& ghost = Ball("Ghost", {0, 2, 0});
    ghost.useGravity = true;
    ghost.sceneObject().SetLayer(9);
    Rigidbody& solid = Ball("Solid", {3, 2, 0});
    solid.useGravity = true;
    Step(60, 1.f / 50);
    EXPECT_LT(ghost.transform().position().y, -2.f);
    EXPECT_NEAR(solid.transform().position().y, 1.f, 0.05f);
}

// ---- contacts -----------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ExitsComeBeforeEntersAndBothSidesAndTheBodyObjectHear) {
    Box("ZoneA", {0, 0, 0}, Vector3(2.f)).SetIsTrigger(true);
    Box("ZoneB", {10, 0, 0}, Vector3(2.f)).SetIsTrigger(true);
    SceneObject& mover = Object("Mover", {0, 0, 0});
    mover.AddComponent<Rigidbody>()->SetIsKinematic(true);
    mover.AddComponent<Recorder>();
    // The collider sits on the child and the Rigidbody on the parent, so one overlap has three
    // receivers: the zone, the child with the collider and the mover with the body.
    SceneObject& child = Object("Child", {0, 0, 0}, &mover.transform());
    child.AddComponent<SphereCollider>()->radius = 0.4f;
    child.AddComponent<Recorder>();
    for (const char* zone : {"ZoneA", "ZoneB"}) SceneObject::Find(zone)->AddComponent<Recorder>();

    StepPhysics();
    EXPECT_THAT(Recorder::log, ::testing::UnorderedElementsAre("ZoneA trigger+ Child", "Child trigger+ ZoneA",
                                                               "Mover trigger+ ZoneA"));
    Recorder::log.clear();
    StepPhysics();
    EXPECT_TRUE(Recorder::log.empty());  // staying inside says nothing

    // ZoneA spans x -1 to 1 and ZoneB 9 to 11, so this move leaves one and lands in the other.
    // Three receivers for the exit and three for the enter make six lines; the order within either
    // group is left open.
    mover.GetComponent<Rigidbody>()->MovePosition({10, 0, 0});
    StepPhysics(2);
    ASSERT_EQ(Recorder::log.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(Recorder::log[i].find("trigger-"), std::string::npos) << i;
    for (std::size_t i = 3; i < 6; ++i) EXPECT_NE(Recorder::log[i].find("trigger+"), std::string::npos) << i;
    EXPECT_THAT(Recorder::log, ::testing::Contains("ZoneB trigger+ Child"));
    EXPECT_THAT(Recorder::log, ::testing::Contains("Mover trigger- ZoneA"));
}

TEST_F(PhysicsTest, PairsEnteringInOneStepArriveOrderedByInstanceIds) {
    std::vector<Collider*> zones;
    for (int i = 0; i < 3; ++i) {
        BoxCollider& zone = Box("Zone" + std::to_string(i), {0, 0, 0}, Vector3(2.f));
        zone.SetIsTrigger(true);
        zones.push_back(&zone);
    }
    Rigidbody& ball = Ball("Ball", {0, 0, 0}, 0.3f);
    // Only the ball records, so the log holds one line per zone and its order is the order of the
    // pairs.
    ball.sceneObject().AddComponent<Recorder>();
    StepPhysics();
    ASSERT_EQ(Recorder::log.size(), 3u);
    // Pairs go by (lower id, higher id); the ball's id is the lowest, so the zones follow their own ids.
    std::sort(zones.begin(), zones.end(),
              [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Recorder::log[i], "Ball trigger+ " + zones[i]->sceneObject().name());
}

TEST_F(PhysicsTest, CollisionsEnterOnTouchAndExitOnParting) {
    Box("Ground", {0, 0, 0}, {10, 1, 10}).sceneObject().AddComponent<Recorder>();
    Rigidbody& ball = Ball("Ball", {0, 1.2f, 0});
    ball.useGravity = true;
    auto* recorder = ball.sceneObject().AddComponent<Recorder>();
    // The ball falls from 1.2 to rest at y 1, on the ground's top at 0.5. It then stays in contact
    // for the remaining steps, and the single line per side shows that resting does not repeat the
    // enter.
    StepPhysics(30);
    EXPECT_THAT(Recorder::log,
                ::testing::UnorderedElementsAre("Ground collision+ Ball", "Ball collision+ Ground"));
    EXPECT_NEAR(recorder->lastNormal.y, 1.f, 1e-3f);  // from the ground toward the ball
    Recorder::log.clear();
    ball.useGravity = false;
    // Gravity is off by now, so the ball keeps rising: 10 steps of 0.02 at speed 5 lift it about
    // one unit, clear of the ground.
    ball.SetVelocity({0, 5, 0});
    StepPhysics(10);
    EXPECT_THAT(Recorder::log,
                ::testing::UnorderedElementsAre("Ground collision- Ball", "Ball collision- Ground"));
}

TEST_F(PhysicsTest, RemovedCollidersLeaveWithoutExit) {
    const std::vector<std::function<void(SphereCollider&)>> removals = {
        [](SphereCollider& c) { c.SetEnabled(false); },
        [](SphereCollider& c) { c.sceneObject().SetActive(false); },
        [](SphereCollider& c) { Object::Destroy(&c.sceneObject()); },
    };
    for (std::size_t i = 0; i < removals.size(); ++i) {
        SCOPED_TRACE(i);
        Recorder::log.clear();
        // Zones and surviving balls from earlier rounds stay in the scene. Placing the rounds 100
        // apart keeps them from meeting and adding lines to the log.
        BoxCollider& zone = Box("Zone", {100.f * static_cast<float>(i), 0, 0}, Vector3(2.f));
        zone.SetIsTrigger(true);
        zone.sceneObject().AddComponent<Recorder>();
        Rigidbody& ball = Ball("Ball", zone.transform().position());
        StepPhysics();
        ASSERT_EQ(Recorder::log, std::vector<std::string>{"Zone trigger+ Ball"});
        removals[i](*ball.GetComponent<SphereCollider>());
        StepPhysics(3);
        // Only the first enter may be in the log, even after three more steps. The ball is not
        // touched again after this except in round 0, since the last removal destroys it.
        EXPECT_EQ(Recorder::log.size(), 1u);
        if (i == 0) {  // a collider that comes back enters again
            ball.GetComponent<SphereCollider>()->SetEnabled(true);
            StepPhysics();
            EXPECT_EQ(Recorder::log.back(), "Zone trigger+ Ball");
        }
    }
}

// A pooled object goes out (deactivated) and comes back elsewhere, perhaps edited while it was out. While out
// nothing finds or touches it; back, it is found where it is now with the shape it has now, meets what is
// there, and keeps the Bullet objects it had: a pool's return and hand-out make none.
TEST_F(PhysicsTest, APooledObjectIsGoneWhileOutAndComesBackWhereAndAsItIsNow) {
    struct Case {
        const char* name;
        bool body;
        bool kinematic;
        bool trigger;
    };
    const Case cases[] = {
        {"a trigger on a kinematic body", true, true, true},
        {"a solid sphere on a dynamic body", true, false, false},
        {"a solid sphere without a body", false, false, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder::log.clear();
        x += 100.f;
        BoxCollider& zone = Box("Zone", {x, 0, 10}, Vector3(1.f));
        zone.SetIsTrigger(true);
        zone.sceneObject().AddComponent<Recorder>();
        SceneObject& pooled = Object("Pooled", {x, 0, 0});
        auto* sphere = pooled.AddComponent<SphereCollider>();
        sphere->radius = 0.5f;
        sphere->SetIsTrigger(c.trigger);
        if (c.body) {
            auto* body = pooled.AddComponent<Rigidbody>();
            body->useGravity = false;
            body->SetIsKinematic(c.kinematic);
        }
        // Looks straight down from 5 above the point and asks for triggers explicitly, so the
        // trigger case is seen whatever the project default. The nearest hit must be this very
        // sphere; meeting the zone instead counts as not found.
        auto found = [&](Vector3 at) {
            RaycastHit hit;
            return Physics::Raycast(at + Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 10.f, kAllLayers, QTI::Collide) &&
                   hit.collider.Get() == sphere;
        };
        // Collects the Bullet objects whose user pointer is this sphere or its body. Sorting makes
        // the later comparison depend on which objects exist, not on their place in Bullet's
        // array.
        auto bulletObjects = [&] {
            std::vector<const void*> out;
            const auto& all = Engine::Current().Subsystem<PhysicsWorld>().World().getCollisionObjectArray();
            for (int i = 0; i < all.size(); ++i)
                if (all[i]->getUserPointer() == sphere || all[i]->getUserPointer() == pooled.GetComponent<Rigidbody>())
                    out.push_back(all[i]);
            std::sort(out.begin(), out.end());
            return out;
        };
        StepPhysics();
        Recorder::log.clear();  // the last case's object coming back in its zone
        ASSERT_TRUE(found({x, 0, 0}));
        const std::vector<const void*> before = bulletObjects();
        // A trigger on a body is expected to have two Bullet objects, one for the trigger and one
        // for the body. The other two cases have a single one.
        ASSERT_EQ(before.size(), c.body && c.trigger ? 2u : 1u);

        // No step runs before the checks that follow, so deactivation must take effect in queries
        // and in the Bullet world at once.
        pooled.SetActive(false);
        EXPECT_FALSE(found({x, 0, 0}));
        EXPECT_FALSE(Physics::CheckSphere({x, 0, 0}, 1.f, kAllLayers, QTI::Collide));
        EXPECT_TRUE(bulletObjects().empty());
        // Moves the inactive object into the zone and quadruples its radius. The step after this
        // must stay silent, as an object that is out neither enters nor exits.
        pooled.transform().SetPosition({x, 0, 10});
        sphere->radius = 2.f;
        StepPhysics();
        EXPECT_TRUE(Recorder::log.empty());

        pooled.SetActive(true);
        EXPECT_FALSE(found({x, 0, 0}));
        EXPECT_TRUE(found({x, 0, 10}));
        // At 1.5 from the centre the new sphere of radius 2 is still about 1.3 high, while the old
        // radius of 0.5 would be missed. The zone reaches only 0.5 to the side, so it cannot be
        // hit here instead.
        EXPECT_TRUE(found({x + 1.5f, 0, 10}));  // the radius it has now
        EXPECT_EQ(bulletObjects(), before);
        StepPhysics();
        if (c.body) {
            EXPECT_THAT(Recorder::log, ::testing::Contains("Zone trigger+ Pooled"));
        } else {
            EXPECT_TRUE(Recorder::log.empty());  // a trigger pair needs a body on one side
        }
        // Out and back again in one phase, untouched: the same as before.
        pooled.SetActive(false);
        pooled.SetActive(true);
        EXPECT_TRUE(found({x + 1.5f, 0, 10}));
        EXPECT_EQ(bulletObjects(), before);
    }
}

// ---- simulation ---------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ContinuousDetectionStopsAFastSmallBodyAtAThinWall) {
    struct Case {
        CollisionDetectionMode mode;
        bool passes;
    };
    for (const Case c :
         {Case{CollisionDetectionMode::Discrete, true}, Case{CollisionDetectionMode::Continuous, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The second round runs 50 units aside, out of reach of the first round's wall and bullet.
        const float x = c.passes ? 0.f : 50.f;
        Box("Wall", {x, 0, 5}, {4, 4, 0.1f});
        Rigidbody& bullet = Ball("Bullet", {x, 0, 0}, 0.05f);
        bullet.collisionDetectionMode = c.mode;
        bullet.SetVelocity({0, 0, 300});  // 6 units per step against a 0.1 wall
        Step(5, 1.f / 50);
        // Without continuous detection the centre goes from z 0 to 6 in one step and never
        // overlaps the wall, which spans 4.95 to 5.05. With it, the bullet must still be at or
        // before 5 after five steps.
        EXPECT_EQ(bullet.transform().position().z > 5.f, c.passes) << bullet.transform().position().z;
    }
}

TEST_F(PhysicsTest, NothingStepsWhileTheTimeScaleOrTheStepIsZero) {
    Rigidbody& ball = Ball("Ball", {0, 10, 0});
    ball.useGravity = true;
    PhysicsWorld& world = engine().Subsystem<PhysicsWorld>();
    engine().TimeData().timeScale = 0;
    Step(10);
    engine().TimeData().timeScale = 1;
    engine().TimeData().fixedDeltaTime = 0;
    Step(10);
    EXPECT_EQ(world.StepCount(), 0);
    EXPECT_EQ(ball.transform().position().y, 10.f);
    // One frame of exactly one step must give a count of 1. A higher count would mean that time
    // from the twenty stopped frames had been saved up and caught up on here.
    engine().TimeData().fixedDeltaTime = 0.02f;
    Step(1, 0.02f);
    EXPECT_EQ(world.StepCount(), 1);
    EXPECT_LT(ball.transform().position().y, 10.f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheirFormulas) {
    constexpr float dt = 0.02f;
    constexpr float m = 4.f;
    const Vector3 f{8, 0, 0};
    struct Case {
        ForceMode mode;
        Vector3 expected;
    };
    // With a push of 8, mass 4 and a step of 0.02 the expected speeds are 0.04, 0.16, 2 and 8.
    // They differ clearly, so a mode that wrongly used or skipped the mass or the step would be
    // noticed.
    const Case cases[] = {
        {ForceMode::Force, f * dt / m},
        {ForceMode::Acceleration, f * dt},
        {ForceMode::Impulse, f / m},
        {ForceMode::VelocityChange, f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody& body = Ball("Body", {0, 100.f * static_cast<float>(c.mode), 0});
        body.mass = m;
        body.angularDrag = 0;
        Step(1, dt);  // enter the world
        body.AddForce(f, c.mode);
        Step(1, dt);
        EXPECT_NEAR(body.velocity().x, c.expected.x, 1e-4f);
        // The spin before the torque is kept so that only its change is judged. The check is on
        // the sign alone, because the amount also depends on the body's inertia in some modes.
        const Vector3 w0 = body.angularVelocity();
        body.AddTorque(f * 0.05f, c.mode);
        Step(1, dt);
        EXPECT_GT(body.angularVelocity().x - w0.x, 0.f);  // torque turns the right way in every mode
        Object::Destroy(&body.sceneObject());
        Step(1, dt);
    }
}

TEST_F(PhysicsTest, ConstraintsFreezeAxesAndTransformWritesTeleportBodies) {
    Rigidbody& body = Ball("Body", {0, 0, 0});
    body.constraints = FreezePositionX | FreezeRotation;
    Step(1, 0.02f);
    // The push is equal on x and y, so the frozen axis must drop its share completely while the
    // free one keeps all 5.
    body.AddForce({5, 5, 0}, ForceMode::VelocityChange);
    body.AddTorque({0, 3, 0}, ForceMode::VelocityChange);
    Step(1, 0.02f);
    EXPECT_EQ(body.velocity().x, 0.f);
    EXPECT_NEAR(body.velocity().y, 5.f, 1e-4f);
    EXPECT_EQ(body.angularVelocity(), Vector3(0.f));
    // Writing the transform moves the body but must not stop it. The speed of 5 carries it 5 *
    // 0.02 = 0.1 further in the next step, which gives 50.1.
    body.transform().SetPosition({0, 50, 0});
    Step(1, 0.02f);
    EXPECT_NEAR(body.transform().position().y, 50.1f, 1e-3f);
}

}  // namespace
}  // namespace Korvane::Platform

namespace Korvane::Platform {
namespace {

TEST(PhysicsTypes, ContentNamesAndDesignerFieldsAreRegistered) {
    // These are the names that must exist; further fields on a type do not fail the test, and
    // order plays no part. Renaming or dropping a listed one does fail it.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"BoxCollider", {"size"}},
        {"SphereCollider", {"radius"}},
        {"CapsuleCollider", {"radius", "height", "direction"}},
        {"Collider", {"isTrigger", "center"}},
        {"Rigidbody", {"mass", "useGravity", "isKinematic", "drag", "constraints", "collisionDetectionMode"}},
    };
    for (const auto& [typeName, fields] : expected) {
        const TypeInfo* type = TypeRegistry::Find(typeName);
        // Stops the test on an unknown type before its fields are read through the pointer.
        ASSERT_NE(type, nullptr) << typeName;
        for (const std::string& field : fields)
            EXPECT_TRUE(std::any_of(type->fields.begin(), type->fields.end(),
                                    [&](const FieldDesc& f) { return f.name == field; }))
                << typeName << "." << field;
    }
    EXPECT_TRUE(TypeRegistry::Find("MeshCollider")->IsA("Collider"));
}

}  // namespace
}  // namespace Korvane::Platform
