// The whole road of the game, played by the scripted input beside this file alone (the fights, the kill zone,
// the boat and every popup button through taps), one boot of the same save folder after another:
// - a fresh install: mission 0's intro dialogue tapped through line by line, mission 0 won and its soft
//   currency doubled by a watched advertisement; mission 1 lost in the kill zone, revived by an advertisement,
//   lost again, retried and won; mission 2 won with a level-up; its continue starts mission 3, the one after
//   the furthest opened;
// - the map (map.input.jsonl): day 1 of the calendar claimed; the dungeon's three levels won in order, the
//   boss's phases on its HUD; with the dungeon's pay the shotgun bought from the shop opened at the soft
//   currency plate (it goes into the free second slot); the music turned off; the boat sailed to marker 3 and
//   mission 3 won with both weapons, the weapon-change tutorial shown once;
// - 25 hours later (next_day.input.jsonl): day 2 claimed, the boss level replayed twice without the boss's
//   drop, the music still off; the second hero bought, the hero changed in the hero selection and mission 4
//   started with it; 50 hours after that (streak.input.jsonl): the calendar starts over at day 1.
// Every step is read back from the run's trace: the save as it stood at the step's frame, the analytics
// events, the scene loads and the popups opened and closed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
// The map's script ends with the new-level popup's close at frame 7920; the next day's with mission 4's
// start at 5060.
constexpr int kMapFrames = 8200, kNextDayFrames = 5300, kLapsedFrames = 300;
constexpr int kBeforeFirstTap = 100;
// The game's clock at each later boot: the first day on the map, 25 hours on (day 2 claimable), then 50 hours
// after that claim (the streak lapsed).
using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;
const UtcTime kDayOne{std::chrono::sys_days{std::chrono::year{2027} / 1 / 3} + std::chrono::hours{17}};
const UtcTime kDayTwo{kDayOne + std::chrono::hours{25}};
const UtcTime kStreakLapsed{kDayTwo + std::chrono::hours{50} + std::chrono::minutes{5}};
// The calendar's first two days (the "DailyRewards" table).
constexpr int kDayOneSoft = 100, kDayTwoSoft = 150;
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

// A step of a later boot: the keys it is judged by, as the save stood at its frame.
struct Check {
    std::string name;
    std::optional<std::int64_t> frame;
    std::map<std::string, json> saved;
};

void ExpectSteps(const GameRun& run, const std::vector<Check>& steps) {
    std::int64_t previous = -1;
    for (const Check& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.frame.has_value()) << "the run never got here";
        EXPECT_GE(*step.frame, previous) << "the steps came out of order";
        previous = *step.frame;
        const std::map<std::string, json> saved = run.SaveAt(*step.frame);
        for (const auto& [key, value] : step.saved) {
            const auto it = saved.find(key);
            EXPECT_EQ(it == saved.end() ? json(nullptr) : it->second, value) << key << " at frame " << *step.frame;
        }
    }
}

fs::path Road(const std::string& file) { return SourceDir() / "tests" / "e2e" / "road" / file; }


class RoadTest : public Testing::ScratchFolderTest {
protected:
    RoadTest() : ScratchFolderTest("korvane_road_") {}

    GameRun Play(int frames, const fs::path& input, const std::string& traceName,
                 std::optional<UtcTime> now = std::nullopt) {
        App::RunOptions options = Testing::BundledRun(dir, frames, kSeed, traceName);
        options.inputFile = input;
        options.now = now;
        options.ads = "watched";
        GameRun run = Testing::PlayGame(options);
        exitCode = run.exit;
        return run;
    }

    int exitCode = -1;
};

