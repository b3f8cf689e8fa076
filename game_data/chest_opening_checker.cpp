/*
 * Turns one saved flag per chest into a start event and writes it back on LevelCompleted. Start
 * has to come first, since it sets the index the later write uses; the level number is read from
 * the store both times and not kept here.
 */
#include "game_data/chest_opening_checker.h"

#include <algorithm>
#include <vector>

#include "game_data/game_values.h"
#include "platform/core/find.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Game {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

namespace {
// Chest 2 on level 7 gives IsChestWasOpened27; with no level saved yet, level 0 is used.
std::string ChestKeyNow(int chestIndex) {
    const int level = Platform::SaveStore::LoadInt(Utils::GameValuesKeys::Key(Utils::GameValues::LastPlayedLevelID), 0);
    return Utils::GameValuesKeys::ChestKey(chestIndex, level);
}
}  // namespace

void ChestOpeningChecker::OnEnable() {
    EventController::Subscribe<EventMessage::LevelCompleted>(this, &ChestOpeningChecker::OnLevelCompleted);
}

void ChestOpeningChecker::OnDisable() {
    EventController::Unsubscribe<EventMessage::LevelCompleted>(this, &ChestOpeningChecker::OnLevelCompleted);
}

void ChestOpeningChecker::Start() {
    std::vector<ChestOpeningChecker*> chests;
    Platform::FindObjectsOfType(chests);
    // Done before the position is taken: with the middle of three chests disabled, the third gets
    // index 1, not 2.
    std::erase_if(chests, [](const ChestOpeningChecker* chest) { return !chest->enabled(); });
    const auto self = std::find(chests.begin(), chests.end(), this);
    _chestIndex = static_cast<int>(self - chests.begin());
    if (Platform::SaveStore::LoadBool(ChestKeyNow(_chestIndex), false))
        _onChestWasAlreadyOpened.Invoke();
    else
        _onChestWasNotOpened.Invoke();
}

void ChestOpeningChecker::OnLevelCompleted() {
    // Leaves the saved value alone rather than writing false, so replaying a level does not close
    // a chest opened earlier.
    if (!_openOnLevelComplete) return;
    (void)Platform::SaveStore::SaveBool(ChestKeyNow(_chestIndex), true);  // the store logs a failed write
}

KORVANE_REGISTER_COMPONENT(ChestOpeningChecker, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
