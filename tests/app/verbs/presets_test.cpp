// A test that hangs (a draw that never ends, a wait on a tween that never finishes) stalled the whole run until
// the CI job was killed. Every test preset gives each test a time-out, so a hang fails that one test.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/scratch_folder.h"

namespace Korvane::Testing {
namespace {

TEST(TestPresetsTest, EveryTestPresetGivesEachTestATimeOut) {
    std::ifstream in(SourceDir() / "CMakePresets.json");
    ASSERT_TRUE(in) << "CMakePresets.json not found under " << SourceDir();
    const nlohmann::json presets = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(presets.is_object());
    const nlohmann::json& tests = presets["testPresets"];
    ASSERT_TRUE(tests.is_array());
    ASSERT_FALSE(tests.empty());
    for (const nlohmann::json& preset : tests) {
        SCOPED_TRACE(preset.value("name", "?"));
        const nlohmann::json timeout = preset.value("/execution/timeout"_json_pointer, nlohmann::json());
        ASSERT_TRUE(timeout.is_number_integer());
        // Long enough for the slowest run of the whole game (the soak, under sanitizers on a busy machine),
        // short enough that a hang is over in minutes.
        EXPECT_GE(timeout.get<int>(), 60);
        EXPECT_LE(timeout.get<int>(), 600);
    }
}

}  // namespace
}  // namespace Korvane::Testing
