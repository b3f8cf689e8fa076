// The bus vocabulary. Designer content stores these numbers, so a number never changes meaning and a retired
// message leaves its number unused (3, 4, 5, 10, 19, 31, 49, 52 and 72 carry none).
#pragma once

#include <cstdint>

#include "platform/reflect/enum_table.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {

// The list takes the name of a macro X and applies it to each name and number, so everything
// generated from it stays in step. Numbers are written out, so moving a line changes nothing,
// while editing a number re-points stored content. A new message takes a number not used before,
// such as 77, not one from the gaps. Each entry but the last ends in a backslash, so appending
// after StartPlayerMeshFlickering means adding one there. Number 0 is a real message, and a
// value-initialised EventMessage equals SetEquipmentUsageCount.
#define KORVANE_EVENT_MESSAGES(X)           \
    X(SetEquipmentUsageCount, 0)            \
    X(SetEquipmentSprite, 1)                \
    X(IsEquipmentUsageLimited, 2)           \
    X(ShowInteractionName, 6)               \
    X(HideInteractionName, 7)               \
    X(ShowAddedItemNotify, 8)               \
    X(ShowNotifyText, 9)                    \
    X(OnQuestComplete, 11)                  \
    X(SetPopupInQueueByEnum, 12)            \
    X(ClosePopupByEnum, 13)                 \
    X(LoadScene, 14)                        \
    X(HideSceneLoaderFader, 15)             \
    X(SpawnPlayer, 16)                      \
    X(SetMissionType, 17)                   \
    X(ChangeMissionTypeTargetsCount, 18)    \
    X(StopCameraFollow, 20)                 \
    X(RevivePlayer, 21)                     \
    X(NextEquipment, 22)                    \
    X(AddPlayerItem, 23)                    \
    X(RemovePlayerItem, 24)                 \
    X(SetPlayerHealthAttribute, 25)         \
    X(SetPlayerShieldAttribute, 26)         \
    X(SetPopupInQueueByVariable, 27)        \
    X(ClosePopupByVariable, 28)             \
    X(AddSoftCurrency, 29)                  \
    X(AddHardCurrency, 30)                  \
    X(LevelCompleted, 32)                   \
    X(AddSoftCurrencyUI, 33)                \
    X(AddHardCurrencyUI, 34)                \
    X(MapLoaded, 35)                        \
    X(SetSoftCurrencyUI, 36)                \
    X(SetHardCurrencyUI, 37)                \
    X(UpdateExperiencePoints, 38)           \
    X(AddExperiencePoints, 39)              \
    X(ShowPopupByEnum, 40)                  \
    X(ShowPopupByVariable, 41)              \
    X(SetAbilityUI, 42)                     \
    X(UseAbility, 43)                       \
    X(SwitchAbilities, 44)                  \
    X(ShowPopupByEnumInstantly, 45)         \
    X(ShowPopupByVariableInstantly, 46)     \
    X(ReloadAbility, 47)                    \
    X(IsOneOfAbilityUsing, 48)              \
    X(ShowAdInterstitial, 50)               \
    X(ShowAdRewarded, 51)                   \
    X(PlaySoundEffect, 53)                  \
    X(ReloadScene, 54)                      \
    X(SwitchPlayerInputControl, 55)         \
    X(TalkingHeadShow, 56)                  \
    X(TalkingHeadHide, 57)                  \
    X(TalkingHeadPlayTalkAnimation, 58)     \
    X(TalkingHeadPlayIdleAnimation, 59)     \
    X(OnEnemyDeath, 60)                     \
    X(ShowMinimap, 61)                      \
    X(HideMinimap, 62)                      \
    X(SwitchPlayerUI, 63)                   \
    X(SetMusicVolume, 64)                   \
    X(SwitchPlayerActionsControl, 65)       \
    X(SetLevelCompleteDelay, 66)            \
    X(SetBossName, 67)                      \
    X(SetBossAttributeName, 68)             \
    X(SetBossAttributeShield, 69)           \
    X(SetBossAttributeHealth, 70)           \
    X(ChangeShootingControl, 71)            \
    X(OnSoftCurrencyChange, 73)             \
    X(UpdateDailyRewardViews, 74)           \
    X(ReloadWeapon, 75)                     \
    X(StartPlayerMeshFlickering, 76)

// The list is passed by name and not expanded here, so KORVANE_ENUM can apply it with an X of its
// own. Naming std::int32_t fixes the width of the stored number instead of leaving it to the
// compiler. A message whose argument types are fixed also needs an entry beside this list: those
// of types this layer can name are in message_traits.h, keyed by the same enumerator.
KORVANE_ENUM(EventMessage, std::int32_t, KORVANE_EVENT_MESSAGES)

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
