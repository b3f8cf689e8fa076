/*
 * Tests the render-side components through the state and call records they expose, such as play
 * counts, bounds, slots and log lines, not through drawn images. The first fixture makes
 * components directly on new scene objects and moves time on in fixed steps. The second writes
 * mesh, material, sprite and scene files, mounts them and loads a scene, which shows the same
 * components being filled from content. There the order matters: files are written before the
 * mount, and the mount comes before the load.
 */
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/render/light.h"
#include "platform/render/mesh_combiner.h"
#include "platform/render/minimap.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderers.h"
#include "platform/time/time.h"
#include "tests/platform/content/content_fixture.h"
#include "tests/support/engine_test.h"
#include "tests/support/math_expect.h"

namespace Korvane::Platform {
namespace {

// An eighth of a second is exact in binary, so repeated steps add up to 0.25 or 0.5 without
// rounding error.
constexpr float kStep = 0.125f;

class RenderStandInTest : public Testing::EngineTest {
protected:
    template <class C>
    static C& Make(const std::string& name) {
        return *SceneObject::Create(name)->AddComponent<C>();
    }
};

TEST_F(RenderStandInTest, AParticleSystemPlaysForItsDurationOnScaledTimeAndCountsItsPlays) {
    ParticleSystem& fx = Make<ParticleSystem>("Blood");
    EXPECT_EQ(fx.playCount(), 1);  // plays on enable by default
    fx.duration = 0.5f;
    Time::SetTimeScale(0.5f);
    Step(7, kStep);  // 0.4375 s of game time
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_EQ(fx.particleCount(), 1);
    fx.Play();  // still running: continues
    EXPECT_EQ(fx.playCount(), 1);
    // playCalls includes the automatic play on enable, so this call makes it 2. playCount goes up
    // only when a stopped effect starts.
    EXPECT_EQ(fx.playCalls(), 2);
    // At half speed this eighth step adds 0.0625 s and brings the total to exactly 0.5, so the
    // effect ends on reaching its duration, not after passing it.
    Step(1, kStep);
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(fx.particleCount(), 0);
    fx.Play();
    EXPECT_EQ(fx.playCount(), 2);

    Time::SetTimeScale(0);
    // Sixteen steps are 2 s of unscaled time, four times the duration, but at scale 0 none of it
    // reaches the effect.
    Step(16, kStep);
    EXPECT_TRUE(fx.isPlaying());  // a frozen game holds the effect
    ParticleSystem& coins = Make<ParticleSystem>("Coins");
    coins.useUnscaledTime = true;
    coins.duration = 0.25f;
    // Two unscaled steps make 0.25 s, the whole duration, although the time scale is still 0.
    Step(2, kStep);
    EXPECT_FALSE(coins.isPlaying());  // the popup's coins still land

    Time::SetTimeScale(1);
    // The effect is still running from the frozen stretch. The 2 s that follow would end it four
    // times over without the loop, so only Stop brings it to rest.
    fx.loop = true;
    Step(16, kStep);
    EXPECT_TRUE(fx.isPlaying());
    fx.Stop();
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(fx.stopCalls(), 1);
}

TEST_F(RenderStandInTest, ParticleSlotsKeepForcesAndTriggersAndRefuseBadIndices) {
    ParticleSystem& fx = Make<ParticleSystem>("Coins");
    auto& field = Make<ParticleSystemForceField>("Plate");
    auto* plateCollider = field.sceneObject().AddComponent<BoxCollider>();
    fx.SetExternalForce(0, Ref<ParticleSystemForceField>(field));
    fx.SetTrigger(0, Ref<Collider>(plateCollider));
    EXPECT_EQ(fx.GetExternalForce(0).Get(), &field);
    EXPECT_EQ(fx.GetTrigger(0).Get(), plateCollider);
    // A slot that was never set reads as an empty reference.
    EXPECT_EQ(fx.GetExternalForce(3).Get(), nullptr);
    // A negative index is refused with a log line that names the index and the object.
    fx.SetExternalForce(-1, Ref<ParticleSystemForceField>(field));
    EXPECT_TRUE(log->Contains("[ParticleSystem]: External force index out of range | index = -1, object = Coins"));
}

TEST_F(RenderStandInTest, FeedbacksAndDecalsRecordEveryCall) {
    FeedbackPlayer& shake = Make<FeedbackPlayer>("Shake");
    // Moved away from the origin so that the first call, which gives no position, can be seen to
    // record the player's own.
    shake.transform().SetPosition({1, 2, 3});
    shake.PlayFeedbacks();
    shake.PlayFeedbacks({4, 5, 6}, 0.5f, true);
    shake.StopFeedbacks();
    ASSERT_EQ(shake.Calls().size(), 3u);
    EXPECT_EQ(shake.Calls()[0].position, Vector3(1, 2, 3));
    EXPECT_FALSE(shake.Calls()[0].atPosition);
    EXPECT_EQ(shake.Calls()[1].position, Vector3(4, 5, 6));
    EXPECT_FLOAT_EQ(shake.Calls()[1].intensity, 0.5f);
    EXPECT_TRUE(shake.Calls()[1].forceRevert);
    EXPECT_EQ(shake.Calls()[2].kind, FeedbackCall::Kind::Stop);
    // The stop appears among the three recorded calls but does not count as a play.
    EXPECT_EQ(shake.playCount(), 2);

    DecalPainter& painter = Make<DecalPainter>("Blood");
    painter.HandleHit({0, 0, 1}, QuaternionIdentity(), 2, 0.75f);
    ASSERT_EQ(painter.Hits().size(), 1u);
    EXPECT_EQ(painter.Hits()[0].priority, 2);
    EXPECT_FLOAT_EQ(painter.Hits()[0].pressure, 0.75f);
    // Neither preview nor seed was passed, so these are the values recorded when a caller leaves
    // them out.
    EXPECT_FALSE(painter.Hits()[0].preview);
    EXPECT_EQ(painter.Hits()[0].seed, 0);
}

TEST_F(RenderStandInTest, LinesTrailsAndSkinnedMeshesKeepWhatTheirUsersSet) {
    LineRenderer& beam = Make<LineRenderer>("Beam");
    // The count comes first because it sets which indices are valid: with 2, those are 0 and 1,
    // and the write to index 2 below is refused.
    beam.SetPositionCount(2);
    beam.SetPosition(0, {0, 1, 0});
    beam.SetPosition(1, {0, 1, 10});
    beam.SetPosition(2, {9, 9, 9});
    EXPECT_TRUE(log->Contains("[LineRenderer]: Position index out of range | index = 2, count = 2"));
    EXPECT_EQ(beam.GetPosition(1), Vector3(0, 1, 10));
    // Three writes were tried; the refused one is not counted.
    EXPECT_EQ(beam.setPositionCalls(), 2);
    // The bounds enclose both points, so the centre is their midpoint, with z = (0 + 10) / 2 = 5.
    // The refused point would have shifted it.
    EXPECT_EQ(beam.bounds().center, Vector3(0, 1, 5));

    TrailRenderer& trail = Make<TrailRenderer>("Trail");
    trail.Clear();
    trail.SetEnabled(false);
    // Disabling the trail does not count as a clear.
    EXPECT_EQ(trail.clearCount(), 1);

    SkinnedMeshRenderer& body = Make<SkinnedMeshRenderer>("Body");
    Mesh& armour = Mesh::Create("Armour", {0, 1, 0}, {1, 2, 1});
    body.transform().SetPosition({10, 0, 0});
    body.SetSharedMesh(Ref<Mesh>(armour));
    EXPECT_EQ(body.sharedMesh().Get(), &armour);
    // The bounds follow the object: its position (10, 0, 0) plus the mesh's own centre (0, 1, 0).
    // The size stays that of the mesh, as the object is not scaled.
    EXPECT_EQ(body.bounds().center, Vector3(10, 1, 0));
    EXPECT_EQ(body.bounds().size(), Vector3(1, 2, 1));
}

TEST_F(RenderStandInTest, TheCombinerSwitchesOffWhatItMergedAndThenTellsItsListeners) {
    SceneObject* level = SceneObject::Create("Level");
    auto* combiner = level->AddComponent<MeshCombiner>();
    Mesh& crate = Mesh::Create("Crate");
    SceneObject* a = SceneObject::Create("CrateA", &level->transform());
    a->AddComponent<MeshFilter>()->mesh = Ref<Mesh>(crate);
    auto* ra = a->AddComponent<MeshRenderer>();
    SceneObject* b = SceneObject::Create("Empty", &level->transform());
    auto* rb = b->AddComponent<MeshRenderer>();  // nothing to merge
    std::vector<int> done;
    // Stores how many items had been merged when the notice came, so one list shows both that it
    // fired once and that it merged one.
    combiner->onCombiningDone.Add([&](MeshCombiner& c) { done.push_back(static_cast<int>(c.combined().size())); });
    // The combiner does its work during this step, so the listener has to be added before it.
    Step();
    EXPECT_EQ(done, std::vector<int>{1});
    EXPECT_FALSE(ra->enabled());
    // This object has no MeshFilter, so its renderer was not merged and must stay enabled.
    EXPECT_TRUE(rb->enabled());
}

TEST_F(RenderStandInTest, TheMinimapRendererShowsOneCameraAndHighlightsEachItemOnce) {
    MinimapRenderer& minimap = Make<MinimapRenderer>("Minimap");
    Camera& top = Make<Camera>("MinimapCamera");
    top.sceneObject().AddComponent<MinimapCamera>();
    MinimapItem& chest = Make<MinimapItem>("Chest");
    minimap.SetCameraToShow(Ref<Camera>(top));
    minimap.RegisterItem(Ref<MinimapItem>(chest));
    minimap.RegisterItem(Ref<MinimapItem>(chest));
    EXPECT_EQ(minimap.cameraToShow().Get(), &top);
    // The chest was registered twice, but the list holds an item once.
    EXPECT_EQ(minimap.items().size(), 1u);
}

// ---- placed from content ----

class RenderContentTest : public Testing::ContentTest {};

TEST_F(RenderContentTest, StandInsArePlacedWithTheirDesignerFields) {
    Write("media/props/Crate.mesh.json",
          R"({ "$id": "media/props/Crate", "$type": "Mesh", "center": [0, 0.5, 0], "size": [2, 1, 2] })");
    Write("media/props/Wood.material.json", R"({ "$id": "media/props/Wood", "$type": "Material", "color": [1, 0.5, 0] })");
    // Assets are referred to by their "$id", not by file name. The hero carries many component
    // types at once, some with no fields, so that a single load covers them all.
    Write("scenes/Props.scene.json", R"({ "$id": "scenes/Props", "$type": "Scene", "name": "Props", "objects": [
      { "id": "sun", "name": "Sun", "components": [ { "type": "Light", "fields": { "color": [1, 0.9, 0.8], "intensity": 2 } } ] },
      { "id": "crate", "name": "Crate", "transform": { "position": [5, 0, 0] }, "components": [
          { "type": "MeshFilter", "fields": { "mesh": { "$asset": "media/props/Crate" } } },
          { "type": "MeshRenderer", "fields": { "sharedMaterial": { "$asset": "media/props/Wood" } } } ] },
      { "id": "hero", "name": "Hero", "components": [
          { "type": "SkinnedMeshRenderer", "fields": { "sharedMesh": { "$asset": "media/props/Crate" } } },
          { "type": "TrailRenderer", "enabled": false, "fields": { "emitting": false, "time": 0.5 } },
          { "type": "LineRenderer", "fields": { "useWorldSpace": false, "positions": [[0, 0, 0], [0, 0, 3]] } },
          { "type": "ParticleSystem", "fields": { "duration": 2, "loop": true, "playOnAwake": false, "useUnscaledTime": true } },
          { "type": "ParticleSystemForceField", "fields": { "endRange": 3, "gravity": 0.5 } },
          { "type": "FeedbackPlayer" }, { "type": "DecalPainter" },
          { "type": "MeshCombiner", "fields": { "disableCombinedRenderers": false } },
          { "type": "MinimapRenderer" }, { "type": "MinimapItem" }, { "type": "MinimapCamera" } ] } ] })");
    ASSERT_TRUE(Content::Mount(root));
    ASSERT_NE(SceneManager::LoadSceneNow("Props"), nullptr);
    // The error text is added to the failure message, so a broken load shows its cause at once.
    EXPECT_EQ(Content::ErrorCount(), 0) << OnlyError();

