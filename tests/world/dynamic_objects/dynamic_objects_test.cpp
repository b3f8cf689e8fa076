/*
 * Covers how movable props are saved into one file per map sector, released when the hero is far
 * away, and restored when the tile over their sector loads. Props are made directly or from two
 * small templates, and the state is read back through the save store and the lists of
 * DynamicObjectsData. The folders on disk belong to the fixture and not to the engine, so Restart
 * can replace the engine and show what really persisted. Two kinds of list matter: existing props,
 * which a restart forgets, and once-spawned props, which it keeps.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/assets.h"
#include "platform/content/content.h"
#include "platform/core/scene_object.h"
#include "platform/save/save_store.h"
#include "platform/streaming/world_streamer.h"
#include "platform/time/main_thread_dispatcher.h"
#include "tests/support/engine_test.h"
#include "tests/support/math_expect.h"
#include "tests/support/scratch_folder.h"
#include "game_data/world_state.h"
#include "world/dynamic_object.h"
#include "world/dynamic_object_spawner.h"
#include "world/dynamic_objects_data.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Korvane::Scripts::HelpfulScripts::DataAssets::VariableSceneObject;
using Korvane::Scripts::World::DynamicObject;
using Korvane::Scripts::World::DynamicObjectDataToSave;
using Korvane::Scripts::World::DynamicObjectsData;
using Korvane::Scripts::World::DynamicObjectSpawner;
using Korvane::Scripts::World::SectorCoord;

// The id serves as asset id, root object name and the prop's own reference. A restored prop can
// therefore be found with Named(id) and has the same key as the entry it came from.
std::string Template(const std::string& id) {
    return R"({"$id": ")" + id + R"(", "$type": "Template", "name": "Prop",
        "root": {"name": ")" + id + R"(", "components": [{"type": "DynamicObject", "fields": {
            "_trackObject": true, "_dynamicObjectAssetReference": {"$ref": ")" + id + R"("}}}]}})";
}

// A save folder and a content folder that outlive one engine, so a test can restart the game on them.
class DynamicObjectsTest : public EngineTest {
protected:
    // Empties both folders first, so files left by an interrupted run cannot influence the test.
    // Restart builds its own config and does not come through here, which is why the saves survive
    // it.
    void Configure(EngineConfig& config) override {
        saveDir = ScratchPath("korvane_dynsave_");
        contentDir = ScratchPath("korvane_dyncontent_");
        std::filesystem::remove_all(saveDir);
        std::filesystem::remove_all(contentDir);
        for (const char* id : {"templates/Crate", "templates/Lamp"}) {
            const auto path = contentDir / (std::string(id) + ".template.json");
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << Template(id);
        }
        config.saveDir = saveDir;
    }
    void SetUp() override {
        EngineTest::SetUp();
        Boot();
    }
    // The engine goes first, so the folders are removed only when it no longer works with them.
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(saveDir);
        std::filesystem::remove_all(contentDir);
    }
    // Runs for every new engine, because the mounted content, the player variable, the hero and
    // the scene builders all belong to the engine that was just created.
    void Boot() {
        ASSERT_TRUE(Content::Mount(contentDir));
        auto owned = std::make_unique<VariableSceneObject>();
        player = &Engine::Current().Own(std::move(owned));
        hero = SceneObject::Create("Hero");
        player->SetValue(Ref<SceneObject>(hero));
        SceneManager::RegisterBuilder("SceneLevelSize_2_x0_z0", [](Scene&) {
            auto* root = SceneObject::Create("Tile");
            auto* sector = root->AddComponent<SectorScene>();
            sector->sceneName = "SceneLevelSize_2_x0_z0";
            // Centre 50 and size 100 reach from 0 to 100 on x and z, so the tile lies over two
            // sectors of 50 units in each direction, x0 to x1 and z0 to z1.
            sector->center = Vector3(50.f, 0.f, 50.f);
            sector->size = Vector3(100.f, 20.f, 100.f);
            SceneObject::Create("Restorer", &root->transform())->AddComponent<DynamicObjectSpawner>();
        });
        SceneManager::RegisterBuilder("Mission", [](Scene&) {});
    }
    // Quits as a player would not notice: the engine goes, the files stay, a new engine starts on them.
    void Restart() {
        log.reset();
        Engine::Shutdown();
        MainThreadDispatcher::Clear();
        EngineConfig config;
        config.consoleLog = false;
        config.saveDir = saveDir;
        Engine::Create(std::move(config));
        log = std::make_unique<TestLogSink>();
        Boot();
    }
    void Frames(int count) { Engine::Current().RunFrames(count, 1.f / 60); }

    DynamicObject* Prop(const std::string& id, Vector3 position, bool track = true) {
        auto* object = SceneObject::Create(id);
        // The quaternion takes w first: 0.8 and 0.6 give unit length (0.64 + 0.36), and a w of 0.8
        // is what the restore test looks for.
        object->transform().SetPositionAndRotation(position, Quaternion(0.8f, 0.f, 0.6f, 0.f));
        auto* prop = object->AddComponent<DynamicObject>();
        // The fields are filled before the next frame runs, so the prop's first update already
        // sees its player and its reference.
        prop->Player = Ref<VariableSceneObject>(player);
        prop->_trackObject = track;
        prop->_dynamicObjectAssetReference = AssetReference(id);
        return prop;
    }
    static std::vector<SceneObject*> Named(const std::string& name) {
        std::vector<SceneObject*> found;
        Engine::Current().ForEachSceneObject([&](SceneObject& o) { if (o.name() == name) found.push_back(&o); }, false);
        return found;
    }

    std::filesystem::path saveDir;
    std::filesystem::path contentDir;
    VariableSceneObject* player = nullptr;
    SceneObject* hero = nullptr;
};

TEST_F(DynamicObjectsTest, SectorFilesAreNamedByWholeSectorNumbers) {
    struct Case { Vector3 position; const char* path; };
    // A sector is 50 units wide and its number is rounded down, not towards zero: -20 / 50 gives
    // -1, 160 / 50 gives 3, and -50.01 falls into -2 while -50 is still -1. The height plays no
    // part.
    const Case cases[] = {
        {{-20.f, 0.f, 160.f}, "DynamicObjects/x-1_z3.sav"},
        {{50.f, 0.f, 0.f}, "DynamicObjects/x1_z0.sav"},      // on the line: the sector beyond it
        {{49.9f, 0.f, 0.f}, "DynamicObjects/x0_z0.sav"},
        {{-0.f, 0.f, -0.f}, "DynamicObjects/x0_z0.sav"},     // never "-0"
        {{-50.f, 7.f, -50.01f}, "DynamicObjects/x-1_z-2.sav"},
    };
    for (const Case& c : cases) {
        const auto sector = DynamicObjectsData::SectorOf(c.position);
        ASSERT_TRUE(sector.has_value()) << c.path;
        EXPECT_EQ(DynamicObjectsData::SectorFilePath(*sector), c.path);
    }
    // A position that is not a number, or too far out for a sector number, has no sector at all
    // and so no file name.
    EXPECT_FALSE(DynamicObjectsData::SectorOf(Vector3(std::nanf(""), 0.f, 0.f)).has_value());
    EXPECT_FALSE(DynamicObjectsData::SectorOf(Vector3(0.f, 0.f, 1e12f)).has_value());
}

TEST_F(DynamicObjectsTest, APositionAtOrBelowZeroIsRaisedByTenUnits) {
    struct Case { float y; float saved; };
    // Ten is added to the height, not set as a minimum: 0 becomes 10, but -12 becomes -2 and stays
    // below zero. The smallest positive height is left alone.
    const Case cases[] = {{3.f, 3.f}, {0.001f, 0.001f}, {0.f, 10.f}, {-0.5f, 9.5f}, {-12.f, -2.f}};
    DynamicObject* prop = Prop("templates/Crate", Vector3(10.f, 0.f, 10.f));
    for (const Case& c : cases) {
        prop->transform().SetPosition(Vector3(10.f, c.y, 10.f));
        EXPECT_FLOAT_EQ(prop->Record().DynamicObjectPosition.y, c.saved) << "y = " << c.y;
    }
}

TEST_F(DynamicObjectsTest, TheRangeTestWaitsTenFramesThenReleasesBeyondTwoPointOneSectors) {
    // The limit is 2.1 sectors of 50 units, or 105. With the hero at the origin, 104 stays and 106
    // goes, and both lie in sector x2.
    DynamicObject* near = Prop("templates/Crate", Vector3(104.f, 1.f, 0.f));
    DynamicObject* far = Prop("templates/Lamp", Vector3(106.f, 1.f, 0.f));
    // The raw pointer `far` must not be used once the prop has been released; this reference can
    // still be asked whether the object exists.
    Ref<SceneObject> farObject(&far->sceneObject());
    Frames(10);
    EXPECT_FALSE(far->IsReleased());
    Frames(2);
    EXPECT_FALSE(near->IsReleased());
    EXPECT_FALSE(farObject);  // a scene-made prop is destroyed, not left to save again every frame
    DynamicObjectDataToSave record;
    // The save store takes the file name without the ".sav" ending that SectorFilePath returns.
    ASSERT_TRUE(SaveStore::TryLoad("templates/Lamp", record, "DynamicObjects/x2_z0"));
    EXPECT_EQ(record.DynamicObjectReference.guid, "templates/Lamp");
    ExpectNear(record.DynamicObjectPosition, Vector3(106.f, 1.f, 0.f));
    EXPECT_FALSE(SaveStore::KeyExists("templates/Crate", "DynamicObjects/x2_z0"));
}

TEST_F(DynamicObjectsTest, AFallenPropIsSavedTenUnitsHigherAndAnUntrackedOneLeavesNoTrace) {
    DynamicObjectsData::AddToExistingDynamicObjectList("templates/Crate");
    DynamicObjectsData::AddToExistingDynamicObjectList("templates/Lamp");
    Prop("templates/Crate", Vector3(10.f, -12.f, 10.f));
    Prop("templates/Lamp", Vector3(10.f, -12.f, 10.f), /*track=*/false);
    // Subscribed after the props and lists are prepared, so the count covers only the frames
    // below. One write for two fallen props means that the untracked one wrote nothing.
    int writes = 0;
    Engine::Current().Subsystem<SaveStoreSubsystem>().OnWrite.Add(
        [&](const std::string&, const std::string&, const nlohmann::json&) { ++writes; });
    Frames(20);
    EXPECT_EQ(writes, 1);
    DynamicObjectDataToSave record;
    ASSERT_TRUE(SaveStore::TryLoad("templates/Crate", record, "DynamicObjects/x0_z0"));
    EXPECT_FLOAT_EQ(record.DynamicObjectPosition.y, -2.f);
    EXPECT_FALSE(SaveStore::KeyExists("templates/Lamp", "DynamicObjects/x0_z0"));
    // The saved crate left the list of existing props. The untracked lamp kept its place there,
    // although its object is gone as well.
    EXPECT_EQ(DynamicObjectsData::ExistingDynamicObjects(), (std::vector<std::string>{"templates/Lamp"}));
    EXPECT_TRUE(Named("templates/Crate").empty());
    EXPECT_TRUE(Named("templates/Lamp").empty());
}

