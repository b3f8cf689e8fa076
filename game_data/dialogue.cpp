/*
 * Raises the popup request for a dialogue and registers the asset type with its nested records.
 */
#include "game_data/dialogue.h"

#include "platform/core/value.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::DataAssets {

void Dialogue::StartDialogue() {
    namespace EventSystem = HelpfulScripts::EventSystem;
    // The asset travels as a reference to the base Platform::Object, so the receiver has to cast
    // it back to Dialogue to reach the lines.
    EventSystem::EventController::Raise<EventSystem::EventMessage::ShowPopupByEnum>(
        HelpfulScripts::DataAssets::PopupNames::DialoguePopup,
        EventSystem::PopupArgs{
            Platform::Value{Platform::Ref<Platform::Object>(static_cast<Platform::Object*>(this))}});
}

KORVANE_REGISTER_DATA_ASSET(Dialogue, Platform::DataAsset);
KORVANE_REGISTER_RECORD(Dialogue::DialogueEntity);
KORVANE_REGISTER_RECORD(Dialogue::DialogueEntity::DialogueEvent);

}  // namespace Korvane::Scripts::DataAssets
