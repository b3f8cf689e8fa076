// `korvane validate` over the bundled content with a state machine added: its problems are part of the report
// and fail the check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/cli.h"

namespace Korvane::Testing {
namespace {

std::filesystem::path BundledContent() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "content";
}

class ValidateMachinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("korvane_validate_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::copy(BundledContent(), dir, std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(dir / "fsm");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    int Validate(std::string& output) {
        std::vector<std::string> args = {"korvane", "validate", "--content", dir.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStdout();
        const int code = App::Main(static_cast<int>(argv.size()), argv.data());
        output = ::testing::internal::GetCapturedStdout();
        return code;
    }

    std::filesystem::path dir;
};

TEST_F(ValidateMachinesTest, AMachineWithProblemsFailsTheCheckWithEachProblemOnItsOwnLine) {
    std::ofstream(dir / "fsm/Broken.fsm.json") << R"({ "$id": "fsm/Broken", "$type": "StateMachineAsset", "name": "Broken",
      "states": [ { "name": "S", "actions": [ { "type": "Teleport" } ], "transitions": [ { "event": "Go", "to": "T" } ] } ] })";
    std::string output;
    EXPECT_EQ(Validate(output), 1);
    EXPECT_NE(output.find("fsm/Broken.fsm.json: /start: no start state\n"), std::string::npos) << output;
    EXPECT_NE(output.find("fsm/Broken.fsm.json: /states/0/actions/0/type: unknown action type \"Teleport\"\n"),
              std::string::npos);
    EXPECT_NE(output.find("fsm/Broken.fsm.json: /states/0/transitions/0/to: a transition to a missing state: no "
                          "state named \"T\"\n"),
              std::string::npos);
}

TEST_F(ValidateMachinesTest, ASoundMachinePasses) {
    std::ofstream(dir / "fsm/Fine.fsm.json") << R"({ "$id": "fsm/Fine", "$type": "StateMachineAsset", "name": "Fine",
      "start": "S", "states": [ { "name": "S", "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Go" } } ],
        "transitions": [ { "event": "Go", "to": "S" } ] } ] })";
    std::string output;
    EXPECT_EQ(Validate(output), 0) << output;
}

}  // namespace
}  // namespace Korvane::Testing

namespace Korvane::Testing {
namespace {

class ValidateDialoguesTest : public ValidateMachinesTest {};

TEST_F(ValidateDialoguesTest, AnEventNoMarkerOfItsLineNamesIsWarnedAndTheBundledDialoguesAreClean) {
    std::string output;
    ASSERT_EQ(Validate(output), 0) << output;
    EXPECT_EQ(output.find("data/dialogues/"), std::string::npos) << output;

    std::filesystem::create_directories(dir / "loc/en");
    std::ofstream(dir / "loc/en/Checks.strings.json") << R"({ "$id": "loc/en/Checks", "$type": "StringTable",
      "name": "Checks", "language": "en", "entries": { "Line": "Hello <?wave>there" } })";
    std::ofstream(dir / "data/dialogues/Checked.asset.json") << R"({ "$id": "data/dialogues/Checked",
      "$type": "Dialogue", "name": "Checked", "fields": { "_skipable": false, "_waitForInput": true,
      "_dialogueEntities": [ { "LocalizedText": { "table": "Checks", "entry": "Line" }, "DialogueEvents": [
        { "EventName": "wave", "EventMessage": 71, "Args": "" },
        { "EventName": "bow", "EventMessage": 71, "Args": "" } ] } ] } })";
    EXPECT_EQ(Validate(output), 0) << "warnings do not fail the check\n" << output;
    EXPECT_NE(output.find("warning: data/dialogues/Checked.asset.json: /fields/_dialogueEntities/0/DialogueEvents/1/"
                          "EventName: no marker \"<?bow>\" in the line's text (Checks/Line), so the event never "
                          "fires\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("DialogueEvents/0/EventName"), std::string::npos) << "<?wave> is in the line";
    EXPECT_NE(output.find("warning: data/dialogues/Checked.asset.json: /fields/_waitForInput: the dialogue waits for "
                          "a tap but is not skippable"),
              std::string::npos)
        << output;
}

}  // namespace
}  // namespace Korvane::Testing
