/*
 * Steps a test engine in fixed frames and checks what the visual helpers leave on the renderers.
 * The flicker tests put both renderer kinds on one object, start a flicker and count changes of
 * the enabled flag from one frame to the next. The line and mesh tests wire a component on an
 * inactive object, activate it, and read the outcome after a step. Component fields are set
 * directly, so wiring has to be done before the first frame that relies on it.
 */
#include <string>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/renderers.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_combiner.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"
#include "toolkit/visual/visual_support.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::SceneObject;
using Platform::Vector3;

class VisualSupportTest : public Testing::EngineTest {
protected:
    // One frame is 10 ms. The first test expects 8 to 11 switches in a second, so roughly ten
    // frames lie between two switches and none is missed.
    static constexpr float kDt = 1.f / 100;
    struct Blinker {
        MeshVisibilityFlicker* flicker;
        Platform::MeshRenderer* mesh;
        Platform::SkinnedMeshRenderer* skinned;
    };
    static Blinker MakeBlinker() {
        SceneObject* o = SceneObject::Create("Blinker");
        Blinker b{o->AddComponent<MeshVisibilityFlicker>(), o->AddComponent<Platform::MeshRenderer>(),
                  o->AddComponent<Platform::SkinnedMeshRenderer>()};
        b.flicker->_meshRenderer = b.mesh;
        b.flicker->_skinnedMeshRenderer = b.skinned;
        return b;
    }
    // Frames until the mesh renderer's state changed, counted in seconds of game time.
    int Switches(Platform::Renderer& renderer, float seconds) {
        // The starting state is read here, so a change made before the call is not counted, and
        // two changes within one frame would count as none.
        int switches = 0;
        bool last = renderer.enabled();
        // The added half rounds the frame count: 1.2 / 0.01 may come out just under 120 as a
        // float, and the cast alone would then lose a frame.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            Step(1, kDt);
            if (renderer.enabled() != last) ++switches;
            last = renderer.enabled();
        }
        return switches;
    }
};

TEST_F(VisualSupportTest, AFlickerSwitchesEveryGapAndEndsVisibleEvenWhenStartedTwice) {
    Blinker b = MakeBlinker();
    Step(1, kDt);
    b.flicker->StartFlickering(1.f);
    Step(15, kDt);
    b.flicker->StartFlickering(1.f);  // replaces the first
    // The first run is 0.15 s old when the second begins. If both went on, their switches would
    // add up and break the upper bound. The 1.2 s outlast the second run by 0.2 s, so the checks
    // below see the final state.
    const int switches = Switches(*b.mesh, 1.2f);
    EXPECT_GE(switches, 8);
    EXPECT_LE(switches, 11);
    EXPECT_TRUE(b.mesh->enabled());
    EXPECT_TRUE(b.skinned->enabled());
}

TEST_F(VisualSupportTest, APausedGameHoldsTheFlicker) {
    Blinker b = MakeBlinker();
    Step(1, kDt);
    b.flicker->StartFlickering(3.f);
    Platform::Time::SetTimeScale(0.f);
    EXPECT_EQ(Switches(*b.mesh, 1.f), 0);
    // The time scale belongs to Platform::Time and not to this test's objects, so it is put back
    // before the test ends.
    Platform::Time::SetTimeScale(1.f);
}

TEST_F(VisualSupportTest, ARendererDestroyedMidFlickerDoesNotLeaveTheOtherHidden) {
    Blinker b = MakeBlinker();
    Step(1, kDt);
    b.flicker->StartFlickering(1.f);
    // Destroying the mesh renderer in a visible phase would prove nothing, so the test first waits
    // until the skinned one is hidden.
    ASSERT_TRUE(engine().RunUntil([&] { return !b.skinned->enabled(); }, 100));
    Platform::Object::Destroy(b.mesh);
    // 150 frames are 1.5 s, longer than the whole 1 s flicker.
    Step(150, kDt);
    EXPECT_TRUE(b.skinned->enabled());
}

TEST_F(VisualSupportTest, TheLineFollowsItsTransformsEveryFrameWithNoSkipAndKeepsAPointWhoseTransformWent) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    SceneObject* o = SceneObject::Create("Line");
    // Inactive while it is wired, so the follower already has both transforms and its skip count
    // when it first becomes active.
    o->SetActive(false);
    auto* line = o->AddComponent<Platform::LineRenderer>();
    auto* follower = o->AddComponent<LineRendererTransormsFollower>();
    follower->_transforms = {&a->transform(), &b->transform()};
    follower->_skipFramesCount = 0;
    o->SetActive(true);
    Step(1, kDt);
    ASSERT_EQ(line->positionCount(), 2);
    a->transform().SetPosition(Vector3(1, 0, 0));
    b->transform().SetPosition(Vector3(0, 2, 0));
    Step(1, kDt);
    EXPECT_EQ(line->GetPosition(0), Vector3(1, 0, 0));
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 2, 0));
    Platform::Object::Destroy(b);
    // The destruction gets a frame of its own before the other transform moves. Point 1 must then
    // keep (0, 2, 0) while point 0 still follows.
    Step(1, kDt);
    a->transform().SetPosition(Vector3(3, 0, 0));
    Step(1, kDt);
    EXPECT_EQ(line->GetPosition(0), Vector3(3, 0, 0));
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 2, 0));
}

TEST_F(VisualSupportTest, OnlyDisabledRenderersOnStaticObjectsAreRemovedAfterCombining) {
    SceneObject* root = SceneObject::Create("Root");
    const auto child = [&](const std::string& name, const std::string& tag, bool enabled) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetParent(&root->transform());
        o->SetTag(tag);
        o->AddComponent<Platform::MeshFilter>();
        o->AddComponent<Platform::MeshRenderer>()->SetEnabled(enabled);
        return o;
    };
    // The two children after this one each differ from it in one respect, the enabled flag or the
    // tag, so each survivor proves one condition.
    SceneObject* gone = child("Gone", "Static", false);
    SceneObject* shown = child("Shown", "Static", true);
    SceneObject* untagged = child("Untagged", "Untagged", false);
    SceneObject* holder = SceneObject::Create("Holder");
    holder->SetActive(false);
    auto* combiner = holder->AddComponent<Platform::MeshCombiner>();
    auto* remover = holder->AddComponent<DisabledMeshRendererRemover>();
    remover->_combiner = combiner;
    remover->_parent = &root->transform();
    holder->SetActive(true);
    remover->RemoveDisabledMeshRenderers(*combiner);
    // Gives pending destruction a frame to finish before the components are looked up.
    Step(1, kDt);
    EXPECT_EQ(gone->GetComponent<Platform::MeshRenderer>(), nullptr);
    EXPECT_EQ(gone->GetComponent<Platform::MeshFilter>(), nullptr);
    EXPECT_NE(shown->GetComponent<Platform::MeshRenderer>(), nullptr);
    EXPECT_NE(untagged->GetComponent<Platform::MeshRenderer>(), nullptr);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
