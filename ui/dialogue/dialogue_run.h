// What the dialogue views share: one run's own state, and the raise of a line's text events.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_data/dialogue.h"

namespace Korvane::Scripts::UI {

// One play-through of a dialogue. Each run has its own: starting a new dialogue cancels only the run it
// replaces, and an error met outside the run's own code (a marker's message handler) is handed to it here.
struct DialogueRun {
    bool cancelled = false;
    std::string error;  // not empty: the run ends as failed at its next check
};

// Thrown inside a run to end it as failed.
class DialogueRunError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using DialogueEvents = std::vector<DataAssets::Dialogue::DialogueEntity::DialogueEvent>;

// Each event named after the marker raises its message, with Args as its one argument when Args is not empty.
void RaiseTextEvents(const DialogueEvents& events, const std::string& marker);

// The line's localized text, or the empty text for an unset one.
std::string LocalizedOrEmpty(const Platform::LocalizedString& text);

}  // namespace Korvane::Scripts::UI
