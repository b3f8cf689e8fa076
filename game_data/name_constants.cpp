/*
 * Registers the three constant types declared in the header as data assets, each based on
 * NotUnloadableDataAsset.
 */
#include "game_data/name_constants.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

KORVANE_REGISTER_DATA_ASSET(NameConstantsRewardType, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(ConstantsFile, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(ConstantsGameValues, NotUnloadableDataAsset);

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
