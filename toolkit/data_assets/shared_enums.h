// Enumerations several subsystems share. Member names double as keys (popup asset names, string-table
// entries), and the numbers are stored in content and saves: neither changes.
#pragma once

#include <cstdint>

#include "platform/reflect/enum_table.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

// 1 has no member.
#define KORVANE_POPUP_NAMES(X)          \
    X(LevelFailedPopup, 0)              \
    X(PausePopup, 2)                    \
    X(LevelCompletedPopup, 3)           \
    X(MissionPopup, 4)                  \
    X(NewLevelPopup, 5)                 \
    X(MessagePopup, 6)                  \
    X(ShopPopup, 7)                     \
    X(NewItemPopup, 8)                  \
    X(WeaponSelectionPopup, 9)          \
    X(HeroSelectionPopup, 10)           \
    X(CounterPopup, 11)                 \
    X(DialoguePopup, 12)                \
    X(SettingsPopup, 13)                \
    X(TutorialKickPopup, 14)            \
    X(TutorialDashPopup, 15)            \
    X(ShootingControlPopup, 16)         \
    X(ComingSoonPopup, 17)              \
    X(DungeonModePopup, 18)             \
    X(DungeonLevelCompletedPopup, 19)   \
    X(DailyRewardsPopup, 20)            \
    X(TutorialShopPopup, 21)            \
    X(TutorialWeaponChangePopup, 22)
// Each row gives a member name and its number, so a new popup is one new row with an unused
// number, such as 23, and the former last row then needs a trailing backslash. Renumbering would
// change what stored values mean: a stored 2 is PausePopup today. A value-initialized PopupNames
// is 0, so a VariablePopupNames that nobody filled in reads LevelFailedPopup rather than some
// "none" member. The same zero means Health, not None, in AttributeNames, and matches no member of
// CurrencyTypes.
KORVANE_ENUM(PopupNames, std::int32_t, KORVANE_POPUP_NAMES)

#define KORVANE_ATTRIBUTE_NAMES(X) X(None, -1) X(Health, 0) X(Shield_1, 1) X(Shield_2, 2) X(Shield_3, 3)
KORVANE_ENUM(AttributeNames, std::int32_t, KORVANE_ATTRIBUTE_NAMES)

#define KORVANE_LOCALIZATION_NAMES(X) \
    X(BadConnection, 0)               \
    X(NewHeroOpened, 1)               \
    X(NewWeaponOpened, 2)             \
    X(Purchased, 3)                   \
    X(BossName_0, 4)                  \
    X(Helmet, 5)                      \
    X(BodyArmor, 6)                   \
    X(Health, 7)                      \
    X(NotificationTitle_0, 8)         \
    X(NotificationText_0, 9)          \
    X(NotificationTitle_1, 10)        \
    X(NotificationText_1, 11)
KORVANE_ENUM(LocalizationNames, std::int32_t, KORVANE_LOCALIZATION_NAMES)

// 0 is reserved: no offer uses it.
#define KORVANE_CURRENCY_TYPES(X) X(Hard, 1) X(Soft, 2) X(Ads, 3)
KORVANE_ENUM(CurrencyTypes, std::int32_t, KORVANE_CURRENCY_TYPES)

#define KORVANE_HERO_NAMES(X) X(Duduv, 0) X(Zirozo, 1) X(Dazure, 2) X(RudOzivIva, 3) X(Reze, 4) X(Engineer, 5)
KORVANE_ENUM(HeroNames, std::int32_t, KORVANE_HERO_NAMES)

#define KORVANE_NOTIFICATION_IDS(X) X(DailyReward, 0)
KORVANE_ENUM(NotificationIDs, std::int32_t, KORVANE_NOTIFICATION_IDS)

#define KORVANE_LAYOUT_FIELD_VARIABLE_NAME(X) \
    X(EnemiesSpawnCount, 0) X(DestroyTargetsSpawnCount, 1) X(EnemySpawnersCount, 2)
KORVANE_ENUM(LayoutFieldVariableName, std::int32_t, KORVANE_LAYOUT_FIELD_VARIABLE_NAME)

// No members.
enum class RoomPropertyNames : std::int32_t {};

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
