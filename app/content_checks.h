// The checks of `korvane validate` that need the whole content loaded, and the game's meaning of it: content
// each file reads well on its own but that breaks play (a mission that can't be won, a weapon that can't
// fire, a popup that can't open, a navigation grid the build refuses, a reward too large to spread, a machine
// transition nothing can take).
#pragma once

#include <vector>

#include "platform/content/content.h"

namespace Korvane::App {

// After Content::LoadEverything: every problem as "file: JSON pointer: reason" into `out`.
void CheckGameContent(std::vector<Platform::ContentIssue>& out);

}  // namespace Korvane::App
