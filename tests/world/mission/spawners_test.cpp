/*
 * Tests the components that put objects into a scene, from general entries to enemies and the
 * hero, and one that fires events when world states match. Most components are built in code on an
 * inactive object, filled in and then activated, while the hero tests load the whole mission
 * scene. Tests that depend on delays step the engine with Frames or Seconds. Outcomes are read
 * from the spawner's own lists and counts, from scene objects found by name, from recorded
 * messages and from the log.
 */
#include <set>

#include "characters/main_character_controller.h"
#include "game_data/player_info.h"
#include "game_data/world_state.h"
#include "platform/inventory/inventory.h"
#include "platform/math/mathf.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "tests/world/mission/mission_fixture.h"
#include "world/dynamic_objects_data.h"
#include "world/spawners/enemy_spawner.h"
#include "world/spawners/player_spawner.h"
#include "world/spawners/producer.h"
#include "world/spawners/spawner.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using EventSystem::EventController;
using EventSystem::EventMessage;
using Scripts::Characters::MainCharacterController;
using Scripts::World::DynamicObjectsData;
using Scripts::World::EnemySpawner;
using Scripts::World::ObjectToSpawn;
using Scripts::World::PlayerSpawner;
using Scripts::World::Producer;
using Scripts::World::Spawner;

// Has no SetUp that mounts, so each test or derived fixture can write its content first and mount
// afterwards.
class SpawnersTest : public MissionTest {
protected:
    static std::vector<SceneObject*> Named(const std::string& name) {
        std::vector<SceneObject*> found;
        Engine::Current().ForEachSceneObject(
            [&](SceneObject& o) {
                // Objects already marked for destruction may still be visited, so they are
                // filtered out. A dead character that nobody has destroyed still counts.
                if (o.name() == name && !o.IsDestroyRequested()) found.push_back(&o);
            },
            true);
        return found;
    }
    // A spawner built inactive, so its entries are in place before its first frame.
    Spawner& MakeSpawner(int entries, int points, bool important = true) {
        // Every entry refers to this one object as its original. It is inactive so that it takes
        // no part in the scene itself.
        auto* original = SceneObject::Create("Crate");
        original->SetActive(false);
        auto* o = SceneObject::Create("Spawner");
        o->SetActive(false);
        auto* spawner = o->AddComponent<Spawner>();
        // With spawning on start switched off, the test's own call to SpawnObjects is the one that
        // counts.
        spawner->_spawnOnStart = false;
        for (int i = 0; i < points; ++i) {
            auto* point = SceneObject::Create(fmt::format("Point{0}", i));
            // Points lie 10 units apart, so three of them stand at x = 0, 10 and 20 and an
            // object's x tells which point it took.
            point->transform().SetPosition(Vector3(static_cast<float>(i) * 10.f, 0.f, 0.f));
            spawner->_randomSpawnPoints.emplace_back(&point->transform());
        }
        for (int i = 0; i < entries; ++i) {
            ObjectToSpawn entry;
            entry.Object = Ref<SceneObject>(original);
            entry.IsImportant = important;
            spawner->_objectsToSpawn.push_back(entry);
        }
        o->SetActive(true);
        return *spawner;
    }
};

// Drawing "until a free point comes up" spun for ever once the points ran out.
TEST_F(SpawnersTest, RandomPointsAreDistinctAndRunningOutSkipsTheEntry) {
    struct Case {
        int entries;
        int points;
        std::size_t spawned;
        bool logged;
    };
    // Four entries on three points fill all three and skip the fourth with a message; with no
    // points at all, both entries are skipped.
    const Case cases[] = {{3, 3, 3, false}, {4, 3, 3, true}, {2, 0, 0, true}};
    Mount();
    for (const Case& c : cases) {
        Spawner& spawner = MakeSpawner(c.entries, c.points);
        spawner.SpawnObjects();
        EXPECT_EQ(spawner.SpawnedObjects().size(), c.spawned)
            << c.entries << " entries, " << c.points << " points";
        // A set drops duplicates, so its size equals the number of spawned objects only if no two
        // share a point.
        std::set<float> xs;
        for (const auto& o : spawner.SpawnedObjects()) xs.insert(o->transform().position().x);
        EXPECT_EQ(xs.size(), c.spawned);
        EXPECT_EQ(log->ContainsSubstring("[Spawner]: No free spawn point"), c.logged);
        // The message of one case would otherwise satisfy the check of the next, as the last two
        // cases both expect it.
        log->Clear();
        // Removes the original, the points, the spawner and its objects; the frame after it lets
        // the destruction take effect before the next case builds its own.
        Engine::Current().ForEachSceneObject([](SceneObject& o) { Object::Destroy(&o); }, true);
        Frames(1);
    }
}