TEST_F(DynamicObjectsTest, SavedPropsComeBackWithTheirTileAfterARestart) {
    DynamicObject* crate = Prop("templates/Crate", Vector3(10.f, 2.f, 20.f));
    DynamicObject* lamp = Prop("templates/Lamp", Vector3(60.f, -1.f, 70.f));
    // Moves the hero far beyond the range of both props, so they are saved and released as soon as
    // the first ten frames have passed.
    hero->transform().SetPosition(Vector3(500.f, 0.f, 500.f));
    // Only the crate is listed by hand; the lamp has to enter the once-spawned list by being
    // restored.
    ASSERT_TRUE(DynamicObjectsData::AddToOnceSpawnedDynamicObjectList("templates/Crate"));
    (void)crate;
    (void)lamp;
    Frames(12);
    // The crate at 10, 20 belongs to sector 0, 0 and the lamp at 60, 70 to sector 1, 1, so the
    // single tile has to read more than one file to bring both back.
    ASSERT_TRUE(SaveStore::FileExists("DynamicObjects/x0_z0"));
    ASSERT_TRUE(SaveStore::FileExists("DynamicObjects/x1_z1"));

    Restart();
    EXPECT_TRUE(DynamicObjectsData::IsDynamicObjectOnceSpawned("templates/Crate"));  // persisted when it grew
    // This list starts empty with each engine. If the crate still counted as existing, its entry
    // would be dropped instead of restored.
    EXPECT_FALSE(DynamicObjectsData::IsDynamicObjectExist("templates/Crate"));
    SceneManager::LoadSceneNow("SceneLevelSize_2_x0_z0", LoadSceneMode::Additive);
    Frames(1);

    const auto crates = Named("templates/Crate");
    const auto lamps = Named("templates/Lamp");
    ASSERT_EQ(crates.size(), 1u);
    ASSERT_EQ(lamps.size(), 1u);
    ExpectNear(crates[0]->transform().position(), Vector3(10.f, 2.f, 20.f));
    // The lamp was saved from a height of -1, so it returns at 9.
    ExpectNear(lamps[0]->transform().position(), Vector3(60.f, 9.f, 70.f));
    EXPECT_NEAR(crates[0]->transform().rotation().w, 0.8f, 1e-5f);
    // Restoring uses the entry up; the prop in the scene now holds the state and writes it again
    // when it is released.
    EXPECT_FALSE(SaveStore::KeyExists("templates/Crate", "DynamicObjects/x0_z0"));
    EXPECT_FALSE(SaveStore::KeyExists("templates/Lamp", "DynamicObjects/x1_z1"));
    for (const char* id : {"templates/Crate", "templates/Lamp"}) {
        EXPECT_TRUE(DynamicObjectsData::IsDynamicObjectExist(id)) << id;
        EXPECT_TRUE(DynamicObjectsData::IsDynamicObjectOnceSpawned(id)) << id;
    }

    // The grown list reached the disk: a second restart still knows both.
    Restart();
    EXPECT_EQ(DynamicObjectsData::OnceSpawnedDynamicObjects(),
              (std::vector<std::string>{"templates/Crate", "templates/Lamp"}));
}

