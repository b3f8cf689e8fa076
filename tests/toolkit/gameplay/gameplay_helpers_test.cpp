/*
 * Runs small gameplay components in a test scene: a thrower of objects, a follower, a destroyer, a
 * rotator and a component that centres a parent. Tests build scene objects, set the component's
 * fields directly, advance frames with Step and then read positions, object counts or whether a
 * reference is still alive. Settings that a component needs when it wakes have to be in place
 * before its object is activated, so several tests create the object inactive and switch it on
 * last.
 */
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/random/random.h"
#include "platform/render/renderers.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"
#include "toolkit/gameplay/gameplay_helpers.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::Ref;
using Platform::SceneObject;
using Platform::Vector3;

class GameplayHelpersTest : public Testing::EngineTest {
protected:
    // The object is already active when the component is returned, so fields set by the caller
    // come after activation. Tests that need them earlier, such as the one for Destroyer, build
    // their object by hand.
    template <class C>
    C& Make(const std::string& name) {
        auto* object = SceneObject::Create(name);
        object->SetActive(false);
        C* component = object->AddComponent<C>();
        object->SetActive(true);
        return *component;
    }
    // A prototype under an inactive holder, as content keeps its templates.
    SceneObject& Prototype() {
        auto* holder = SceneObject::Create("Templates");
        holder->SetActive(false);
        return *SceneObject::Create("Coin", &holder->transform());
    }
    // Live coins, the prototype not among them.
    static int Coins() { return static_cast<int>(CoinsAt().size()); }
    static std::vector<SceneObject*> CoinsAt() {
        std::vector<SceneObject*> coins;
        Platform::Engine::Current().ForEachSceneObject(
            [&](SceneObject& o) {
                // The prototype's name begins with "Coin" as well. It stays out because its holder
                // is inactive and the false below leaves inactive objects out of the walk.
                if (o.name().starts_with("Coin")) coins.push_back(&o);
            },
            false);
        return coins;
    }
};

TEST_F(GameplayHelpersTest, TheThrowerDrawsItsCountWithBothBoundsIncluded) {
    SceneObject& coin = Prototype();
    auto& thrower = Make<RandomAmountObjectThrower>("Enemy");
    thrower._referenceSceneObject._template = Ref<SceneObject>(&coin);
    // A range of 0 to 0 is valid and must throw nothing, not fall back to one coin.
    thrower.SetMinMaxAmount(0, 0);
    thrower.ThrowObjects();
    EXPECT_EQ(Coins(), 0);

    std::set<int> seen;
    thrower.SetMinMaxAmount(2, 4);
    // Coins pile up over the rounds, so the difference is taken each time. If the three counts are
    // equally likely, the chance that 60 rounds miss one of them is about 3 * (2/3)^60, far below
    // one in a billion.
    for (int round = 0; round < 60; ++round) {
        const int before = Coins();
        thrower.ThrowObjects();
        seen.insert(Coins() - before);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));

    thrower.SetMinMaxAmount(5, 1);  // reversed: the minimum, never undefined
    const int before = Coins();
    thrower.ThrowObjects();
    EXPECT_EQ(Coins() - before, 5);
}

TEST_F(GameplayHelpersTest, DropsThrownOverTimeOutliveTheirOriginAndTheThrower) {
    SceneObject& coin = Prototype();
    auto* enemy = SceneObject::Create("Enemy");
    enemy->SetActive(false);
    auto* thrower = enemy->AddComponent<RandomAmountObjectThrower>();
    thrower->_referenceSceneObject._template = Ref<SceneObject>(&coin);
    thrower->_throwOrigin = Ref<Platform::Transform>(&enemy->transform());
    // Four coins are spread over one second. The first falls at once and the second by a quarter
    // of a second, which leaves two still to come when the enemy is destroyed.
    thrower->_throwOverTime = true;
    thrower->_throwTime = 1;
    thrower->SetMinMaxAmount(4, 4);
    enemy->SetActive(true);
    enemy->transform().SetPosition({3, 0, 0});

    thrower->ThrowObjects();
    std::vector<int> counts;
    counts.push_back(Coins());         // t = 0
    Step(16, 1.f / 64);                // t = 0.25
    enemy->transform().SetPosition({7, 0, 0});
    counts.push_back(Coins());
    // One frame has to run with the enemy at its new place before it is destroyed, so that the
    // last place the origin was seen at is x = 7. The frames add up to 16 + 1 + 47 = 64, one
    // second at 1/64 each.
    Step();
    Platform::Object::Destroy(enemy);  // the enemy and its thrower go before the last drops
    Step(47, 1.f / 64);                // t = 1
    counts.push_back(Coins());
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 4}));
    int atLastPlace = 0;
    for (SceneObject* o : CoinsAt())
        if (Platform::Approximately(o->transform().position(), Vector3{7, 0, 0})) ++atLastPlace;
    // The first two coins fell while the origin was at x = 3. The last two come after the enemy is
    // gone and must use the remembered place, not the world origin.
    EXPECT_EQ(atLastPlace, 2);
}

