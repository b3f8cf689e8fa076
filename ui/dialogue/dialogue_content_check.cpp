/*
 * Goes through the loaded "Dialogue" assets and collects warnings about data that is well formed
 * but would not play as intended. Each dialogue is first tested for contradicting wait and skip
 * flags, then each line's localized text is parsed and the line's events are looked up among the
 * markers found. All findings go into one list, so a single dialogue can add several and none of
 * them stops the check.
 */
#include "ui/dialogue/dialogue_content_check.h"

#include <algorithm>

#include <fmt/format.h>

#include "game_data/dialogue.h"
#include "platform/loc/string_tables.h"
#include "platform/text/marked_text.h"

namespace Korvane::Scripts::UI {

std::vector<Platform::ContentIssue> CheckDialogues() {
    std::vector<Platform::ContentIssue> issues;
    Platform::Content::ForEachAssetOfType("Dialogue", [&issues](const Platform::AssetEntry& entry) {
        // A null result, also for an object of another class, is passed over without a warning.
        const auto* dialogue = dynamic_cast<const DataAssets::Dialogue*>(Platform::Content::LoadAsset(entry.id));
        if (dialogue == nullptr) return;
        if (dialogue->WaitForInput() && !dialogue->Skipable()) {
            issues.push_back({false, fmt::format("{0}: /fields/_waitForInput: the dialogue waits for a tap but is not "
                                                 "skippable; mark it _skipable",
                                                 entry.file)});
        }
        const auto& lines = dialogue->DialogueEntities();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Parsed once per line, as all events of the line are matched against the same
            // markers.
            const Platform::MarkedText text =
                Platform::ParseMarkedText(Platform::Localization::GetString(lines[i].LocalizedText));
            const auto& events = lines[i].DialogueEvents;
            for (std::size_t e = 0; e < events.size(); ++e) {
                // The names must be equal to the letter: a marker "Wave" does not satisfy an event
                // "wave".
                const bool marked = std::any_of(text.markers.begin(), text.markers.end(), [&](const Platform::TextMarker& m) {
                    return m.name == events[e].EventName;
                });
                if (marked) continue;
                // Both indexes count from zero, so the second event of the first line is reported
                // as /fields/_dialogueEntities/0/DialogueEvents/1/EventName.
                issues.push_back(
                    {false, fmt::format("{0}: /fields/_dialogueEntities/{1}/DialogueEvents/{2}/EventName: no marker "
                                        "\"<?{3}>\" in the line's text ({4}/{5}), so the event never fires",
                                        entry.file, i, e, events[e].EventName, lines[i].LocalizedText.table,
                                        lines[i].LocalizedText.entry)});
            }
        }
    });
    return issues;
}

}  // namespace Korvane::Scripts::UI
