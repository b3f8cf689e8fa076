// The reference reader's type test compares a dynamic_cast to Object itself with null, which GCC flags for
// the Ref<Object> field of VariableObject; the test is still right.
#pragma GCC diagnostic ignored "-Wnonnull-compare"

#include "toolkit/data_assets/variables.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

// This class has four pure virtual hooks, so it has no instances of its own; it is registered as
// the parent named by the next line, which in turn is the parent of the types below.
KORVANE_REGISTER_DATA_ASSET(DataAssetNotifiable, Platform::DataAsset);
KORVANE_REGISTER_DATA_ASSET(NotUnloadableDataAsset, DataAssetNotifiable);

// Content creates assets by these names, so renaming a class here also affects existing content.
KORVANE_REGISTER_DATA_ASSET(VariableAssetReference, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(VariableAudioClip, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(VariableCamera, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(VariableFloat, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(VariableSceneObject, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(VariableInt, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(VariableObject, NotUnloadableDataAsset);
// Holds the same enumeration as NameConstantsPopupNames below, but the two are separate classes: a
// reference to one cannot hold the other.
KORVANE_REGISTER_DATA_ASSET(VariablePopupNames, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(VariableString, NotUnloadableDataAsset);

// Name constants derive from ConstantBase like the variables above, so they too have SetValue and
// notify on each set.
KORVANE_REGISTER_DATA_ASSET(NameConstantsAttributeNames, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(NameConstantsCurrencyTypes, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(NameConstantsHeroNames, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(NameConstantsLocalizationNames, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(NameConstantsNotificationIDs, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(NameConstantsLayoutFieldVariableName, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(NameConstantsPopupNames, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(NameConstantsRoomPropertyNames, NotUnloadableDataAsset);

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
