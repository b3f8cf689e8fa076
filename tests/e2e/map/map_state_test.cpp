// The bundled map as a save leaves it: where the boat starts, which markers are done, open or locked, and the
// object shown only from mission 3 on. A fresh save boots into mission 0, so its map is loaded from there, as
// a designer's jump to the map would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_data/game_values.h"
#include "platform/core/find.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/save/save_store.h"
#include "tests/e2e/startup/startup_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "world/map/map_manager.h"
#include "world/map/map_mission.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::Map::MapMission;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;

// Marker ids run from 0 to kMissions - 1, so a wonUpTo of 4 means every mission is won.
constexpr int kMissions = 5;
constexpr float kMarkerGap = 40.f;  // spawn point i stands at (0, 0, 40 i), marker i 20 units north of it

// One save and what the map must show for it. The spawn point is wonUpTo + 1, held at the last
// one: 2 gives 3, while 3 and 4 both give 4.
struct Case {
    const char* name;
    int wonUpTo;  // -1: a fresh save
    int spawnPoint;
    bool lighthouse;
};

class MapStateTest : public StartupTest, public testing::WithParamInterface<Case> {};

TEST_P(MapStateTest, TheBoatStartsAtTheNextMissionsPointAndTheMarkersShowTheSave) {
    const Case c = GetParam();
    // For the fresh case the bound is -1, so nothing is written here or below. The save has to be
    // in place before Boot(), as it decides which scene comes up.
    for (int id = 0; id <= c.wonUpTo; ++id)
        ASSERT_TRUE(SaveStore::SaveBool(GameValuesKeys::Key(GameValues::IsLevelCompleted, id), true));
    if (c.wonUpTo >= 0) {
        ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), c.wonUpTo));
    }
    Boot();
    ASSERT_TRUE(engine().RunUntil(
        [&] { return !scenes.empty() && (scenes.back() == "Game" || scenes.back() == "MapScene"); }, 600));
    // The assertion keeps a save with wins from reaching the map through this jump and hiding a
    // wrong start scene.
    if (scenes.back() == "Game") {
        ASSERT_EQ(c.wonUpTo, -1) << "only a fresh save starts in a mission";
        EventController::Raise<EventMessage::LoadScene>(std::string("MapScene"));
        ASSERT_TRUE(RunUntilScene("MapScene"));
    }
    Step(60, 1.f / 60);

    SceneObject* boat = SceneObject::Find("Boat");
    ASSERT_NE(boat, nullptr);
    const Vector3 at = boat->transform().position();
    EXPECT_NEAR(at.x, 0.f, 0.01f);
    EXPECT_NEAR(at.z, kMarkerGap * static_cast<float>(c.spawnPoint), 0.01f) << "spawn point " << c.spawnPoint;

    std::vector<MapMission*> markers;
    FindObjectsOfType(markers);
    ASSERT_EQ(markers.size(), static_cast<std::size_t>(kMissions));
    // Each marker is judged by its own id, so the order in which they were found does not matter.
    for (const MapMission* marker : markers) {
        const int id = marker->_levelID;
        SCOPED_TRACE("marker " + std::to_string(id));
        // With wonUpTo 2, markers 0 to 2 are done and open, 3 is open but not done, and 4 is
        // locked. With -1 only marker 0 is open; with 4 none is locked.
        const bool done = id <= c.wonUpTo;
        const bool open = id <= c.wonUpTo + 1;
        EXPECT_EQ(marker->_allyState->activeSelf(), done);
        EXPECT_EQ(marker->_enemyState->activeSelf(), !done);
        EXPECT_EQ(marker->_openedState->activeSelf(), open);
        EXPECT_EQ(marker->_lockedState->activeSelf(), !open);
        EXPECT_EQ(marker->IsLocked(), !open);
        // Stops the test before the index below could run past an empty list.
        ASSERT_EQ(marker->_levelIDTexts.size(), 1u);
        // Labels count from 1: marker 3 reads "4".
        EXPECT_EQ(marker->_levelIDTexts[0]->text(), std::to_string(id + 1));
    }
    const SceneObject* lighthouse = SceneObject::Find("Lighthouse");
    if (c.lighthouse) {
        ASSERT_NE(lighthouse, nullptr);
        EXPECT_TRUE(lighthouse->activeInHierarchy());
    } else {
        // Hidden may mean not found at all or found but inactive, so both pass.
        EXPECT_TRUE(lighthouse == nullptr || !lighthouse->activeInHierarchy());
    }
}

// ThreeWon and FourWon sit on either side of the lighthouse's threshold. The names become part of
// the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Saves, MapStateTest,
                         testing::Values(Case{"Fresh", -1, 0, false}, Case{"ThreeWon", 2, 3, false},
                                         Case{"FourWon", 3, 4, true}, Case{"AllWon", 4, 4, true}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Korvane::Testing
