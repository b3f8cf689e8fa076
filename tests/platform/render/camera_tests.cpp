/*
 * Checks the camera's mappings between screen, viewport and world, the choice of the main camera
 * by tag, and the order of the render notices. The configuration sets the screen to 800 by 600,
 * and the pixel numbers in the tests depend on that size. Each test builds its own cameras on new
 * scene objects.
 */
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "tests/support/engine_test.h"

namespace Korvane::Platform {
namespace {

class CameraTest : public Testing::EngineTest {
protected:
    void Configure(EngineConfig& config) override { config.settings.raw["screen"] = {800, 600}; }

    static Camera& MakeCamera(const std::string& name, const std::string& tag = "Untagged") {
        SceneObject* o = SceneObject::Create(name);
        o->SetTag(tag);
        return *o->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ATapAtTheScreenCentreHitsTheObjectInFrontOfTheMainCamera) {
    MakeCamera("Other");  // untagged: never the main camera
    Camera& cam = MakeCamera("Main", "MainCamera");
    cam.transform().SetPositionAndRotation({5, 2, -3}, Euler(0, 90, 0));  // looking along +X
    SceneObject* target = SceneObject::Create("Target");
    // The target lies 10 units along +X from the camera, at the same y and z, so the ray through
    // the centre pixel meets its box.
    target->transform().SetPosition({15, 2, -3});
    target->AddComponent<BoxCollider>();

    ASSERT_EQ(Camera::main().Get(), &cam);
    const Ray ray = Camera::main()->ScreenPointToRay(Vector2(400, 300));
    EXPECT_TRUE(Approximately(ray.direction, Vector3(1, 0, 0)));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.transform(), &target->transform());
    // A tap at the right edge looks past it.
    EXPECT_FALSE(Physics::Raycast(cam.ScreenPointToRay(Vector2(799, 300)), hit));
}

TEST_F(CameraTest, ScreenViewportAndWorldMappingsRoundTrip) {
    Camera& cam = MakeCamera("Cam");
    cam.rect = Rect{0.5f, 0.f, 0.5f, 1.f};  // the right half of an 800 x 600 screen
    cam.fieldOfView = 90;
    // The camera's half starts at x = 400 and is 400 wide, so (600 - 400) / 400 = 0.5, and 150 /
    // 600 = 0.25. The depth of 7 passes through unchanged.
    EXPECT_EQ(cam.ScreenToViewportPoint({600, 150, 7}), Vector3(0.5f, 0.25f, 7));
    EXPECT_EQ(cam.ViewportToScreenPoint({0.5f, 0.25f, 7}), Vector3(600, 150, 7));
    // At 90 degrees the top edge of the view at depth 10 is 10 units up.
    const Vector3 top = cam.WorldToScreenPoint({0, 10, 10});
    // The point is centred in x, and the middle of the span from 400 to 800 is 600.
    EXPECT_NEAR(top.x, 600, 1e-3f);
    EXPECT_NEAR(top.y, 600, 1e-3f);
    EXPECT_NEAR(top.z, 10, 1e-5f);
    const Vector3 world{1.5f, -2, 8};
    EXPECT_TRUE(Approximately(cam.ScreenToWorldPoint(cam.WorldToScreenPoint(world)), world));
    const Ray ray = cam.ScreenPointToRay(Vector2(cam.WorldToScreenPoint(world)));
    // With a unit direction, the length of this cross product is the distance from the point to
    // the ray's line.
    EXPECT_NEAR(Magnitude(Cross(world - ray.origin, ray.direction)), 0.f, 1e-4f);
    // A point in the camera's own plane still maps to finite numbers.
    const Vector3 flat = cam.WorldToScreenPoint({1, 0, 0});
    // The depth is 0 here, so a plain perspective divide would give infinity or NaN.
    EXPECT_TRUE(std::isfinite(flat.x) && std::isfinite(flat.y));
}

TEST_F(CameraTest, RenderNoticesComeForEachEnabledCameraInEnableOrder) {
    std::vector<std::string> log;
    Camera::onBeginRender.Add([&](Camera& c) { log.push_back("begin " + c.sceneObject().name()); });
    Camera::onEndRender.Add([&](Camera& c) { log.push_back("end " + c.sceneObject().name()); });
    MakeCamera("A");
    Camera& b = MakeCamera("B", "MainCamera");
    MakeCamera("C").SetEnabled(false);
    Step();
    // Each camera's end comes before the next one's begin, and C, disabled before the step, gives
    // no notice.
    EXPECT_EQ(log, (std::vector<std::string>{"begin A", "end A", "begin B", "end B"}));
    b.SetEnabled(false);
    // B is the one camera with the MainCamera tag; A remains enabled and listed but does not take
    // its place.
    EXPECT_FALSE(Camera::main());
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

}  // namespace
}  // namespace Korvane::Platform
