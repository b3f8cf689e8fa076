/*
 * Checks the save key texts and the progress rules in Helpers by comparing literal keys, amounts
 * and log lines with what ends up in SaveStore. A typical test writes its JSON tables, mounts the
 * content, seeds some saved values, calls Helpers and reads the store back. ProgressTest supplies
 * the level table and DailyRewardsTest builds on it with a calendar and a claim history. Saved
 * values carry over between calls inside one test, so later expectations often depend on earlier
 * steps.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "game_data/name_constants.h"
#include "platform/reflect/type_info.h"
#include "platform/loc/string_tables.h"
#include "platform/save/save_store.h"
#include "toolkit/utils/internet_time.h"
#include "tests/game_data/game_data_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;
using Scripts::Utils::Helpers;

// ---- key texts: the stored format, odd forms included ----
TEST(GameValuesKeysTest, KeyTextsAndSuffixRules) {
    struct Case {
        std::string built;
        std::string expected;
    };
    // Plain, indexed and named keys join their parts with nothing between, so -1 keeps its minus
    // sign and "Boss Root" its space. Dungeon and day keys put an underscore before each added
    // part. Changing either form would leave values already saved under the old text unfound.
    const std::vector<Case> cases = {
        {GameValuesKeys::Key(GameValues::SoftCurrency), "SoftCurrency"},
        {GameValuesKeys::Key(GameValues::IsSFXEnabled), "IsSFXEnabled"},
        {GameValuesKeys::Key(GameValues::IsComingSoonPopupShowed), "IsComingSoonPopupShowed"},
        {GameValuesKeys::Key(GameValues::IsLevelCompleted, 3), "IsLevelCompleted3"},                 // B
        {GameValuesKeys::Key(GameValues::IsLevelCompleted, -1), "IsLevelCompleted-1"},               // B
        {GameValuesKeys::Key(GameValues::SelectedWeapon, 0), "SelectedWeapon0"},                     // B
        {GameValuesKeys::Key(GameValues::IsHeroPurchased, "Duduv"), "IsHeroPurchasedDuduv"},         // C
        {GameValuesKeys::Key(GameValues::IsBossWasCompleted, "Boss Root"), "IsBossWasCompletedBoss Root"},  // C
        {GameValuesKeys::ChestKey(1, 12), "IsChestWasOpened112"},                                    // D
        {GameValuesKeys::ChestKey(11, 2), "IsChestWasOpened112"},  // D: the two chests share one key
        {GameValuesKeys::DungeonLevelKey(GameValues::IsDungeonLevelCompleted, "Crypt", 1),
         "IsDungeonLevelCompleted_Crypt_1"},                                                         // E
        {GameValuesKeys::DungeonKey(GameValues::LastOpenedDungeonLevelID, "Crypt"),
         "LastOpenedDungeonLevelID_Crypt"},                                                          // F
        {GameValuesKeys::DayKey(0), "IsDailyRewardClaimed_0"},                                       // G
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

// A designer picks a save key, a balance table or a reward kind as an asset, by these type names.
TEST(GameValuesKeysTest, TheGameDataNameConstantsAreRegisteredUnderTheirContentNames) {
    for (const char* name : {"NameConstantsRewardType", "ConstantsFile", "ConstantsGameValues"}) {
        const Platform::TypeInfo* info = Platform::TypeRegistry::Find(name);
        // Stops the test at the first missing name, because the next checks dereference info.
        ASSERT_NE(info, nullptr) << name;
        EXPECT_TRUE(info->IsA("NotUnloadableDataAsset")) << name;
        EXPECT_NE(info->FindField("_value"), nullptr) << name;
    }
}

TEST(GameValuesKeysTest, NumbersAreStoredAndGapsStayUnnamed) {
    EXPECT_EQ(static_cast<int>(GameValues::IsHeroPurchased), 7);
    EXPECT_EQ(static_cast<int>(GameValues::IsWeaponPurchased), 12);
    EXPECT_EQ(static_cast<int>(GameValues::IsInAppReviewWasLaunched), 26);
    EXPECT_EQ(static_cast<int>(GameValues::IsWeaponChangeTutorialCompleted), 34);
    // Together with the five gaps below this makes 35 numbers, which fits a range of 0 to 34. A
    // new member that reused a gap would fail both this count and the check below.
    EXPECT_EQ(EnumMembers<GameValues>().size(), 30u);
    for (int unused : {8, 9, 10, 11, 25}) EXPECT_FALSE(IsDefined(static_cast<GameValues>(unused))) << unused;
    GameValues parsed{};
    ASSERT_TRUE(TryParse("LastOpenedLevelID", parsed));
    EXPECT_EQ(parsed, GameValues::LastOpenedLevelID);
}

// ---- experience and level ----
class ProgressTest : public GameDataTest {
protected:
    // ExpToNextLevel is compared with the whole experience total, not with what was earned since
    // the last level: 249 is still level 2 and 250 is level 3. The last row has no level after it,
    // so 1000 stays at level 3 although it passes 450.
    void WriteLevels() {
        WriteTable("PlayerLevels", nlohmann::json::parse(R"([
            {"LevelNum": 1, "ExpToNextLevel": 100, "RewardSoft": 10, "RewardHard": 1},
            {"LevelNum": 2, "ExpToNextLevel": 250, "RewardSoft": 20, "RewardHard": 2},
            {"LevelNum": 3, "ExpToNextLevel": 450, "RewardSoft": 40, "RewardHard": 4}])"));
    }
    // Callers mostly pass -1 as the default, which tells a key that was never written from a
    // stored 0.
    static int Int(GameValues key, int def) { return SaveStore::LoadInt(GameValuesKeys::Key(key), def); }
};

TEST_F(ProgressTest, PlayerLevelOfAnExperienceTotal) {
    WriteLevels();
    Mount();
    for (auto [exp, level] : std::vector<std::pair<int, int>>{{-5, 1}, {0, 1}, {99, 1}, {100, 2}, {249, 2}, {250, 3}, {1000, 3}})
        EXPECT_EQ(Helpers::GetCurrentPlayerLevel(exp), level) << "exp " << exp;
}

TEST_F(ProgressTest, AMissingLevelTableGivesLevelOneAndIsLoggedOnce) {
    Mount();
    EXPECT_EQ(Helpers::GetCurrentPlayerLevel(5000), 1);
    EXPECT_EQ(Helpers::GetCurrentPlayerLevel(0), 1);
    // Two lookups came before this, so a count of 1 shows that the second did not log the missing
    // table again.
    EXPECT_EQ(log->CountOf("[TablesContainer]: Failed to load table, read as empty | name = PlayerLevels | "
                           "reason = no text asset with that address"),
              1);
}

TEST_F(ProgressTest, GainingSeveralLevelsPaysEveryGainedRowInOneAddition) {
    WriteLevels();
    Mount();
    EXPECT_TRUE(SaveStore::SaveInt("SoftCurrency", 5));
    Helpers::SaveExpPointsAndLevel(300);  // level 1 -> 3: rows 1 and 2
    EXPECT_EQ(Int(GameValues::ExpPoints, -1), 300);
    EXPECT_EQ(Int(GameValues::PlayerLevel, -1), 3);
    // Rows count from 0, so rows 1 and 2 are levels 2 and 3. They add 20 + 40 to the 5 already
    // saved, and 2 + 4 to a hard currency that had no key. The 10 of level 1 is not paid.
    EXPECT_EQ(Int(GameValues::SoftCurrency, -1), 5 + 20 + 40);
    EXPECT_EQ(Int(GameValues::HardCurrency, -1), 2 + 4);

    Helpers::SaveExpPointsAndLevel(320);  // same level: nothing paid
    Helpers::SaveExpPointsAndLevel(50);   // lower level: stored, nothing paid
    EXPECT_EQ(Int(GameValues::PlayerLevel, -1), 1);
    EXPECT_EQ(Int(GameValues::SoftCurrency, -1), 65);
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(ProgressTest, LevelAndRewardsAreWrittenTogetherOrNotAtAll) {
    WriteLevels();
    Mount();
    // Returning false makes the write fail before the new file replaces the old one. The hook has
    // to be cleared again before the second save below, or that one would fail too.
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });  // a crash at the write
    Helpers::SaveExpPointsAndLevel(300);
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    // Drops the values held in memory, so the reads below show what reached the disk.
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(Int(GameValues::ExpPoints, -1), -1);
    EXPECT_EQ(Int(GameValues::PlayerLevel, -1), -1);
    EXPECT_EQ(Int(GameValues::SoftCurrency, -1), -1);
    Helpers::SaveExpPointsAndLevel(300);  // the next session pays the level-up it never saw
    EXPECT_EQ(Int(GameValues::SoftCurrency, -1), 60);
}

TEST_F(ProgressTest, AMissingRewardRowIsLoggedNotReadPastTheEnd) {
    WriteTable("PlayerLevels", nlohmann::json::parse(R"([{"LevelNum": 1, "ExpToNextLevel": 10, "RewardSoft": 1},
        {"LevelNum": 5, "ExpToNextLevel": 20, "RewardSoft": 2}])"));
    Mount();
    Helpers::SaveExpPointsAndLevel(20);  // level 1 -> 5 needs rows 1 to 4; only row 1 exists
    // The level comes from LevelNum, while rewards are looked up by row index. Gaining levels 2 to
    // 5 asks for indexes 1 to 4; index 1 pays its 2 and index 2 is the first one missing. The
    // level is stored even though rewards are missing.
    EXPECT_EQ(Int(GameValues::PlayerLevel, -1), 5);
    EXPECT_EQ(Int(GameValues::SoftCurrency, -1), 2);
    EXPECT_TRUE(log->ContainsSubstring("[Helpers]: The PlayerLevels table has no row for a gained level | index = 2"));
}

TEST_F(ProgressTest, CurrencySumsSaturateInsteadOfWrapping) {
    WriteLevels();
    Mount();
    EXPECT_TRUE(SaveStore::SaveInt("SoftCurrency", std::numeric_limits<int>::max() - 1));
    // Reaches level 2, whose reward of 20 would carry the balance 19 past the largest int.
    Helpers::SaveExpPointsAndLevel(100);
    EXPECT_EQ(Int(GameValues::SoftCurrency, 0), std::numeric_limits<int>::max());
}

// ---- daily rewards ----
constexpr std::int64_t kClaim = 1'700'000'000;

class DailyRewardsTest : public ProgressTest {
protected:
    // Also mounts the content, so a test calls it once and before it uses the calendar. DayID
    // counts from 0.
    void WriteCalendar(int days) {
        nlohmann::json rows = nlohmann::json::array();
        for (int i = 0; i < days; ++i) rows.push_back({{"DayID", i}, {"RewardType", "Soft"}, {"RewardTypeID", 1}, {"Reward", 50}});
        WriteTable("DailyRewards", rows);
        Mount();
    }
    // Builds the state left after nextDay claims: Claimed(3, t) marks days 0, 1 and 2, makes day 3
    // the current one and sets the last claim to t. Calling it again overwrites the day and the
    // time.
    static void Claimed(int nextDay, std::int64_t at) {
        for (int d = 0; d < nextDay; ++d) Helpers::SetDailyRewardClaimed(d, true);
        EXPECT_TRUE(SaveStore::SaveInt("CurrentDailyRewardDayID", nextDay));
        EXPECT_TRUE(SaveStore::SaveLong("DailyRewardsClaimTime", at));
    }
};

TEST_F(DailyRewardsTest, WaitingTimeIsZeroBeforeTheFirstClaimAndNegativeOnceTheDayHasPassed) {
    WriteCalendar(7);
    EXPECT_EQ(Helpers::DailyRewardWaitingTimeLeft(kClaim), 0);
    Claimed(1, kClaim);
    // The wait is the claim time plus 86,400 minus now. After 3,600 seconds 82,800 remain; after
    // 90,000 the result is -3,600, as it is not cut off at zero.
    EXPECT_EQ(Helpers::DailyRewardWaitingTimeLeft(kClaim + 3600), 86'400 - 3600);
    EXPECT_EQ(Helpers::DailyRewardWaitingTimeLeft(kClaim + 90'000), -3600);
}

// A claim time at either 64-bit limit (an edited save) overflowed the sum; the sums hold at the limits now.
TEST_F(DailyRewardsTest, ClaimTimesAtTheLimitsSaturateTheWaitingTime) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    WriteCalendar(7);
    Claimed(1, kMax);
    // Adding a day to kMax stays at kMax, and only then is the current time taken off.
    EXPECT_EQ(Helpers::DailyRewardWaitingTimeLeft(kClaim), kMax - kClaim);
    Helpers::CheckDailyRewardsAvailability(kClaim);
    EXPECT_EQ(SaveStore::LoadInt("CurrentDailyRewardDayID", -1), 1) << "a claim in the far future never resets";
    // Puts the current day back to 1, so the 0 expected below can only come from the reset. The
    // distance from kMin to kMax does not fit in 64 bits, which is why the wait is held at kMin.
    Claimed(1, kMin);
    EXPECT_EQ(Helpers::DailyRewardWaitingTimeLeft(kMax), kMin);
    Helpers::CheckDailyRewardsAvailability(kMax);
    EXPECT_EQ(SaveStore::LoadInt("CurrentDailyRewardDayID", -1), 0);
}

TEST_F(DailyRewardsTest, StreakResetsAtFortyEightHoursWithoutAClaim) {
    struct Case {
        int day;
        std::int64_t elapsed;
        bool reset;
    };
    // 172,800 seconds are 48 hours, and the limit itself already resets. Day 7 of a 7-day calendar
    // means days 0 to 6 are all claimed, and such a finished calendar is kept however long ago the
    // last claim was.
    for (const Case& c : {Case{3, 172'799, false}, Case{3, 172'800, true}, Case{7, 1'000'000, false}}) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << " elapsed " << c.elapsed);
        // The cases share one engine and store, so only the first one writes and mounts the
        // calendar.
        if (!Content::IsMounted()) WriteCalendar(7);
        Claimed(c.day, kClaim);
        Helpers::CheckDailyRewardsAvailability(kClaim + c.elapsed);
        EXPECT_EQ(SaveStore::LoadInt("CurrentDailyRewardDayID", -1), c.reset ? 0 : c.day);
        EXPECT_EQ(SaveStore::LoadLong("DailyRewardsClaimTime", -1), c.reset ? 0 : kClaim);
        EXPECT_EQ(Helpers::IsDailyRewardClaimed(0), !c.reset);
        EXPECT_EQ(Helpers::IsDailyRewardClaimed(c.day - 1), !c.reset);
    }
}

TEST_F(DailyRewardsTest, TheResetReadsTheTrustedClock) {
    WriteCalendar(7);
    // The overload without a time reads this same clock. 200,000 seconds lie 27,200 past the
    // 48-hour limit, so the moments between the two reads cannot change the outcome.
    Claimed(2, Scripts::HelpfulScripts::Utils::InternetTime::UnixSecondsNow() - 200'000);
    Helpers::CheckDailyRewardsAvailability();
    EXPECT_EQ(SaveStore::LoadInt("CurrentDailyRewardDayID", -1), 0);
    EXPECT_FALSE(Helpers::IsDailyRewardClaimed(1));
}

// ---- heroes and weapons ----
TEST_F(ProgressTest, FreeHeroesAndWeaponsOpenAndOnlyThose) {
    // currency 0 is no offer; price 0 in a currency is free
    WriteTable("HeroPrices", PriceRows({{0, 0, "Zero"}, {2, 0, "FreeSoft"}, {3, 0, "FreeAds"}, {1, 50, "Paid"}}));
    WriteTable("WeaponPrices", PriceRows({{1, 0, "Pistol"}, {2, 10, "Fan"}}));
    StartWithCatalogues(4, 2, 1);
    Helpers::OpenFreeHeroesAndWeapons();
    std::vector<std::string> heroes;
    for (auto* hero : Helpers::GetListOfOpenedHeroes()) heroes.push_back(hero->HeroName);
    EXPECT_EQ(heroes, (std::vector<std::string>{"FreeSoft", "FreeAds"}));
    EXPECT_TRUE(SaveStore::LoadBool("IsHeroPurchasedFreeSoft", false));
    EXPECT_TRUE(SaveStore::LoadBool("IsWeaponPurchasedPistol", false));
    // Looks for the key itself, since LoadBool with a false default could not tell a stored false
    // from no entry.
    EXPECT_FALSE(SaveStore::KeyExists("IsWeaponPurchasedFan"));
}

TEST_F(ProgressTest, AWeaponIsInTheLoadoutOnlyAsThatVeryAsset) {
    WriteTable("WeaponPrices", PriceRows({{1, 0, "Same"}, {1, 0, "Same"}, {1, 0, "Same"}}));
    auto& container = StartWithCatalogues();
    const auto& weapons = container.WeaponInfos()->WeaponsInfos();
    // This is the only weapon the test places; weapons[0] has to be in the loadout from the start.
    // All three share a name, so a comparison by name would wrongly accept weapons[2].
    container.PlayerInfo()->SetWeaponInfo(2, weapons[1].Get());
    EXPECT_TRUE(Helpers::IsWeaponInInventory(*weapons[0]));
    EXPECT_TRUE(Helpers::IsWeaponInInventory(*weapons[1]));
    EXPECT_FALSE(Helpers::IsWeaponInInventory(*weapons[2])) << "an equal name is not the same weapon";
}

TEST_F(ProgressTest, DungeonKeysUseTheNameInTheCurrentLanguage) {
    engine().Subsystem<StringTables>().AddTable("en", "UI", {{"Dungeon_0", "Crypt"}});
    engine().Subsystem<StringTables>().AddTable("de", "UI", {{"Dungeon_0", "Gruft"}});
    Write("data/Crypt.asset.json", R"({"$id": "data/Crypt", "$type": "DungeonInfo", "fields": {
        "_dungeonName": {"table": "UI", "entry": "Dungeon_0"}, "_dungeonLevels": [{"LevelID": 0}, {"LevelID": 1}]}})");
    Mount();
    auto* crypt = dynamic_cast<Scripts::DataAssets::DungeonInfo*>(Content::LoadAsset("data/Crypt"));
    ASSERT_NE(crypt, nullptr);
    Helpers::SetDungeonLevelCompleted(*crypt, crypt->DungeonLevels()[1], true);
    // Uses level 1 because 0 is what a missing entry reads as, which the last check relies on.
    Helpers::SetDungeonCurrentLevel(*crypt, crypt->DungeonLevels()[1]);
    EXPECT_TRUE(SaveStore::LoadBool("IsDungeonLevelCompleted_Crypt_1", false));
    EXPECT_EQ(Helpers::GetLastOpenedDungeonLevelID(*crypt), 1);
    // The key is built from the translated name on every call. After the switch the lookup asks
    // for a key with "Gruft" in it, finds nothing and falls back to false and 0, while the entries
    // under "Crypt" stay in the store.
    Localization::SetLanguage("de");
    EXPECT_FALSE(Helpers::IsDungeonLevelCompleted(*crypt, crypt->DungeonLevels()[1])) << "kept under the English name";
    EXPECT_EQ(Helpers::GetLastOpenedDungeonLevelID(*crypt), 0);
}

}  // namespace
}  // namespace Korvane::Testing
