/*
 * Feeds simulated mouse and touch input to the engine and checks two pointer components, one that
 * reports taps on a collider and one that drags a camera over the ground. PointerTest supplies the
 * shared scene parts: event system, tagged camera, boxes and an interface panel. TapTest runs one
 * scenario over a table of obstacles, while DragTest adds a tilted camera under a rig and measures
 * how far the rig moves. Input takes effect on the next Step, so each press, move or release is
 * followed by one.
 */
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/engine_test.h"
#include "toolkit/tags/tag_extensions.h"
#include "toolkit/utils/mouse_move_camera_xz.h"
#include "toolkit/utils/touchable_object.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::InputFeed;
using Platform::SceneObject;
using Platform::Vector2;
using Platform::Vector3;

// Taken as the middle of the screen. MakePanel measures its offset from here, and a tap here looks
// straight down the camera's axis at the origin.
constexpr Vector2 kCentre{960, 540};
// Layer numbers, not masks. The tap test turns one into a mask by shifting, so layer 0 becomes bit
// 1 and layer 4 lies outside it.
constexpr int kDefaultLayer = 0;
constexpr int kOtherLayer = 4;

class PointerTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneObject::Create("EventSystem")->AddComponent<Platform::EventSystem>();
    }

    // A camera at (0, 0, -10) looking along +z; tagged "Main Camera" unless told otherwise.
    Platform::Camera* MakeCamera(bool tagged = true) {
        auto owned = std::make_unique<Tags::Tag>();
        owned->SetName("Main Camera");
        // The engine takes ownership because the camera's tag list holds only a pointer to the
        // tag. The tag is made even for an untagged camera, so that case differs only in what the
        // camera carries.
        Tags::Tag& tag = engine().Own(std::move(owned));
        engine().BeginBuild(nullptr);
        SceneObject* object = SceneObject::Create("Camera");
        if (tagged) object->AddComponent<Tags::Tags>()->tags.emplace_back(&tag);
        object->transform().SetPosition({0, 0, -10});
        auto* camera = object->AddComponent<Platform::Camera>();
        engine().EndBuild();
        return camera;
    }

    // The collider keeps its default size, so callers place boxes whole units apart to be clearly
    // on or off the ray.
    static Platform::BoxCollider* MakeBox(const std::string& name, Vector3 position, int layer) {
        SceneObject* object = SceneObject::Create(name);
        object->SetLayer(layer);
        object->transform().SetPosition(position);
        return object->AddComponent<Platform::BoxCollider>();
    }

    // An interface panel of the "UI" layer centred at the screen point.
    static void MakePanel(Vector2 screenCentre) {
        const int uiLayer = Platform::Engine::Current().Settings().NameToLayer("UI");
        // The RectTransform has to be given at creation, because the cast further down relies on
        // the panel's transform being one.
        SceneObject* canvas = SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), "Canvas");
        canvas->AddComponent<Platform::Canvas>();
        SceneObject* panel = SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), "Panel",
                                                     &canvas->transform());
        panel->SetLayer(uiLayer);
        auto& rect = static_cast<Platform::RectTransform&>(panel->transform());
        // The position is relative to the middle of the canvas: a panel at (1560, 240) gets the
        // offset (600, -300) and covers x 1460 to 1660 and y 190 to 290.
        rect.anchoredPosition = screenCentre - kCentre;
        rect.sizeDelta = {200, 100};
        panel->AddComponent<Platform::Image>();
    }

    // Both paths hold for one frame and then run two more after the release, so a reaction to
    // either the press or the release has happened by the time the caller looks.
    void Tap(Vector2 at, bool touch) {
        if (touch) {
            InputFeed::TouchDown(0, at);
            Step();
            InputFeed::TouchUp(0);
        } else {
            InputFeed::PointerDown(at);
            Step();
            InputFeed::PointerUp();
        }
        Step(2);
    }
};

// The defaults describe a tap with nothing in its way, and each case changes what it is about.
// Since fires defaults to false, a case that should fire has to say so. Designated initialisers
// must keep the order of these fields.
struct TapCase {
    const char* name;
    bool overUi = false;
    int blockerLayer = -1;  // a collider between camera and target; -1 for none
    bool targetOffRay = false;
    // The target's centre is 10 units from the camera, so 100 reaches it and the 5 of the distance
    // case falls short.
    float maxDistance = 100.f;
    bool touch = false;
    bool cameraTagged = true;
    bool fires = false;
};

class TapTest : public PointerTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapTest, FiresOnlyForAnUncoveredNearestHitOnTheTarget) {
    const TapCase& c = GetParam();
    MakeCamera(c.cameraTagged);
    auto* target = MakeBox("Target", c.targetOffRay ? Vector3(6, 0, 0) : Vector3(0.f), kDefaultLayer);
    // Another box takes the target's place on the ray. The tap still hits a collider of the right
    // layer, so a hit alone must not be enough.
    if (c.targetOffRay) MakeBox("Other", {0, 0, 0}, kDefaultLayer);
    // Halfway between camera and target. On layer 0 it is the nearest hit and stops the tap; on
    // layer 4 the mask leaves it out and the target is reached.
    if (c.blockerLayer >= 0) MakeBox("Blocker", {0, 0, -5}, c.blockerLayer);
    if (c.overUi) MakePanel(kCentre);
    auto* touchable = SceneObject::Create("Touchable")->AddComponent<TouchableObject>();
    touchable->_targetObject = Platform::Ref<Platform::Collider>(target);
    touchable->_layerMask.value = 1 << kDefaultLayer;
    touchable->_maxDistance = c.maxDistance;
    int touches = 0;
    const auto count = [&touches] { ++touches; };
    touchable->AddOnTouchListener(count);
    touchable->AddOnTouchListener(count);  // listeners accumulate
    Step();

