/*
 * Checks which camera a minimap renderer shows and which items it highlights, both through its
 * getters and through the JSON lines it writes to the trace. Each test opens a trace under the
 * fixture's root, makes its changes, closes the trace and only then reads the entries back by
 * kind. Two tests build their objects in code, while the last loads them from a scene file, so the
 * same rules are checked for values set by content.
 */
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/log/trace.h"
#include "platform/render/camera.h"
#include "platform/render/minimap.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Platform {
namespace {

class MinimapTest : public Testing::ContentTest {
protected:
    // The name goes to the new scene object, and it is this name that the trace entries and the
    // warning show for the component.
    template <class C>
    static C& Make(const std::string& name) {
        return *SceneObject::Create(name)->AddComponent<C>();
    }
    // Entries keep the order of the file, so an index stands for the nth recorded change. A line
    // without a kind is skipped, a malformed one throws, and a file that can't be opened gives an
    // empty list.
    std::vector<nlohmann::json> TraceOf(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(root / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto json = nlohmann::json::parse(line);
            if (json["kind"] == kind) out.push_back(json);
        }
        return out;
    }
};

TEST_F(MinimapTest, AMinimapCameraHandsOverItsCameraAndTheTraceSaysWhichCameraIsShown) {
    ASSERT_TRUE(Trace::Open(root / "trace.jsonl"));
    MinimapRenderer& minimap = Make<MinimapRenderer>("Minimap");
    SceneObject* player = SceneObject::Create("Player");
    SceneObject* top = SceneObject::Create("TopCamera", &player->transform());
    Camera* camera = top->AddComponent<Camera>();
    MinimapCamera* minimapCamera = top->AddComponent<MinimapCamera>();
    // Its camera field was left unset, so the Camera on the same scene object is the one shown.
    minimap.SetCameraToShow(*minimapCamera);
    EXPECT_EQ(minimap.cameraToShow().Get(), camera);
    EXPECT_EQ(minimap.minimapCameraToShow().Get(), minimapCamera);

    // A minimap camera may name a camera elsewhere; a plain camera clears the minimap camera.
    Camera& other = Make<Camera>("Overview");
    MinimapCamera& pointing = Make<MinimapCamera>("Pointer");
    pointing.camera = Ref<Camera>(other);
    minimap.SetCameraToShow(pointing);
    EXPECT_EQ(minimap.cameraToShow().Get(), &other);
    minimap.SetCameraToShow(Ref<Camera>(camera));
    EXPECT_TRUE(minimap.minimapCameraToShow().IsEmpty());
    minimap.SetCameraToShow(Make<MinimapCamera>("Bare"));  // no camera anywhere: nothing shown, and a warning
    EXPECT_FALSE(minimap.cameraToShow());
    // Each of the four calls above counts, including the last one, which leaves no camera shown.
    EXPECT_EQ(minimap.cameraChanges(), 4);
    EXPECT_TRUE(log->Contains("[MinimapRenderer]: The minimap camera has no camera to show | name = Bare"));
    Trace::Close();

    const auto shown = TraceOf("minimapCamera");
    // An assert rather than an expect, since the indexing below needs all four entries.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0]["renderer"], "Minimap");
    EXPECT_EQ(shown[0]["camera"], "TopCamera");
    EXPECT_EQ(shown[0]["cameraId"], camera->GetInstanceID());
    EXPECT_EQ(shown[0]["minimapCamera"], "TopCamera");
    EXPECT_EQ(shown[1]["camera"], "Overview");
    EXPECT_EQ(shown[1]["minimapCamera"], "Pointer");
    EXPECT_TRUE(shown[2]["minimapCamera"].is_null());
    EXPECT_TRUE(shown[3]["camera"].is_null());
}

TEST_F(MinimapTest, ItemsAreHighlightedOnceEachInOrderAndDestroyedOnesDropOut) {
    ASSERT_TRUE(Trace::Open(root / "trace.jsonl"));
    MinimapRenderer& minimap = Make<MinimapRenderer>("Minimap");
    MinimapItem& chest = Make<MinimapItem>("Chest");
    MinimapItem& boss = Make<MinimapItem>("Boss");
    MinimapItem& shop = Make<MinimapItem>("Shop");
    minimap.RegisterItem(Ref<MinimapItem>(chest));
    minimap.RegisterItem(Ref<MinimapItem>(boss));
    minimap.RegisterItem(Ref<MinimapItem>(chest));  // keeps its first place
    minimap.RegisterItem(Ref<MinimapItem>());
    EXPECT_EQ(minimap.items(), (std::vector<Ref<MinimapItem>>{Ref<MinimapItem>(chest), Ref<MinimapItem>(boss)}));
    EXPECT_TRUE(minimap.IsHighlighted(boss));
    EXPECT_FALSE(minimap.IsHighlighted(shop));

    // Taken before the destruction, so a handle to the dead item can be offered again further
    // down.
    const Ref<MinimapItem> gone(chest);
    Object::Destroy(&chest.sceneObject());
    // The step lets the destruction finish before the live items are counted; the chest reference
    // must not be used after it.
    Step();
    EXPECT_EQ(minimap.LiveItemCount(), 1);
    minimap.RegisterItem(gone);  // destroyed: ignored
    minimap.RegisterItem(Ref<MinimapItem>(shop));
    EXPECT_EQ(minimap.items(), (std::vector<Ref<MinimapItem>>{Ref<MinimapItem>(boss), Ref<MinimapItem>(shop)}));
    minimap.UnregisterItem(Ref<MinimapItem>(boss));
    EXPECT_FALSE(minimap.IsHighlighted(boss));
    Trace::Close();

    const auto items = TraceOf("minimapItem");
    // Seven register and unregister calls leave four entries: the repeated, the empty and the
    // destroyed item are ignored without a trace.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]["item"], "Chest");
    EXPECT_EQ(items[0]["how"], "registered");
    EXPECT_EQ(items[1]["item"], "Boss");
    EXPECT_EQ(items[1]["highlighted"], 2);
    EXPECT_EQ(items[2]["item"], "Shop");
    // The count after the change: Chest is gone, so Boss and Shop make 2, and removing Boss then
    // leaves 1.
    EXPECT_EQ(items[2]["highlighted"], 2);
    EXPECT_EQ(items[3]["how"], "unregistered");
    EXPECT_EQ(items[3]["highlighted"], 1);
}

TEST_F(MinimapTest, ACameraAndItemsPlacedByContentShowFromTheStart) {
    // The chest is listed twice on purpose, and the camera is given by the id of an object holding
    // both a Camera and a MinimapCamera.
    Write("scenes/Map.scene.json", R"({ "$id": "scenes/Map", "$type": "Scene", "name": "Map", "objects": [
      { "id": "top", "name": "TopCamera", "components": [ { "type": "Camera" }, { "type": "MinimapCamera" } ] },
      { "id": "chest", "name": "Chest", "components": [ { "type": "MinimapItem", "fields": { "color": [1, 0, 0] } } ] },
      { "id": "map", "name": "Minimap", "components": [ { "type": "MinimapRenderer", "fields": {
          "cameraToShow": { "$obj": "top" },
          "items": [ { "$obj": "chest" }, { "$obj": "chest" } ],
          "highlightColor": [0, 1, 0], "zoom": 2 } } ] } ] })");
    ASSERT_TRUE(Content::Mount(root));
    // Opened before the scene loads, so that entries made during loading are caught too.
    ASSERT_TRUE(Trace::Open(root / "trace.jsonl"));
    ASSERT_NE(SceneManager::LoadSceneNow("Map"), nullptr);
    EXPECT_EQ(Content::ErrorCount(), 0) << OnlyError();
    Step();
    Trace::Close();

    const auto* minimap = SceneObject::Find("Minimap")->GetComponent<MinimapRenderer>();
    EXPECT_EQ(minimap->cameraToShow()->sceneObject().name(), "TopCamera");
    ASSERT_EQ(minimap->items().size(), 1u);
    EXPECT_EQ(minimap->items()[0]->color, Color(1, 0, 0));
    EXPECT_FLOAT_EQ(minimap->zoom, 2);
    // With no entry, at() throws and fails the test, where plain indexing would be undefined.
    EXPECT_EQ(TraceOf("minimapCamera").at(0)["how"], "content");
    // The duplicate in the scene file is dropped from the trace as well as from the list.
    ASSERT_EQ(TraceOf("minimapItem").size(), 1u);
    EXPECT_EQ(TraceOf("minimapItem")[0]["item"], "Chest");
}

}  // namespace
}  // namespace Korvane::Platform
