/*
 * Runs the map's scripts inside the engine and checks what a player would notice: how markers look
 * and answer a touch, where the boat is placed and how it steers, and which popups a map load asks
 * for. A test seeds save keys, builds scene objects by hand, then runs frames or raises an event
 * and reads back transforms, save keys or the recorded popup names. Scripted objects are built
 * inactive and switched on once their fields are set, so start-up code meets finished objects. The
 * map tests call StartMap first, because it writes the Player variable that the manager and
 * SpawnPlayer share.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game_data/game_values.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/text_3d.h"
#include "platform/save/save_store.h"
#include "platform/streaming/world_streamer.h"
#include "tests/game_data/game_data_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/internet_time.h"
#include "world/map/boat_controller.h"
#include "world/map/listen_for_streamer_loading.h"
#include "world/map/map_manager.h"
#include "world/map/map_mission.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::HelpfulScripts::DataAssets::PopupNames;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;
using Scripts::Map::BoatController;
using Scripts::Map::ListenForStreamerLoading;
using Scripts::Map::MapManager;
using Scripts::Map::MapMission;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;

// Frame counts convert to time through this step: the ten frames of the braking test are 10 / 60,
// about 0.17 s.
constexpr float kDt = 1.f / 60;

// Popup requests land in one vector in the order they were made, so comparing the whole vector
// catches a missing request, an extra one and a wrong order alike.
class MapTest : public GameDataTest {
protected:
    void Frames(int count) { Engine::Current().RunFrames(count, kDt); }
    // The variable's file is written before the catalogues start, so the content is complete when
    // start-up runs. Mission ids are zero-based: StartMap(6) gives missions 0 to 5.
    void StartMap(int missions) {
        Write("data/variables/Player.asset.json",
              R"({"$id": "data/variables/Player", "$type": "VariableSceneObject", "name": "Player"})");
        StartWithCatalogues(1, 1, missions);
        // Every popup request the map makes, by name.
        for (EventMessage message : {EventMessage::ShowPopupByEnum, EventMessage::SetPopupInQueueByEnum})
            EventController::AddListener(message, std::function<void(PopupNames, PopupArgs)>([this, message](PopupNames name, PopupArgs) {
                                             popups.push_back(std::string(message == EventMessage::ShowPopupByEnum ? "show " : "queue ") +
                                                              Platform::ToString(name));
                                         }));
    }
    // Adds to the save and never takes away: Complete(3) stores four completed flags, for ids 0 to
    // 3, and 3 as the last opened mission. A failed ASSERT here leaves this helper alone, and the
    // calling test goes on.
    static void Complete(int upTo) {
        for (int id = 0; id <= upTo; ++id)
            ASSERT_TRUE(SaveStore::SaveBool(GameValuesKeys::Key(GameValues::IsLevelCompleted, id), true));
        ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), upTo));
    }
    // Plain pointers into the scene, which the marker does not own.
    struct Marker {
        MapMission* mission;
        SceneObject *enemy, *ally, *opened, *locked;
        Text3D* label;
    };
    static SceneObject* Child(SceneObject& parent, const std::string& name) {
        auto* child = SceneObject::Create(name);
        child->transform().SetParent(&parent.transform(), false);
        return child;
    }
    // A marker built by hand with the authoring helper, as a designer would.
    static Marker MakeMarker(int levelId) {
        // The level id reaches the component through this name and nowhere else, so the
        // "Mission_<id>" form must stay: marker 4 is "Mission_4".
        auto* root = SceneObject::Create("Mission_" + std::to_string(levelId));
        root->SetActive(false);
        Marker m{};
        m.enemy = Child(*root, "EnemyState");
        m.ally = Child(*root, "AllyState");
        auto* look = Child(*root, "Look");
        m.opened = Child(*look, "Opened");
        m.locked = Child(*look, "Locked");
        m.label = Child(*look, "Number")->AddComponent<Text3D>();
        m.mission = root->AddComponent<MapMission>();
        // AssignValues is passed no references, so the whole child hierarchy has to exist before
        // this call, and the root is activated only afterwards.
        m.mission->AssignValues();
        root->SetActive(true);
        return m;
    }
    MapManager& MakeManager(int points) {
        auto* o = SceneObject::Create("MapManager");
        o->SetActive(false);
        auto* manager = o->AddComponent<MapManager>();
        manager->_playerSceneObjectRef = AssetReference("data/variables/Player");
        for (int i = 0; i < points; ++i) {
            auto* point = SceneObject::Create("Point" + std::to_string(i));
            // The points stand 10 units apart, so a position read back tells the index: x = 30 is
            // point 3.
            point->transform().SetPosition(Vector3(static_cast<float>(i) * 10.f, 0.f, 0.f));
            manager->_spawnPoints.emplace_back(&point->transform());
        }
        o->SetActive(true);
        return *manager;
    }
    // The player appears: the map places it from the variable.
    SceneObject& SpawnPlayer() {
        auto* player = SceneObject::Create("Boat");
        // No point has an x of -1, so finding the player still there proves it was not moved.
        player->transform().SetPosition(Vector3(-1.f, 0.f, -1.f));
        auto* variable = Assets::LoadAssetBlocking<Scripts::HelpfulScripts::DataAssets::VariableSceneObject>(
                             AssetReference("data/variables/Player"))
                             .Get();
        // This assignment triggers the placement, so the manager must already be active. Callers
        // read the position straight after it, with no frame in between.
        variable->SetValue(Ref<SceneObject>(player));
        return *player;
    }
    std::vector<std::string> popups;
};

TEST_F(MapTest, MarkersShowDoneOpenAndLockedMissionsAndOnlyOpenOnesAnswerATouch) {
    struct Case {
        int completedUpTo;  // -1: fresh save
        std::vector<bool> ally, opened;
    };
    // With missions 0 to 3 done, those markers show the ally and are open, marker 4 shows the
    // enemy but is open as the next one to play, and marker 5 is locked. A fresh save opens marker
    // 0 alone.
    const Case cases[] = {
        {-1, {false, false, false, false, false, false}, {true, false, false, false, false, false}},
        {3, {true, true, true, true, false, false}, {true, true, true, true, true, false}},
    };
    StartMap(6);
    for (const Case& c : cases) {
        // The fresh-save row has to stay first, since nothing removes the completed flags between
        // rows.
        if (c.completedUpTo >= 0) Complete(c.completedUpTo);
        std::vector<Marker> markers;
        // Seven markers for six missions: id 6 is the one without a mission.
        for (int id = 0; id < 7; ++id) markers.push_back(MakeMarker(id));
        Frames(1);
        for (int id = 0; id < 6; ++id) {
            const Marker& m = markers[static_cast<std::size_t>(id)];
            SCOPED_TRACE("completed up to " + std::to_string(c.completedUpTo) + ", marker " + std::to_string(id));
            EXPECT_EQ(m.ally->activeSelf(), c.ally[static_cast<std::size_t>(id)]);
            EXPECT_EQ(m.enemy->activeSelf(), !c.ally[static_cast<std::size_t>(id)]);
            EXPECT_EQ(m.opened->activeSelf(), c.opened[static_cast<std::size_t>(id)]);
            EXPECT_EQ(m.locked->activeSelf(), !c.opened[static_cast<std::size_t>(id)]);
            EXPECT_EQ(m.label->text(), std::to_string(id + 1));
            // Emptied before each touch, so a popup from the previous marker cannot count for this
            // one.
            popups.clear();
            m.mission->OnTouchButton();
            EXPECT_EQ(popups, c.opened[static_cast<std::size_t>(id)] ? std::vector<std::string>{"show MissionPopup"}
                                                                      : std::vector<std::string>{});
        }
        // A marker past the catalogue keeps its authored look and has no mission to open.
        EXPECT_EQ(markers[6].mission->Mission(), nullptr);
        // A marker with a mission shows either the enemy or the ally, so both being active means
        // neither was touched.
        EXPECT_TRUE(markers[6].enemy->activeSelf());
        EXPECT_TRUE(markers[6].ally->activeSelf());
    }
}

TEST_F(MapTest, ThePlayerStartsAtTheNextMissionsPointAndASaveBeyondThePointsGoesToTheLast) {
    struct Case {
        int lastOpened;  // -2: absent
        int points;
        float x;  // expected position, -1 = not moved
        bool warned;
    };
    // The index is the saved id plus one, held within the points. Saved 2 goes to point 3 at x =
    // 30; saved 4 would need point 5, so it takes point 4 at x = 40 without a warning, as
    // finishing the last mission is normal. Ids outside the range, 9 and -7, go to the nearest end
    // and warn. With no points the player stays put.
    const Case cases[] = {{-2, 5, 0.f, false}, {2, 5, 30.f, false}, {4, 5, 40.f, false},
                          {9, 5, 40.f, true},  {-7, 5, 0.f, true},  {3, 0, -1.f, false}};
    StartMap(5);
    for (const Case& c : cases) {
        SaveStore::DeleteKey(GameValuesKeys::Key(GameValues::LastOpenedLevelID));
        if (c.lastOpened != -2) {
            ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), c.lastOpened));
        }
        // Without this, a warning from an earlier row would satisfy the check of a later one.
        log->Clear();
        MapManager& manager = MakeManager(c.points);
        SceneObject& player = SpawnPlayer();
        EXPECT_FLOAT_EQ(player.transform().position().x, c.x) << "saved " << c.lastOpened << ", " << c.points << " points";
        EXPECT_EQ(log->ContainsSubstring("No spawn point for the saved mission"), c.warned) << c.lastOpened;
        // Destroyed at once, so the next row's player is placed by the next row's manager and not
        // by this one as well.
        Object::DestroyImmediate(&manager.sceneObject());
    }
    // No live player: nothing to place.
    MakeManager(3);
    auto* variable = Assets::LoadAssetBlocking<Scripts::HelpfulScripts::DataAssets::VariableSceneObject>(
                         AssetReference("data/variables/Player"))
                         .Get();
    // The manager made just above is live and gets this change to an empty reference. The log was
    // last cleared at the start of the final row, so the error count covers that row and this
    // step.
    variable->SetValue(Ref<SceneObject>());
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(MapTest, TheMapLoadShowsComingSoonOnceAndQueuesTheDailyRewardsWhileOneIsDue) {
    StartMap(3);
    MakeManager(3);
    const std::string allLevels = GameValuesKeys::Key(GameValues::AllLevelsCount);
    // With three missions the last id is 2, which is why Complete(2) makes coming-soon due. No
    // claim time has been saved yet, and that counts as a reward being due.
    ASSERT_TRUE(SaveStore::SaveInt(allLevels, 3));
    Complete(2);
    EventController::Raise<EventMessage::MapLoaded>();
    EXPECT_EQ(popups, (std::vector<std::string>{"show ComingSoonPopup", "queue DailyRewardsPopup"}));

    // Claimed an hour ago: the 24 h wait runs, and coming-soon was already shown.
    ASSERT_TRUE(SaveStore::SaveLong(GameValuesKeys::Key(GameValues::DailyRewardsClaimTime),
                                    Scripts::HelpfulScripts::Utils::InternetTime::UnixSecondsNow() - 3600));
    popups.clear();
    EventController::Raise<EventMessage::MapLoaded>();
    EXPECT_EQ(popups, std::vector<std::string>{});

    // The catalogue grows: the flag resets until its new last mission is done.
    ASSERT_TRUE(SaveStore::SaveInt(allLevels, 5));
    // Five missions make id 4 the last one. It is not done yet, so this load resets the flag and
    // shows nothing.
    EventController::Raise<EventMessage::MapLoaded>();
    // The default is true, so a missing key would fail here: false must really have been stored.
    EXPECT_FALSE(SaveStore::LoadBool(GameValuesKeys::Key(GameValues::IsComingSoonPopupShowed), true));
    Complete(4);
    EventController::Raise<EventMessage::MapLoaded>();
    // The second load checks that the popup is not repeated. The list has not been cleared since
    // before the growth, so it covers these loads and the one that reset the flag.
    EventController::Raise<EventMessage::MapLoaded>();
    EXPECT_EQ(popups, std::vector<std::string>{"show ComingSoonPopup"});
}

class BoatTest : public MapTest {
protected:
    BoatController& MakeBoat() {
        auto* o = SceneObject::Create("Boat");
        o->SetActive(false);
        o->AddComponent<BoxCollider>();
        body = o->AddComponent<Rigidbody>();
        // Gravity off leaves steering and braking as the causes of motion, so the expected
        // velocities can be exact.
        body->useGravity = false;
        auto* boat = o->AddComponent<BoatController>();
        boat->_rigidbody = Ref<Rigidbody>(body);
        boat->_moveSpeed = 1.5f;
        boat->_maxMoveSpeed = 3.f;
        boat->_angularSpeed = 2.f;
        boat->_maxAngularVelocity = 5.f;
        boat->_breakMoveSpeed = 2.f;
        boat->_breakAngularSpeed = 1.f;
        boat->_minPitch = 1.f;
        boat->_maxPitch = 2.f;
        o->SetActive(true);
        Frames(1);
        return *boat;
    }
    // Points at the body of the boat made last, and is valid until that boat is destroyed.
    Rigidbody* body = nullptr;
};

TEST_F(BoatTest, SteeringFollowsTheSticksAngleAndAgreementWithTheHeading) {
    struct Case {
        Vector2 stick;
        float angularY;  // expected angular velocity about up
        float velocityZ;
    };
    const float ten = 10.f * 3.14159265f / 180.f;
    // Thrust is 1.5 times the agreement of stick and heading: at 10 degrees that is 1.5 * 0.985,
    // about 1.48, and the turn is 0.4 * 2 = 0.8. A fresh boat per row keeps speeds from adding up,
    // and no frame runs between Steer and the checks, so braking cannot blur them.
    const Case cases[] = {
        {{std::sin(ten), std::cos(ten)}, 0.4f * 2.f, 1.5f * std::cos(ten)},  // 10 degrees right: 0.4 of the full rate
        {{0.f, -1.f}, 2.f, -1.5f},                                          // behind: full turn, pushed backwards
        {{1.f, 0.f}, 2.f, 0.f},                                             // square to the heading: no thrust
    };
    for (const Case& c : cases) {
        BoatController& boat = MakeBoat();
        boat.Steer(c.stick);
        EXPECT_NEAR(body->angularVelocity().y, c.angularY, 1e-4f) << c.stick.x << ", " << c.stick.y;
        EXPECT_NEAR(body->velocity().z, c.velocityZ, 1e-4f) << c.stick.x << ", " << c.stick.y;
        Object::DestroyImmediate(&boat.sceneObject());
    }

    // Thrust past the top speed is clamped.
    BoatController& boat = MakeBoat();
    // Four pushes of 1.5 would add up to 6; the limit of 3 is reached at the second and must hold
    // after that.
    for (int i = 0; i < 4; ++i) boat.Steer({0.f, 1.f});
    EXPECT_NEAR(Magnitude(body->velocity()), 3.f, 1e-4f);
}

TEST_F(BoatTest, AReleasedStickGivesNoThrustNoTurnAndBrakes) {
    MakeBoat();
    // Steer is not called in this test, so the slowing has to come from the boat's own update. The
    // lower bound of 0 shows that braking does not push the boat backwards.
    body->SetVelocity(Vector3(0.f, 0.f, 2.f));
    Frames(10);
    EXPECT_LT(body->velocity().z, 2.f);
    EXPECT_GE(body->velocity().z, 0.f);
    EXPECT_NEAR(body->angularVelocity().y, 0.f, 1e-5f);
}

TEST_F(MapTest, TheWatcherRaisesItsMessageOnceWhenEveryStreamerHasLoaded) {
    StartMap(1);
    int raised = 0;
    EventController::AddListener(EventMessage::MapLoaded, std::function<void()>([&raised] { ++raised; }));
    auto* o = SceneObject::Create("Watcher");
    o->SetActive(false);
    auto* watcher = o->AddComponent<ListenForStreamerLoading>();
    watcher->_onWorldLoaded = EventMessage::MapLoaded;
    // The reference is taken before activation because the watcher removes its own object after
    // raising. Unlike the raw pointer, it can still be tested then.
    const Ref<SceneObject> watcherObject(o);
    o->SetActive(true);
    Frames(1);
    EXPECT_EQ(raised, 1);
    // More frames than needed, to show that the message is not raised again.
    Frames(3);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(watcherObject);
}

}  // namespace
}  // namespace Korvane::Testing
