#include "ui/dialogue/dialogue_run.h"

#include "platform/loc/string_tables.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;

void RaiseTextEvents(const DialogueEvents& events, const std::string& marker) {
    // A copy: a handler may start another dialogue, which replaces the events being walked.
    const DialogueEvents snapshot = events;
    for (const auto& event : snapshot) {
        if (event.EventName != marker) continue;
        if (event.Args.empty())
            EventController::Invoke(event.EventMessage);
        else
            EventController::Invoke(event.EventMessage, event.Args);
    }
}

std::string LocalizedOrEmpty(const Platform::LocalizedString& text) {
    if (text.entry.empty()) return {};
    return Platform::Localization::GetString(text);
}

}  // namespace Korvane::Scripts::UI
