/*
 * Runs the daily-rewards calendar against a written table and a real save. StartCalendar() writes
 * the rows and starts the game, MakeRow() builds one day's widgets and feeds them that day's data,
 * and a claim goes through the view either by a tap or by OnRewardClaim(). Results are read back
 * from the save, from the effect objects that are active, from the popups shown and from the log.
 * The tests measure time from kNow, so they let hours pass by writing an earlier claim time to the
 * save.
 */
#include <string>
#include <vector>

#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "game_data/player_info.h"
#include "platform/save/save_store.h"
#include "tests/ui/shop/shop_fixture.h"
#include "ui/daily_rewards/daily_rewards.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::UI::DailyRewardsChecker;
using Scripts::UI::DailyRewardsItemModel;
using Scripts::UI::DailyRewardView;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;
using Scripts::Utils::Helpers;

// Rows: soft 12500 on day 0, then soft 10 + day, a hard reward on day 2, hero 1 on day 4, weapon 2 on day 5.
nlohmann::json CalendarRows(int count) {
    nlohmann::json rows = nlohmann::json::array();
    for (int day = 0; day < count; ++day) {
        int type = 1;
        // Day 3 gives 13 of the soft currency; day 2 keeps its computed amount, 12, and changes
        // only its type.
        int reward = day == 0 ? 12500 : 10 + day;
        if (day == 2) type = 2;
        if (day == 4) type = 4, reward = 1;
        if (day == 5) type = 8, reward = 2;
        rows.push_back({{"DayID", day}, {"RewardType", ""}, {"RewardTypeID", type}, {"Reward", reward}});
    }
    return rows;
}

class DailyRewardsTest : public ShopTest {
protected:
    // The parts of one calendar day. The pointers don't own their objects, so a Row can be copied
    // and returned freely.
    struct Row {
        DailyRewardView* view = nullptr;
        SceneObject *current = nullptr, *tomorrow = nullptr, *claimed = nullptr, *button = nullptr;
        Text *day = nullptr, *reward = nullptr, *countdown = nullptr;
        Image* plate = nullptr;
        std::string buttonPath;
        // Names the active objects in a fixed order, so one string comparison also proves that the
        // others are off. Each word brings a trailing space and the last one is cut: "current
        // claimable " becomes "current claimable".
        std::string State() const {
            std::string s;
            if (current->activeSelf()) s += "current ";
            if (button->activeSelf()) s += "claimable ";
            if (tomorrow->activeSelf()) s += "tomorrow ";
            if (claimed->activeSelf()) s += "claimed ";
            return s.empty() ? "plain" : s.substr(0, s.size() - 1);
        }
    };

