// The seeded random play that soaks and bug reports replay: the seed alone decides the lines, windows join
// into one stream, and every press it makes is let go again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/random_input.h"
#include "platform/input/input_script.h"
#include "tests/support/case_names.h"
#include "tests/support/engine_test.h"

namespace Korvane::App {
namespace {

// A line that is not valid JSON makes parse throw, which fails the calling test. Empty text gives
// an empty vector.
std::vector<nlohmann::json> Parse(const std::string& lines) {
    std::vector<nlohmann::json> out;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(RandomInputTest, TheSeedAloneDecidesTheLines) {
    // Each generator is fresh and asked for the same window, so only the seed differs between a
    // and c. The check for non-empty text keeps two empty results from passing as equal.
    RandomInput a(7, 1920, 1080), b(7, 1920, 1080), c(8, 1920, 1080);
    const std::string first = a.Lines(1, 2000);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, b.Lines(1, 2000));
    EXPECT_NE(first, c.Lines(1, 2000));
}

TEST(RandomInputTest, ConsecutiveWindowsJoinIntoTheSameStreamAsOneLongWindow) {
    RandomInput whole(3, 1920, 1080), windows(3, 1920, 1080);
    std::string joined;
    // The second argument is a count of frames, not a last frame. The twelve calls start at 1, 251
    // and so on up to 2751, whose window ends at 3000, so they cover the long window with no gap
    // or overlap. They go to one generator in order, since the stream carries on from call to
    // call.
    for (std::int64_t first = 1; first <= 3000; first += 250) joined += windows.Lines(first, 250);
    EXPECT_EQ(joined, whole.Lines(1, 3000));
}

TEST(RandomInputTest, EveryTapAndKeyPressIsLetGoAndTapsLandOnTheScreen) {
    RandomInput input(11, 640, 360);
    std::string text = input.Lines(1, 5000);
    text += input.Lines(5001, 10);  // long enough for the last press to be let go
    const std::vector<nlohmann::json> lines = Parse(text);
    int taps = 0, releases = 0, keyDowns = 0, keyUps = 0, moves = 0, fires = 0;
    // Frames count from 1, so zero lets the first line pass the strict comparison below.
    std::int64_t previousFrame = 0;
    for (const nlohmann::json& line : lines) {
        const std::int64_t frame = line.at("frame");
        EXPECT_GT(frame, previousFrame);  // one line per frame, in order
        previousFrame = frame;
        if (line.contains("pointer")) {
            const nlohmann::json& pointer = line["pointer"];
            // The position is checked on the press alone. On a 640 by 360 screen the last valid
            // point is 639, 359, because both sizes are exclusive bounds.
            if (pointer.at("down")) {
                ++taps;
                EXPECT_GE(pointer.at("x").get<int>(), 0);
                EXPECT_LT(pointer.at("x").get<int>(), 640);
                EXPECT_GE(pointer.at("y").get<int>(), 0);
                EXPECT_LT(pointer.at("y").get<int>(), 360);
            } else {
                ++releases;
            }
        }
        // The entry maps each key to whether it is held, and one line may carry several keys, so
        // they are counted one by one. The checks are separate ifs because a line can hold a
        // pointer, keys, axes and buttons together.
        if (line.contains("keys"))
            for (const auto& [key, held] : line["keys"].items()) (held.get<bool>() ? keyDowns : keyUps) += 1;
        if (line.contains("axes")) ++moves;
        if (line.contains("buttons")) ++fires;
    }
    // The checks above zero keep the equal totals from passing on a stream that presses nothing.
    EXPECT_GT(taps, 0);
    EXPECT_EQ(taps, releases);
    EXPECT_GT(keyDowns, 0);
    EXPECT_EQ(keyDowns, keyUps);
    EXPECT_GT(moves, 0);
    EXPECT_GT(fires, 0);
}

using RandomInputFeedTest = Testing::EngineTest;

TEST_F(RandomInputFeedTest, TheScriptedFeedTakesEveryWindowAndHoldsOnlyOneWindowAtATime) {
    RandomInput input(5, 1920, 1080);
    // Three full windows take the feed across two borders, where the next window has to be
    // supplied. FeedBefore comes ahead of the step so that the frame's line is in place when the
    // frame runs.
    for (std::int64_t frame = 1; frame <= 3 * RandomInput::kWindowFrames; ++frame) {
        std::string error;
        ASSERT_TRUE(input.FeedBefore(frame, error)) << error;
        // With at most one line a frame, one window never needs more than kWindowFrames lines. A
        // feed that piled up windows ahead of play would go over this.
        EXPECT_LE(Platform::InputScript::PendingLines(), RandomInput::kWindowFrames);
        Step(1, 1.f / 60);
    }
    Platform::InputScript::Clear();
}

struct BadRandomInput {
    const char* name;
    std::vector<std::string> args;
};

class RandomInputVerbTest : public testing::TestWithParam<BadRandomInput> {};

TEST_P(RandomInputVerbTest, IsRefusedNamingTheOption) {
    std::vector<std::string> args{"korvane", "run", "--frames", "1", "--quiet"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    std::vector<char*> argv;
    // The pointers reach into the strings of args, so args must be complete before this loop and
    // stay unchanged until Main returns.
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int exit = Main(static_cast<int>(argv.size()), argv.data());
    // Fetching the captured text also ends the capture. Both streams are given back before the
    // expectations, and the standard output is thrown away.
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(exit, 0);
    // A non-zero exit alone could come from some other failure, so the message must also name the
    // option.
    EXPECT_THAT(err, testing::HasSubstr("--random-input"));
}

INSTANTIATE_TEST_SUITE_P(
    Args, RandomInputVerbTest,
    testing::Values(BadRandomInput{"WithAnInputFile", {"--random-input", "1", "--input", "x.jsonl"}},
                    BadRandomInput{"ANegativeSeed", {"--random-input", "-3"}},
                    BadRandomInput{"ASeedNotANumber", {"--random-input", "seven"}}),
    Testing::CaseNames([](const BadRandomInput& c) { return Testing::CaseName(c.name); }));

}  // namespace
}  // namespace Korvane::App
