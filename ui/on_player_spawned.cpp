/*
 * Decides after a spawn whether to show the weapon-change tutorial. The spawn callback starts a
 * one-shot wait on the component's update stream; when it fires, the saved flag, the loadout and
 * the weapon in hand are checked in turn. Only when all of them pass is the flag saved and the
 * popup event raised.
 */
#include "ui/on_player_spawned.h"

#include "characters/equippable.h"
#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/player_info.h"
#include "game_data/weapon_info.h"
#include "platform/save/save_store.h"
#include "platform/streams/stream.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Scripts::Game {

using Characters::MainCharacterController;
using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::EventSystem::PopupArgs;
using Utils::GameValues;
using Utils::GameValuesKeys;

void OnPlayerSpawned::OnPlayerSpawn(MainCharacterController* characterController) {
    CheckWeaponChangeTutorial(characterController);
}

void OnPlayerSpawned::CheckWeaponChangeTutorial(MainCharacterController* characterController) {
    // The character is held by handle: it can die or be removed during the waits.
    const Platform::Ref<MainCharacterController> character{characterController};
    const Platform::Ref<Platform::Object> owner{this};
    // Both waits run on this component's own update stream, so they end with it.
    auto dialogueClosed = [](const Platform::Unit&) {
        // Having no popup manager counts as "no dialogue open", so the wait cannot hang on a
        // missing manager.
        const UI::PopupUIManager* popups = UI::PopupUIManager::Instance();
        return popups == nullptr || !popups->IsPopupOpened(PopupNames::DialoguePopup);
    };
    // The first ten updates are dropped before the dialogue is looked at, so the eleventh is the
    // earliest that can pass. First then ends the stream, giving one check per spawn.
    Platform::Streams::UpdateOf(owner, Platform::StreamGate::Always)
        .Skip(10)
        .Where(dialogueClosed)
        .First()
        .Subscribe([character](const Platform::Unit&) { ShowTutorialIfDue(character.Get()); })
        .AddTo(owner);
}

void OnPlayerSpawned::ShowTutorialIfDue(MainCharacterController* character) {
    const std::string flagKey = GameValuesKeys::Key(GameValues::IsWeaponChangeTutorialCompleted);
    if (Platform::SaveStore::LoadBool(flagKey, false)) return;
    AssetContainer* container = AssetContainer::Instance();
    const DataAssets::PlayerInfo* loadout = container != nullptr ? container->PlayerInfo() : nullptr;
    // Slots 1 and 2 are the second and third weapon. A player with only slot 0 filled leaves here
    // with the flag unset, so a later spawn checks again.
    if (loadout == nullptr || (loadout->GetWeaponInfo(1) == nullptr && loadout->GetWeaponInfo(2) == nullptr)) return;

    // Whatever is missing on the way to the icon skips the tutorial without spending it.
    if (character == nullptr || character->IsDead()) return;
    const Characters::MotorInventoryEquipment* equipment = character->InventoryEquipment();
    const Characters::Equippable* equippable = equipment != nullptr ? equipment->CurrentEquippable() : nullptr;
    const Platform::ItemDefinition* definition = equippable != nullptr ? equippable->ItemDefinition.Get() : nullptr;
    // The empty default turns a missing "Info" attribute into a null weapon, which ends at the
    // icon check below.
    DataAssets::WeaponInfo* weapon =
        definition != nullptr ? definition->GetAttribute<Platform::Ref<DataAssets::WeaponInfo>>("Info", {}).Get()
                              : nullptr;
    Platform::Sprite* icon = weapon != nullptr ? weapon->WeaponIcon() : nullptr;
    if (icon == nullptr) return;

    (void)Platform::SaveStore::SaveBool(flagKey, true);  // the store logs a failed write
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::TutorialWeaponChangePopup,
                                                          PopupArgs{Platform::Ref<Platform::Object>(icon)});
}

KORVANE_REGISTER_COMPONENT(OnPlayerSpawned, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
