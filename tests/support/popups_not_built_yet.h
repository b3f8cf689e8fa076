// The one error whole-program runs may log: a popup the game asks for whose screen comes with later work (the
// daily rewards, the dialogue, the dungeon screens: none left), which the popup service reports.
#pragma once

#include <string>

namespace Korvane::Testing {

inline bool IsAPopupNotBuiltYet(const std::string& message) {
    for (const char* name : std::initializer_list<const char*>{})
        if (message == std::string("[PopupManager]: There is no popup with such name | name = ") + name)
            return true;
    return false;
}

}  // namespace Korvane::Testing
