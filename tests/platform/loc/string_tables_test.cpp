/*
 * Checks the localization lookup against a running engine configured with German as its language
 * and "Menu" as its default table. Tables enter either directly through AddTable or from JSON
 * files under a content directory, and are then read back through the static Localization calls.
 * The captured log is part of the expected result, since gaps and bad files must be reported there
 * in an exact form.
 */
#include "platform/loc/string_tables.h"

#include <fstream>

#include "tests/support/engine_test.h"

namespace Korvane::Platform {
namespace {

namespace fs = std::filesystem;

class StringTablesTest : public Testing::EngineTest {
protected:
    void Configure(EngineConfig& config) override {
        config.settings.raw["localization"] = {{"defaultLanguage", "de"}, {"defaultTable", "Menu"}};
    }
    StringTables& tables() { return engine().Subsystem<StringTables>(); }
};

TEST_F(StringTablesTest, LooksUpEntriesInTheSettingsLanguageAndDefaultTable) {
    tables().AddTable("de", "Menu", {{"Play", "Spielen"}});
    tables().AddTable("en", "Menu", {{"Play", "Play now"}});
    tables().AddTable("de", "Shop", {{"Buy", "Kaufen"}});
    EXPECT_EQ(Localization::CurrentLanguage(), "de");
    EXPECT_EQ(Localization::GetString("Play"), "Spielen");
    EXPECT_EQ(Localization::GetString(LocalizedString{"Shop", "Buy"}), "Kaufen");
    // An empty table name falls back to the default table, while an entirely empty reference gives
    // empty text. Neither may log, which the count at the end checks.
    EXPECT_EQ(Localization::GetString(LocalizedString{"", "Play"}), "Spielen");
    EXPECT_EQ(Localization::GetString(LocalizedString{}), "");

    int changes = 0;
    Localization::languageChanged().Add([&changes] { ++changes; });
    Localization::SetLanguage("en");
    // Selecting the language that is already current must not raise the event again, so two calls
    // give one change.
    Localization::SetLanguage("en");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Localization::GetString("Menu", "Play"), "Play now");
    EXPECT_EQ(log->CountErrors() + log->Count(LogType::Warning), 0);
}

// A gap shows its entry name on screen and is reported once, not once per frame that draws it.
TEST_F(StringTablesTest, AMissingEntryReturnsItsNameAndWarnsOnce) {
    tables().AddTable("de", "Menu", {{"Play", "Spielen"}});
    // Three passes over two lookups make six misses but only two warnings, so the same entry name
    // in another table is reported separately.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Localization::GetString("Menu", "Quit"), "Quit");
        EXPECT_EQ(Localization::GetString("NoTable", "Quit"), "Quit");
    }
    EXPECT_FALSE(Localization::HasEntry("Menu", "Quit"));
    EXPECT_EQ(log->Lines(LogType::Warning),
              (std::vector<std::string>{
                  "[Localization]: Missing entry, showing its name | table = Menu, entry = Quit, language = de",
                  "[Localization]: Missing entry, showing its name | table = NoTable, entry = Quit, language = de"}));
}

TEST_F(StringTablesTest, LoadsTableFilesAndReportsBadOnesWithTheirPointer) {
    const fs::path content = engine().SaveDir() / "content";
    auto write = [&content](const std::string& relative, const std::string& text) {
        fs::create_directories((content / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the loader reads it.
        std::ofstream(content / relative) << text;
    };
    write("loc/de/Menu.strings.json",
          R"({"$id": "loc/de/Menu", "$type": "StringTable", "name": "Menu", "language": "de",
              "entries": {"Play": "Spielen", "Quit": "Beenden"}})");
    write("loc/en/Menu.strings.json", R"({"$type": "StringTable", "entries": {"Play": "Play"}})");
    write("loc/de/Bad.strings.json", R"({"$type": "StringTable", "entries": {"Play": 5}})");
    // The text stops inside a key, so there is no document to point into and the reported pointer
    // is empty.
    write("loc/de/Broken.strings.json", R"({"$type": "StringTa)");
    write("loc/de/notes.txt", "ignored");

    // Only the two Menu files count as loaded; the text file is skipped without adding to the two
    // errors.
    EXPECT_EQ(tables().LoadFromDirectory(content), 2);
    EXPECT_EQ(Localization::GetString("Quit"), "Beenden");
    Localization::SetLanguage("en");
    EXPECT_EQ(Localization::GetString("Play"), "Play");  // name and language from the path when absent
    EXPECT_TRUE(log->ContainsSubstring("Bad.strings.json, pointer = /entries/Play, reason = expected a string"));
    EXPECT_TRUE(log->ContainsSubstring("Broken.strings.json, pointer = , reason = not a JSON object"));
    EXPECT_EQ(log->CountErrors(), 2);
}

}  // namespace
}  // namespace Korvane::Platform
