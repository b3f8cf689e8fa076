// The typed variables and name constants: closures of ConstantBase that content creates by these names.
// Object-valued variables hold weak handles, because they outlive the scenes whose objects they point at:
// a destroyed object reads as absent.
#pragma once

#include <string>

#include "platform/assets/asset_reference.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "toolkit/data_assets/constant_base.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

#define KORVANE_DECLARE_CONSTANT(Name, T)                                                          \
    class Name final : public ConstantBase<T> {                                                   \
    public:                                                                                       \
        static void Reflect(Platform::TypeBuilder<Name>& type) { ConstantBase::ReflectValue(type); } \
    }

KORVANE_DECLARE_CONSTANT(VariableAssetReference, Platform::AssetReference);
KORVANE_DECLARE_CONSTANT(VariableAudioClip, Platform::Ref<Platform::AudioClip>);
KORVANE_DECLARE_CONSTANT(VariableCamera, Platform::Ref<Platform::Camera>);
KORVANE_DECLARE_CONSTANT(VariableFloat, float);
KORVANE_DECLARE_CONSTANT(VariableSceneObject, Platform::Ref<Platform::SceneObject>);
KORVANE_DECLARE_CONSTANT(VariableInt, int);
KORVANE_DECLARE_CONSTANT(VariableObject, Platform::Ref<Platform::Object>);
KORVANE_DECLARE_CONSTANT(VariablePopupNames, PopupNames);
KORVANE_DECLARE_CONSTANT(VariableString, std::string);

// Name constants: a designer picks one member as an asset. The constants over the save keys, the table
// names and the reward kinds are declared with those enumerations, in the game-data layer.
KORVANE_DECLARE_CONSTANT(NameConstantsAttributeNames, AttributeNames);
KORVANE_DECLARE_CONSTANT(NameConstantsCurrencyTypes, CurrencyTypes);
KORVANE_DECLARE_CONSTANT(NameConstantsHeroNames, HeroNames);
KORVANE_DECLARE_CONSTANT(NameConstantsLocalizationNames, LocalizationNames);
KORVANE_DECLARE_CONSTANT(NameConstantsNotificationIDs, NotificationIDs);
KORVANE_DECLARE_CONSTANT(NameConstantsLayoutFieldVariableName, LayoutFieldVariableName);
KORVANE_DECLARE_CONSTANT(NameConstantsPopupNames, PopupNames);
KORVANE_DECLARE_CONSTANT(NameConstantsRoomPropertyNames, RoomPropertyNames);

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