TEST_F(SpawnersTest, TrackedEntriesFollowTheDynamicObjectLists) {
    struct Case {
        const char* id;
        bool exists;
        bool once;
        bool oneSpawn;
        bool spawned;
    };
    // props/C was spawned before, but without OneSpawn that does not hold it back. props/D has
    // OneSpawn and no earlier spawn, so its first one goes through.
    const Case cases[] = {{"props/A", true, false, false, false},  // present: skipped even without OneSpawn
                          {"props/B", false, true, true, false},   // spawned once before, gone since
                          {"props/C", false, true, false, true},
                          {"props/D", false, false, true, true}};
    Mount();
    for (const Case& c : cases) {
        // The lists are static and carry over from case to case, which is why each case has an id
        // of its own.
        if (c.exists) DynamicObjectsData::AddToExistingDynamicObjectList(c.id);
        if (c.once) (void)DynamicObjectsData::AddToOnceSpawnedDynamicObjectList(c.id);
        Spawner& spawner = MakeSpawner(1, 0);
        // There are no random points here; left on, the random choice would skip the entry for
        // want of a point and hide the effect of the lists.
        spawner._randomSpawnPoint = false;
        spawner._objectsToSpawn[0].TrackObject = true;
        spawner._objectsToSpawn[0].OneSpawn = c.oneSpawn;
        spawner._objectsToSpawn[0].AssetReference = AssetReference(c.id);
        spawner.SpawnObjects();
        EXPECT_EQ(spawner.SpawnedObjects().size(), c.spawned ? 1u : 0u) << c.id;
        // A spawn has to enter the id in both lists. For props/D neither entry was made by the
        // test, so both come from the spawner.
        if (c.spawned) {
            EXPECT_TRUE(DynamicObjectsData::IsDynamicObjectExist(c.id));
            EXPECT_TRUE(DynamicObjectsData::IsDynamicObjectOnceSpawned(c.id));
        }
    }
}

TEST_F(SpawnersTest, UnimportantEntriesAreSkippedOnACoinOfOne) {
    Mount();
    ScriptedRandomSource source;
    source.PushIndex(0, 2);  // kept
    source.PushIndex(1, 2);  // skipped
    // The source lives on this function's stack, so the global pointer to it is reset before the
    // test ends.
    Random::SetSourceForTests(&source);
    Spawner& spawner = MakeSpawner(2, 0, false);
    // Without random points no draw is needed for placement, which leaves the two scripted values
    // to the two entries' coins.
    spawner._randomSpawnPoint = false;
    spawner.SpawnObjects();
    Random::SetSourceForTests(nullptr);
    EXPECT_EQ(spawner.SpawnedObjects().size(), 1u);
}

TEST_F(SpawnersTest, PlacementFollowsThePointAndTheParenting) {
    Mount();
    auto* point = SceneObject::Create("Point");
    // A quarter turn about y takes the local x axis to world -z, so the offset (1, 0, 0) lands at
    // (5, 1, 0) + (0, 0, -1) = (5, 1, -1).
    point->transform().SetPositionAndRotation(Vector3(5.f, 1.f, 0.f), Euler(0.f, 90.f, 0.f));
    struct Case {
        bool hasPoint;
        bool parented;
        Vector3 world;
        bool childOfPoint;
    };
    // The entry's Position has three outcomes: a local offset when parented to the point, no
    // effect when the point is used without parenting, and a world position when there is no
    // point.
    const Case cases[] = {
        {true, true, Vector3(5.f, 1.f, -1.f), true},  // local (1, 0, 0) under the turned point
        {true, false, Vector3(5.f, 1.f, 0.f), false},
        {false, false, Vector3(1.f, 0.f, 0.f), false}};
    for (const Case& c : cases) {
        Spawner& spawner = MakeSpawner(1, 0);
        spawner._randomSpawnPoint = false;
        ObjectToSpawn& entry = spawner._objectsToSpawn[0];
        entry.ParentToSpawnPoint = c.parented;
        if (c.hasPoint) entry.SpawnPoint = Ref<Transform>(&point->transform());
        entry.Position = Vector3(1.f, 0.f, 0.f);
        spawner.SpawnObjects();
        ASSERT_EQ(spawner.SpawnedObjects().size(), 1u);
        const Transform& placed = spawner.SpawnedObjects()[0]->transform();
        // The turned point brings in rounding from the rotation, so positions are compared with a
        // tolerance.
        EXPECT_NEAR(placed.position().x, c.world.x, 1e-4f);
        EXPECT_NEAR(placed.position().y, c.world.y, 1e-4f);
        EXPECT_NEAR(placed.position().z, c.world.z, 1e-4f);
        EXPECT_EQ(placed.parent() == &point->transform(), c.childOfPoint);
    }
}

