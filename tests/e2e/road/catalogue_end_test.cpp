// The end of the mission catalogue, played by the scripted input beside this file: from a save with missions
// 0 to 2 won, the boat sails to marker 3, missions 3 and 4 (the last) are won by play, and the continue after
// the last one goes to the map, which shows the coming-soon popup once: a later boot of the same save does not
// show it again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/game_run.h"

namespace Korvane::Testing {
namespace {

using namespace Trace;

constexpr int kFrames = 3600, kLaterBootFrames = 200;
constexpr std::uint64_t kSeed = 7;

class CatalogueEndTest : public ScratchFolderTest {
protected:
    CatalogueEndTest() : ScratchFolderTest("korvane_catalogue_end_") {}

    GameRun Play(int frames, const std::filesystem::path& input, const std::string& traceName) {
        App::RunOptions options = BundledRun(dir, frames, kSeed, traceName);
        options.inputFile = input;
        options.now = std::chrono::sys_days{std::chrono::year{2027} / 1 / 3} + std::chrono::hours{17};
        return PlayGame(options);
    }
};

TEST_F(CatalogueEndTest, TheLastTwoMissionsWonTheMapShowsTheComingSoonPopupOnce) {
    SeedMissionsWon(dir / "save", 2);
    const GameRun run =
        Play(kFrames, SourceDir() / "tests" / "e2e" / "road" / "catalogue_end.input.jsonl", "end.jsonl");
    ASSERT_EQ(run.exit, 0);
    EXPECT_THAT(run.Errors(), testing::IsEmpty());
    EXPECT_THAT(run.Scenes(), testing::ElementsAre("StartScene", "MapScene", "Game", "Game", "MapScene"));
    EXPECT_THAT(run.Collect(ProgressionOrPopup),
                testing::ElementsAre("PopupOpened DailyRewardsPopup", "PopupClosed DailyRewardsPopup",
                                     "PopupOpened MissionPopup", "Start 3", "Complete 3",
                                     "PopupOpened LevelCompletedPopup", "Start 4", "Complete 4",
                                     "PopupOpened LevelCompletedPopup", "PopupOpened NewLevelPopup",
                                     "PopupClosed NewLevelPopup", "PopupOpened ComingSoonPopup",
                                     "PopupClosed ComingSoonPopup"));
    const auto shown = run.NthFrame(1, [](const Json& e) {
        return e.value("kind", "") == "popup" && e.value("popup", "") == "ComingSoonPopup";
    });
    ASSERT_TRUE(shown.has_value());
    const auto saved = run.SaveAt(*shown);
    EXPECT_EQ(saved.at("IsLevelCompleted3"), true);
    EXPECT_EQ(saved.at("IsLevelCompleted4"), true);
    EXPECT_EQ(saved.at("IsComingSoonPopupShowed"), true);

    const GameRun later = Play(kLaterBootFrames, {}, "later.jsonl");
    ASSERT_EQ(later.exit, 0);
    EXPECT_THAT(later.Errors(), testing::IsEmpty());
    EXPECT_THAT(later.Scenes(), testing::ElementsAre("StartScene", "MapScene"));
    EXPECT_THAT(later.Collect(ProgressionOrPopup), testing::Not(testing::Contains("PopupOpened ComingSoonPopup")));
}

}  // namespace
}  // namespace Korvane::Testing
