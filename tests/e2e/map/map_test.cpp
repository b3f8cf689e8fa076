// The world map on the bundled content, driven as a player drives it. From a save with missions 0 to 2 won,
// the scripted stick beside this file sails the boat from spawn point 3 to marker 3, a tap on the marker's
// touch button opens the mission popup for mission 3 and its start button loads that mission. A fresh save
// boots into mission 0 instead, so the fresh map is read on a map loaded straight from a fresh save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/run.h"
#include "tests/support/game_run.h"

namespace Korvane::App {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Testing::SourceDir;

struct MapRun {
    int exit = -1;
    std::vector<json> entries;
    std::vector<std::string> errors;
    std::vector<std::string> scenes;     // single loads only: the tiles load additively
    std::vector<std::string> streamed;   // the tiles, in load order
    std::vector<std::string> popups;     // "{event} {popup}"
    std::vector<std::string> progression;
    std::optional<std::int64_t> mapLoadedAt, missionPopupAt, missionTouchAt;
    std::optional<std::int64_t> lastTileAt;
    std::vector<std::string> minimapCameras;  // the cameras the minimap was given
    std::vector<std::string> minimapItems;    // the items it registered
};

class MapTest : public Testing::ScratchFolderTest {
protected:
    MapTest() : ScratchFolderTest("korvane_map_") {}

    void WinMissionsUpTo(int last) { Testing::SeedMissionsWon(dir / "save", last); }

    MapRun Play(int frames, const fs::path& input) {
        App::RunOptions options = Testing::BundledRun(dir, frames, 7);
        if (!input.empty()) options.inputFile = input;
        const Testing::GameRun game = Testing::PlayGame(options);
        MapRun run;
        run.exit = game.exit;
        run.entries = game.entries;
        run.errors = game.Errors();
        for (const json& entry : run.entries) {
            const std::string kind = entry.value("kind", "");
            const std::int64_t frame = entry.value("frame", std::int64_t{-1});
            if (kind == "sceneLoaded") {
                if (entry.value("mode", "") == "Single") {
                    run.scenes.push_back(entry.at("scene"));
                } else {
                    run.streamed.push_back(entry.at("scene"));
                    run.lastTileAt = frame;
                }
            } else if (kind == "minimapCamera" && entry.value("how", "") == "set") {
                run.minimapCameras.push_back(entry.value("camera", ""));
            } else if (kind == "minimapItem" && entry.value("how", "") == "registered") {
                run.minimapItems.push_back(entry.value("item", ""));
            } else if (kind == "popup") {
                run.popups.push_back(entry.value("event", "") + " " + entry.value("popup", ""));
                if (entry.value("popup", "") == "MissionPopup" && !run.missionPopupAt) run.missionPopupAt = frame;
            } else if (kind == "progression") {
                run.progression.push_back(entry.at("fields").value("status", "") + " " + entry.value("name", ""));
            } else if (kind == "bus" && entry.value("message", "") == "MapLoaded") {
                run.mapLoadedAt = frame;
            } else if (kind == "bus" && entry.value("message", "") == "ShowPopupByEnum" &&
                       entry.at("arguments").at(0) == 4 && !run.missionTouchAt) {
                run.missionTouchAt = frame;
            }
        }
        return run;
    }
};

TEST_F(MapTest, FromThreeWinsTheScriptedBoatSailsToMarkerThreeWhoseButtonOpensAndStartsMissionThree) {
    WinMissionsUpTo(2);
    const MapRun run = Play(600, SourceDir() / "tests" / "e2e" / "map" / "sail_to_mission3.input.jsonl");
    ASSERT_EQ(run.exit, 0);
    EXPECT_THAT(run.errors, testing::IsEmpty());
    EXPECT_THAT(run.scenes, testing::ElementsAre("StartScene", "MapScene", "Game"))
        << "the save routes to the map; the mission popup's start loads the mission";
    ASSERT_TRUE(run.mapLoadedAt.has_value()) << "the map never reported its tiles loaded";
    // Tiles near spawn point 3 load before the map reports itself loaded; the far ones stream in as the
    // boat sails north.
    EXPECT_THAT(run.streamed, testing::Contains("SeaTile_x0_z2"));
    EXPECT_THAT(run.streamed, testing::Contains("SeaTile_x0_z4"));
    EXPECT_THAT(run.streamed, testing::Not(testing::Contains("SeaTile_x0_z-1")))
        << "the tiles around spawn point 0 are far from the boat";
    ASSERT_TRUE(run.lastTileAt.has_value());
    EXPECT_GT(*run.lastTileAt, *run.mapLoadedAt + 60) << "no tile streamed in while the boat sailed";

    // The minimap shows the boat's own camera and highlights the five markers.
    EXPECT_THAT(run.minimapCameras, testing::ElementsAre("MinimapCamera"));
    EXPECT_THAT(run.minimapItems, testing::UnorderedElementsAre("Mission_0", "Mission_1", "Mission_2", "Mission_3",
                                                                "Mission_4"));

    ASSERT_TRUE(run.missionTouchAt.has_value()) << "the tap did not reach marker 3's button";
    EXPECT_EQ(*run.missionTouchAt, 320) << "the marker answered the scripted tap, not anything earlier";
    EXPECT_THAT(run.popups, testing::Contains("PopupOpened MissionPopup"));
    EXPECT_THAT(run.progression, testing::ElementsAre("Start 3")) << "the popup was for mission 3";
}

// Without sailing, a tap where the script taps finds no button: the boat at spawn point 3 is 20 units from
// marker 3, outside its trigger, so the button stays hidden.
TEST_F(MapTest, ATapWithoutSailingOpensNoMissionPopup) {
    WinMissionsUpTo(2);
    const fs::path input = dir / "tap_only.input.jsonl";
    {
        std::ofstream out(input);
        out << R"({"frame": 320, "pointer": {"x": 960, "y": 540, "down": true}})" << "\n"
            << R"({"frame": 323, "pointer": {"down": false}})" << "\n";
    }
    const MapRun run = Play(400, input);
    ASSERT_EQ(run.exit, 0);
    EXPECT_THAT(run.errors, testing::IsEmpty());
    EXPECT_THAT(run.scenes, testing::ElementsAre("StartScene", "MapScene"));
    EXPECT_FALSE(run.missionTouchAt.has_value());
    EXPECT_THAT(run.popups, testing::Not(testing::Contains("PopupOpened MissionPopup")));
}

}  // namespace
}  // namespace Korvane::App
