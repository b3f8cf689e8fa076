/*
 * Turns game actions into reads and writes of the save store, with keys built by GameValuesKeys
 * and reference data taken from the asset container and the tables. Level, reward and calendar
 * updates touch several keys, so they open a batch first and commit it last. Ownership and dungeon
 * flags are one key each, and a missing key reads as false. The write helpers return the store's
 * result, while lookups that need a missing container or catalogue log or fall back to an empty
 * answer.
 */
#include "game_data/helpers.h"
#include "platform/math/mathf.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/tables_container.h"
#include "platform/core/json_read.h"
#include "platform/loc/string_tables.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"
#include "toolkit/utils/internet_time.h"

namespace Korvane::Scripts::Utils {

namespace {

using Platform::SaveStore;
using Keys = GameValuesKeys;

// Logs which operation came too early and still returns null, so each caller has to check the
// pointer before using it.
Game::AssetContainer* Container(const char* operation) {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    if (container == nullptr)
        Platform::Debug::LogError(fmt::format("[Helpers]: AssetContainer is not set yet | operation = {0}", operation));
    return container;
}

// Both the readers and the writers of dungeon progress build their keys from this text, so they
// must keep sharing it or saved flags will not be found.
std::string DungeonName(const DataAssets::DungeonInfo& dungeon) {
    return Platform::Localization::GetString(dungeon.DungeonName());
}

}  // namespace

// ---- experience and level ----
int Helpers::GetCurrentPlayerLevel(int currentExpPoints) {
    // Each row's ExpToNextLevel is the total at which the following row's level begins. With
    // thresholds 100, 250, 500 and levels 1, 2, 3, a total of 120 gives 2, and exactly 250 already
    // gives 3.
    const auto& rows = Game::TablesContainer::PlayerLevels();
    if (rows.empty()) return 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool hasNext = i + 1 < rows.size();
        if (hasNext && rows[i].ExpToNextLevel <= currentExpPoints && currentExpPoints < rows[i + 1].ExpToNextLevel)
            return rows[i + 1].LevelNum;
        // At the last row no upper bound is left, so 500 or 9000 both give the top level. A table
        // of one row always answers with that row's level.
        if (!hasNext) return rows[i].LevelNum;
        // Totals below the first threshold fit no interval; without this exit, 50 points would run
        // on to the last row and get the top level.
        if (i == 0 && currentExpPoints <= rows[0].ExpToNextLevel) return 1;
    }
    return 1;
}

bool Helpers::SaveExpPointsAndLevel(int newExpPoints) {
    auto batch = SaveStore::BeginBatch();
    // The old level is derived from the saved points, so it must be read before the new total
    // overwrites them below.
    const int oldLevel = GetCurrentPlayerLevel(SaveStore::LoadInt(Keys::Key(GameValues::ExpPoints), 0));
    const int newLevel = GetCurrentPlayerLevel(newExpPoints);
    bool ok = SaveStore::SaveInt(Keys::Key(GameValues::ExpPoints), newExpPoints);
    // The save call stands left of && so that it still runs after an earlier failure; swapping the
    // operands would skip the write.
    ok = SaveStore::SaveInt(Keys::Key(GameValues::PlayerLevel), newLevel) && ok;
    if (oldLevel == newLevel) return batch.Commit() && ok;

    const auto& rows = Game::TablesContainer::PlayerLevels();
    std::int64_t soft = 0;
    std::int64_t hard = 0;
    // Levels count from 1 and rows from 0, so rows[oldLevel] belongs to the first level gained:
    // going from 1 to 3 pays rows[1] and rows[2]. A drop in level runs no pass and adds nothing.
    for (int index = oldLevel; index < newLevel; ++index) {
        if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
            Platform::Debug::LogError(fmt::format(
                "[Helpers]: The PlayerLevels table has no row for a gained level | index = {0} | rows = {1}", index,
                rows.size()));
            // Rewards summed so far are still paid, and the new level stays saved.
            break;
        }
        // Summed in 64 bits, so several large int rewards cannot overflow before they are added to
        // the balance.
        soft += rows[static_cast<std::size_t>(index)].RewardSoft;
        hard += rows[static_cast<std::size_t>(index)].RewardHard;
    }
    const std::string softKey = Keys::Key(GameValues::SoftCurrency);
    const std::string hardKey = Keys::Key(GameValues::HardCurrency);
    ok = SaveStore::SaveInt(softKey, Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(softKey, 0), soft)) && ok;
    ok = SaveStore::SaveInt(hardKey, Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(hardKey, 0), hard)) && ok;
    return batch.Commit() && ok;
}

// ---- heroes and weapons ----
bool Helpers::SaveOpenedWeapon(const DataAssets::WeaponInfo& weaponInfo) {
    // The flag hangs on WeaponName, so renaming a weapon in the data detaches it from purchases
    // already saved.
    return SaveStore::SaveBool(Keys::Key(GameValues::IsWeaponPurchased, weaponInfo.WeaponName), true);
}

