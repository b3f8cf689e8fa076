// `korvane validate` over the bundled content with a state machine added: its problems are part of the report
// and fail the check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.h"

namespace Korvane::Testing {
namespace {

// Without the environment variable the path is "./content", which works only when the test is
// started from the source root.
std::filesystem::path BundledContent() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "content";
}

// Gives each test its own copy of the bundled content in the temp directory, so edits never touch
// the source tree, and runs the validate command on it inside the test process.
class ValidateMachinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's directory.
        // Tests within one process share the path, so it is cleared before each copy.
        dir = std::filesystem::temp_directory_path() / ("korvane_validate_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        // Without the recursive option only the files at the top of the content directory would be
        // copied.
        std::filesystem::copy(BundledContent(), dir, std::filesystem::copy_options::recursive);
        // Writing a file doesn't create its directory, so this one must exist before a test adds a
        // machine; if it is there already, the call does nothing.
        std::filesystem::create_directories(dir / "fsm");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Returns the command's exit code and replaces output with what it printed, so a test can call
    // it again with the same string.
    int Validate(std::string& output) {
        std::vector<std::string> args = {"korvane", "validate", "--content", dir.string()};
        // The entries point into the strings of args. Take them only once args is complete: adding
        // another string could move the earlier ones and leave dangling pointers.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStdout();
        const int code = App::Main(static_cast<int>(argv.size()), argv.data());
        // Also ends the capture, so it has to run before a test prints or starts another one.
        output = ::testing::internal::GetCapturedStdout();
        return code;
    }

    std::filesystem::path dir;
};

TEST_F(ValidateMachinesTest, AMachineWithProblemsFailsTheCheckWithEachProblemOnItsOwnLine) {
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before Validate reads it.
    std::ofstream(dir / "fsm/Broken.fsm.json") << R"({ "$id": "fsm/Broken", "$type": "StateMachineAsset", "name": "Broken",
      "states": [ { "name": "S", "actions": [ { "type": "Teleport" } ], "transitions": [ { "event": "Go", "to": "T" } ] } ] })";
    std::string output;
    // The file has three problems and all three are looked for below, so the check must go on
    // after the first one.
    EXPECT_EQ(Validate(output), 1);
    // The newline in the searched text pins the end of the line, so extra words after the reason
    // would fail. The rest of the report may hold other lines.
    EXPECT_NE(output.find("fsm/Broken.fsm.json: /start: no start state\n"), std::string::npos) << output;
    // Pointer indexes count from zero: this is the first action of the first state.
    EXPECT_NE(output.find("fsm/Broken.fsm.json: /states/0/actions/0/type: unknown action type \"Teleport\"\n"),
              std::string::npos);
    // "S" is the machine's only state, so the target "T" can't be resolved.
    EXPECT_NE(output.find("fsm/Broken.fsm.json: /states/0/transitions/0/to: a transition to a missing state: no "
                          "state named \"T\"\n"),
              std::string::npos);
}

TEST_F(ValidateMachinesTest, ASoundMachinePasses) {
    // The machine sends "Go" itself and its transition leads back to the existing "S", so it has a
    // start state, a known action and a resolvable target.
    std::ofstream(dir / "fsm/Fine.fsm.json") << R"({ "$id": "fsm/Fine", "$type": "StateMachineAsset", "name": "Fine",
      "start": "S", "states": [ { "name": "S", "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Go" } } ],
        "transitions": [ { "event": "Go", "to": "S" } ] } ] })";
    std::string output;
    EXPECT_EQ(Validate(output), 0) << output;
}

// Content each file reads well on its own but that breaks play: one edit of the bundled content per case,
// each refused (or warned about) with the file, the JSON pointer and the reason.
struct BreakingCase {
    const char* name;
    // Relative to the content directory; a file that isn't there yet is created when the pointer
    // is empty.
    const char* file;
    const char* pointer;  // where the edit goes; empty: `value` is the whole file's text
    const char* value;    // JSON
    // 1 for a refusal, 0 for a case that is only warned about.
    int code;
    // The expected end of one report line, without its newline, which the test adds.
    const char* line;
};

