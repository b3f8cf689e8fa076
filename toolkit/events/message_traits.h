// The fixed argument lists of the messages whose types this layer can name. Messages that carry a game
// type (an enemy, an audio element, an item definition, a quest name) get their list where that type is
// declared; "none fixed" messages have none, because configuration chooses.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/sprite.h"
#include "platform/core/value.h"
#include "platform/math/math_types.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/data_assets/shared_enums.h"
#include "toolkit/data_assets/variables.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {

using PopupArgs = std::vector<Platform::Value>;

// Specialises MessageTraits for one enumerator, so the argument list is known at compile time from
// the message alone: SetMissionType gives ArgList<int, int, Platform::Sprite*, Platform::Color>. A
// message can have one such entry in the program, and C++ requires it to be visible before the
// first use that would instantiate the traits for that message. The order of the entries below has
// no effect.
#define KORVANE_MESSAGE_ARGS(Message, ...)     \
    template <>                                \
    struct MessageTraits<EventMessage::Message> { \
        using Args = ArgList<__VA_ARGS__>;     \
    }

KORVANE_MESSAGE_ARGS(SetEquipmentUsageCount, int);
KORVANE_MESSAGE_ARGS(SetEquipmentSprite, Platform::Sprite*);
KORVANE_MESSAGE_ARGS(IsEquipmentUsageLimited, bool);
// The popup's own arguments travel as one vector of Platform::Value, so their number and types can
// differ per popup while the message keeps two arguments.
KORVANE_MESSAGE_ARGS(SetPopupInQueueByEnum, DataAssets::PopupNames, PopupArgs);
KORVANE_MESSAGE_ARGS(ClosePopupByEnum, DataAssets::PopupNames);
KORVANE_MESSAGE_ARGS(LoadScene, std::string);
// With nothing after the name the list is ArgList<>, which states that the message carries no
// arguments. That differs from having no entry, where nothing is stated.
KORVANE_MESSAGE_ARGS(HideSceneLoaderFader);
KORVANE_MESSAGE_ARGS(SpawnPlayer);
KORVANE_MESSAGE_ARGS(SetMissionType, int, int, Platform::Sprite*, Platform::Color);
KORVANE_MESSAGE_ARGS(ChangeMissionTypeTargetsCount, int, int);
KORVANE_MESSAGE_ARGS(StopCameraFollow);
KORVANE_MESSAGE_ARGS(RevivePlayer);
KORVANE_MESSAGE_ARGS(NextEquipment);
// Both arguments are floats, so swapping them still compiles; sender and receiver have to agree on
// the order. The same goes for the other entries that repeat a type.
KORVANE_MESSAGE_ARGS(SetPlayerHealthAttribute, float, float);
KORVANE_MESSAGE_ARGS(SetPlayerShieldAttribute, float, float);
// The ByVariable messages carry a pointer to a variable asset in place of the enum value, and have
// no PopupArgs.
KORVANE_MESSAGE_ARGS(SetPopupInQueueByVariable, DataAssets::VariablePopupNames*);
KORVANE_MESSAGE_ARGS(ClosePopupByVariable, DataAssets::VariablePopupNames*);
KORVANE_MESSAGE_ARGS(ShowPopupByVariable, DataAssets::VariablePopupNames*);
KORVANE_MESSAGE_ARGS(ShowPopupByVariableInstantly, DataAssets::VariablePopupNames*);
KORVANE_MESSAGE_ARGS(PlaySoundEffect, Scripts::DataAssets::AudioElement*);
KORVANE_MESSAGE_ARGS(AddSoftCurrency, int);
KORVANE_MESSAGE_ARGS(AddHardCurrency, int);
KORVANE_MESSAGE_ARGS(LevelCompleted);
KORVANE_MESSAGE_ARGS(AddSoftCurrencyUI, int);
KORVANE_MESSAGE_ARGS(AddHardCurrencyUI, int);
KORVANE_MESSAGE_ARGS(MapLoaded);
// Takes a bool besides the amount, unlike AddSoftCurrencyUI, so the two lists are not
// interchangeable.
KORVANE_MESSAGE_ARGS(SetSoftCurrencyUI, int, bool);
KORVANE_MESSAGE_ARGS(SetHardCurrencyUI, int, bool);
KORVANE_MESSAGE_ARGS(UpdateExperiencePoints);
KORVANE_MESSAGE_ARGS(AddExperiencePoints, int);
KORVANE_MESSAGE_ARGS(ShowPopupByEnum, DataAssets::PopupNames, PopupArgs);
KORVANE_MESSAGE_ARGS(SetAbilityUI, int, Platform::Sprite*, Platform::Color);
KORVANE_MESSAGE_ARGS(UseAbility, int);
KORVANE_MESSAGE_ARGS(SwitchAbilities, bool);
KORVANE_MESSAGE_ARGS(ShowPopupByEnumInstantly, DataAssets::PopupNames, PopupArgs);
// An int comes before the float here, while ReloadWeapon carries the float alone.
KORVANE_MESSAGE_ARGS(ReloadAbility, int, float);
KORVANE_MESSAGE_ARGS(IsOneOfAbilityUsing, bool);
KORVANE_MESSAGE_ARGS(ReloadScene);
KORVANE_MESSAGE_ARGS(SwitchPlayerInputControl, bool);
KORVANE_MESSAGE_ARGS(TalkingHeadShow, std::string);
KORVANE_MESSAGE_ARGS(TalkingHeadHide);
KORVANE_MESSAGE_ARGS(TalkingHeadPlayTalkAnimation);
KORVANE_MESSAGE_ARGS(TalkingHeadPlayIdleAnimation);
KORVANE_MESSAGE_ARGS(ShowMinimap);
KORVANE_MESSAGE_ARGS(HideMinimap);
KORVANE_MESSAGE_ARGS(SwitchPlayerUI, bool);
KORVANE_MESSAGE_ARGS(SetMusicVolume, float);
KORVANE_MESSAGE_ARGS(SetLevelCompleteDelay, float);
KORVANE_MESSAGE_ARGS(SetBossName, std::string);
KORVANE_MESSAGE_ARGS(SetBossAttributeName, std::string);
KORVANE_MESSAGE_ARGS(SetBossAttributeShield, float, float);
KORVANE_MESSAGE_ARGS(SetBossAttributeHealth, float, float);
KORVANE_MESSAGE_ARGS(ChangeShootingControl);
KORVANE_MESSAGE_ARGS(OnSoftCurrencyChange, int);
KORVANE_MESSAGE_ARGS(UpdateDailyRewardViews);
KORVANE_MESSAGE_ARGS(ReloadWeapon, float);
KORVANE_MESSAGE_ARGS(StartPlayerMeshFlickering, float);

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
