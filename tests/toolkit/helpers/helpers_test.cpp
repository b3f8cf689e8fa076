/*
 * Checks the static helpers for vectors, ray hits, hierarchy search and path length, and the
 * controller that keeps stream subscriptions by tag. Most cases are calls with fixed input at an
 * edge, such as a zero vector, a tie, an empty list or a rotation with w = 0. The last test needs
 * running frames, because a subscription shows its life just by counting updates.
 */
#include <cmath>
#include <vector>

#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/streams/stream.h"
#include "tests/support/engine_test.h"
#include "toolkit/utils/disposables_controller.h"
#include "toolkit/utils/helpers_and_extensions.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using H = HelpersAndExtensions;
using Platform::Vector2;
using Platform::Vector3;

class HelpersTest : public Testing::EngineTest {};

TEST_F(HelpersTest, VectorRules) {
    Vector2 v(3, 4);
    // The vector (3, 4) has length 5, so scaling it to 1 gives (0.6, 0.8). One that is already
    // short enough must come back exactly unchanged.
    H::ClampMagnitude(v, 1);
    EXPECT_NEAR(v.x, 0.6f, 1e-6f);
    EXPECT_NEAR(v.y, 0.8f, 1e-6f);
    Vector2 shortOne(0.1f, 0.1f);
    H::ClampMagnitude(shortOne, 1);
    EXPECT_EQ(shortOne, Vector2(0.1f, 0.1f));

    struct AxisCase {
        Vector3 in, out;
    };
    // The axis with the largest absolute value wins, and x wins the tie between 0.5 and -0.5. The
    // zero vector still gives an axis, the negative x.
    for (const AxisCase& c : {AxisCase{{0.5f, -0.5f, 0}, {1, 0, 0}}, AxisCase{{0, 0, 0}, {-1, 0, 0}},
                              AxisCase{{0.1f, -2, 1}, {0, -1, 0}}})
        EXPECT_EQ(H::AxisRound(c.in), c.out);

    float magnitude = 5;
    // A vector this short counts as zero, so the result is zero and the 5 in magnitude is
    // overwritten with 0.
    EXPECT_EQ(H::Normalized(Vector3(1e-6f, 0, 0), magnitude), Vector3(0.f));
    EXPECT_EQ(magnitude, 0);
    EXPECT_TRUE(H::IsExceeding(Vector3(0, 1.01f, 0), 1));
    // A length of 1.004 is over the limit of 1 but within the tolerance, while 1.01 is not.
    EXPECT_FALSE(H::IsExceeding(Vector3(0, 1.004f, 0), 1));
    EXPECT_EQ(H::PerpendicularTo(Vector3(0, 1, 0), Vector3(0, 2, 0)), Vector3(0.f));  // parallel: no NaN

    const Platform::Quaternion pitched = Platform::Euler(60, 0, 0);
    const Platform::Quaternion clamped = H::ClampPitch(pitched, -45, 45);
    // The factor is 2 * 180 / pi, which turns the arctangent of half an angle in radians into the
    // whole angle in degrees. It reads x as that tangent, which holds when the result is scaled to
    // w = 1.
    EXPECT_NEAR(114.59156f * std::atan(clamped.x), 45, 1e-3f);
    const Platform::Quaternion flipped(0.f, 1.f, 0.f, 0.f);  // w = 0
    // Scaling by w is impossible when w is 0, so the rotation must come back untouched instead of
    // filled with NaN.
    EXPECT_EQ(H::ClampPitch(flipped, -45, 45), flipped);
}

