// The road from a fresh install to the world map, played by the scripted input beside this file alone (the
// fights, the kill zone and every popup button through taps): mission 0's intro dialogue tapped through line
// by line, mission 0 won and its soft currency doubled by a watched advertisement; mission 1 lost in the kill
// zone, revived by an advertisement, lost again, retried and won; mission 2 won with a level-up; its continue
// starts mission 3, the one after the furthest opened. A second boot of the same save folder goes straight to
// the map. Every step is read back from the run's trace: the save as it stood at the step's frame, the
// analytics events, the scene loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "tests/support/game_run.h"

namespace Korvane::App {
namespace {

namespace fs = std::filesystem;

using nlohmann::json;
using Testing::SourceDir;

// The script's last tap is at frame 4643; mission 3 loads some 30 frames later.
constexpr int kRoadFrames = 4900;
constexpr int kSecondBootFrames = 120;
// Replays the enemies' wandering, their drops and the revive point frame for frame. The script does not lean
// on it: every tap comes long after its button can first be there.
constexpr std::uint64_t kSeed = 7;

// The experience the three missions pay (their assets' ExpReward), and the soft currency the balance table
// pays for reaching player level 2 (100 experience), which mission 2's 70 on top of 75 crosses.
constexpr int kExp0 = 30, kExp1 = 45, kExp2 = 70;
constexpr int kLevelTwoSoftReward = 100;

using Testing::GameRun;
using namespace Testing::Trace;

// The progress keys a step is judged by; null: never written.
const std::vector<std::string> kProgressKeys = {"LastOpenedLevelID", "IsLevelCompleted0", "IsLevelCompleted1",
                                                "IsLevelCompleted2", "SoftCurrency",      "HardCurrency",
                                                "ExpPoints",         "PlayerLevel",       "FailedCount"};

struct Step {
    std::string name;
    std::optional<std::int64_t> frame;
    std::map<std::string, json> progress;  // every key of kProgressKeys
};

class RoadTest : public Testing::ScratchFolderTest {
protected:
    RoadTest() : ScratchFolderTest("korvane_road_") {}

    GameRun Play(int frames, const fs::path& input, const std::string& traceName) {
        App::RunOptions options = Testing::BundledRun(dir, frames, kSeed, traceName);
        options.inputFile = input;
        options.ads = "watched";
        GameRun run = Testing::PlayGame(options);
        exitCode = run.exit;
        return run;
    }