bool Helpers::SaveSelectedHero(const DataAssets::HeroInfo& heroInfo) {
    return SaveStore::SaveString(Keys::Key(GameValues::SelectedHero), heroInfo.HeroName);
}

bool Helpers::SaveSelectedWeapon(int slot, const DataAssets::WeaponInfo& weaponInfo) {
    // Each slot has its own key. Initializer::LoadSaves reads back slots 0 to 2 and takes the
    // first weapon whose name contains the saved text.
    return SaveStore::SaveString(Keys::Key(GameValues::SelectedWeapon, slot), weaponInfo.WeaponName);
}

bool Helpers::IsWeaponOpened(const DataAssets::WeaponInfo& weaponInfo) {
    return SaveStore::LoadBool(Keys::Key(GameValues::IsWeaponPurchased, weaponInfo.WeaponName), false);
}

bool Helpers::IsWeaponInInventory(const DataAssets::WeaponInfo& weaponInfo) {
    Game::AssetContainer* container = Container("IsWeaponInInventory");
    const DataAssets::PlayerInfo* player = container != nullptr ? container->PlayerInfo() : nullptr;
    if (player == nullptr) return false;
    // An empty slot yields null, which never equals the address of a real weapon.
    for (int slot = 0; slot < player->GetInventorySize(); ++slot)
        if (player->GetWeaponInfo(slot) == &weaponInfo) return true;
    return false;
}

std::vector<DataAssets::WeaponInfo*> Helpers::GetListOfOpenedWeapons() {
    std::vector<DataAssets::WeaponInfo*> opened;
    Game::AssetContainer* container = Container("GetListOfOpenedWeapons");
    const DataAssets::WeaponInfos* weapons = container != nullptr ? container->WeaponInfos() : nullptr;
    if (weapons == nullptr) return opened;
    // Keeps catalogue order and skips references that no longer resolve. The pointers belong to
    // the catalogue, not to the caller.
    for (const auto& ref : weapons->WeaponsInfos())
        if (DataAssets::WeaponInfo* weapon = ref.Get(); weapon != nullptr && IsWeaponOpened(*weapon))
            opened.push_back(weapon);
    return opened;
}

bool Helpers::SaveOpenedHero(const DataAssets::HeroInfo& heroInfo) {
    return SaveStore::SaveBool(Keys::Key(GameValues::IsHeroPurchased, heroInfo.HeroName), true);
}

bool Helpers::IsHeroOpened(const DataAssets::HeroInfo& heroInfo) {
    return SaveStore::LoadBool(Keys::Key(GameValues::IsHeroPurchased, heroInfo.HeroName), false);
}

std::vector<DataAssets::HeroInfo*> Helpers::GetListOfOpenedHeroes() {
    std::vector<DataAssets::HeroInfo*> opened;
    Game::AssetContainer* container = Container("GetListOfOpenedHeroes");
    const DataAssets::HeroInfos* heroes = container != nullptr ? container->HeroInfos() : nullptr;
    if (heroes == nullptr) return opened;
    for (const auto& ref : heroes->HeroesInfos())
        if (DataAssets::HeroInfo* hero = ref.Get(); hero != nullptr && IsHeroOpened(*hero)) opened.push_back(hero);
    return opened;
}

bool Helpers::IsFree(HelpfulScripts::DataAssets::CurrencyTypes currency, int priceAmount) {
    // A negative price does not count as free either.
    return priceAmount == 0 && Platform::IsDefined(currency);
}

void Helpers::OpenFreeHeroesAndWeapons() {
    Game::AssetContainer* container = Container("OpenFreeHeroesAndWeapons");
    if (container == nullptr) return;
    // Flags are only ever set to true here, so repeating this on each start takes away nothing
    // bought. A missing catalogue skips its own half only.
    auto batch = SaveStore::BeginBatch();
    if (const DataAssets::HeroInfos* heroes = container->HeroInfos())
        for (const auto& ref : heroes->HeroesInfos())
            if (const DataAssets::HeroInfo* hero = ref.Get(); hero != nullptr && IsFree(hero->CurrencyType, hero->PriceAmount))
                SaveOpenedHero(*hero);
    if (const DataAssets::WeaponInfos* weapons = container->WeaponInfos())
        for (const auto& ref : weapons->WeaponsInfos())
            if (const DataAssets::WeaponInfo* weapon = ref.Get();
                weapon != nullptr && IsFree(weapon->CurrencyType, weapon->PriceAmount))
                SaveOpenedWeapon(*weapon);
    batch.Commit();
}

// ---- dungeons ----
bool Helpers::IsDungeonLevelRewardReceived(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level) {
    return SaveStore::LoadBool(
        Keys::DungeonLevelKey(GameValues::IsDungeonLevelRewardReceived, DungeonName(dungeon), level.LevelID), false);
}