    // Must run before MakeRow(), which reads both the table and plates[0] and plates[1]. A test
    // that writes its own table has to fill the plates itself.
    void StartCalendar(int rows = 14) {
        WriteTable("DailyRewards", CalendarRows(rows));
        Start();
        for (int i = 0; i < 2; ++i) plates.push_back(&Engine::Current().Own(std::make_unique<Sprite>()));
    }
    // Wires the view by hand and leaves SetData() for last, when every field it may write to is
    // set. The day is used as an index into the table, which works because CalendarRows() numbers
    // its rows from 0; a day past the end throws from at().
    Row MakeRow(int day) {
        Row r;
        SceneObject* root = Element("Day" + std::to_string(day), canvas);
        // Spreads the days along x, 120 apart: day 0 sits at -700, day 1 at -580.
        static_cast<RectTransform&>(root->transform()).anchoredPosition = {-700.f + 120.f * static_cast<float>(day), 0.f};
        r.current = Element("Current", root);
        r.tomorrow = Element("Tomorrow", root);
        r.claimed = Element("Claimed", root);
        r.button = Element("Claim", root);
        r.button->AddComponent<Image>();
        auto* button = r.button->AddComponent<Button>();
        r.day = Element("DayText", root)->AddComponent<Text>();
        r.reward = Element("RewardText", root)->AddComponent<Text>();
        r.countdown = Element("Countdown", root)->AddComponent<Text>();
        r.plate = Element("Plate", root)->AddComponent<Image>();
        // The texts and the plate are created after the claim button, and without this they could
        // catch the tap meant for it.
        for (Text* t : {r.day, r.reward, r.countdown}) t->raycastTarget = false;
        r.plate->raycastTarget = false;
        r.view = root->AddComponent<DailyRewardView>();
        r.view->_currentDayEffect = r.current;
        r.view->_tomorrowEffect = r.tomorrow;
        r.view->_claimedEffect = r.claimed;
        r.view->_claimButton = button;
        r.view->_dayText = r.day;
        r.view->_rewardText = r.reward;
        r.view->_tomorrowTimeText = r.countdown;
        r.view->_plateImage = r.plate;
        r.view->_normalDayPlate = plates[0];
        r.view->_weekDayPlate = plates[1];
        r.view->_dayLocalizedString = {"", "Day"};
        r.buttonPath = "Canvas/Day" + std::to_string(day) + "/Claim";
        r.view->SetData(DailyRewardsItemModel{Scripts::Game::TablesContainer::DailyRewards().at(static_cast<std::size_t>(day))});
        return r;
    }
    // The default of -1 tells a missing key from a stored 0.
    static int Int(GameValues member, int def = -1) { return SaveStore::LoadInt(GameValuesKeys::Key(member), def); }
    std::vector<Sprite*> plates;
};

TEST_F(DailyRewardsTest, AFreshCalendarClaimsDayZeroOnceAndDayOneWaitsADay) {
    StartCalendar();
    auto* badge = SceneObject::Create("Badge");
    auto* checker = SceneObject::Create("Checker")->AddComponent<DailyRewardsChecker>();
    checker->_activateObjects = {Ref<SceneObject>(badge)};
    // The checker was added before its list was filled, so switching it off and on gives it an
    // enable with the badge in place.
    checker->SetEnabled(false);
    checker->SetEnabled(true);
    Row day0 = MakeRow(0);
    Row day1 = MakeRow(1);
    Step(1);
    EXPECT_EQ(day0.State(), "current claimable");
    EXPECT_EQ(day1.State(), "plain");
    EXPECT_EQ(day0.reward->text, "12,500");
    EXPECT_TRUE(badge->activeSelf());

    ASSERT_TRUE(UiHarness::Click(day0.buttonPath));
    EXPECT_FALSE(UiHarness::Click(day0.buttonPath));  // the button is gone with the claim
    day0.view->OnRewardClaim();                      // and a second call in the same frame pays nothing
    // Still one reward: a second payment would make it 25000.
    EXPECT_EQ(Int(GameValues::SoftCurrency), 12500);
    EXPECT_EQ(Int(GameValues::CurrentDailyRewardDayID), 1);
    EXPECT_EQ(SaveStore::LoadLong(GameValuesKeys::Key(GameValues::DailyRewardsClaimTime), 0), kNow);
    EXPECT_TRUE(Helpers::IsDailyRewardClaimed(0));
    EXPECT_EQ(day0.State(), "claimed");
    // Day 1 is already the stored current day, but until its wait is over it shows neither
    // "current" nor "claimable".
    EXPECT_EQ(day1.State(), "tomorrow");
    EXPECT_EQ(day1.countdown->text, "01:00:00:00");  // the timer service writes days once there is one
    // The test never calls the checker after the claim; the claim itself has to reach it.
    EXPECT_FALSE(badge->activeSelf());
}

