#include "toolkit/data_assets/audio_element.h"

namespace Korvane::Scripts::DataAssets {

Platform::AudioClip* AudioElement::GetAudioClip() {
    if (Platform::AudioClip* cached = _cachedClip.Get()) return cached;
    // The cached clip was destroyed (or never loaded): a share still held is given back before loading again.
    if (_handle.IsValid()) Platform::Assets::Release(_handle);
    _handle = Platform::Assets::LoadAssetAsync<Platform::AudioClip>(_audioClipAsset);
    _handle.WaitForCompletion();
    _cachedClip = _handle.Result();
    return _cachedClip.Get();
}

void AudioElement::ReleaseAsset() {
    if (!_handle.IsValid()) return;
    _cachedClip.Reset();
    Platform::Assets::Release(_handle);
}

KORVANE_REGISTER_DATA_ASSET(AudioElement, Platform::DataAsset);

}  // namespace Korvane::Scripts::DataAssets
