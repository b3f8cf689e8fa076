// The toolkit's queued front to the platform loader: one operation at a time in request order, loads of one
// reference and type merged while one is in flight, start and end of each operation logged, and instantiations
// dropped once the scene that asked for them has been replaced. A persistent single instance.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <tuple>
#include <typeindex>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class AssetLoader final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<AssetLoader>& /*type*/) {}

    static AssetLoader* Instance();

    template <class T>
    void LoadAsset(const Platform::AssetReference& assetReference,
                   std::function<void(Platform::AssetHandle<T>&)> onComplete) {
        Request(Kind::Load, assetReference, typeid(T), Typed<T>(std::move(onComplete)),
                [assetReference] { return Platform::AssetHandleBase(Platform::Assets::LoadAssetAsync<T>(assetReference)); },
                {});
    }
    // Makes the reference's content available; the handle holds a share that the caller releases.
    void DownloadAsset(const Platform::AssetReference& assetReference,
                       std::function<void(Platform::AssetHandle<Platform::Object>&)> callback);
    void InstantiateAsset(const Platform::AssetReference& assetReference, Platform::Ref<Platform::Transform> parent,
                          std::function<void(Platform::AssetHandle<Platform::SceneObject>&)> onComplete);

    // The instantiations in flight.
    std::vector<Platform::AssetHandle<Platform::SceneObject>> SceneObjectAssetLoaders;

    bool IsProcessing() const { return _isAssetProcessing; }
    std::size_t QueuedCount() const { return _assetsQueue.size(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    enum class Kind { Load, Download, Instantiate };
    using Callback = std::function<void(Platform::AssetHandleBase&)>;
    // Loads merge per (reference, type), downloads per reference; every instantiation has a key of its own.
    using MergeKey = std::tuple<Kind, std::string, std::type_index, std::uint64_t>;
    struct Entry {
        std::vector<Callback> callbacks;
    };

    template <class T>
    static Callback Typed(std::function<void(Platform::AssetHandle<T>&)> callback) {
        return [callback = std::move(callback)](Platform::AssetHandleBase& base) {
            if (!callback) return;
            Platform::AssetHandle<T> handle(base.Operation());
            callback(handle);
        };
    }

    struct InstantiateRequest {
        Platform::Ref<Platform::Transform> parent;
        bool hasParent = false;
        std::uint64_t generation = 0;
    };

    void Request(Kind kind, const Platform::AssetReference& reference, std::type_index type, Callback callback,
                 std::function<Platform::AssetHandleBase()> start, std::optional<InstantiateRequest> instantiate);
    void Run(const MergeKey& key, const std::string& guid, Kind kind,
             const std::function<Platform::AssetHandleBase()>& start,
             const std::optional<InstantiateRequest>& instantiate);
    void Completed(const MergeKey& key, const std::string& guid, Kind kind, Platform::AssetHandleBase handle,
                   const std::optional<InstantiateRequest>& instantiate);
    // An instantiation whose scene was replaced or whose parent died since it was asked for is dropped,
    // before it starts and when it ends.
    static bool Outlived(const std::optional<InstantiateRequest>& instantiate);
    void StartPump();
    void ForgetInstantiation(const Platform::AssetHandleBase& handle);

    std::deque<std::function<void()>> _assetsQueue;
    std::map<MergeKey, std::shared_ptr<Entry>> _loadingAssetCallbacks;
    bool _isAssetProcessing = false;
    std::uint64_t _nextInstantiation = 1;
};

// Per-type stacks of reusable instances. Nothing puts instances back, so each Get makes a new one; a
// container type comes back empty, ready to be filled.
class GenericObjectPool final {
public:
    template <class T>
    static T Get() {
        auto& pool = s_GenericPool[typeid(T)];
        if (!pool.empty()) {
            std::shared_ptr<void> last = std::move(pool.back());
            pool.pop_back();
            return std::move(*static_cast<T*>(last.get()));
        }
        return T{};
    }
    static void Clear() { s_GenericPool.clear(); }

private:
    static inline std::map<std::type_index, std::vector<std::shared_ptr<void>>> s_GenericPool;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