    int exitCode = -1;
};

TEST_F(RoadTest, FreshInstallPlaysMissionsZeroToTwoThroughTheirPopupsOnToMissionThreeAndTheNextBootOpensTheMap) {
    const GameRun road =
        Play(kRoadFrames, SourceDir() / "tests" / "e2e" / "road" / "road.input.jsonl", "road.jsonl");
    ASSERT_EQ(exitCode, 0);
    EXPECT_THAT(road.Collect(Error), testing::IsEmpty());
    ASSERT_THAT(road.Collect(Scene),
                testing::ElementsAre("StartScene", "Game", "Game", "Game", "Game", "Game"))
        << "start, mission 0, mission 1, mission 1 retried, mission 2, mission 3";

    EXPECT_THAT(
        road.Collect(ProgressionOrPopup),
        testing::ElementsAre("Start 0", "PopupOpened DialoguePopup", "PopupClosed DialoguePopup",  // the intro
                             "Complete 0", "PopupOpened LevelCompletedPopup",                        //
                             // the calendar after each count, closed unclaimed
                             "PopupOpened DailyRewardsPopup", "PopupClosed DailyRewardsPopup",  //
                             "Start 1", "Fail 1", "PopupOpened LevelFailedPopup",         // the kill zone
                             "PopupClosed LevelFailedPopup",                              // revived
                             "Fail 1", "PopupOpened LevelFailedPopup",  // the kill zone again
                             "Start 1", "Complete 1", "PopupOpened LevelCompletedPopup",  // retried and won
                             "PopupOpened DailyRewardsPopup", "PopupClosed DailyRewardsPopup",  //
                             "Start 2", "Complete 2", "PopupOpened LevelCompletedPopup",  //
                             "PopupOpened NewLevelPopup", "PopupClosed NewLevelPopup",    //
                             "PopupOpened DailyRewardsPopup", "PopupClosed DailyRewardsPopup",  //
                             "Start 3"));
    EXPECT_THAT(road.Collect(Ad), testing::ElementsAre("Request Android_RewardedSoftMultiply",
                                                        "RewardReceived Android_RewardedSoftMultiply",
                                                        "Request Android_RewardedRevive",
                                                        "RewardReceived Android_RewardedRevive"));
    EXPECT_THAT(road.Collect(Design("NewLevel")), testing::ElementsAre(R"({"Level":2})"))
        << "mission 2's experience crosses the 100 points of level 1";
    EXPECT_THAT(road.Collect(Raised("RevivePlayer")), testing::SizeIs(1));
    EXPECT_THAT(road.Collect(Raised("ReloadScene")), testing::SizeIs(1));
    EXPECT_THAT(road.Collect(Raised("LoadScene")),
                testing::ElementsAre(R"(["Game"])", R"(["Game"])", R"(["Game"])", R"(["Game"])"))
        << "start-up, continue after mission 0, continue after mission 1, continue after mission 2";

    // A won level pays what the hero picked up in it: the coins on its way north and whatever it walked over
    // of the enemies' drops. The kill zone run of mission 1 picks up nothing and pays nothing.
    const auto at = [&](int nth, auto match) { return road.NthFrame(nth, match); };
    const auto progression = [](std::string status, std::string level) {
        return [=](const json& entry) { return IsProgression(entry, status, level); };
    };
    const auto pickedUp = [&](std::optional<std::int64_t> from, std::optional<std::int64_t> to) {
        return from && to ? road.SoftPickedUp(*from, *to) : -1;
    };
    const int paid0 = road.Paid("Soft", "Level_0");
    const int paid1 = road.Paid("Soft", "Level_1");
    const int paid2 = road.Paid("Soft", "Level_2");
    EXPECT_EQ(paid0, pickedUp(at(1, progression("Start", "0")), at(1, progression("Complete", "0"))));
    EXPECT_EQ(paid1, pickedUp(at(2, progression("Start", "1")), at(1, progression("Complete", "1"))));
    EXPECT_EQ(paid2, pickedUp(at(1, progression("Start", "2")), at(1, progression("Complete", "2"))));
    EXPECT_EQ(pickedUp(at(1, progression("Start", "1")), at(2, progression("Start", "1"))), 0);
    EXPECT_GE(paid0, 5) << "the five coins on the hero's way north";
    EXPECT_GE(paid1, 3) << "the three coins on the hero's way north";
    EXPECT_GE(paid2, 4) << "the four coins on the hero's way north";
    const int claimed = 2 * paid0;
    const int afterWin1 = claimed + paid1;
    const int afterWin2 = afterWin1 + paid2 + kLevelTwoSoftReward;

    // Each result popup's soft count ends by showing the saved total, and so does the doubling claim.
    EXPECT_THAT(
        road.Collect(Raised("SetSoftCurrencyUI")),
        testing::ElementsAre(json::array({paid0, true}).dump(), json::array({claimed, true}).dump(),
                             json::array({afterWin1, true}).dump(), json::array({afterWin2, true}).dump()));

    const auto progress = [](json opened, json done0, json done1, json done2, json soft, json hard, json exp,
                             json level, json failed) {
        return std::map<std::string, json>{{"LastOpenedLevelID", opened},
                                           {"IsLevelCompleted0", done0},
                                           {"IsLevelCompleted1", done1},
                                           {"IsLevelCompleted2", done2},
                                           {"SoftCurrency", soft},
                                           {"HardCurrency", hard},
                                           {"ExpPoints", exp},
                                           {"PlayerLevel", level},
                                           {"FailedCount", failed}};
    };
    const json none = nullptr;
    const auto adWatched = [](const json& e) {
        return e.value("kind", "") == "ad" && e.value("name", "") == "RewardReceived";
    };
    const std::vector<Step> steps = {
        {"fresh install, mission 0 started", at(1, progression("Start", "0")),
         progress(none, none, none, none, none, none, none, none, 0)},
        {"mission 0 won", at(1, progression("Complete", "0")),
         progress(0, true, none, none, paid0, 0, kExp0, 1, 0)},
        {"soft currency doubled by an advertisement", at(1, adWatched),
         progress(0, true, none, none, claimed, 0, kExp0, 1, 0)},
        {"continued to mission 1", at(1, progression("Start", "1")),
         progress(0, true, none, none, claimed, 0, kExp0, 1, 0)},
        {"died in the kill zone", at(1, progression("Fail", "1")),
         progress(0, true, none, none, claimed, 0, kExp0, 1, 1)},
        {"revived, died again", at(2, progression("Fail", "1")),
         progress(0, true, none, none, claimed, 0, kExp0, 1, 2)},
        {"retried", at(2, progression("Start", "1")), progress(0, true, none, none, claimed, 0, kExp0, 1, 0)},
        {"mission 1 won", at(1, progression("Complete", "1")),
         progress(1, true, true, none, afterWin1, 0, kExp0 + kExp1, 1, 0)},
        {"continued to mission 2", at(1, progression("Start", "2")),
         progress(1, true, true, none, afterWin1, 0, kExp0 + kExp1, 1, 0)},
        {"mission 2 won, player level 2", at(1, progression("Complete", "2")),
         progress(2, true, true, true, afterWin2, 0, kExp0 + kExp1 + kExp2, 2, 0)},
        {"continued to mission 3", at(1, progression("Start", "3")),
         progress(2, true, true, true, afterWin2, 0, kExp0 + kExp1 + kExp2, 2, 0)},
    };
    std::int64_t previous = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.frame.has_value()) << "the road never got here in " << kRoadFrames << " frames";
        EXPECT_GE(*step.frame, previous) << "the steps came out of order";
        previous = *step.frame;
        const std::map<std::string, json> saved = road.SaveAt(*step.frame);
        for (const std::string& key : kProgressKeys) {
            const auto it = saved.find(key);
            EXPECT_EQ(it == saved.end() ? json(nullptr) : it->second, step.progress.at(key))
                << key << " at frame " << *step.frame;
        }
    }

    // A returning player: the same save folder boots into the map, which queues the calendar (day 1 was never
    // claimed), plays nothing and changes no progress.
    const GameRun secondBoot = Play(kSecondBootFrames, {}, "second_boot.jsonl");
    ASSERT_EQ(exitCode, 0);
    EXPECT_THAT(secondBoot.Collect(Error), testing::IsEmpty());
    EXPECT_THAT(secondBoot.Collect(Scene), testing::ElementsAre("StartScene", "MapScene"));
    EXPECT_THAT(secondBoot.Collect(ProgressionOrPopup), testing::ElementsAre("PopupOpened DailyRewardsPopup"));
    const std::map<std::string, json> afterRoad = road.SaveAt(kRoadFrames);
    const std::map<std::string, json> rewritten = secondBoot.SaveAt(kSecondBootFrames);
    for (const std::string& key : kProgressKeys) {
        const auto it = rewritten.find(key);
        if (it != rewritten.end()) {
            EXPECT_EQ(it->second, afterRoad.at(key)) << key << " changed on the second boot";
        }
    }
}

}  // namespace
}  // namespace Korvane::App
