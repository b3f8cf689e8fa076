// The lines a dialogue view plays, as designers write them. Starting a dialogue asks the popup manager for
// the dialogue popup with this asset as its argument; the popup plays it.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/data_asset.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/events/event_message.h"

namespace Korvane::Scripts::DataAssets {

class Dialogue final : public Platform::DataAsset {
public:
    struct DialogueEntity {
        // A marker embedded in the line's text: when the typewriter reaches EventName, EventMessage is raised
        // with Args, or with no argument when Args is empty.
        struct DialogueEvent {
            std::string EventName;
            HelpfulScripts::EventSystem::EventMessage EventMessage{};
            std::string Args;

            static void Reflect(Platform::TypeBuilder<DialogueEvent>& type) {
                type.Field("EventName", &DialogueEvent::EventName)
                    .Field("EventMessage", &DialogueEvent::EventMessage)
                    .Field("Args", &DialogueEvent::Args);
            }
        };

        Platform::LocalizedString LocalizedActorName;
        Platform::LocalizedString LocalizedText;
        float TimeOnTextEnd = 0.0f;  // seconds to wait after the text is shown
        std::vector<DialogueEvent> DialogueEvents;

        static void Reflect(Platform::TypeBuilder<DialogueEntity>& type) {
            type.Field("LocalizedActorName", &DialogueEntity::LocalizedActorName)
                .Field("LocalizedText", &DialogueEntity::LocalizedText)
                .Field("TimeOnTextEnd", &DialogueEntity::TimeOnTextEnd)
                .Field("DialogueEvents", &DialogueEntity::DialogueEvents);
        }
    };

    bool Skipable() const { return _skipable; }
    bool WaitForInput() const { return _waitForInput; }
    const std::vector<DialogueEntity>& DialogueEntities() const { return _dialogueEntities; }

    void StartDialogue();

    static void Reflect(Platform::TypeBuilder<Dialogue>& type) {
        type.Field("_skipable", &Dialogue::_skipable)
            .Field("_waitForInput", &Dialogue::_waitForInput)
            .Field("_dialogueEntities", &Dialogue::_dialogueEntities)
            .Method("StartDialogue", &Dialogue::StartDialogue);
    }

private:
    bool _skipable = false;
    bool _waitForInput = false;
    std::vector<DialogueEntity> _dialogueEntities;
};

}  // namespace Korvane::Scripts::DataAssets