TEST_F(DailyRewardsTest, ThirtyHoursAfterADayTheNextIsClaimableAndFiftyStartTheStreakOver) {
    StartCalendar();
    for (int day = 0; day <= 3; ++day) ASSERT_TRUE(Helpers::SetDailyRewardClaimed(day, true));
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::CurrentDailyRewardDayID), 4));
    // Claim times are in seconds. Thirty hours is past the one-day wait but not yet long enough to
    // lose the streak.
    ASSERT_TRUE(SaveStore::SaveLong(GameValuesKeys::Key(GameValues::DailyRewardsClaimTime), kNow - 30 * 3600));
    Row day3 = MakeRow(3);
    Row day4 = MakeRow(4);
    EXPECT_EQ(day3.State(), "claimed");
    EXPECT_EQ(day4.State(), "current claimable");

    ASSERT_TRUE(SaveStore::SaveLong(GameValuesKeys::Key(GameValues::DailyRewardsClaimTime), kNow - 50 * 3600));
    Helpers::CheckDailyRewardsAvailability();
    // The default of 0 accepts a reset that stores 0 as well as one that removes the key.
    EXPECT_EQ(Int(GameValues::CurrentDailyRewardDayID, 0), 0);
    for (int day = 0; day < 14; ++day) EXPECT_FALSE(Helpers::IsDailyRewardClaimed(day)) << day;
}

TEST_F(DailyRewardsTest, EverySeventhDayHasTheWeekPlateAndTheDayNumber) {
    StartCalendar();
    // Days count from 0, so the week plate falls on 6 and 13, where day + 1 is 7 and 14; 5 and 7
    // check both sides of the first.
    for (int day : {0, 5, 6, 7, 13}) {
        Row row = MakeRow(day);
        EXPECT_EQ(row.plate->sprite.Get(), plates[(day + 1) % 7 == 0 ? 1 : 0]) << day;
        // Compares the last word only, so the localized word before the number doesn't matter. Day
        // 6 must read 7.
        EXPECT_EQ(row.day->text.substr(row.day->text.rfind(' ') + 1), std::to_string(day + 1));
    }
}

TEST_F(DailyRewardsTest, AWeaponOrHeroRewardOpensItAndSavesTheLoadoutItChanges) {
    struct Case {
        int day;
        bool slot1Filled;
        std::string expectedSelection;  // key that must hold the reward's name afterwards, "" for none
    };
    // An empty slot 1 takes the weapon, a full loadout stays as it is, and a hero replaces the
    // current one.
    const Case cases[] = {{5, false, "SelectedWeapon1"}, {5, true, ""}, {4, false, "SelectedHero"}};
    StartCalendar();
    auto* loadout = Scripts::Game::AssetContainer::Instance()->PlayerInfo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        loadout->SetWeaponInfo(1, c.slot1Filled ? loadout->GetWeaponInfo(0) : nullptr);
        // Slot 2 is filled in each case, which leaves slot 1 as the one that decides.
        loadout->SetWeaponInfo(2, loadout->GetWeaponInfo(0));
        // The first case saves this key; left in place, it would fail the second case, which
        // expects none.
        SaveStore::DeleteKey(GameValuesKeys::Key(GameValues::SelectedWeapon, 1));
        // Each claim moves the calendar on, and day 5 comes twice, so the current day and its
        // claimed flag are set back before every case.
        ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::CurrentDailyRewardDayID), c.day));
        (void)Helpers::SetDailyRewardClaimed(c.day, false);
        auto* before1 = loadout->GetWeaponInfo(1);
        auto* before2 = loadout->GetWeaponInfo(2);
        shownPopups.clear();
        MakeRow(c.day).view->OnRewardClaim();
        EXPECT_EQ(shownPopups, std::vector<std::string>{"NewItemPopup"});
        if (c.day == 5) {
            // The weapon counts as purchased whether or not a slot was free for it.
            EXPECT_TRUE(SaveStore::LoadBool(GameValuesKeys::Key(GameValues::IsWeaponPurchased, "WeaponInfo2"), false));
            if (c.slot1Filled) {
                EXPECT_EQ(loadout->GetWeaponInfo(1), before1);
                EXPECT_EQ(loadout->GetWeaponInfo(2), before2);
            } else {
                EXPECT_EQ(loadout->GetWeaponInfo(1)->WeaponName, "WeaponInfo2");
            }
        } else {
            EXPECT_EQ(loadout->PlayerHeroInfo()->HeroName, "HeroInfo1");
        }
        if (!c.expectedSelection.empty())
            EXPECT_EQ(SaveStore::LoadString(c.expectedSelection, ""), c.day == 5 ? "WeaponInfo2" : "HeroInfo1");
        else
            EXPECT_FALSE(SaveStore::KeyExists(GameValuesKeys::Key(GameValues::SelectedWeapon, 1)));
    }
}

