// The save-key vocabulary. Member names are the key texts of the save file and the numbers are what designer
// data stores, so neither ever changes; unlisted numbers (8 to 11, 25) are unused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/reflect/enum_table.h"

namespace Korvane::Scripts::Utils {

#define KORVANE_GAME_VALUES(X)             \
    X(LocationPointsCount, 0)              \
    X(IsLevelCompleted, 1)                 \
    X(HardCurrency, 2)                     \
    X(SoftCurrency, 3)                     \
    X(ExpPoints, 4)                        \
    X(PlayerLevel, 5)                      \
    X(PlayerMapPosition, 6)                \
    X(IsHeroPurchased, 7)                  \
    X(IsWeaponPurchased, 12)               \
    X(LastOpenedLevelID, 13)               \
    X(SelectedWeapon, 14)                  \
    X(SelectedHero, 15)                    \
    X(IsMusicEnabled, 16)                  \
    X(IsSFXEnabled, 17)                    \
    X(IsChestWasOpened, 18)                \
    X(LastPlayedLevelID, 19)               \
    X(FailedCount, 20)                     \
    X(IsBossWasCompleted, 21)              \
    X(IsStickShootingControl, 22)          \
    X(AllLevelsCount, 23)                  \
    X(IsComingSoonPopupShowed, 24)         \
    X(IsInAppReviewWasLaunched, 26)        \
    X(IsDungeonLevelRewardReceived, 27)    \
    X(IsDungeonLevelCompleted, 28)         \
    X(LastOpenedDungeonLevelID, 29)        \
    X(CurrentDailyRewardDayID, 30)         \
    X(IsDailyRewardClaimed, 31)            \
    X(DailyRewardsClaimTime, 32)           \
    X(IsShopTutorialCompleted, 33)         \
    X(IsWeaponChangeTutorialCompleted, 34)
KORVANE_ENUM(GameValues, std::int32_t, KORVANE_GAME_VALUES)

// The seven ways a key text is made from a member. Integers are plain decimal ("-1", never "+1" or "01").
// The odd-looking forms (no separator in the chest key, the localized dungeon name) are the stored format.
class GameValuesKeys final {
public:
    // "SoftCurrency"
    static std::string Key(GameValues member);
    // "IsLevelCompleted3", "SelectedWeapon0"
    static std::string Key(GameValues member, int suffix);
    // "IsHeroPurchasedDuduv", "IsBossWasCompletedBossRoot"
    static std::string Key(GameValues member, std::string_view suffix);
    // "IsChestWasOpened" + chest + level: chest 1 of level 12 and chest 11 of level 2 are one key
    static std::string ChestKey(int chestIndex, int lastPlayedLevelId);
    // member + "_" + dungeon name + "_" + level id
    static std::string DungeonLevelKey(GameValues member, std::string_view dungeonName, int levelId);
    // member + "_" + dungeon name
    static std::string DungeonKey(GameValues member, std::string_view dungeonName);
    // "IsDailyRewardClaimed_0"
    static std::string DayKey(int dayIndex);
};

}  // namespace Korvane::Scripts::Utils