// Combines the private content copy with one case per test, so edits of different cases never add
// up.
class ValidateBreakingContentTest : public ValidateMachinesTest, public ::testing::WithParamInterface<BreakingCase> {
protected:
    // Makes the case's single change, either by replacing the whole file or by setting one value
    // in its JSON.
    void Edit(const BreakingCase& c) {
        const std::filesystem::path path = dir / c.file;
        if (std::string(c.pointer).empty()) {
            // The text is written as it stands, without parsing. "NumberOverflow" depends on that:
            // the JSON library would throw on 1e999 before the file was written.
            std::ofstream(path, std::ios::binary) << c.value;
            return;
        }
        nlohmann::json doc;
        {
            // The inner scope closes the input before the same path is opened for writing, which
            // truncates it.
            std::ifstream in(path);
            doc = nlohmann::json::parse(in);
        }
        // Replaces the value at the pointer, or adds it if the object lacks that member. The value
        // is parsed as JSON, so "0" becomes a number and "[3, 2]" a list.
        doc[nlohmann::json::json_pointer(c.pointer)] = nlohmann::json::parse(c.value);
        std::ofstream(path, std::ios::binary) << doc.dump(1);
    }
};

TEST_P(ValidateBreakingContentTest, IsNamedWithFilePointerAndReason) {
    const BreakingCase& c = GetParam();
    Edit(c);
    std::string output;
    // The output is printed on a mismatch, since the exit code alone doesn't tell which problem
    // was found or missed.
    EXPECT_EQ(Validate(output), c.code) << output;
    EXPECT_NE(output.find(std::string(c.line) + "\n"), std::string::npos) << output;
}

// The level's only collider has size zero, so its geometry spans 0 x 0 and doesn't fill a single
// navigation cell.
constexpr const char* kZeroBoxLevel = R"({ "$id": "templates/levels/Level_0", "$type": "Template", "name": "Level_0",
  "root": { "id": "level", "name": "Level_0", "children": [
    { "id": "ground", "name": "Ground", "layer": "Static",
      "components": [ { "type": "BoxCollider", "fields": { "size": [0, 0, 0] } } ] } ] } })";

// Both states send "Go", so those transitions can fire. "Og" has no sender, so only the second
// transition of "S", index 1, is warned about.
constexpr const char* kUnsentEventMachine = R"({ "$id": "fsm/Typo", "$type": "StateMachineAsset", "name": "Typo",
  "start": "S", "states": [
    { "name": "S", "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Go", "delay": 1 } } ],
      "transitions": [ { "event": "Go", "to": "T" }, { "event": "Og", "to": "T" } ] },
    { "name": "T", "actions": [ { "type": "SendEventAction", "fields": { "sendEvent": "Go", "delay": 1 } } ],
      "transitions": [ { "event": "Go", "to": "S" } ] } ] })";

// The state has no action that could wait, so FINISHED leads straight back into it. It is still
// well formed, hence a warning and exit code 0.
constexpr const char* kFinishedLoopMachine = R"({ "$id": "fsm/Spin", "$type": "StateMachineAsset", "name": "Spin",
  "start": "S", "states": [ { "name": "S", "transitions": [ { "event": "FINISHED", "to": "S" } ] } ] })";

