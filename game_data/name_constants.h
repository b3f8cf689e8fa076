// The name constants over the game-data enumerations (the save keys, the balance tables, the reward kinds): a
// designer picks one member as an asset and hands it to components and state machines, as with the
// toolkit's own constants. They live here because their enumerations do.
#pragma once

#include "game_data/game_values.h"
#include "game_data/reward_type.h"
#include "game_data/tables_container.h"
#include "toolkit/data_assets/variables.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

KORVANE_DECLARE_CONSTANT(NameConstantsRewardType, Scripts::DataAssets::RewardType);
KORVANE_DECLARE_CONSTANT(ConstantsFile, Scripts::Game::FileNames);
KORVANE_DECLARE_CONSTANT(ConstantsGameValues, Scripts::Utils::GameValues);

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
