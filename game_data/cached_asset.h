// A designer's asset reference loaded on first read with a blocking wait, cached, and given back on Release;
// the next read loads again. A reload gives back the old share first, so no load is ever leaked.
#pragma once

#include "platform/assets/asset_reference.h"
#include "platform/assets/assets.h"
#include "platform/core/ref.h"

namespace Korvane::Scripts::DataAssets {

template <class T>
class CachedAsset {
public:
    T* Get(const Platform::AssetReference& reference) {
        if (T* cached = _cache.Get()) return cached;
        Release();
        if (!reference.RuntimeKeyIsValid()) return nullptr;
        _handle = Platform::Assets::LoadAssetAsync<T>(reference);
        _handle.WaitForCompletion();
        _cache = _handle.Result();
        return _cache.Get();
    }
    void Release() {
        _cache.Reset();
        if (_handle.IsValid()) Platform::Assets::Release(_handle);
        _handle = {};
    }
    bool IsCached() const { return static_cast<bool>(_cache); }

private:
    Platform::AssetHandle<T> _handle;
    Platform::Ref<T> _cache;
};

}  // namespace Korvane::Scripts::DataAssets
