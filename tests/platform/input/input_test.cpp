/*
 * Drives the input system from its feeding side and reads it back through Input, as game code
 * would. InputFeed, VirtualInput and InputScript supply changes, and they become visible when Step
 * latches them at the next frame, so each check belongs to the frame just stepped. The later tests
 * cover scripts: when their lines apply, how clashing lines in one frame are spread out, and how
 * bad text or files are refused with a message naming the source.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <fstream>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

using InputTest = EngineTest;

TEST_F(InputTest, EdgesHoldForExactlyTheFrameTheyWereLatchedIn) {
    InputFeed::SetKey(KeyCode::Space, true);
    InputFeed::SetButton("Jump", true);
    // Feeding changes a waiting state, not the one Input reads, so a frame sees the same input
    // from start to end.
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));  // fed, not yet latched
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey("Space"));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    // Nothing new is fed, so the down edge ends after its one frame while the held state stays
    // until a release is fed.
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetButton("Jump"));
    InputFeed::SetKey(KeyCode::Space, false);
    InputFeed::SetButton("Jump", false);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

TEST_F(InputTest, AxesComeFromTheProjectListAndAddUpWithTheOnScreenControls) {
    engine().Settings().axes = std::vector<std::string>{"Horizontal", "Vertical"};
    InputFeed::SetAxis("Horizontal", 0.75f);
    VirtualInput::SetAxis("Horizontal", 0.5f);
    VirtualInput::SetAxis("Vertical", -0.25f);
    Step();
    // The two sources add up to 0.75 + 0.5 = 1.25, which is clamped to 1. Vertical has just the
    // on-screen part and reads -0.25.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -0.25f);
    EXPECT_EQ(Input::GetAxis("Throttle"), 0);
    // Asked a second time on purpose: an axis missing from the list reads 0 each time but is
    // logged once.
    EXPECT_EQ(Input::GetAxis("Throttle"), 0);
    EXPECT_EQ(log->CountOf("[Input]: Input Axis Throttle is not setup"), 1);
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    std::vector<TouchPhase> phases;
    const auto latch = [&] {
        Step();
        // GetTouch takes a position in the list of current touches, not the finger's id, so finger
        // 3 is read at 0. The guard matters for the last latch, when the lifted finger is gone and
        // there is no touch to read.
        if (Input::touchCount() > 0) phases.push_back(Input::GetTouch(0).phase);
    };
    InputFeed::TouchDown(3, {10, 10});
    latch();
    latch();
    InputFeed::TouchMove(3, {30, 10});
    latch();
    // The delta is the way moved since the last frame: 30 - 10 = 20.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 20);
    InputFeed::TouchUp(3);
    latch();
    latch();
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved,
                                               TouchPhase::Ended}));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ScriptLinesHoldFromTheirFrameOrTimeOn) {
    std::string error;
    // A line is due by frame number or by time. With frames of 1/64 s, 0.0625 s is 4/64, so the
    // second line is due in frame 4. A line changes just the controls it names, which is why the
    // axis and Jump still hold after later lines.
    ASSERT_TRUE(InputScript::LoadLines(R"({"frame": 2, "axes": {"Horizontal": 0.5}, "keys": {"X": true}}
{"time": 0.0625, "buttons": {"Jump": true}}
{"frame": 6, "keys": {"X": false}, "pointer": {"x": 100, "y": 200, "down": true}})",
                                       error))
        << error;
    Step();  // frame 1, time 1/64
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    Step();  // frame 2
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::X));
    EXPECT_FALSE(Input::GetButton("Jump"));
    Step(2);  // frame 4, time 4/64
    // The down edge lasts one frame, so seeing it here shows that the button was pressed in frame
    // 4 and not already in frame 3.
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetKey(KeyCode::X));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    Step(2);  // frame 6
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::X));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 200}));
    EXPECT_TRUE(Input::GetButton("Jump"));
}

// Lines due in one frame collapsed to the last, so a press and its release in one frame pressed nothing (no
// tap, no shot). Every line applies in file order and each change is held for a frame at least: the line that
// would undo an earlier one of the same frame, and every line after it, waits for the next frame.
struct SameFrameCase {
    const char* name;
    const char* press;    // the member of the first line
    const char* release;  // the member of the second line
    // A function and not a value, because it has to read the control anew after every Step.
    std::function<bool()> held;
};

class SameFrameTest : public InputTest, public testing::WithParamInterface<SameFrameCase> {};

TEST_P(SameFrameTest, APressAndItsReleaseInOneFrameAreBothSeenInOrder) {
    const SameFrameCase& c = GetParam();
    std::string error;
    // All three lines are due in frame 2. The press applies there; the release would undo it, so
    // it waits for frame 3, and the Z line behind it waits too although it clashes with nothing.
    // In frame 3 both apply together.
    ASSERT_TRUE(InputScript::LoadLines(std::string("{\"frame\": 2, ") + c.press + "}\n{\"frame\": 2, " + c.release +
                                           "}\n{\"frame\": 2, \"keys\": {\"Z\": true}}\n",
                                       error))
        << error;
    std::vector<bool> held;
    std::vector<bool> z;
    for (int frame = 1; frame <= 4; ++frame) {
        Step();
        held.push_back(c.held());
        z.push_back(Input::GetKey(KeyCode::Z));
    }
    // Index 0 is frame 1, so the control is held in frame 2 alone and Z from frame 3 on.
    EXPECT_EQ(held, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(z, (std::vector<bool>{false, false, true, true})) << "a later line never overtakes a waiting one";
    EXPECT_EQ(InputScript::PendingLines(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SameFrameTest,
    testing::Values(
        SameFrameCase{"Pointer", R"("pointer": {"x": 5, "y": 6, "down": true})", R"("pointer": {"down": false})",
                      [] { return Input::GetMouseButton(0); }},
        SameFrameCase{"Key", R"("keys": {"Space": true})", R"("keys": {"Space": false})",
                      [] { return Input::GetKey(KeyCode::Space); }},
        SameFrameCase{"Button", R"("buttons": {"Jump": true})", R"("buttons": {"Jump": false})",
                      [] { return Input::GetButton("Jump"); }},
        SameFrameCase{"Axis", R"("axes": {"Horizontal": 1})", R"("axes": {"Horizontal": 0})",
                      [] { return Input::GetAxis("Horizontal") > 0.5f; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, AMalformedLineIsReportedWithItsFileAndLineAndNothingLoads) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"frame": 1, "keys": {"Spacebar": true}})", "unknown key \"Spacebar\""},
        {R"({"frame": 1, "time": 2})", "exactly one of \"frame\" and \"time\""},
        {R"({"axes": {"Horizontal": 1}})", "exactly one of \"frame\" and \"time\""},
        {R"({"frame": -1})", "\"frame\" must be a whole number >= 0"},
        {R"({"frame": 1, "buttons": {"Jump": 1}})", "button \"Jump\" must be true or false"},
        {R"({"frame": 1, "pointer": {"z": 3}})", "unknown pointer field \"z\""},
        {R"({"frame": 1, "mouse": {}})", "unknown field \"mouse\""},
        {R"({"frame": 1,)", "parse error"},
        {R"({"frame": 1, "axes": {"Horizontal": 1e39}})", "axis \"Horizontal\" must be a number"},
        {R"({"frame": 1, "axes": {"Horizontl": 1}})", "unknown axis \"Horizontl\""},
        {R"({"frame": 1, "buttons": {"Jmup": true}})", "unknown button \"Jmup\""},
    };
    // The braces of the line are one level and the arrays 256 more, which makes 257. The table
    // keeps a bare pointer into this string, so it must stay alive and unchanged until the loop is
    // done.
    const std::string deep = R"({"frame": 1, "x": )" + std::string(256, '[') + std::string(256, ']') + "}";
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({deep.c_str(), "nested deeper than 256 levels"});
    for (const Case& c : all) {
        SCOPED_TRACE(c.line);
        std::string error;
        // A valid line and a blank one come first, so the bad line is the third and blank lines
        // must be counted. The valid line also makes the check for zero pending lines meaningful:
        // one bad line keeps the whole text from loading.
        const std::string text = std::string("{\"frame\": 1}\n\n") + c.line + "\n";
        EXPECT_FALSE(InputScript::LoadLines(text, error, "run.jsonl"));
        // rfind with position 0 can match at the start alone, so this tests for a prefix.
        EXPECT_EQ(error.rfind("run.jsonl:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(InputScript::PendingLines(), 0);
    }
    // The overload without an error argument writes its message to the log; the one used in the
    // next test hands it back.
    EXPECT_FALSE(InputScript::LoadFile(engine().SaveDir() / "missing.jsonl"));
    EXPECT_TRUE(log->ContainsSubstring("missing.jsonl: cannot be read"));
}

// A folder read as empty (no input, exit 0), and an endless or huge source was read without bound.
TEST_F(InputTest, AScriptFileThatIsNoFileOrPastTheCapIsRefused) {
    std::string error;
    EXPECT_FALSE(InputScript::LoadFile(engine().SaveDir(), error));
    EXPECT_NE(error.find(": not a file"), std::string::npos) << error;
    // A device that never ends has no size to hold against the cap, so it is refused for its kind.
    EXPECT_FALSE(InputScript::LoadFile("/dev/zero", error));
    EXPECT_EQ(error, "/dev/zero: not a file");

    const auto big = engine().SaveDir() / "big.jsonl";
    std::filesystem::create_directories(big.parent_path());
    // One byte more than the cap, the smallest size that is refused. The stream is a temporary, so
    // the file is flushed and closed at the end of this statement, before LoadFile looks at it.
    std::ofstream(big) << std::string(InputScript::kMaxFileBytes + 1, ' ');
    EXPECT_FALSE(InputScript::LoadFile(big, error));
    EXPECT_NE(error.find("larger than 16777216 bytes"), std::string::npos) << error;
}

}  // namespace
}  // namespace Korvane::Testing