TEST_F(HelpersTest, NearestHitSkipsEmptySlotsAndKeepsTheEarlierOfEqualDistances) {
    std::vector<Platform::RaycastHit> buffer(3);
    EXPECT_TRUE(H::GetNearestHit(buffer, Vector3(0.f)).IsEmpty());  // every slot empty: the first
    EXPECT_TRUE(H::GetNearestHit({}, Vector3(0.f)).IsEmpty());

    Platform::SceneObject* a = Platform::SceneObject::Create("a");
    Platform::SceneObject* b = Platform::SceneObject::Create("b");
    auto* ca = a->AddComponent<Platform::SphereCollider>();
    auto* cb = b->AddComponent<Platform::SphereCollider>();
    buffer[0].collider = Platform::Ref<Platform::Collider>(ca);
    buffer[0].point = Vector3(2, 0, 0);
    buffer[0].distance = 2;
    buffer[1].collider = Platform::Ref<Platform::Collider>(cb);
    buffer[1].point = Vector3(0, 2, 0);
    buffer[1].distance = 2;
    buffer[2].collider = Platform::Ref<Platform::Collider>(cb);
    buffer[2].point = Vector3(0, 1, 0);  // nearer, but an unused slot of the buffer
    // The first two hits both lie 2 from the origin, and the earlier one wins. The third has a
    // collider and a nearer point, but its distance was never set, which marks it as unused.
    EXPECT_EQ(H::GetNearestHit(buffer, Vector3(0.f)).collider.Get(), ca);

    Vector3 point(9.f);
    EXPECT_FALSE(H::GetNearestPoint({}, Vector3(0.f), point));
    // With no points to choose from the output keeps its old value, so callers must look at the
    // returned bool first.
    EXPECT_EQ(point, Vector3(9.f));
    const std::vector<Vector3> points{{1, 0, 0}, {0, 1, 0}, {3, 0, 0}};
    EXPECT_TRUE(H::GetNearestPoint(points, Vector3(0.f), point));
    EXPECT_EQ(point, Vector3(1, 0, 0));
}

TEST_F(HelpersTest, HierarchyPathAndInterfaceQueries) {
    Platform::SceneObject* parent = Platform::SceneObject::Create("Root");
    Platform::SceneObject* child = Platform::SceneObject::Create("Child", &parent->transform());
    Platform::SceneObject::Create("Deep", &child->transform());
    Platform::SceneObject* nearDeep = Platform::SceneObject::Create("Near", &parent->transform());
    // The search begins with the given transform itself, not with its children.
    EXPECT_EQ(H::FindDeepChild(parent->transform(), "Root"), &parent->transform());
    EXPECT_EQ(H::FindDeepChild(parent->transform(), "Near"), &nearDeep->transform());
    EXPECT_EQ(H::FindDeepChild(parent->transform(), "Deep")->sceneObject().name(), "Deep");
    EXPECT_EQ(H::FindDeepChild(parent->transform(), "None"), nullptr);

    const std::vector<Vector3> corners{{0, 0, 0}, {3, 4, 0}, {3, 4, 2}};
    // The first leg is 5 long by the 3-4-5 triangle and the second is 2, which makes 7.
    EXPECT_FLOAT_EQ(H::GetPathLength(corners), 7);
    EXPECT_FLOAT_EQ(H::GetPathLength(corners, false), 0);

    // The test scene has no event system, so the answer is false and the log tells why, without an
    // exception.
    EXPECT_FALSE(H::IsOverUI(Vector2(10, 10)));
    EXPECT_TRUE(log->Contains("Failed to RaycastGui because your scene doesn't have an event system! To add one, "
                              "go to: SceneObject/UI/EventSystem"));
}

TEST_F(HelpersTest, ATagHoldsOneSubscriptionAtATime) {
    int s1 = 0, s2 = 0;
    DisposablesController::TagDisposable(Platform::Streams::EveryUpdate().Subscribe([&](const auto&) { ++s1; }),
                                         "Pump");
    Step();
    DisposablesController::TagDisposable(Platform::Streams::EveryUpdate().Subscribe([&](const auto&) { ++s2; }),
                                         "Pump");
    Step();
    // Tagging the second subscription under the same name ended the first, so s1 stayed at 1
    // through the second frame.
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(s2, 1);
    DisposablesController::DisposeByTag("Pump");
    // Disposing a tag that is already gone must do nothing.
    DisposablesController::DisposeByTag("Pump");
    Step();
    EXPECT_EQ(s2, 1);
    EXPECT_FALSE(DisposablesController::HasTag("Pump"));
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