    Tap(kCentre, c.touch);
    // One tap calls both listeners once, giving 2. Firing on press and release alike would give 4.
    EXPECT_EQ(touches, c.fires ? 2 : 0);
    if (!c.cameraTagged) {
        EXPECT_TRUE(log->Contains("[TouchableObject]: No Game Objects found with tag Main Camera."));
    }
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapTest,
    ::testing::Values(TapCase{.name = "TargetAlone", .fires = true},
                      TapCase{.name = "ByTouch", .touch = true, .fires = true},
                      TapCase{.name = "OverUi", .overUi = true},
                      TapCase{.name = "NearerColliderOfTheMask", .blockerLayer = kDefaultLayer},
                      TapCase{.name = "NearerColliderOffTheMask", .blockerLayer = kOtherLayer, .fires = true},
                      TapCase{.name = "OnlyOtherColliders", .targetOffRay = true},
                      TapCase{.name = "BeyondMaxDistance", .maxDistance = 5.f},
                      TapCase{.name = "NoTaggedCamera", .cameraTagged = false}),
    [](const auto& info) { return std::string(info.param.name); });

class DragTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        rig = SceneObject::Create("Rig");
        camera = MakeCamera();
        // The component moves the rig, and the camera follows as its child.
        camera->transform().SetParent(&rig->transform(), true);
        // Tilt and turn make the camera's axes differ from the world's, so a drag along world axes
        // would fail the checks.
        camera->transform().SetEulerAngles({45, 30, 0});
        drag = SceneObject::Create("Drag")->AddComponent<MouseMoveCameraXZ>();
        drag->_cameraTransform = Platform::Ref<Platform::Transform>(&rig->transform());
        drag->_camera = Platform::Ref<Platform::Camera>(camera);
        drag->_moveSpeed = 8.f;
        Step();
    }

    // The camera has no roll, so its right vector is already level and dropping y does not shorten
    // it.
    Vector3 PlanarRight() const { return {camera->transform().right().x, 0, camera->transform().right().z}; }
    Vector3 PlanarForward() const {
        Vector3 f = camera->transform().forward();
        f.y = 0;
        // Looking 45 degrees down leaves only about 0.71 of the forward vector level, so it is
        // scaled back to length 1.
        return f / std::sqrt(f.x * f.x + f.z * f.z);
    }
    static void ExpectNear(Vector3 actual, Vector3 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4);
        EXPECT_NEAR(actual.y, expected.y, 1e-4);
        EXPECT_NEAR(actual.z, expected.z, 1e-4);
    }

    SceneObject* rig = nullptr;
    Platform::Camera* camera = nullptr;
    MouseMoveCameraXZ* drag = nullptr;
};

TEST_F(DragTest, TheGroundFollowsThePointerOnTheCameraPlane) {
    const float w = static_cast<float>(Platform::Screen::width());
    const float h = static_cast<float>(Platform::Screen::height());
    struct Case {
        Vector2 holdAt;
        Vector3 expected;
    };
    // A quarter of the screen times the speed of 8 gives 2 units. Moving the pointer right shifts
    // the rig 2 units left, and moving it from 0.5 to 0.25 of the height shifts it 2 units
    // forward.
    const Case cases[] = {
        {{0.75f * w, 0.5f * h}, PlanarRight() * (-0.25f * 8.f)},
        {{0.5f * w, 0.25f * h}, PlanarForward() * (0.25f * 8.f)},
    };
    for (const Case& c : cases) {
        // Read anew for each case, because the rig stays where the previous drag left it.
        const Vector3 start = rig->transform().position();
        InputFeed::PointerDown({0.5f * w, 0.5f * h});
        Step();
        EXPECT_TRUE(drag->IsDragStarted());
        InputFeed::PointerMove(c.holdAt);
        Step();
        ExpectNear(rig->transform().position() - start, c.expected);
        EXPECT_FLOAT_EQ(rig->transform().position().y, start.y);
        InputFeed::PointerUp();
        Step();
        EXPECT_FALSE(drag->IsDragStarted());
        // The component's own object follows the camera's object; on the release frame nothing else moves.
        ExpectNear(drag->transform().position(), camera->transform().position());
    }
}

TEST_F(DragTest, AReleaseOverTheInterfaceEndsTheDragAndAPressThereStartsNone) {
    const Vector2 panelAt{1560, 240};
    MakePanel(panelAt);
    // The press lands well outside the panel, so a drag really begins and only its release is over
    // the interface.
    InputFeed::PointerDown(kCentre);
    Step();
    InputFeed::PointerMove(panelAt);
    Step();
    InputFeed::PointerUp();
    Step();
    EXPECT_FALSE(drag->IsDragStarted());
    // The drag itself has moved the rig, so the second half compares with this position and not
    // with the start.
    const Vector3 afterRelease = rig->transform().position();

    // A hold that starts on the panel and slides onto the world must not pick up the old origin.
    InputFeed::PointerDown(panelAt);
    Step();
    InputFeed::PointerMove({200, 900});
    Step(2);
    EXPECT_FALSE(drag->IsDragStarted());
    ExpectNear(rig->transform().position(), afterRelease);
    InputFeed::PointerUp();
    Step();
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