TEST_F(GameplayHelpersTest, AReferenceWithNothingToMakeThrowsItsMessage) {
    SceneObjectReference reference;
    try {
        // Neither an object nor an asset has been assigned, so the default kind of reference
        // throws with its exact text. For the asset kind below it is enough that an exception
        // comes.
        reference.InstantiateSceneObject();
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No sceneObject assigned");
    }
    reference._referenceType = SceneObjectReference::ReferenceType::Asset;
    EXPECT_THROW(reference.InstantiateSceneObject(), std::exception);
}

TEST_F(GameplayHelpersTest, AFollowerSkippingTwoFramesMovesOnEveryThirdLateFrame) {
    auto* target = SceneObject::Create("Target");
    auto& follower = Make<TransformFollower>("Follower");
    follower._followTarget = Ref<Platform::Transform>(&target->transform());
    // Two frames passed over and one used make a cycle of three, so nine frames give three moves.
    follower._framesToPass = 2;
    std::vector<int> moved;
    for (int frame = 1; frame <= 9; ++frame) {
        target->transform().SetPosition({static_cast<float>(frame), 0, 0});
        Step();
        // The target's x equals the frame number, so the follower matches it just in a frame in
        // which it moved. Counting starts at 1 because a follower still at 0 would match frame 0.
        if (follower.transform().position().x == static_cast<float>(frame)) moved.push_back(frame);
    }
    EXPECT_EQ(moved.size(), 3u);
    // EXPECT does not stop the test, so this guard keeps the indexing within the vector. The
    // distances between moves are checked, not the frame in which the cycle starts.
    if (moved.size() == 3u) {
        EXPECT_EQ(moved[1] - moved[0], 3);
        EXPECT_EQ(moved[2] - moved[1], 3);
    }
}

TEST_F(GameplayHelpersTest, ASmoothFollowerNeverTrailsItsTargetByMoreThanItsLimit) {
    auto* target = SceneObject::Create("Target");
    auto& follower = Make<TransformFollower>("Follower");
    follower._followTarget = Ref<Platform::Transform>(&target->transform());
    follower._smoothFollow = true;
    follower._followSpeed = 1;
    follower._maxDistance = 1;
    float worst = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        // The target gains half a unit per frame, too fast for a follow speed of 1, so the
        // distance limit has to step in.
        target->transform().SetPosition({frame * 0.5f, 0, 0});
        Step();
        worst = std::max(worst, Platform::Distance(follower.transform().position(), target->transform().position()));
    }
    EXPECT_LE(worst, 1.f + 1e-4f);
    // The lower bound proves that the follower really trails. One that jumped straight onto its
    // target would pass the upper bound as well.
    EXPECT_GT(worst, 0.9f);
}

TEST_F(GameplayHelpersTest, ADestroyerWithAFrameDelayActsThatManyFramesLaterUnlessItGoesFirst) {
    for (bool destroyerGoesFirst : {false, true}) {
        auto* victim = SceneObject::Create("Victim");
        // The reference turns false once the victim is destroyed, so it can be tested without
        // touching a dead object.
        Ref<SceneObject> alive(victim);
        auto* holder = SceneObject::Create("Destroyer");
        holder->SetActive(false);
        auto* destroyer = holder->AddComponent<Destroyer>();
        destroyer->_sceneObjectsToDestroy = {alive};
        destroyer->_delayFrame = 3;
        destroyer->_doDestroyOnAwake = true;
        holder->SetActive(true);
        if (destroyerGoesFirst) Platform::Object::Destroy(holder);
        Step(2);
        EXPECT_TRUE(alive) << destroyerGoesFirst;
        Step(1);
        // One line covers both cases: the victim is gone on the third frame if the destroyer
        // lived, and still there if the destroyer went first. The check after three more frames
        // shows that the cancelled delay does not act late.
        EXPECT_EQ(static_cast<bool>(alive), destroyerGoesFirst);
        Step(3);
        EXPECT_EQ(static_cast<bool>(alive), destroyerGoesFirst);
        if (alive) Platform::Object::Destroy(alive.Get());
        Step();
    }
}