TEST_F(RoadTest, AFreshInstallPlaysTheMissionsTheMapTheDungeonTheShopAndThreeDaysOfTheCalendar) {
    const GameRun road = Play(kRoadFrames, Road("road.input.jsonl"), "road.jsonl");
    ASSERT_EQ(exitCode, 0);
    EXPECT_THAT(road.Collect(Error), testing::IsEmpty());
    EXPECT_THAT(road.Collect(Logged("Missing entry")), testing::IsEmpty()) << "a text the content lacks";
    ASSERT_THAT(road.Collect(Scene),
                testing::ElementsAre("StartScene", "Game", "Game", "Game", "Game", "Game"))
        << "start, mission 0, mission 1, mission 1 retried, mission 2, mission 3";

    EXPECT_THAT(
        road.Collect(ProgressionOrPopup),
        testing::ElementsAre("Start 0", "PopupOpened DialoguePopup", "PopupClosed DialoguePopup",  // the intro
                             "PopupOpened TutorialKickPopup", "PopupOpened TutorialDashPopup",     // on the way
                             "PopupClosed TutorialDashPopup", "PopupClosed TutorialKickPopup",     //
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

    // A returning player: the same save folder boots into the map, whose calendar opens by itself (day 1 was
    // never claimed). Nothing is played before the first tap, and no progress is rewritten.
    const GameRun map = Play(kMapFrames, Road("map.input.jsonl"), "map.jsonl", kDayOne);
    ASSERT_EQ(exitCode, 0);
    EXPECT_THAT(map.Errors(), testing::IsEmpty());
    EXPECT_THAT(map.Collect(Logged("Missing entry")), testing::IsEmpty());
    const std::map<std::string, json> afterRoad = road.SaveAt(kRoadFrames);
    for (const auto& [key, value] : map.SaveAt(kBeforeFirstTap))
        if (afterRoad.contains(key) && std::count(kProgressKeys.begin(), kProgressKeys.end(), key) != 0) {
            EXPECT_EQ(value, afterRoad.at(key)) << key << " changed on the second boot";
        }
    EXPECT_THAT(map.Scenes(), testing::ElementsAre("StartScene", "MapScene", "DungeonScene", "MapScene",
                                                   "DungeonScene", "MapScene", "DungeonScene", "MapScene", "Game"));
    EXPECT_THAT(map.Collect(ProgressionOrPopup),
                testing::ElementsAre(
                    "PopupOpened DailyRewardsPopup", "PopupClosed DailyRewardsPopup",  // day 1 claimed
                    // each dungeon level: the dungeon list, its card's levels, the level, its result popup
                    "PopupOpened DungeonModePopup", "PopupOpened DungeonModePopup", "Start Dungeon_0",
                    "Complete Dungeon_0", "PopupOpened DungeonLevelCompletedPopup",  //
                    "PopupOpened DungeonModePopup", "PopupOpened DungeonModePopup", "Start Dungeon_1",
                    "Complete Dungeon_1", "PopupOpened DungeonLevelCompletedPopup",  //
                    "PopupOpened DungeonModePopup", "PopupOpened DungeonModePopup", "Start Dungeon_2",
                    "Complete Dungeon_2", "PopupOpened DungeonLevelCompletedPopup",  //
                    "PopupOpened ShopPopup", "PopupOpened NewItemPopup", "PopupClosed NewItemPopup",
                    "PopupClosed ShopPopup",                                        // the shotgun bought
                    "PopupOpened SettingsPopup", "PopupClosed SettingsPopup",       // music off
                    "PopupOpened MissionPopup", "Start 3",                          // sailed to marker 3
                    "PopupOpened TutorialWeaponChangePopup", "PopupClosed TutorialWeaponChangePopup",  //
                    "Complete 3", "PopupOpened LevelCompletedPopup", "PopupOpened NewLevelPopup",
                    "PopupClosed NewLevelPopup"));
    EXPECT_THAT(map.Collect(Raised("SetBossAttributeName")), testing::ElementsAre(R"(["Shield"])", R"(["Health"])"))
        << "the boss's phases in order: its shield, then its health";
    EXPECT_THAT(map.Collect(Raised("SetBossName")), testing::ElementsAre(R"(["The Warden"])"));
    EXPECT_THAT(map.Collect(Resource), testing::Contains("Sink Soft 800 Weapon Shotgun"));
    EXPECT_THAT(map.Collect(Design("NewLevel")), testing::Contains(R"({"Level":4})"));

    const auto onMap = [&](int nth, auto match) { return map.NthFrame(nth, match); };
    const auto progressionIn = [](std::string status, std::string level) {
        return [=](const json& entry) { return IsProgression(entry, status, level); };
    };
    const auto popup = [](std::string event, std::string name) {
        return [=](const json& entry) {
            return entry.value("kind", "") == "popup" && entry.value("event", "") == event &&
                   entry.value("popup", "") == name;
        };
    };
    const int soft = afterRoad.at("SoftCurrency").get<int>();
    const std::vector<Check> mapSteps = {
        {"day 1 claimed", onMap(1, popup("PopupClosed", "DailyRewardsPopup")),
         {{"CurrentDailyRewardDayID", 1}, {"IsDailyRewardClaimed_0", true}, {"IsDailyRewardClaimed_1", false},
          {"SoftCurrency", soft + kDayOneSoft}}},
        {"dungeon level 0 won", onMap(1, progressionIn("Complete", "Dungeon_0")),
         {{"IsDungeonLevelCompleted_The Crypt_0", true}, {"LastOpenedDungeonLevelID_The Crypt", 1},
          {"SoftCurrency", soft + kDayOneSoft + 150}}},
        {"dungeon level 1 won", onMap(1, progressionIn("Complete", "Dungeon_1")),
         {{"IsDungeonLevelCompleted_The Crypt_1", true}, {"LastOpenedDungeonLevelID_The Crypt", 2}}},
        {"dungeon level 2 won, the boss beaten", onMap(3, popup("PopupOpened", "DungeonLevelCompletedPopup")),
         {{"IsDungeonLevelCompleted_The Crypt_2", true}, {"LastOpenedDungeonLevelID_The Crypt", 2},
          {"IsBossWasCompletedWarden", true}}},
        {"the shotgun bought into the second slot", onMap(1, popup("PopupOpened", "NewItemPopup")),
         {{"SelectedWeapon1", "Shotgun"}, {"IsWeaponPurchasedShotgun", true}}},
        {"music off", onMap(1, popup("PopupClosed", "SettingsPopup")), {{"IsMusicEnabled", false}}},
        {"mission 3 won with both weapons", onMap(1, progressionIn("Complete", "3")),
         {{"IsLevelCompleted3", true}, {"IsWeaponChangeTutorialCompleted", true}, {"SelectedWeapon1", "Shotgun"}}},
    };
    ExpectSteps(map, mapSteps);
    const int afterMap = map.SaveAt(kMapFrames).at("SoftCurrency").get<int>();

    // The next day: the music stays off, day 2 is claimable and claimed, the beaten boss drops nothing (twice),
    // and with the boss level's pay the second hero is bought; the hero selection then changes the hero, and
    // mission 4 starts with it.
    const GameRun nextDay = Play(kNextDayFrames, Road("next_day.input.jsonl"), "next_day.jsonl", kDayTwo);
    ASSERT_EQ(exitCode, 0);
    EXPECT_THAT(nextDay.Errors(), testing::IsEmpty());
    EXPECT_THAT(nextDay.Scenes(), testing::ElementsAre("StartScene", "MapScene", "DungeonScene", "MapScene",
                                                       "DungeonScene", "MapScene", "Game"));
    EXPECT_THAT(nextDay.Collect(Raised("SetBossAttributeName")), testing::SizeIs(4));
    EXPECT_THAT(nextDay.Collect(Resource), testing::Contains("Sink Soft 1500 Hero Zirozo"));
    const auto bought = nextDay.NthFrame(1, [](const json& e) { return e.value("kind", "") == "resource" &&
                                                                        e.at("fields").value("flow", "") == "Sink"; });
    ASSERT_TRUE(bought.has_value());
    EXPECT_EQ(nextDay.SaveAt(*bought).at("SoftCurrency").get<int>(),
              nextDay.SaveAt(*bought - 1).at("SoftCurrency").get<int>() - 1500)
        << "the hero's price, once";
    const auto nextDayPopup = [&](int nth, const char* event, const char* name) {
        return nextDay.NthFrame(nth, popup(event, name));
    };
    ExpectSteps(nextDay, {{"day 2 claimed", nextDayPopup(1, "PopupClosed", "DailyRewardsPopup"),
                           {{"CurrentDailyRewardDayID", 2}, {"IsDailyRewardClaimed_1", true},
                            {"SoftCurrency", afterMap + kDayTwoSoft}}},
                          {"the boss level replayed", nextDayPopup(1, "PopupOpened", "DungeonLevelCompletedPopup"),
                           {{"IsBossWasCompletedWarden", true}, {"SoftCurrency", afterMap + kDayTwoSoft + 400}}},
                          {"the second hero bought and selected", nextDayPopup(1, "PopupOpened", "NewItemPopup"),
                           {{"SelectedHero", "Zirozo"}, {"IsHeroPurchasedZirozo", true}}},
                          {"the hero changed in the selection", nextDayPopup(1, "PopupClosed", "HeroSelectionPopup"),
                           {{"SelectedHero", "Duduv"}}}});
    EXPECT_THAT(nextDay.Collect([](const json& entry) -> std::optional<std::string> {
                    if (!IsProgression(entry, "Start", "4")) return std::nullopt;
                    return entry.at("fields").at("customFields").dump();
                }),
                testing::ElementsAre(R"({"SelectedHeroName":"Duduv","SelectedWeaponName_0":"Pistol",)"
                                     R"("SelectedWeaponName_1":"Shotgun","SelectedWeaponName_2":""})"))
        << "mission 4 starts with the chosen hero and both weapons";
    const auto bossLevelPickups = [](const GameRun& run, int nth) {
        const auto from = run.NthFrame(nth, [](const json& e) { return IsProgression(e, "Start", "Dungeon_2"); });
        const auto to = run.NthFrame(nth, [](const json& e) { return IsProgression(e, "Complete", "Dungeon_2"); });
        return from && to ? run.SoftPickedUp(*from, *to) : -1;
    };
    EXPECT_LT(bossLevelPickups(nextDay, 1), bossLevelPickups(map, 1)) << "the boss's coins came again";
    for (const json& entry : nextDay.entries)
        if (entry.value("kind", "") == "saveWrite" && entry.value("key", "") == "IsMusicEnabled") {
            EXPECT_EQ(entry.at("entry").at("value"), false) << "the music came back on";
        }

    // 50 hours after day 2's claim the streak has lapsed: the calendar starts over at day 1.
    const GameRun lapsed = Play(kLapsedFrames, Road("streak.input.jsonl"), "streak.jsonl", kStreakLapsed);
    ASSERT_EQ(exitCode, 0);
    EXPECT_THAT(lapsed.Errors(), testing::IsEmpty());
    ExpectSteps(lapsed, {{"the calendar started over", lapsed.NthFrame(1, popup("PopupOpened", "DailyRewardsPopup")),
                          {{"CurrentDailyRewardDayID", 0}, {"IsDailyRewardClaimed_0", false},
                           {"IsDailyRewardClaimed_1", false}}},
                         {"day 1 claimed again", lapsed.NthFrame(1, popup("PopupClosed", "DailyRewardsPopup")),
                          {{"CurrentDailyRewardDayID", 1}, {"IsDailyRewardClaimed_0", true}}}});
}

}  // namespace
}  // namespace Korvane::App
