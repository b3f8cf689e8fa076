// Mission 0 won by play alone: a fresh save boots into "Game", and the scripted input beside this file walks
// the hero to the enemies with the fire button held, so its pistol kills all three (two grunts and an idle
// one). What the win pays and reports is read back from the run's trace. A fixed seed replays the enemies'
// wandering and their drops frame for frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/run.h"
#include "tests/support/game_run.h"

namespace Korvane::App {
namespace {

namespace fs = std::filesystem;

using Testing::SourceDir;

// The frame budget is far above what the script needs, so a slower win still shows as a win and a lost one
// as a missing completion rather than as a run cut short.
constexpr int kFrames = 4000;
constexpr std::uint64_t kSeed = 7;

struct MissionRun {
    int exit = -1;
    std::vector<std::string> errors;
    std::vector<std::string> scenes;
    std::map<std::string, nlohmann::json> saved;             // key: its last value written in the run
    std::map<std::string, nlohmann::json> beforeWin;         // key: its last value written before the win
    std::map<std::string, int> writes;                       // key: how many times the run wrote it
    std::map<std::string, nlohmann::json> completionWrites;  // key: its last value written in that frame
    std::vector<std::string> progression;                    // "{status} {level}", in order
    std::map<std::string, int> paid;                         // currency: the amounts the win reported
    int softPickedUp = 0;                                    // coins raised over the bus before the win
    std::optional<std::int64_t> completedAt;
    std::optional<std::int64_t> completedPopupAt;
};

class WinMissionZeroTest : public Testing::ScratchFolderTest {
protected:
    WinMissionZeroTest() : ScratchFolderTest("korvane_mission_") {}

    MissionRun Play() {
        App::RunOptions options = Testing::BundledRun(dir, kFrames, kSeed);
        options.inputFile = SourceDir() / "tests" / "e2e" / "mission" / "win_mission0.input.jsonl";
        const Testing::GameRun game = Testing::PlayGame(options);
        MissionRun run;
        run.exit = game.exit;
        run.errors = game.Errors();
        const std::vector<nlohmann::json>& entries = game.entries;
        for (const nlohmann::json& entry : entries)
            if (entry.value("kind", "") == "progression" && entry.at("fields").value("status", "") == "Complete")
                run.completedAt = entry.at("frame").get<std::int64_t>();
        for (const nlohmann::json& entry : entries) {
            // An analytics line carries the event's own kind ("progression", "resource", ...).
            const std::string kind = entry.value("kind", "");
            const std::int64_t frame = entry.value("frame", std::int64_t{-1});
            if (kind == "sceneLoaded") {
                run.scenes.push_back(entry.at("scene"));
            } else if (kind == "saveWrite") {
                const std::string key = entry.at("key");
                run.saved[key] = entry.at("entry");
                ++run.writes[key];
                if (!run.completedAt || frame < *run.completedAt) run.beforeWin[key] = entry.at("entry");
                if (run.completedAt && frame == *run.completedAt) {
                    run.completionWrites[key] = entry.at("entry");
                }
            } else if (kind == "progression") {
                run.progression.push_back(entry.at("fields").value("status", "") + " " + entry.value("name", ""));
            } else if (kind == "resource" && entry.at("fields").value("flow", "") == "Source" &&
                       entry.at("fields").value("itemId", "") == "Level_0") {
                run.paid[entry.value("name", "")] +=
                    static_cast<int>(std::lround(entry.at("fields").at("amount").get<double>()));
            } else if (kind == "bus" && entry.value("message", "") == "AddSoftCurrency" &&
                       (!run.completedAt || frame <= *run.completedAt)) {
                run.softPickedUp += entry.at("arguments").at(0).get<int>();
            } else if (kind == "popup" && entry.value("popup", "") == "LevelCompletedPopup" &&
                       entry.value("event", "") == "PopupOpened" && !run.completedPopupAt) {
                run.completedPopupAt = frame;
            }
        }
        return run;
    }
};

int SavedInt(const std::map<std::string, nlohmann::json>& saved, const std::string& key) {
    const auto it = saved.find(key);
    return it == saved.end() ? 0 : it->second.at("value").get<int>();
}

TEST_F(WinMissionZeroTest, ScriptedPlayWinsMissionZeroAndTheWinIsPaidSavedAndReportedOnce) {
    MissionRun run = Play();
    ASSERT_EQ(run.exit, 0);
    EXPECT_THAT(run.errors, testing::IsEmpty());
    ASSERT_THAT(run.scenes, testing::Contains("Game"));
    ASSERT_TRUE(run.completedAt.has_value()) << "the level was not won in " << kFrames << " frames";
    EXPECT_LT(*run.completedAt, kFrames / 2) << "the win came late: the script no longer plays it well";
    EXPECT_TRUE(run.completedPopupAt.has_value());

    ASSERT_EQ(run.saved.count("IsLevelCompleted0"), 1u);
    EXPECT_EQ(run.saved.at("IsLevelCompleted0"), (nlohmann::json{{"type", "bool"}, {"value", true}}));
    EXPECT_EQ(run.writes["IsLevelCompleted0"], 1) << "the results were saved more than once";

    // What the level paid is what the completion reported as its currency sources; the results batch adds it
    // to what the save held before the win (nothing, on a fresh save).
    const int softPaid = run.paid.count("Soft") ? run.paid.at("Soft") : 0;
    const int hardPaid = run.paid.count("Hard") ? run.paid.at("Hard") : 0;
    EXPECT_EQ(SavedInt(run.completionWrites, "SoftCurrency"), SavedInt(run.beforeWin, "SoftCurrency") + softPaid);
    EXPECT_EQ(SavedInt(run.completionWrites, "HardCurrency"), SavedInt(run.beforeWin, "HardCurrency") + hardPaid);
    // The five coins on the hero's way north, and whatever it walked over of the coins the enemies dropped
    // (the mission's soft reward is shared out among their throwers).
    EXPECT_EQ(softPaid, run.softPickedUp);
    EXPECT_GE(softPaid, 5);
    EXPECT_GT(softPaid, 5) << "with this seed the hero walks over some of the enemies' drops";
    EXPECT_EQ(hardPaid, 0);
    EXPECT_EQ(SavedInt(run.completionWrites, "ExpPoints"), 30);

    EXPECT_THAT(run.progression, testing::ElementsAre("Start 0", "Complete 0"));
}

}  // namespace
}  // namespace Korvane::App
