// A field of catalogue data assets: an asset reference that loads on first read, blocking, keeps the asset,
// and releases it on request. A failed load stays failed (reads give nothing) until ReleaseAsset.
#pragma once

#include "platform/assets/asset_reference.h"
#include "platform/assets/assets.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

template <class T>
class FastAssetReference final {
public:
    FastAssetReference() = default;
    explicit FastAssetReference(Platform::AssetReference reference) : _assetReference(std::move(reference)) {}
    // A copy names the same asset but holds no load of its own, so no share is ever released twice.
    FastAssetReference(const FastAssetReference& other) : _assetReference(other._assetReference) {}
    FastAssetReference& operator=(const FastAssetReference& other) {
        if (this != &other) {
            ReleaseAsset();
            _assetReference = other._assetReference;
        }
        return *this;
    }
    FastAssetReference(FastAssetReference&&) noexcept = default;
    FastAssetReference& operator=(FastAssetReference&&) noexcept = default;
    ~FastAssetReference() = default;  // data assets live for the process; shares end with their engine

    static void Reflect(Platform::TypeBuilder<FastAssetReference>& type) {
        type.Field("_assetReference", &FastAssetReference::_assetReference);
    }

    Platform::Ref<T> Asset() {
        if (!_operationHandle.IsValid()) {
            _operationHandle = Platform::Assets::LoadAssetAsync<T>(_assetReference);
            _operationHandle.WaitForCompletion();
            _cachedAsset = _operationHandle.Result();
        }
        return _cachedAsset;
    }
    bool RuntimeKeyIsValid() const { return _assetReference.RuntimeKeyIsValid(); }
    void ReleaseAsset() {
        if (!_operationHandle.IsValid()) return;
        Platform::Assets::Release(_operationHandle);
        _operationHandle = {};
        _cachedAsset.Reset();
    }
    bool IsLoaded() const { return _operationHandle.IsValid(); }

    Platform::AssetReference _assetReference;

private:
    Platform::AssetHandle<T> _operationHandle;
    Platform::Ref<T> _cachedAsset;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
