// One sound as a data asset: a clip reference and its default volume. It sits in this layer because the bus
// vocabulary, the listener and invoker components and the tagged footstep sounds all name it.
#pragma once

#include "platform/assets/asset_reference.h"
#include "platform/assets/assets.h"
#include "platform/assets/data_asset.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::DataAssets {

class AudioElement : public Platform::DataAsset {
public:
    const Platform::AssetReference& AudioClipAsset() const { return _audioClipAsset; }
    float DefaultVolume() const { return _defaultVolume; }

    // Loads on first use (blocking, local content) and caches; a destroyed cache loads again.
    Platform::AudioClip* GetAudioClip();
    // Forgets the cache and gives the load back; the next GetAudioClip loads again.
    void ReleaseAsset();

    static void Reflect(Platform::TypeBuilder<AudioElement>& type) {
        type.Field("_audioClipAsset", &AudioElement::_audioClipAsset)
            .Field("_defaultVolume", &AudioElement::_defaultVolume);
    }

private:
    Platform::AssetReference _audioClipAsset;
    float _defaultVolume = 1;
    Platform::AssetHandle<Platform::AudioClip> _handle;
    Platform::Ref<Platform::AudioClip> _cachedClip;
};

}  // namespace Korvane::Scripts::DataAssets
