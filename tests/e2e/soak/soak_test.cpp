// Long seeded random play on the bundled content: nothing logs an error and nothing piles up between loads of
// a scene. The same tooling runs longer in scripts/soak.sh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/run.h"
#include "tests/support/game_run.h"

namespace Korvane::App {
namespace {

namespace fs = std::filesystem;

using Testing::SourceDir;

struct Load {
    std::string scene;
    std::int64_t frame = 0;
    std::size_t sceneObjects = 0;
    std::size_t all = 0;
};

struct Sample {
    std::int64_t frame = 0;
    std::size_t all = 0;
};

struct SoakRun {
    int exit = -1;
    std::vector<std::string> errors;
    std::vector<Load> loads;
    std::vector<Sample> samples;  // every kSampleEvery frames
    std::size_t endSceneObjects = 0;
    std::size_t endAll = 0;
    std::vector<std::string> play;  // what the game did, in order: loads, bus messages, popups, state changes
    std::vector<std::string> scenes;
    std::set<std::string> popupsOpened;
    std::vector<std::string> missingTexts;  // localization entries the content lacks
};

constexpr int kSampleEvery = 1000;

// Instance ids number objects in the order one process made them, so a second run in the same process gives
// the same objects other numbers; what the run did is the rest.
nlohmann::json WithoutInstanceIds(const nlohmann::json& entry) {
    if (entry.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const nlohmann::json& item : entry) out.push_back(WithoutInstanceIds(item));
        return out;
    }
    if (!entry.is_object()) return entry;
    nlohmann::json out = nlohmann::json::object();
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (it.key() != "id" && it.key() != "objectId") out[it.key()] = WithoutInstanceIds(it.value());
    return out;
}

class SoakTest : public Testing::ScratchFolderTest {
protected:
    SoakTest() : ScratchFolderTest("korvane_soak_") {}

    SoakRun Soak(int frames, std::uint64_t seed) {
        App::RunOptions options = Testing::BundledRun(dir, frames, 0);
        options.seed.reset();  // the random play's seed is the run's whole input
        options.randomInputSeed = seed;
        options.liveEvery = kSampleEvery;
        const Testing::GameRun game = Testing::PlayGame(options);
        SoakRun run;
        run.exit = game.exit;
        run.errors = game.Errors();
        run.scenes = game.Scenes();
        run.missingTexts = game.Collect(Testing::Trace::Logged("Missing entry"));
        for (const nlohmann::json& entry : game.entries) {
            if (entry.value("kind", "") == "popup" && entry.value("event", "") == "PopupOpened")
                run.popupsOpened.insert(entry.value("popup", ""));
            const std::string kind = entry.value("kind", "");
            if (kind == "sceneLoaded" || kind == "bus" || kind == "popup" || kind == "stateChange" ||
                kind == "liveObjects")
                run.play.push_back(WithoutInstanceIds(entry).dump());
            if (kind == "sceneLoaded") {
                run.loads.push_back({entry.at("scene"), entry.at("frame"), entry.at("liveSceneObjects"),
                                     entry.at("liveObjects")});
            } else if (kind == "liveObjects" && entry.value("at", "") == "end") {
                run.endSceneObjects = entry.at("liveSceneObjects");
                run.endAll = entry.at("liveObjects");
            } else if (kind == "liveObjects") {
                run.samples.push_back({entry.at("frame"), entry.at("liveObjects")});
            }
        }
        return run;
    }
};

// No error, and nothing piles up: neither between loads of one scene nor within a long stay.
void ExpectCleanAndFlat(const SoakRun& run) {
    ASSERT_EQ(run.exit, 0);
    EXPECT_THAT(run.errors, testing::IsEmpty());
    EXPECT_THAT(run.missingTexts, testing::IsEmpty());
    ASSERT_FALSE(run.loads.empty());

    // From its third load on, each load of a scene holds no more scene objects than the load before it (the
    // first visit to another scene may make a persistent service once; data assets and template prototypes
    // are cached once per file, so they grow with the content visited and are left out): what a visit leaves
    // behind shows up here.
    std::map<std::string, std::vector<const Load*>> byScene;
    for (const Load& load : run.loads) byScene[load.scene].push_back(&load);
    for (const auto& [scene, loads] : byScene)
        for (std::size_t i = 2; i < loads.size(); ++i)
            EXPECT_LE(loads[i]->sceneObjects, loads[i - 1]->sceneObjects)
                << scene << " load " << i << " at frame " << loads[i]->frame;

    // Within one stay in a scene, play makes and drops objects (enemies, shots, effects), so the count
    // swings; but the last sample of a long stay holds no more than a small bound over the highest of its
    // first half. With the bundled content of today the run stays in its first "Game"; this check is the one
    // that bites.
    std::vector<std::vector<Sample>> stays(1);
    std::size_t nextLoad = 0;
    for (const Sample& sample : run.samples) {
        const std::size_t loadsBefore = nextLoad;
        while (nextLoad < run.loads.size() && run.loads[nextLoad].frame <= sample.frame) ++nextLoad;
        if (nextLoad != loadsBefore && !stays.back().empty()) stays.emplace_back();
        stays.back().push_back(sample);
    }
    for (const std::vector<Sample>& stay : stays) {
        if (stay.size() < 4) continue;
        std::size_t earlyHigh = 0;
        for (std::size_t i = 0; i < stay.size() / 2; ++i) earlyHigh = std::max(earlyHigh, stay[i].all);
        const std::size_t bound = earlyHigh + earlyHigh / 10 + 50;
        EXPECT_LE(stay.back().all, bound)
            << "live objects at frame " << stay.back().frame << " against " << earlyHigh
            << " in the first half of the stay from frame " << stay.front().frame;
    }
    EXPECT_GT(run.endSceneObjects, 0u);
}

TEST_F(SoakTest, TwentyThousandFramesOfRandomPlayLogNoErrorAndLeaveNoGrowingPileOfObjects) {
    const SoakRun run = Soak(20000, 22);
    ExpectCleanAndFlat(run);
    EXPECT_EQ(run.samples.size(), 20u);
}

// From the map (missions 0 to 2 won), random taps reach the map's screens and the dungeon.
TEST_F(SoakTest, RandomPlayFromTheMapReachesTheDungeonAndTheMapsPopupsWithoutAnError) {
    Testing::SeedMissionsWon(dir / "save", 2);
    const SoakRun run = Soak(20000, 22);
    ExpectCleanAndFlat(run);
    EXPECT_THAT(run.scenes, testing::IsSupersetOf({"MapScene", "DungeonScene"}));
    EXPECT_THAT(run.popupsOpened, testing::IsSupersetOf({"ShopPopup", "DungeonModePopup", "DailyRewardsPopup"}));
}

TEST_F(SoakTest, TheSameSeedPlaysTheSameRun) {
    const SoakRun first = Soak(3000, 9);
    fs::remove_all(dir / "save");  // both runs start as a fresh install
    const SoakRun second = Soak(3000, 9);
    ASSERT_EQ(first.exit, 0);
    ASSERT_FALSE(first.play.empty());
    EXPECT_EQ(first.play, second.play);
}

}  // namespace
}  // namespace Korvane::App