// ---- enemies ----

class EnemySpawnerTest : public SpawnersTest {
protected:
    // The content is written before the mount, and the mount happens here, so the enemy tests do
    // not call it themselves.
    void SetUp() override {
        SpawnersTest::SetUp();
        WriteMissionContent({MissionSpec{}});
        // The enemy is the hero's template, which is why the tests look for objects named "Hero"
        // and kill them through MainCharacterController.
        Write("data/Enemies.asset.json", R"({"$id": "data/Enemies", "$type": "AssetReferenceList", "fields": {
            "_assetReferences": [{"$ref": "templates/Hero"}], "_assetReferenceNames": ["Enemy"]}})");
        Mount();
    }
    EnemySpawner& MakeEnemySpawner(bool grounded) {
        // The top of the ground is at y = 0, half a unit below the spawn points. The box carries
        // no tag: its "Static" layer is what makes a point usable.
        if (grounded) Ground(Vector3(0.f, -0.5f, 0.f), Vector3(40.f, 1.f, 40.f));
        auto* o = SceneObject::Create("EnemySpawner");
        o->SetActive(false);
        auto* spawner = o->AddComponent<EnemySpawner>();
        // Templates and points are filled in while the object is inactive, so they are in place
        // when the spawner first runs.
        spawner->_enemyTemplates =
            Assets::LoadAssetBlocking<Scripts::HelpfulScripts::DataAssets::AssetReferenceList>(
                AssetReference("data/Enemies"));
        for (int i = 0; i < 2; ++i) {
            auto* point = SceneObject::Create("EnemyPoint");
            point->transform().SetPosition(Vector3(static_cast<float>(i) * 5.f, 0.5f, 0.f));
            spawner->_spawnPoints.emplace_back(&point->transform());
        }
        o->SetActive(true);
        return *spawner;
    }
};

TEST_F(EnemySpawnerTest, KeepsOneFewerThanTheMaximumAndReplacesTheDead) {
    EnemySpawner& spawner = MakeEnemySpawner(true);
    spawner.StartEnemySpawn(3, {0});
    // Scheduled spawns count at once: a maximum of 3 gives 2 here, although no enemy exists yet.
    EXPECT_EQ(spawner.SpawnedCharactersCount(), 2);
    // The delays are pinned to a window, not to exact times: nothing may appear within about 1.9
    // s, and both enemies must be there after about 6.1 s.
    Seconds(1.9f);
    EXPECT_EQ(Named("Hero").size(), 0u);
    Seconds(4.2f);
    ASSERT_EQ(Named("Hero").size(), 2u);
    EXPECT_EQ(spawner.AliveCount(), 2u);

    Named("Hero")[0]->GetComponent<MainCharacterController>()->Death();
    EXPECT_EQ(spawner.AliveCount(), 1u);
    EXPECT_EQ(spawner.SpawnedCharactersCount(), 2);  // one replacement scheduled
    // Frames keep running at time scale 0, but game time stands still, so even seven seconds'
    // worth of frames must not bring the replacement.
    Time::SetTimeScale(0.f);
    Seconds(7.f);
    EXPECT_EQ(Named("Hero").size(), 2u);  // the dead body stays; the replacement waits on game time
    Time::SetTimeScale(1.f);
    Seconds(6.2f);
    // Three objects are the dead body, the survivor and the replacement; AliveCount leaves out the
    // body and stays at 2.
    EXPECT_EQ(Named("Hero").size(), 3u);
    EXPECT_EQ(spawner.AliveCount(), 2u);
}

