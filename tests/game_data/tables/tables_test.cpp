/*
 * Tests how TablesContainer loads the enciphered JSON tables, what it does with broken ones, and
 * how the project settings affect it. Each test writes table texts, mounts the content and reads a
 * table through its accessor, which loads on first use and keeps the result. A table that cannot
 * be used reads as empty and logs one line with its name and the reason. The derived fixtures
 * change the engine settings in Configure, before the engine reads them.
 */
#include <string>

#include "game_data/tables_container.h"
#include "platform/assets/assets.h"
#include "platform/assets/text_asset.h"
#include "tests/game_data/game_data_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::Game::TablesContainer;

class TablesTest : public GameDataTest {
protected:
    // Builds the complete log line, so a count of it covers table name and reason together.
    static std::string Failed(const std::string& name, const std::string& reason) {
        return "[TablesContainer]: Failed to load table, read as empty | name = " + name + " | reason = " + reason;
    }
};

TEST_F(TablesTest, AnEncipheredTableIsReadOnceAndMissingMembersKeepDefaults) {
    // The second row leaves members out and has a null Reward, which reads as the default 0. The
    // unknown member "Extra" in the first row does not fail the table.
    WriteTable("DailyRewards", nlohmann::json::parse(
                                   R"([{"DayID": 0, "RewardType": "Hero", "RewardTypeID": 4, "Reward": 2, "Extra": 1},
                                       {"DayID": 1, "Reward": null}])"));
    Mount();
    const auto& first = TablesContainer::DailyRewards();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].RewardType, "Hero");
    EXPECT_EQ(first[0].RewardTypeID, 4);
    EXPECT_EQ(first[1].Reward, 0);
    // Compares addresses, not contents: a second load with equal rows would still fail.
    EXPECT_EQ(&TablesContainer::DailyRewards(), &first) << "the same cached array";
    EXPECT_EQ(Assets::ShareCount("tables/DailyRewards", typeid(TextAsset)), 1) << "loaded once";
}

TEST_F(TablesTest, BadTablesAreLoggedOnceByNameAndReadAsEmpty) {
    WriteTableText("GameLevels", Encipher(R"({"not": "an array"})"));
    std::string tampered = Encipher(R"([{"LevelNum": 1}])");
    // Picks whichever of two letters is not already there, so the text is certain to change.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    WriteTableText("PlayerLevels", tampered);
    WriteTableText("HeroPrices", R"([{"Name": "Plain"}])");
    WriteTableText("WeaponPrices", Encipher(R"([{"Name": 5}])"));
    Mount();
    // The second pass shows that a failure is kept too: the tables stay empty and each count below
    // is still 1.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(TablesContainer::GameLevels().empty());
        EXPECT_TRUE(TablesContainer::PlayerLevels().empty());
        EXPECT_TRUE(TablesContainer::HeroPrices().empty());
        EXPECT_TRUE(TablesContainer::WeaponPrices().empty());
        // No test data is written for this table, which covers the case of an absent asset.
        EXPECT_TRUE(TablesContainer::DailyRewards().empty());
    }
    EXPECT_EQ(log->CountOf(Failed("GameLevels", "not a JSON array of rows")), 1);
    EXPECT_EQ(log->CountOf(Failed("PlayerLevels", "could not be deciphered")), 1);
    EXPECT_EQ(log->CountOf(Failed("HeroPrices", "plain text, and saveStore.allowPlainTables is off")), 1);
    EXPECT_EQ(log->CountOf(Failed("DailyRewards", "no text asset with that address")), 1);
    // The record reader names the row and the member.
    EXPECT_EQ(log->CountOf(Failed("WeaponPrices", "WeaponPrices: /0/Name: expected a string, got 5")), 1);
}

// 1e10 as an int member was undefined behaviour in the conversion; the table is refused by name instead.
TEST_F(TablesTest, ANumberBeyondItsMemberFailsTheTableByName) {
    WriteTable("DailyRewards", nlohmann::json::parse(R"([{"DayID": 0, "Reward": 1e10}])"));
    // 2147483648 is one more than a 32-bit int can hold. The other value is written as 1e10, a
    // floating-point number, which is why its message ends in ".0".
    WriteTable("GameLevels", nlohmann::json::parse(R"([{"LevelID": 0, "SoftReward": 2147483648}])"));
    Mount();
    EXPECT_TRUE(TablesContainer::DailyRewards().empty());
    EXPECT_TRUE(TablesContainer::GameLevels().empty());
    EXPECT_EQ(log->CountOf(Failed("DailyRewards", "DailyRewards: /0/Reward: integer out of range, got 10000000000.0")), 1);
    EXPECT_EQ(log->CountOf(Failed("GameLevels", "GameLevels: /0/SoftReward: integer out of range, got 2147483648")), 1);
}

class PlainTablesTest : public TablesTest {
protected:
    void Configure(EngineConfig& config) override {
        // The base settings come first, so that this one switch is added to them.
        TablesTest::Configure(config);
        config.settings.raw["saveStore"]["allowPlainTables"] = true;
    }
};

// The same kind of unenciphered text is refused in BadTablesAreLoggedOnceByNameAndReadAsEmpty,
// where the switch is off.
TEST_F(PlainTablesTest, PlainTextIsAcceptedOnlyWhenTheSettingAllowsIt) {
    WriteTableText("HeroPrices", R"([{"Name": "Plain", "CurrencyTypeID": 2}])");
    Mount();
    // Asserted because the next line indexes the first row.
    ASSERT_EQ(TablesContainer::HeroPrices().size(), 1u);
    EXPECT_EQ(TablesContainer::HeroPrices()[0].Name, "Plain");
}

class WrongKeyTest : public TablesTest {
protected:
    void Configure(EngineConfig& config) override {
        config.settings.raw["saveStore"]["keyHex"] = std::string(64, 'f');
    }
};

// The table itself is well formed, but it is enciphered with another key than the one set here. If
// the loader ignored the setting, the row would load and the test would fail.
TEST_F(WrongKeyTest, TheKeyComesFromProjectSettings) {
    WriteTable("GameLevels", nlohmann::json::parse(R"([{"LevelID": 0}])"));
    Mount();
    EXPECT_TRUE(TablesContainer::GameLevels().empty());
    EXPECT_EQ(log->CountOf(Failed("GameLevels", "could not be deciphered")), 1);
}

}  // namespace
}  // namespace Korvane::Testing
