/*
 * Builds the texts under which progress is saved by joining a member's name with an index, a name
 * or a level id. The result depends on the arguments alone, so a writer and a reader that pass the
 * same ones meet on the same key.
 */
#include "game_data/game_values.h"

namespace Korvane::Scripts::Utils {

std::string GameValuesKeys::Key(GameValues member) { return Platform::ToString(member); }

std::string GameValuesKeys::Key(GameValues member, int suffix) {
    return Platform::ToString(member) + std::to_string(suffix);
}

std::string GameValuesKeys::Key(GameValues member, std::string_view suffix) {
    return Platform::ToString(member) + std::string(suffix);
}

std::string GameValuesKeys::ChestKey(int chestIndex, int lastPlayedLevelId) {
    return Platform::ToString(GameValues::IsChestWasOpened) + std::to_string(chestIndex) +
           std::to_string(lastPlayedLevelId);
}

std::string GameValuesKeys::DungeonLevelKey(GameValues member, std::string_view dungeonName, int levelId) {
    // IsDungeonLevelCompleted with "Crypt" and level 4 gives "IsDungeonLevelCompleted_Crypt_4".
    return Platform::ToString(member) + "_" + std::string(dungeonName) + "_" + std::to_string(levelId);
}

std::string GameValuesKeys::DungeonKey(GameValues member, std::string_view dungeonName) {
    return Platform::ToString(member) + "_" + std::string(dungeonName);
}

std::string GameValuesKeys::DayKey(int dayIndex) {
    return Platform::ToString(GameValues::IsDailyRewardClaimed) + "_" + std::to_string(dayIndex);
}

}  // namespace Korvane::Scripts::Utils