    const Light* sun = SceneObject::Find("Sun")->GetComponent<Light>();
    EXPECT_EQ(sun->color, Color(1, 0.9f, 0.8f));
    EXPECT_FLOAT_EQ(sun->intensity, 2);
    const SceneObject* crate = SceneObject::Find("Crate");
    const auto* renderer = crate->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->sharedMaterial->color, Color(1, 0.5f, 0));
    // The renderer has no mesh field in the file; its bounds come from the MeshFilter on the same
    // object. The centre is the position (5, 0, 0) plus the mesh centre (0, 0.5, 0).
    EXPECT_EQ(renderer->bounds().center, Vector3(5, 0.5f, 0));
    EXPECT_EQ(renderer->bounds().size(), Vector3(2, 1, 2));
    const SceneObject* hero = SceneObject::Find("Hero");
    EXPECT_EQ(hero->GetComponent<SkinnedMeshRenderer>()->sharedMesh()->name(), "Crate");
    // Filling the field while loading is not counted as a mesh change.
    EXPECT_EQ(hero->GetComponent<SkinnedMeshRenderer>()->meshChanges(), 0);
    // The enabled flag sits beside "type" in the JSON, not inside "fields".
    EXPECT_FALSE(hero->GetComponent<TrailRenderer>()->enabled());
    EXPECT_FLOAT_EQ(hero->GetComponent<TrailRenderer>()->time, 0.5f);
    // The count follows from the two listed positions; the file does not set it separately.
    EXPECT_EQ(hero->GetComponent<LineRenderer>()->positionCount(), 2);
    const auto* fx = hero->GetComponent<ParticleSystem>();
    EXPECT_FLOAT_EQ(fx->duration, 2);
    EXPECT_TRUE(fx->loop && fx->useUnscaledTime);
    // playOnAwake has to be applied before the component is enabled. Otherwise the effect would
    // have started already and, with loop set, would still be playing.
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_FLOAT_EQ(hero->GetComponent<ParticleSystemForceField>()->endRange, 3);
    EXPECT_FALSE(hero->GetComponent<MeshCombiner>()->disableCombinedRenderers);
    EXPECT_NE(hero->GetComponent<MinimapRenderer>(), nullptr);
}

TEST_F(RenderContentTest, AMeshFieldHoldingSomethingElseIsAnErrorNamingFileAndField) {
    // The icon exists and its id resolves, so the load fails on the asset's type and not on a
    // missing asset.
    Write("media/ui/Icon.sprite.json", R"({ "$id": "media/ui/Icon", "$type": "Sprite", "size": [8, 8] })");
    Write("scenes/Bad.scene.json", R"({ "$id": "scenes/Bad", "$type": "Scene", "name": "Bad", "objects": [
      { "id": "crate", "name": "Crate", "components": [
          { "type": "MeshFilter", "fields": { "mesh": { "$asset": "media/ui/Icon" } } } ] } ] })");
    ASSERT_TRUE(Content::Mount(root));
    SceneManager::LoadSceneNow("Bad");
    // After the file name comes a path with indices from zero: first object, first component, then
    // the field. This leads a designer straight to the bad entry.
    EXPECT_EQ(OnlyError(), "scenes/Bad.scene.json: /objects/0/components/0/fields/mesh: {\"$asset\":\"media/ui/Icon\"} is not a Mesh");
}

}  // namespace
}  // namespace Korvane::Platform
