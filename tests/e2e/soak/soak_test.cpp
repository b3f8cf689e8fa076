// Long seeded random play on the bundled content: nothing logs an error and nothing piles up between loads of
// a scene. The same tooling runs longer in scripts/soak.sh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/run.h"

namespace Korvane::App {
namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return fs::path(source != nullptr ? source : ".");
}

struct Load {
    std::string scene;
    std::int64_t frame = 0;
    std::size_t sceneObjects = 0;
    std::size_t all = 0;
};

struct SoakRun {
    int exit = -1;
    std::vector<std::string> errors;
    std::vector<Load> loads;
    std::size_t endSceneObjects = 0;
    std::size_t endAll = 0;
    std::vector<std::string> play;  // what the game did, in order: loads, bus messages, popups, state changes
};

class SoakTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvane_soak_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    SoakRun Soak(int frames, std::uint64_t seed) {
        RunOptions options;
        options.frames = frames;
        options.randomInputSeed = seed;
        options.contentDir = SourceDir() / "content";
        options.saveDir = dir / "save";
        options.traceFile = dir / "trace.jsonl";
        options.quiet = true;
        testing::internal::CaptureStdout();
        SoakRun run;
        run.exit = App::Run(options);
        testing::internal::GetCapturedStdout();
        std::ifstream trace(options.traceFile);
        for (std::string text; std::getline(trace, text);) {
            const nlohmann::json entry = nlohmann::json::parse(text);
            const std::string kind = entry.value("kind", "");
            if (kind == "sceneLoaded" || kind == "bus" || kind == "popup" || kind == "stateChange" ||
                kind == "liveObjects")
                run.play.push_back(text);
            const bool errorLogged = kind == "log" && (entry.value("type", "") == "Error" ||
                                                       entry.value("type", "") == "Exception");
            if (kind == "error" || errorLogged) {
                run.errors.push_back(entry.value("message", ""));
            } else if (kind == "sceneLoaded") {
                run.loads.push_back(
                    {entry.at("scene"), entry.at("frame"), entry.at("liveSceneObjects"), entry.at("liveObjects")});
            } else if (kind == "liveObjects" && entry.value("at", "") == "end") {
                run.endSceneObjects = entry.at("liveSceneObjects");
                run.endAll = entry.at("liveObjects");
            }
        }
        return run;
    }

    fs::path dir;
};

TEST_F(SoakTest, TwentyThousandFramesOfRandomPlayLogNoErrorAndLeaveNoGrowingPileOfObjects) {
    const SoakRun run = Soak(20000, 22);
    ASSERT_EQ(run.exit, 0);
    EXPECT_THAT(run.errors, testing::IsEmpty());
    ASSERT_FALSE(run.loads.empty());

    // Each load of a scene after its first holds no more than the load before it: what a scene leaves behind
    // (a persistent object made per visit, a subscription's owner) shows up here.
    std::map<std::string, std::vector<const Load*>> byScene;
    for (const Load& load : run.loads) byScene[load.scene].push_back(&load);
    for (const auto& [scene, loads] : byScene)
        for (std::size_t i = 2; i < loads.size(); ++i)
            EXPECT_LE(loads[i]->all, loads[i - 1]->all) << scene << " load " << i << " at frame " << loads[i]->frame;

    // A run that stays in its last scene: play there may make and drop objects (enemies, shots, effects), but
    // the end holds no more than a small bound over what the scene was built with.
    const Load& last = run.loads.back();
    constexpr std::size_t kPlayBound = 200;
    EXPECT_LE(run.endAll, last.all + kPlayBound) << last.scene << " loaded at frame " << last.frame;
    EXPECT_LE(run.endSceneObjects, last.sceneObjects + kPlayBound);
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