TEST_F(EnemySpawnerTest, NoGroundUnderAnyPointEndsTheDrawAndSpawnsNothing) {
    EnemySpawner& spawner = MakeEnemySpawner(false);
    // The points exist, but nothing lies beneath them. The draw has to give up with a message
    // instead of trying points for ever.
    spawner.StartEnemySpawn(2, {0});
    Seconds(6.2f);
    EXPECT_EQ(Named("Hero").size(), 0u);
    EXPECT_TRUE(log->ContainsSubstring("[EnemySpawner]: No spawn point stands on static ground"));
    // A spawn that found no place must not stay in the count, or it would go on holding a slot.
    EXPECT_EQ(spawner.SpawnedCharactersCount(), 0);
}

TEST_F(EnemySpawnerTest, ScheduledSpawnsDieWithTheSpawner) {
    EnemySpawner& spawner = MakeEnemySpawner(true);
    spawner.StartEnemySpawn(3, {0});
    // Destroyed while both spawns are still pending. The 6.2 s that follow cover the time in which
    // the first enemy test sees both appear.
    Object::Destroy(&spawner.sceneObject());
    Seconds(6.2f);
    EXPECT_EQ(Named("Hero").size(), 0u);
}

// ---- the hero ----

class PlayerSpawnerTest : public SpawnersTest {
protected:
    // The ground is added after the scene load and before the first frames, so it is there when
    // the level spawns the hero.
    void Begin(bool groundTagged) {
        WriteMissionContent({MissionSpec{}});
        Mount();
        StartMission(0, false);
        Ground(Vector3(0.f, -0.5f, 0.f), Vector3(40.f, 1.f, 40.f), groundTagged ? "GroundTag" : nullptr);
        Frames(3);
        spawner = FindFirstObjectOfType<PlayerSpawner>();
        ASSERT_NE(spawner, nullptr);
        // The hero's first spawn is already over by now, so `spawned` collects revivals alone.
        spawner->_onPlayerSpawned.AddListener([this](MainCharacterController* c) { spawned.push_back(c); });
    }
    PlayerSpawner* spawner = nullptr;
    std::vector<MainCharacterController*> spawned;
};

TEST_F(PlayerSpawnerTest, TheLevelSpawnsTheHeroWithItsWeapons) {
    WriteMissionContent({MissionSpec{}});
    Mount();
    // The loadout as start-up restores it from the save.
    Assets::LoadAssetBlocking<Scripts::DataAssets::PlayerInfo>(AssetReference("data/PlayerInfo"))
        ->SetWeaponInfo(2, Assets::LoadAssetBlocking<Scripts::DataAssets::WeaponInfo>(
                               AssetReference("data/WeaponInfo/Rifle"))
                               .Get());
    // The content is already mounted and the loadout already changed, so the mission starts
    // without a second mount.
    StartMission(0, false);
    Frames(3);
    auto* spawnerNow = FindFirstObjectOfType<PlayerSpawner>();
    ASSERT_NE(spawnerNow, nullptr);
    ASSERT_NE(spawnerNow->Player(), nullptr);
    // x = 2 comes from the SpawnPoint object in the "Game" scene.
    EXPECT_NEAR(spawnerNow->Player()->transform().position().x, 2.f, 1e-3f);
    auto* inventory = spawnerNow->Player()->GetComponent<Inventory>();
    ASSERT_NE(inventory, nullptr);
    std::vector<std::string> names;
    std::vector<ItemInfo> items;
    inventory->MainItemCollection().GetAllItemInfos(items);
    // Items without a definition are passed over. The comparison below is of vectors, so the order
    // matters too: slot 0 first, then slot 2.
    for (const ItemInfo& item : items)
        if (item.definition()) names.push_back(item.definition()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Pistol", "Rifle"}));  // slot 1 is empty
}

// `groundTagged` sets up the scene and `expectIdentity` picks the position check at the end; the
// name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct ReviveCase {
    const char* name;
    bool groundTagged;
    bool expectIdentity;
};

class ReviveTest : public PlayerSpawnerTest, public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(ReviveTest, ReviveOnlyADeadHeroNearItsLastGroundedPlace) {
    Begin(GetParam().groundTagged);
    MainCharacterController* first = spawner->PlayerController();
    ASSERT_NE(first, nullptr);
    // Half a second lets the hero settle on the ground, so the spawner has a grounded position to
    // remember.
    Frames(30);
    const Vector3 last = spawner->LastPlayerPosition();
    EXPECT_NEAR(last.x, 2.f, 0.1f);
    EXPECT_NEAR(last.z, 3.f, 0.1f);

