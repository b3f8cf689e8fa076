// Plain list assets of the toolkit; they derive from the engine's data asset directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/assets/data_asset.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

class AssetReferenceList final : public Platform::DataAsset {
public:
    const std::vector<Platform::AssetReference>& AssetReferences() const { return _assetReferences; }
    const std::vector<std::string>& AssetReferenceNames() const { return _assetReferenceNames; }

    // The reference at the first name equal to assetName; the first reference when no name matches; empty
    // for an empty list, and for a name whose index has no reference (the two arrays should be parallel).
    Platform::AssetReference GetAssetReferenceByName(std::string_view assetName) const;

    void OnEnable() override;
    static void Reflect(Platform::TypeBuilder<AssetReferenceList>& type) {
        type.Field("_assetReferences", &AssetReferenceList::_assetReferences)
            .Field("_assetReferenceNames", &AssetReferenceList::_assetReferenceNames);
    }

    std::vector<Platform::AssetReference> _assetReferences;
    std::vector<std::string> _assetReferenceNames;
};

class SceneObjectList final : public Platform::DataAsset {
public:
    const std::vector<Platform::Ref<Platform::SceneObject>>& SceneObjects() const { return _sceneObjects; }
    static void Reflect(Platform::TypeBuilder<SceneObjectList>& type) {
        type.Field("_sceneObjects", &SceneObjectList::_sceneObjects);
    }
    std::vector<Platform::Ref<Platform::SceneObject>> _sceneObjects;
};

// A sound with the tag of the ground it belongs to (footsteps pick by the ground's tag).
class TaggedAudioElement final : public Scripts::DataAssets::AudioElement {
public:
    Tags::Tag* Tag() const { return _tag.Get(); }
    static void Reflect(Platform::TypeBuilder<TaggedAudioElement>& type) {
        type.Field("_tag", &TaggedAudioElement::_tag);
    }
    Platform::Ref<Tags::Tag> _tag;
};

class SoundsManager final : public Platform::DataAsset {
public:
    const std::vector<Platform::Ref<Scripts::DataAssets::AudioElement>>& AudioElements() const {
        return _audioElements;
    }
    const std::vector<Platform::Ref<TaggedAudioElement>>& TaggedAudioElements() const { return _taggedAudioElements; }
    static void Reflect(Platform::TypeBuilder<SoundsManager>& type) {
        type.Field("_audioElements", &SoundsManager::_audioElements)
            .Field("_taggedAudioElements", &SoundsManager::_taggedAudioElements);
    }
    std::vector<Platform::Ref<Scripts::DataAssets::AudioElement>> _audioElements;
    std::vector<Platform::Ref<TaggedAudioElement>> _taggedAudioElements;
};

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
