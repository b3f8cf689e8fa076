// Components that load an asset by reference when they start and attach it; scene wiring releases it.
#pragma once

#include "platform/assets/assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// Starts loading a referenced asset and keeps the handle until ReleaseAsset gives it back. Start
// begins the load only when _attachOnStart is set; otherwise AttachAudioClip has to be called. The
// audio version waits for the clip, puts it on its source, and takes it off again before the
// release.
template <class T>
class AttachAssetReference : public Platform::Behaviour {
public:
    virtual void AttachAudioClip() { _asyncOperation = Platform::Assets::LoadAssetAsync<T>(_assetToAttach); }
    virtual void ReleaseAsset() {
        // Needs a valid handle with a result; lacking either, nothing is released.
        if (_asyncOperation.IsValid() && _asyncOperation.Result()) Platform::Assets::Release(_asyncOperation);
    }

    Platform::AssetReference _assetToAttach;
    bool _attachOnStart = false;

protected:
    void Start() override {
        // A virtual call, so the derived class's full attach runs from here.
        if (_attachOnStart) AttachAudioClip();
    }

    Platform::AssetHandle<T> _asyncOperation;
};

class AttachAssetReferenceAudioClipToAudioSource final : public AttachAssetReference<Platform::AudioClip> {
public:
    static void Reflect(Platform::TypeBuilder<AttachAssetReferenceAudioClipToAudioSource>& type) {
        type.Field("_assetToAttach", &AttachAssetReferenceAudioClipToAudioSource::_assetToAttach)
            .Field("_attachOnStart", &AttachAssetReferenceAudioClipToAudioSource::_attachOnStart)
            .Field("_audioSource", &AttachAssetReferenceAudioClipToAudioSource::_audioSource)
            .Method("AttachAudioClip", &AttachAssetReferenceAudioClipToAudioSource::AttachAudioClip)
            .Method("ReleaseAsset", &AttachAssetReferenceAudioClipToAudioSource::ReleaseAsset);
    }

    void AttachAudioClip() override {
        AttachAssetReference::AttachAudioClip();
        // Blocks the caller until the load ends, because the next line reads the result at once.
        _asyncOperation.WaitForCompletion();
        if (Platform::AudioSource* source = _audioSource.Get()) source->SetClip(_asyncOperation.Result());
    }
    void ReleaseAsset() override {
        // The clip leaves the source first, so the source is not left holding a clip whose share
        // has been given up.
        if (Platform::AudioSource* source = _audioSource.Get()) source->SetClip({});
        AttachAssetReference::ReleaseAsset();
    }

    Platform::Ref<Platform::AudioSource> _audioSource;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