bool Helpers::SetDungeonLevelRewardReceived(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level) {
    // Independent of the completed flag: setting one leaves the other unchanged.
    return SaveStore::SaveBool(
        Keys::DungeonLevelKey(GameValues::IsDungeonLevelRewardReceived, DungeonName(dungeon), level.LevelID), true);
}

bool Helpers::IsDungeonLevelCompleted(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level) {
    return SaveStore::LoadBool(
        Keys::DungeonLevelKey(GameValues::IsDungeonLevelCompleted, DungeonName(dungeon), level.LevelID), false);
}

bool Helpers::SetDungeonLevelCompleted(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level,
                                       bool value) {
    return SaveStore::SaveBool(
        Keys::DungeonLevelKey(GameValues::IsDungeonLevelCompleted, DungeonName(dungeon), level.LevelID), value);
}

bool Helpers::SetDungeonCurrentLevel(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level) {
    // Stores the LevelID, not a position in the level list; GetLastOpenedDungeonLevelID answers 0
    // until this has run.
    return SaveStore::SaveInt(Keys::DungeonKey(GameValues::LastOpenedDungeonLevelID, DungeonName(dungeon)), level.LevelID);
}

int Helpers::GetLastOpenedDungeonLevelID(const DataAssets::DungeonInfo& dungeon) {
    return SaveStore::LoadInt(Keys::DungeonKey(GameValues::LastOpenedDungeonLevelID, DungeonName(dungeon)), 0);
}

// ---- daily rewards ----
bool Helpers::SetDailyRewardClaimed(int dayID, bool value) { return SaveStore::SaveBool(Keys::DayKey(dayID), value); }

bool Helpers::IsDailyRewardClaimed(int dayID) { return SaveStore::LoadBool(Keys::DayKey(dayID), false); }

std::int64_t Helpers::DailyRewardWaitingTimeLeft() {
    return DailyRewardWaitingTimeLeft(HelpfulScripts::Utils::InternetTime::UnixSecondsNow());
}

std::int64_t Helpers::DailyRewardWaitingTimeLeft(std::int64_t nowUnixSeconds) {
    const std::int64_t claimTime = SaveStore::LoadLong(Keys::Key(GameValues::DailyRewardsClaimTime), 0);
    // Zero stands for "never claimed", so there is nothing to wait for.
    if (claimTime == 0) return 0;
    using Platform::JsonRead::SaturatingAdd, Platform::JsonRead::SaturatingSub;
    // A claim at 1,000,000 read at 1,050,000 leaves 36,400 seconds; read at 1,090,000 it gives
    // -3,600.
    return SaturatingSub(SaturatingAdd(claimTime, kDailyRewardPeriodSeconds), nowUnixSeconds);
}

bool Helpers::CheckDailyRewardsAvailability() {
    return CheckDailyRewardsAvailability(HelpfulScripts::Utils::InternetTime::UnixSecondsNow());
}

bool Helpers::CheckDailyRewardsAvailability(std::int64_t nowUnixSeconds) {
    // True means the calendar needed no reset or the reset was saved; false means a write failed.
    // It does not tell whether a reward can be claimed now.
    const int day = SaveStore::LoadInt(Keys::Key(GameValues::CurrentDailyRewardDayID), 0);
    const auto& rows = Game::TablesContainer::DailyRewards();
    if (day >= static_cast<int>(rows.size())) return true;  // a completed calendar is never reset
    const std::int64_t claimTime = SaveStore::LoadLong(Keys::Key(GameValues::DailyRewardsClaimTime), 0);
    using Platform::JsonRead::SaturatingAdd, Platform::JsonRead::SaturatingSub;
    // The streak ends exactly at the limit: a claim at 1,000,000 survives at 1,172,799 and is
    // reset at 1,172,800.
    if (SaturatingSub(SaturatingAdd(claimTime, kDailyStreakResetSeconds), nowUnixSeconds) > 0) return true;

    auto batch = SaveStore::BeginBatch();
    bool ok = true;
    // Day IDs are row indexes from 0, so this clears one flag per table row.
    for (std::size_t i = 0; i < rows.size(); ++i) ok = SetDailyRewardClaimed(static_cast<int>(i), false) && ok;
    ok = SaveStore::SaveInt(Keys::Key(GameValues::CurrentDailyRewardDayID), 0) && ok;
    // Back to the "never claimed" value, which makes DailyRewardWaitingTimeLeft return 0 for the
    // restarted calendar.
    ok = SaveStore::SaveLong(Keys::Key(GameValues::DailyRewardsClaimTime), 0) && ok;
    return batch.Commit() && ok;
}

int Helpers::GetLastOpenedLevelID(int defaultValue) {
    return SaveStore::LoadInt(Keys::Key(GameValues::LastOpenedLevelID), defaultValue);
}

}  // namespace Korvane::Scripts::Utils