TEST_F(DynamicObjectsTest, AnEntryForAPropAlreadyPresentIsDroppedNotRestored) {
    DynamicObjectDataToSave stale;
    stale.DynamicObjectReference = AssetReference("templates/Crate");
    stale.DynamicObjectPosition = Vector3(5.f, 1.f, 5.f);
    ASSERT_TRUE(SaveStore::Save("templates/Crate", stale, "DynamicObjects/x0_z0"));
    stale.DynamicObjectReference = AssetReference("templates/Lamp");
    ASSERT_TRUE(SaveStore::Save("templates/Lamp", stale, "DynamicObjects/x0_z0"));
    // At x = 120 the live crate is in sector 2, outside the tile, so the stale entry in x0_z0 is
    // recognised by the list of existing props and not by a neighbour in the same sector.
    Prop("templates/Crate", Vector3(120.f, 1.f, 5.f));  // it moved on to the next sector and is still here
    DynamicObjectsData::AddToExistingDynamicObjectList("templates/Crate");

    SceneManager::LoadSceneNow("SceneLevelSize_2_x0_z0", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_EQ(Named("templates/Crate").size(), 1u);
    EXPECT_EQ(Named("templates/Lamp").size(), 1u);
    // Both entries are gone for different reasons: the crate's was dropped, the lamp's was used to
    // make the prop.
    EXPECT_TRUE(SaveStore::GetKeys("DynamicObjects/x0_z0").empty());
}

TEST_F(DynamicObjectsTest, AnEntryThatCannotBeMadeIsKeptAndLogged) {
    DynamicObjectDataToSave record;
    // No template file exists for this id, so making the prop fails. The entry stays on disk and
    // is not lost with the failure.
    record.DynamicObjectReference = AssetReference("templates/Gone");
    ASSERT_TRUE(SaveStore::Save("templates/Gone", record, "DynamicObjects/x1_z0"));
    SceneManager::LoadSceneNow("SceneLevelSize_2_x0_z0", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_TRUE(SaveStore::KeyExists("templates/Gone", "DynamicObjects/x1_z0"));
    EXPECT_TRUE(log->ContainsSubstring("[DynamicObjectSpawner]: Saved prop could not be made, its entry is kept | "
                                       "File = DynamicObjects/x1_z0.sav | Key = templates/Gone"));
    EXPECT_FALSE(DynamicObjectsData::IsDynamicObjectExist("templates/Gone"));
}

TEST_F(DynamicObjectsTest, TilesCoverTheSectorsTheirBoxOverlaps) {
    // The vector is compared as a whole, so the order counts too: x runs in the outer place, z in
    // the inner one.
    const auto sectors = DynamicObjectSpawner::SectorsCovering(Bounds{Vector3(50.f, 0.f, 50.f), Vector3(50.f, 5.f, 50.f)});
    EXPECT_EQ(sectors, (std::vector<SectorCoord>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    // A box across zero touches the sectors on both sides, -1 and 0, on each axis.
    const auto odd = DynamicObjectSpawner::SectorsCovering(Bounds{Vector3(-10.f, 0.f, 0.f), Vector3(20.f, 0.f, 1.f)});
    EXPECT_EQ(odd, (std::vector<SectorCoord>{{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}));
    // A box covering far too many sectors gives an empty list, not a huge one.
    EXPECT_TRUE(DynamicObjectSpawner::SectorsCovering(Bounds{Vector3(0.f), Vector3(1e9f, 0.f, 1e9f)}).empty());
}

TEST_F(DynamicObjectsTest, APropDestroyedByASceneUnloadIsSavedButNotAtShutdown) {
    Prop("templates/Crate", Vector3(10.f, 1.f, 10.f));
    DynamicObjectsData::AddToExistingDynamicObjectList("templates/Crate");
    // Two frames are fewer than the ten the range test waits for, so the save checked below comes
    // from the unload.
    Frames(2);
    SceneManager::LoadSceneNow("Mission", LoadSceneMode::Single);
    EXPECT_TRUE(SaveStore::KeyExists("templates/Crate", "DynamicObjects/x0_z0"));
    EXPECT_FALSE(DynamicObjectsData::IsDynamicObjectExist("templates/Crate"));

    Prop("templates/Lamp", Vector3(10.f, 1.f, 10.f));
    Frames(2);
    // The lamp also had only two frames, and its engine shuts down with the prop still alive. The
    // check runs on the new engine, so it reads what reached the disk.
    Restart();
    EXPECT_FALSE(SaveStore::KeyExists("templates/Lamp", "DynamicObjects/x0_z0"));
}

TEST_F(DynamicObjectsTest, PauseSavesTheStateWithoutTouchingTheLists) {
    Prop("templates/Crate", Vector3(10.f, 1.f, 10.f));
    DynamicObjectsData::AddToExistingDynamicObjectList("templates/Crate");
    Frames(1);
    // The pause is only queued here and takes effect in the next frame. With two frames in total
    // the range test has not started, so the entry can only come from the pause.
    Engine::Current().QueuePause(true);
    Frames(1);
    EXPECT_TRUE(SaveStore::KeyExists("templates/Crate", "DynamicObjects/x0_z0"));
    EXPECT_TRUE(DynamicObjectsData::IsDynamicObjectExist("templates/Crate"));
    EXPECT_EQ(Named("templates/Crate").size(), 1u);
}

// Only the stop state's flag counts: a check that expects false stops the saving all the same.
TEST_F(DynamicObjectsTest, AReachedStopStateSavesNothing) {
    struct Case { bool use; bool completed; bool expects; bool saved; };
    // The fields are use, completed, expects and saved. Saving stops only when the state is both
    // used and completed; the last two cases differ in `expects` and give the same result.
    const Case cases[] = {{false, true, true, true}, {true, false, true, true}, {true, true, true, false},
                          {true, true, false, false}};
    for (const Case& c : cases) {
        auto* state = &Engine::Current().Own(std::make_unique<Scripts::DataAssets::WorldState>());
        if (c.completed) state->SetCompleted();
        DynamicObject* prop = Prop("templates/Crate", Vector3(10.f, 1.f, 10.f));
        prop->_useStateToStopSpawning = c.use;
        prop->_stateToStopSpawning.WorldState = Ref<Scripts::DataAssets::WorldState>(state);
        prop->_stateToStopSpawning.IsCompleted = c.expects;
        // The cases share one key, so an entry left by the previous round has to go before this
        // round's save is judged.
        SaveStore::DeleteKey("templates/Crate", "DynamicObjects/x0_z0");
        EXPECT_EQ(prop->SaveDynamicObjectState(), c.saved);
        EXPECT_EQ(SaveStore::KeyExists("templates/Crate", "DynamicObjects/x0_z0"), c.saved)
            << "use = " << c.use << ", completed = " << c.completed << ", expects = " << c.expects;
        // The frame after the destroy lets the prop disappear before the next case makes another
        // one with the same id.
        Object::Destroy(&prop->sceneObject());
        Frames(1);
    }
}

}  // namespace
}  // namespace Korvane::Testing