TEST_F(DailyRewardsTest, ARewardNamingNoCatalogueEntryGrantsNothingButTheDayIsDone) {
    nlohmann::json rows = CalendarRows(3);
    // Turns day 0 into a weapon reward with number 7, which the catalogue doesn't have.
    rows[0]["RewardTypeID"] = 8;
    rows[0]["Reward"] = 7;
    WriteTable("DailyRewards", rows);
    Start();
    // This test bypasses StartCalendar(), and MakeRow() still indexes two plates.
    plates = {nullptr, nullptr};
    MakeRow(0).view->OnRewardClaim();
    EXPECT_TRUE(log->ContainsSubstring("The reward names no entry of its catalogue"));
    EXPECT_TRUE(shownPopups.empty());
    // The day moves on all the same, so a bad row can't hold up the calendar.
    EXPECT_EQ(Int(GameValues::CurrentDailyRewardDayID), 1);
}

// A claim cut off while it is written leaves the save as it was: it can neither be paid twice nor half-done.
TEST_F(DailyRewardsTest, AnInterruptedClaimLeavesTheSaveFileAsItWas) {
    StartCalendar();
    // Saved before the hook goes in, so the file on disk already holds 5 when the claim is cut
    // off.
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::SoftCurrency), 5));
    Row day0 = MakeRow(0);
    // Returning false stops the save before the new file takes the old one's place.
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });
    day0.view->OnRewardClaim();
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    // Drops the values in memory, so the checks below see what the file holds.
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(Int(GameValues::SoftCurrency), 5);
    EXPECT_FALSE(SaveStore::KeyExists(GameValuesKeys::Key(GameValues::CurrentDailyRewardDayID)));
    EXPECT_FALSE(SaveStore::KeyExists(GameValuesKeys::Key(GameValues::DailyRewardsClaimTime)));
    EXPECT_FALSE(Helpers::IsDailyRewardClaimed(0));

    // And a claim that goes through is one write of the save file: a crash lands before it or after it.
    int writes = 0;
    // The hook refers to a local counter, so it has to be removed before the test returns.
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([&writes] {
        ++writes;
        return true;
    });
    MakeRow(0).view->OnRewardClaim();
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    // Currency, day, claim time and claimed flag go out together. The row is built with the hook
    // in place too, so building it must not write either.
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(Helpers::IsDailyRewardClaimed(0));
}

TEST_F(DailyRewardsTest, AfterTheLastRowNothingIsCurrentAndTheBadgeComesBackADayLater) {
    StartCalendar(3);
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::CurrentDailyRewardDayID), 2));
    Row last = MakeRow(2);
    last.view->OnRewardClaim();
    // One past the last row's ID, 2, so no row matches the current day.
    EXPECT_EQ(Int(GameValues::CurrentDailyRewardDayID), 3);
    // Day 0 was never marked as claimed here, so it shows nothing at all.
    EXPECT_EQ(MakeRow(0).State(), "plain");
    EXPECT_EQ(last.State(), "claimed");
    auto* badge = SceneObject::Create("Badge");
    auto* checker = SceneObject::Create("Checker")->AddComponent<DailyRewardsChecker>();
    checker->_activateObjects = {Ref<SceneObject>(badge)};
    checker->OnUpdateDailyRewards();
    EXPECT_FALSE(badge->activeSelf());
    // With the calendar used up, the badge depends on the wait alone: 25 hours is just over a day.
    ASSERT_TRUE(SaveStore::SaveLong(GameValuesKeys::Key(GameValues::DailyRewardsClaimTime), kNow - 25 * 3600));
    checker->OnUpdateDailyRewards();
    EXPECT_TRUE(badge->activeSelf());
}

}  // namespace
}  // namespace Korvane::Testing
