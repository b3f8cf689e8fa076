/*
 * Checks how project.json becomes a ProjectSettings, and that a wrong value costs one error and
 * leaves the default in place. The table test writes each row's text to the content root, loads
 * it, and compares the single issue with the expected line and the settings with a default-made
 * object. A second test loads one file that sets every section and checks the converted values.
 * The last one uses no file: it puts a wrong value into the engine configuration and looks for the
 * same error text in the captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

struct WrongSetting {
    const char* name;
    const char* file;   // project.json as written
    const char* error;  // the one error line it must give
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WrongSetting. Without it, a failing row would be printed as raw bytes instead of its name.
void PrintTo(const WrongSetting& c, std::ostream* os) { *os << c.name; }

class WrongSettingTest : public ContentTest, public ::testing::WithParamInterface<WrongSetting> {};

TEST_P(WrongSettingTest, IsOneErrorNamingFilePointerAndValueAndKeepsTheDefault) {
    Write("project.json", GetParam().file);
    ProjectSettings settings;
    std::vector<ContentIssue> issues;
    // Starts from a default-made object, so whatever the loader leaves alone still has its default
    // when it is compared below.
    EXPECT_FALSE(Content::LoadProjectSettings(root, settings, &issues));
    // An ASSERT, because the next line reads issues[0] and must not run on an empty list.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].text, GetParam().error);
    // Comparing with a fresh object instead of written-out numbers keeps the test right when a
    // default changes. Each row checks all of these fields, so an error in one section must not
    // disturb another.
    const ProjectSettings defaults;
    EXPECT_EQ(settings.physics.gravity, defaults.physics.gravity);
    EXPECT_EQ(settings.physics.queriesHitTriggers, defaults.physics.queriesHitTriggers);
    EXPECT_EQ(settings.saveStore.mainFile, defaults.saveStore.mainFile);
    EXPECT_EQ(settings.saveStore.allowPlainTables, defaults.saveStore.allowPlainTables);
    EXPECT_EQ(settings.localization.defaultLanguage, defaults.localization.defaultLanguage);
    EXPECT_EQ(settings.screen, defaults.screen);
    // Axes are optional, and unset is not the same as an empty list. The row with ["Horizontal",
    // 3] has one good name, yet the whole list must stay unset.
    EXPECT_FALSE(settings.axes.has_value());
}

// The pointer leads to the innermost wrong value: /physics/ignoreLayerPairs/0/1 is the second
// layer of the first pair, while a pair of the wrong length is reported as a whole, at /0. Layer
// indexes run from 0 to 31, so 32 is the first one refused. The value after "got" is printed as
// compact JSON, which is why [0, -9.81] comes back without its space and strings keep their
// quotes. The name of a row becomes part of the test's name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    ProjectSettings, WrongSettingTest,
    ::testing::Values(
        WrongSetting{"GravityNotAnArray", R"({"physics": {"gravity": "down"}})",
                     "project.json: /physics/gravity: expected an array of 3 numbers, got \"down\""},
        WrongSetting{"GravityOfTwoNumbers", R"({"physics": {"gravity": [0, -9.81]}})",
                     "project.json: /physics/gravity: expected an array of 3 numbers, got [0,-9.81]"},
        WrongSetting{"PhysicsNotAnObject", R"({"physics": 5})", "project.json: /physics: expected an object, got 5"},
        WrongSetting{"TriggerHitsNotABool", R"({"physics": {"queriesHitTriggers": "yes"}})",
                     "project.json: /physics/queriesHitTriggers: expected true or false, got \"yes\""},
        WrongSetting{"IgnoredPairOfAnUnknownLayer", R"({"physics": {"ignoreLayerPairs": [["Default", "Nope"]]}})",
                     "project.json: /physics/ignoreLayerPairs/0/1: no layer named \"Nope\""},
        WrongSetting{"IgnoredPairOfOneLayer", R"({"physics": {"ignoreLayerPairs": [["Default"]]}})",
                     "project.json: /physics/ignoreLayerPairs/0: expected a pair of layers, got [\"Default\"]"},
        WrongSetting{"IgnoredPairOutOfRange", R"({"physics": {"ignoreLayerPairs": [[0, 32]]}})",
                     "project.json: /physics/ignoreLayerPairs/0/1: expected a layer name or a layer index 0-31, "
                     "got 32"},
        WrongSetting{"EmptyMainFile", R"({"saveStore": {"mainFile": ""}})",
                     "project.json: /saveStore/mainFile: expected a non-empty string, got \"\""},
        WrongSetting{"PlainTablesNotABool", R"({"saveStore": {"allowPlainTables": 1}})",
                     "project.json: /saveStore/allowPlainTables: expected true or false, got 1"},
        WrongSetting{"KeyNotAString", R"({"saveStore": {"keyHex": 12}})",
                     "project.json: /saveStore/keyHex: expected a string, got 12"},
        WrongSetting{"LanguageNotAString", R"({"localization": {"defaultLanguage": 7}})",
                     "project.json: /localization/defaultLanguage: expected a non-empty string, got 7"},
        WrongSetting{"ScreenOfZeroWidth", R"({"screen": [0, 100]})",
                     "project.json: /screen: expected a width and a height of at least 1, got [0,100]"},
        WrongSetting{"ScreenNotAnArray", R"({"screen": "big"})",
                     "project.json: /screen: expected an array of 2 numbers, got \"big\""},
        WrongSetting{"AxisNameNotAString", R"({"axes": ["Horizontal", 3]})",
                     "project.json: /axes/1: expected a string, got 3"}),
    [](const ::testing::TestParamInfo<WrongSetting>& info) { return std::string(info.param.name); });

TEST_F(ContentTest, ProjectSettingsFillEveryModulesTypedSection) {
    // The pairs show both ways to name a layer, by name and by index, and the names refer to the
    // "layers" list of this same file.
    Write("project.json", R"({"layers": ["Default", "Water", "Projectile"],
        "physics": {"gravity": [0, -10, 0], "queriesHitTriggers": false,
                    "ignoreLayerPairs": [["Projectile", "Water"], [0, 0]]},
        "saveStore": {"mainFile": "Progress", "extension": "", "keyHex": "ab", "allowPlainTables": true},
        "localization": {"defaultLanguage": "de", "defaultTable": "Menu"},
        "screen": [800, 600], "axes": ["Throttle"]})");
    ProjectSettings settings;
    ASSERT_TRUE(Content::LoadProjectSettings(root, settings));
    EXPECT_EQ(settings.physics.gravity, Vector3(0, -10, 0));
    EXPECT_FALSE(settings.physics.queriesHitTriggers);
    // A name turns into its place in "layers": Projectile is 2 and Water is 1, so the pair is {2,
    // 1}, in the order written and not sorted. [0, 0] is a layer paired with itself, which is
    // allowed.
    EXPECT_EQ(settings.physics.ignoreLayerPairs, (std::vector<std::array<int, 2>>{{2, 1}, {0, 0}}));
    EXPECT_EQ(settings.saveStore.mainFile, "Progress");
    EXPECT_EQ(settings.saveStore.extension, "");
    EXPECT_EQ(settings.saveStore.keyHex, "ab");
    EXPECT_TRUE(settings.saveStore.allowPlainTables);
    EXPECT_EQ(settings.localization.defaultLanguage, "de");
    EXPECT_EQ(settings.localization.defaultTable, "Menu");
    EXPECT_EQ(settings.screen, Vector2(800, 600));
    // Comparing an optional with a plain list is true only when it holds a value, so this also
    // checks that axes were set.
    EXPECT_EQ(settings.axes, (std::vector<std::string>{"Throttle"}));
}

// Settings written straight into the configuration (tools and tests do) go through the same reader.
class WrongSettingInConfigTest : public EngineTest {
protected:
    // Only the raw JSON is changed, not the typed gravity field, so the wrong value has to go
    // through the reader to have any effect.
    void Configure(EngineConfig& config) override { config.settings.raw["physics"]["gravity"] = "down"; }
};

TEST_F(WrongSettingInConfigTest, IsLoggedWhenTheEngineIsCreated) {
    std::vector<std::string> errors;
    // The log holds entries of other types too, so the errors are picked out first.
    for (const LogEntry& entry : Debug::CapturedEntries())
        if (entry.type == LogType::Error) errors.push_back(entry.message);
    EXPECT_THAT(errors,
                ::testing::Contains("project.json: /physics/gravity: expected an array of 3 numbers, got \"down\""));
    // The engine still comes up, with the default gravity in place of the wrong one.
    EXPECT_EQ(engine().Settings().physics.gravity, ProjectSettings{}.physics.gravity);
}

}  // namespace
}  // namespace Korvane::Testing
