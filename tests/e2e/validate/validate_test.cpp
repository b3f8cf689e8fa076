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

// Falls back to the "content" folder under the working directory, so a run without
// KORVANE_SOURCE_DIR has to start in the source root.
std::filesystem::path BundledContent() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "content";
}

class ValidateMachinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart. Tests within one process share the
        // name, so the folder is removed first: a plain recursive copy reports an error on files
        // that already exist.
        dir = std::filesystem::temp_directory_path() / ("korvane_validate_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::copy(BundledContent(), dir, std::filesystem::copy_options::recursive);
        // An ofstream does not create missing folders, and a failed open would pass without a word
        // in the tests below.
        std::filesystem::create_directories(dir / "fsm");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    int Validate(std::string& output) {
        std::vector<std::string> args = {"korvane", "validate", "--content", dir.string()};
        std::vector<char*> argv;
        // The pointers lead into the strings of `args`, which must therefore stay unchanged until
        // App::Main returns.
        for (std::string& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStdout();
        const int code = App::Main(static_cast<int>(argv.size()), argv.data());
        output = ::testing::internal::GetCapturedStdout();
        return code;
    }

    std::filesystem::path dir;
};

TEST_F(ValidateMachinesTest, AMachineWithProblemsFailsTheCheckWithEachProblemOnItsOwnLine) {
    // The temporary stream closes at the end of the statement, so the machine is fully on disk
    // before Validate reads it. It has three faults: no "start", an unknown action type and a
    // transition to the undeclared state "T".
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
    // The only transition leads back to "S", so one state is enough for both the start and the
    // target to resolve.
    std::ofstream(dir / "fsm/Fine.fsm.json") << R"({ "$id": "fsm/Fine", "$type": "StateMachineAsset", "name": "Fine",
      "start": "S", "states": [ { "name": "S", "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Go" } } ],
        "transitions": [ { "event": "Go", "to": "S" } ] } ] })";
    std::string output;
    EXPECT_EQ(Validate(output), 0) << output;
}

}  // namespace
}  // namespace Korvane::Testing