    EventController::Invoke(EventMessage::RevivePlayer);  // while the hero lives: nothing
    EXPECT_EQ(spawner->PlayerController(), first);
    EXPECT_TRUE(spawned.empty());

    first->Death();
    // Created just before the revival, so the single call expected below can only come from that
    // one.
    Recorder<float> flicker(EventMessage::StartPlayerMeshFlickering);
    EventController::Invoke(EventMessage::RevivePlayer);
    MainCharacterController* second = spawner->PlayerController();
    ASSERT_NE(second, first);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_TRUE(second->IsInvincible);
    ASSERT_EQ(flicker.calls.size(), 1u);
    EXPECT_FLOAT_EQ(std::get<0>(flicker.calls[0]), 3.f);
    const Vector3 at = second->transform().position();
    // Heights are zeroed to measure the distance along the ground alone: the new hero may stand up
    // to 3 units from the last place, with 0.01 for rounding.
    EXPECT_LE(Distance(Vector3(at.x, 0.f, at.z), Vector3(last.x, 0.f, last.z)), 3.01f);
    if (GetParam().expectIdentity) {
        EXPECT_NEAR(at.y, 0.f, 0.01f);  // on the tagged ground's top
    } else {
        // With no tagged ground to be found, the hero returns to the remembered place itself, so
        // the tolerance is far tighter than 3 units.
        EXPECT_NEAR(at.x, last.x, 1e-4f);
        EXPECT_NEAR(at.z, last.z, 1e-4f);
    }
    // Invincibility is bracketed around the 3 s of the flicker: about 2.83 s have passed at the
    // first check and about 3.27 s at the second, counting the extra frames of Seconds.
    Seconds(2.8f);
    EXPECT_TRUE(second->IsInvincible);
    Seconds(0.4f);
    EXPECT_FALSE(second->IsInvincible);
}

INSTANTIATE_TEST_SUITE_P(Ground, ReviveTest,
                         ::testing::Values(ReviveCase{"OnGroundTag", true, true},
                                           ReviveCase{"NoGroundTagFallsBackToTheLastPlace", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- producer ----

TEST_F(SpawnersTest, AProducerFiresTheRowsWhoseConditionsAllHoldOnEveryEnable) {
    Mount();
    // The engine owns the two states; the checks and the producer merely refer to them.
    auto& done = Engine::Current().Own(std::make_unique<Scripts::DataAssets::WorldState>());
    auto& open = Engine::Current().Own(std::make_unique<Scripts::DataAssets::WorldState>());
    done.SetCompleted();
    using Check = Scripts::DataAssets::WorldStateCheck;
    const Check doneTrue{Ref<Scripts::DataAssets::WorldState>(&done), true};
    const Check openFalse{Ref<Scripts::DataAssets::WorldState>(&open), false};
    const Check openTrue{Ref<Scripts::DataAssets::WorldState>(&open), true};
    // With `done` completed and `open` not, row 1 holds, row 2 holds because it asks for `open` to
    // be false, and row 3 fails on its second check.
    const std::vector<std::vector<Check>> rows{{}, {doneTrue}, {doneTrue, openFalse}, {doneTrue, openTrue}};

    auto* o = SceneObject::Create("Producer");
    o->SetActive(false);
    auto* producer = o->AddComponent<Producer>();
    std::vector<int> fired(rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Producer::EventsTable row;
        row.StateChecks = rows[i];
        producer->_eventsTable.push_back(std::move(row));
        // The listener goes on the row already in the table. It keeps the index by value, so it
        // still counts for the right row after later pushes move the rows in memory.
        producer->_eventsTable.back().Event.AddListener([&fired, i] { ++fired[i]; });
    }
    o->SetActive(true);
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 1, 0}));  // a row without checks never fires
    // Firing is tied to enabling, so the object is switched off and on again to have the checks
    // read anew once `open` is completed.
    o->SetActive(false);
    open.SetCompleted();
    o->SetActive(true);
    // The counts add up over both enables: row 1 fires again and reaches 2, row 2 no longer holds
    // and stays at 1, and row 3 fires for the first time.
    EXPECT_EQ(fired, (std::vector<int>{0, 2, 1, 1}));
}

}  // namespace
}  // namespace Korvane::Testing