TEST_F(GameplayHelpersTest, TheSwayRotatorTakesTheShortWayAcrossNorth) {
    auto* target = SceneObject::Create("Boat");
    target->transform().SetEulerAngles({0, 358, 0});
    auto* rotator = SceneObject::Create("Mast");
    rotator->SetActive(false);
    auto* sway = rotator->AddComponent<LookAtOriginRotator>();
    sway->_target = Ref<Platform::Transform>(&target->transform());
    sway->_speed = 0.5f;    // a fraction of the turn: an unwrapped −356° would lean the long way
    sway->_lerpSpeed = 64;  // reaches its aim in one 1/64 s frame
    rotator->SetActive(true);
    // This frame runs with the target still at 358°, so that the turn to 2° happens between two
    // frames. The plain difference 2 - 358 is -356; wrapped it is 4, and half of that is the
    // expected lean of 2.
    Step();
    target->transform().SetEulerAngles({0, 2, 0});  // a 4° turn across 0°
    Step();
    // Euler angles may be given as 0 to 360, so a lean to the other side could read as 358.
    // DeltaAngle brings it to -2, which the comparison can tell from 2.
    const float lean = Platform::Mathf::DeltaAngle(0, rotator->transform().localEulerAngles().y);
    EXPECT_NEAR(lean, 2, 1e-3);
}

TEST_F(GameplayHelpersTest, CentringOnChildrenMovesTheParentAndKeepsTheChildrenWhereTheyAre) {
    auto& center = Make<CenterParent>("Parent");
    center.CenterParentToChild();  // no children: nothing moves, no NaN
    EXPECT_TRUE(Platform::Approximately(center.transform().position(), Vector3{0, 0, 0}));
    for (float x : {2.f, 4.f}) {
        auto* child = SceneObject::Create("Child", &center.transform());
        child->transform().SetPosition({x, 0, 0});
    }
    center.CenterParentToTarget();
    // The mean of 2 and 4 is 3. A parent that simply moved there would carry its children along to
    // 5 and 7, so their world positions are checked too.
    EXPECT_TRUE(Platform::Approximately(center.transform().position(), Vector3{3, 0, 0}));
    ASSERT_EQ(center.transform().children().size(), 2u);
    EXPECT_TRUE(Platform::Approximately(center.transform().children()[0]->position(), Vector3{2, 0, 0}));
    EXPECT_TRUE(Platform::Approximately(center.transform().children()[1]->position(), Vector3{4, 0, 0}));
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

// Reopening the unnamed namespace in the same source file continues the same one, so the fixture
// above is still visible.
TEST_F(GameplayHelpersTest, CentringOnTheMeshMovesTheParentToTheRendererAndIgnoresARendererOnItself) {
    auto& center = Make<CenterParent>("Parent");
    center._toMeshCenter = true;
    center.sceneObject().AddComponent<Platform::MeshRenderer>();
    center.transform().SetPosition({1, 0, 0});
    center.CenterParentToTarget();
    // The renderer on the parent itself is no target to centre on. The parent stays at x = 1,
    // where a renderer taken from itself or a missing one must not send it elsewhere.
    EXPECT_TRUE(Platform::Approximately(center.transform().position(), Vector3{1, 0, 0}));
    EXPECT_EQ(center.transform().parent(), nullptr);

    auto& other = Make<CenterParent>("Other");
    auto* sibling = SceneObject::Create("Sibling", &other.transform());
    auto* mesh = SceneObject::Create("Mesh", &other.transform());
    mesh->AddComponent<Platform::MeshRenderer>();
    mesh->transform().SetPosition({2, 0, 5});
    // Called directly, so _toMeshCenter need not be set. The sibling without a renderer must not
    // pull the result away from (2, 0, 5).
    other.CenterParentToMesh();
    EXPECT_TRUE(Platform::Approximately(other.transform().position(), Vector3{2, 0, 5}));
    EXPECT_TRUE(Platform::Approximately(mesh->transform().position(), Vector3{2, 0, 5}));
    ASSERT_EQ(other.transform().children().size(), 2u);
    // The order of the children is part of the result: keeping them in place while the parent
    // moves must not reshuffle them.
    EXPECT_EQ(other.transform().children()[0], &sibling->transform());
    EXPECT_EQ(other.transform().children()[1], &mesh->transform());
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
