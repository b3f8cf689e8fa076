/*
 * Checks how transforms combine position, rotation and scale through parents, and what
 * reparenting, path lookup, sibling order and an inactive parent do. Values are set on one
 * transform and read back from it or its relatives without running a frame, so changes must show
 * at once.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "tests/support/math_expect.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

using TransformTest = EngineTest;

// The qualified call is needed: in this namespace the two-argument function hides the shared
// three-argument one.
void ExpectNear(Vector3 a, Vector3 b) { Testing::ExpectNear(a, b, 1e-4f); }

TEST_F(TransformTest, WorldValuesComposeThroughTheHierarchy) {
    Transform& parent = SceneObject::Create("P")->transform();
    Transform& child = SceneObject::Create("C", &parent)->transform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});  // yaw right: local +Z becomes world +X
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    // Scale first, then rotation, then position: (0,0,1) becomes (0,0,2), yaw turns it to (2,0,0),
    // and adding (10,0,0) gives 12.
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});
    ExpectNear(child.lossyScale(), {2, 2, 2});
    child.SetPosition({10, 5, 0});
    // The way back: the offset from the parent is (0,5,0), yaw leaves Y alone, and dividing by
    // scale 2 gives 2.5.
    ExpectNear(child.localPosition(), {0, 2.5f, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseWhenAsked) {
    Transform& a = SceneObject::Create("A")->transform();
    Transform& b = SceneObject::Create("B")->transform();
    a.SetPosition({1, 2, 3});
    b.SetPosition({5, 0, 0});
    a.SetParent(&b, true);
    ExpectNear(a.position(), {1, 2, 3});
    ExpectNear(a.localPosition(), {-4, 2, 3});
    // With false the local values stay, so the local (-4,2,3) becomes the world position.
    a.SetParent(nullptr, false);
    ExpectNear(a.position(), {-4, 2, 3});
    b.SetParent(&a);
    a.SetParent(&b);  // a cycle is refused
    EXPECT_EQ(a.parent(), nullptr);
}

TEST_F(TransformTest, FindBySiblingNameAndPathAndSiblingOrder) {
    Transform& root = SceneObject::Create("Root")->transform();
    Transform& x = SceneObject::Create("X", &root)->transform();
    Transform& y = SceneObject::Create("Y", &root)->transform();
    Transform& deep = SceneObject::Create("Deep", &x)->transform();
    EXPECT_EQ(root.Find("Y"), &y);
    EXPECT_EQ(root.Find("X/Deep"), &deep);
    EXPECT_EQ(root.Find("Deep"), nullptr);  // a direct child only
    EXPECT_EQ(root.Find("X/Nope"), nullptr);
    y.SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), &y);
    EXPECT_EQ(x.GetSiblingIndex(), 1);
}

TEST_F(TransformTest, MovingUnderAnInactiveParentDeactivates) {
    SceneObject* off = SceneObject::Create("Off");
    off->SetActive(false);
    SceneObject* o = SceneObject::Create("O");
    o->transform().SetParent(&off->transform());
    EXPECT_FALSE(o->activeInHierarchy());
    // O's own active flag is never touched; leaving the inactive parent is enough.
    o->transform().SetParent(nullptr);
    EXPECT_TRUE(o->activeInHierarchy());
}

}  // namespace
}  // namespace Korvane::Testing
