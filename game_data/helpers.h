// The progress operations every subsystem uses instead of touching the save keys: experience and player level
// with level-up rewards, opened heroes and weapons, loadout membership, dungeon level flags, daily-reward
// claims, the waiting time and the streak reset. No state of its own: the save store, the catalogues of
// AssetContainer, the balance tables and the trusted clock hold everything.
#pragma once

#include <cstdint>
#include <vector>

#include "game_data/dungeon_info.h"
#include "game_data/hero_info.h"
#include "game_data/weapon_info.h"

namespace Korvane::Scripts::Utils {

class Helpers final {
public:
    Helpers() = delete;

    static constexpr std::int64_t kDailyRewardPeriodSeconds = 86'400;
    static constexpr std::int64_t kDailyStreakResetSeconds = 172'800;
    // Every helper that writes the save answers false when the store could not write (the store logs why).

    // ---- experience and level ----
    // Saves the new experience total and its level, and pays the rewards of every level gained, as one
    // save batch: a crash cannot leave the level written without its rewards.
    static bool SaveExpPointsAndLevel(int newExpPoints);
    static int GetCurrentPlayerLevel(int currentExpPoints);

    // ---- heroes and weapons ----
    static bool SaveOpenedWeapon(const DataAssets::WeaponInfo& weaponInfo);
    static bool IsWeaponOpened(const DataAssets::WeaponInfo& weaponInfo);
    // True when a loadout slot holds that very asset (not merely one of the same name).
    static bool IsWeaponInInventory(const DataAssets::WeaponInfo& weaponInfo);
    static std::vector<DataAssets::WeaponInfo*> GetListOfOpenedWeapons();
    static bool SaveOpenedHero(const DataAssets::HeroInfo& heroInfo);
    static bool IsHeroOpened(const DataAssets::HeroInfo& heroInfo);
    static std::vector<DataAssets::HeroInfo*> GetListOfOpenedHeroes();
    // The saved loadout: whoever changes PlayerInfo's hero or a weapon slot saves it here too, so a restart
    // keeps what the player was given.
    static bool SaveSelectedHero(const DataAssets::HeroInfo& heroInfo);
    static bool SaveSelectedWeapon(int slot, const DataAssets::WeaponInfo& weaponInfo);
    // Price 0 in a currency (1 hard, 2 soft, 3 ads) is free; currency 0 is no offer at all, never free.
    static bool IsFree(HelpfulScripts::DataAssets::CurrencyTypes currency, int priceAmount);
    // Saves every free hero and weapon of the catalogues as opened (start-up's step).
    static void OpenFreeHeroesAndWeapons();

    // ---- dungeons (keys carry the dungeon's name in the current language) ----
    static bool IsDungeonLevelRewardReceived(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level);
    static bool SetDungeonLevelRewardReceived(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level);
    static bool IsDungeonLevelCompleted(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level);
    static bool SetDungeonLevelCompleted(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level,
                                         bool value);
    static bool SetDungeonCurrentLevel(const DataAssets::DungeonInfo& dungeon, const DataAssets::DungeonLevel& level);
    static int GetLastOpenedDungeonLevelID(const DataAssets::DungeonInfo& dungeon);

    // ---- daily rewards ----
    static bool SetDailyRewardClaimed(int dayID, bool value);
    static bool IsDailyRewardClaimed(int dayID);
    // Seconds until the next claim: 0 before the first claim, negative once the day has passed.
    static std::int64_t DailyRewardWaitingTimeLeft();
    static std::int64_t DailyRewardWaitingTimeLeft(std::int64_t nowUnixSeconds);
    // Resets the calendar after 48 hours without a claim, unless the calendar is complete.
    static bool CheckDailyRewardsAvailability();
    static bool CheckDailyRewardsAvailability(std::int64_t nowUnixSeconds);

    // "LastOpenedLevelID" means "none yet" as -1 to some readers and 0 to others: the default is always the
    // caller's, spelled at the call.
    static int GetLastOpenedLevelID(int defaultValue);
};

}  // namespace Korvane::Scripts::Utils