// Many expected lines quote values of the bundled content, such as the single target type of
// Mission_0 or the cellSize 0.16666667, so changing that content means updating them. The two cap
// cases also depend on level size: at cellSize 0.01 the grid is 6100 x 6100 = 37,210,000 cells,
// over the cap of 4,000,000. "ShotGapAndCooldownBothZero" sets both to 0 because one value above 0
// is enough.
INSTANTIATE_TEST_SUITE_P(
    Breaking, ValidateBreakingContentTest,
    ::testing::Values(
        BreakingCase{"TargetCountZero", "data/missions/Mission_0.asset.json", "/fields/TargetCounts/0", "0", 1,
                     "data/missions/Mission_0.asset.json: /fields/TargetCounts/0: a target count must be 1 or more, "
                     "got 0"},
        BreakingCase{"TargetCountLowestInt", "data/missions/Mission_0.asset.json", "/fields/TargetCounts/0",
                     "-2147483648", 1,
                     "data/missions/Mission_0.asset.json: /fields/TargetCounts/0: a target count must be 1 or more, "
                     "got -2147483648"},
        BreakingCase{"TargetListsOfUnequalLength", "data/missions/Mission_0.asset.json", "/fields/TargetCounts",
                     "[3, 2]", 1,
                     "data/missions/Mission_0.asset.json: /fields/TargetCounts: TargetCounts has 2 entries and "
                     "_targetTypes has 1: one count per target type"},
        BreakingCase{"DungeonLevelIdOffItsPosition", "data/dungeons/Dungeon_0.asset.json",
                     "/fields/_dungeonLevels/1/LevelID", "5", 1,
                     "data/dungeons/Dungeon_0.asset.json: /fields/_dungeonLevels/1/LevelID: a dungeon level's LevelID "
                     "must be its position 1, got 5"},
        BreakingCase{"NegativeShotGap", "data/items/PistolItem.asset.json", "/attributes/ShotGap/float", "-0.3", 1,
                     "data/items/PistolItem.asset.json: /attributes/ShotGap/float: a time between shots can't be "
                     "negative, got -0.3"},
        BreakingCase{"NegativeCooldown", "data/items/PistolItem.asset.json", "/attributes/Cooldown/float", "-1", 1,
                     "data/items/PistolItem.asset.json: /attributes/Cooldown/float: a time between shots can't be "
                     "negative, got -1"},
        BreakingCase{"ShotGapAndCooldownBothZero", "data/items/ShotgunItem.asset.json", "/attributes",
                     R"({"ShotGap": {"float": 0}, "Cooldown": {"float": 0}, "FractionsCount": {"int": 5}})", 1,
                     "data/items/ShotgunItem.asset.json: /attributes/ShotGap/float: a shooting weapon needs a "
                     "ShotGap or a Cooldown above 0, and both are 0"},
        BreakingCase{"PopupTemplateWithoutPopupUI", "data/popups/TutorialKickPopup.asset.json",
                     "/fields/_popupAsset", R"({"$ref": "templates/levels/Level_0"})", 1,
                     "data/popups/TutorialKickPopup.asset.json: /fields/_popupAsset: the popup template "
                     "\"templates/levels/Level_0\" has no PopupUI on its root"},
        BreakingCase{"NumberOverflow", "data/missions/Mission_0.asset.json", "",
                     "{ \"$id\": \"data/missions/Mission_0\", \"$type\": \"MissionInfo\",\n"
                     "  \"fields\": { \"TargetCounts\": [ 3, 1e999 ] } }",
                     1,
                     "data/missions/Mission_0.asset.json: /fields/TargetCounts/1: number overflow at line 2, column 36: "
                     "1e999 is too large for a number"},
        BreakingCase{"NavigationOverALevelWithoutExtent", "templates/levels/Level_0.template.json", "", kZeroBoxLevel,
                     1,
                     "templates/levels/Level_0.template.json: /root: the navigation grid over this level with "
                     "cellSize 0.16666667 (scenes/Game.scene.json: /objects/0/components/0, for "
                     "data/missions/Mission_0.asset.json) is refused: the level geometry spans 0 x 0 across the "
                     "ground, less than one cell of 0.16666667"},
        BreakingCase{"NavigationCellsPastTheCap", "scenes/Game.scene.json", "/objects/0/components/0/fields/cellSize",
                     "0.01", 1,
                     "templates/levels/Level_0.template.json: /root: the navigation grid over this level with "
                     "cellSize 0.01 (scenes/Game.scene.json: /objects/0/components/0, for "
                     "data/missions/Mission_0.asset.json) is refused: a grid of 6100 x 6100 cells passes the cap of "
                     "4000000 cells; raise cellSize or shrink the level geometry"},
        BreakingCase{"DungeonNavigationCellsPastTheCap", "scenes/DungeonScene.scene.json",
                     "/objects/0/components/0/fields/cellSize", "0.01", 1,
                     "templates/levels/Dungeon_0_Boss.template.json: /root: the navigation grid over this level with "
                     "cellSize 0.01 (scenes/DungeonScene.scene.json: /objects/0/components/0, for "
                     "data/dungeons/Dungeon_0.asset.json) is refused: a grid of 6100 x 6100 cells passes the cap of "
                     "4000000 cells; raise cellSize or shrink the level geometry"},
        BreakingCase{"SoftRewardPastTheCap", "data/missions/Mission_0.asset.json", "/fields/SoftCurrencyReward",
                     "2000000000", 1,
                     "data/missions/Mission_0.asset.json: /fields/SoftCurrencyReward: a soft reward is spread over "
                     "the enemies one unit at a time: at most 10000, got 2000000000"},
        BreakingCase{"TransitionOnAnEventNothingSends", "fsm/Typo.fsm.json", "", kUnsentEventMachine, 0,
                     "warning: fsm/Typo.fsm.json: /states/0/transitions/1/event: no action, noise notifier or scene "
                     "event sends the event \"Og\""},
        BreakingCase{"FinishedBackToItsOwnStateWithoutAWait", "fsm/Spin.fsm.json", "", kFinishedLoopMachine, 0,
                     "warning: fsm/Spin.fsm.json: /states/0/transitions/0/event: a FINISHED transition back to its "
                     "own state, and no action of the state waits: the state re-enters at once, every frame, until "
                     "the machine is stopped"}),
    [](const ::testing::TestParamInfo<BreakingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Korvane::Testing

namespace Korvane::Testing {
namespace {

// Adds nothing to the fixture; it gives the dialogue checks a suite name of their own.
class ValidateDialoguesTest : public ValidateMachinesTest {};

TEST_F(ValidateDialoguesTest, AnEventNoMarkerOfItsLineNamesIsWarnedAndTheBundledDialoguesAreClean) {
    std::string output;
    // The untouched content has to pass first, so that whatever the second run reports about
    // "Checked" comes from the files written below.
    ASSERT_EQ(Validate(output), 0) << output;
    // Warnings don't change the exit code, so the bundled dialogues are checked by searching for
    // their path.
    EXPECT_EQ(output.find("data/dialogues/"), std::string::npos) << output;

    // Creates the missing parents too; a stream opened in a directory that doesn't exist would
    // write nothing, and no error would show.
    std::filesystem::create_directories(dir / "loc/en");
    // The line's text holds one marker, "wave", which is what the two events below are compared
    // with.
    std::ofstream(dir / "loc/en/Checks.strings.json") << R"({ "$id": "loc/en/Checks", "$type": "StringTable",
      "name": "Checks", "language": "en", "entries": { "Line": "Hello <?wave>there" } })";
    // The first event names that marker, the second names "bow", which the text lacks. Waiting for
    // input while not being skippable sets up the other warning.
    std::ofstream(dir / "data/dialogues/Checked.asset.json") << R"({ "$id": "data/dialogues/Checked",
      "$type": "Dialogue", "name": "Checked", "fields": { "_skipable": false, "_waitForInput": true,
      "_dialogueEntities": [ { "LocalizedText": { "table": "Checks", "entry": "Line" }, "DialogueEvents": [
        { "EventName": "wave", "EventMessage": 71, "Args": "" },
        { "EventName": "bow", "EventMessage": 71, "Args": "" } ] } ] } })";
    EXPECT_EQ(Validate(output), 0) << "warnings do not fail the check\n" << output;
    // Index 1 is the "bow" event, and "Checks/Line" joins the table and the entry the dialogue
    // refers to.
    EXPECT_NE(output.find("warning: data/dialogues/Checked.asset.json: /fields/_dialogueEntities/0/DialogueEvents/1/"
                          "EventName: no marker \"<?bow>\" in the line's text (Checks/Line), so the event never "
                          "fires\n"),
              std::string::npos)
        << output;
    // The first event matches its marker, so the report must not mention index 0 at all.
    EXPECT_EQ(output.find("DialogueEvents/0/EventName"), std::string::npos) << "<?wave> is in the line";
    EXPECT_NE(output.find("warning: data/dialogues/Checked.asset.json: /fields/_waitForInput: the dialogue waits for "
                          "a tap but is not skippable"),
              std::string::npos)
        << output;
}

}  // namespace
}  // namespace Korvane::Testing
