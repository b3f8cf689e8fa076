// What `korvane validate` checks of the dialogue assets beyond their format: a text event whose EventName no
// marker of its line carries (it would never fire), and a dialogue that waits for a tap without being marked
// skippable (the views keep its skip usable, but the data should say so).
#pragma once

#include <vector>

#include "platform/content/content.h"

namespace Korvane::Scripts::UI {

// Warnings over every loaded "Dialogue" asset, each "file: JSON pointer: reason"; the texts are read in the
// current language.
std::vector<Platform::ContentIssue> CheckDialogues();

}  // namespace Korvane::Scripts::UI
