/*
 * Turns load, download and instantiate calls into queued operations and hands each result to the
 * callbacks waiting for it. Request merges a call into a matching pending entry or queues a new
 * operation; the pump started by StartPump takes one off per update while none is running; Run
 * starts it and Completed calls the waiting callbacks. The callback map and the queue are filled
 * together, and _isAssetProcessing holds the pump back between Run and Completed.
 */
#include "toolkit/utils/asset_loader.h"

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/single_instance.h"
#include "platform/log/debug.h"
#include "platform/streams/stream.h"
#include "toolkit/utils/disposables_controller.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

using Instances = Platform::SingleInstance<AssetLoader>;

// Registered during static initialisation; the pool's stacks are static, so without the hook they
// would carry over an engine reset.
const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { GenericObjectPool::Clear(); });
    return true;
}();

const std::string kQueueOfAssetsTag = "[AssetLoader]: QueueOfAssets";

// Indexed by the numeric value of Kind, so both name tables must keep the enum's order: 0 load, 1
// download, 2 instantiate.
const char* KindName(int kind) {
    static const char* const names[] = {"LoadAsset", "DownloadAsset", "InstantiateAsset"};
    return names[kind];
}
const char* FailureName(int kind) {
    static const char* const names[] = {"Load", "Download", "Instantiate"};
    return names[kind];
}

}  // namespace

bool AssetLoader::Outlived(const std::optional<InstantiateRequest>& instantiate) {
    if (!instantiate) return false;
    const bool replaced = instantiate->generation != Platform::Engine::Current().LoadGeneration();
    // An empty parent reference alone could also mean that no parent was asked for, so hasParent
    // records which case it was.
    const bool parentGone = instantiate->hasParent && !instantiate->parent;
    return replaced || parentGone;
}

AssetLoader* AssetLoader::Instance() { return Instances::Instance(); }

void AssetLoader::Start() { Instances::Claim(*this, true); }

void AssetLoader::OnDestroy() {
    // The pump is bound to this component and ends with it; disposing it by tag here would also end the
    // pump of the live instance when a duplicate loader removes itself.
    Instances::ReleaseIfSelf(*this);
}

void AssetLoader::DownloadAsset(const Platform::AssetReference& assetReference,
                                std::function<void(Platform::AssetHandle<Platform::Object>&)> callback) {
    Request(Kind::Download, assetReference, typeid(Platform::Object), Typed<Platform::Object>(std::move(callback)),
            [assetReference] {
                return Platform::AssetHandleBase(Platform::Assets::LoadAssetAsync<Platform::Object>(assetReference));
            },
            {});
}

void AssetLoader::InstantiateAsset(const Platform::AssetReference& assetReference,
                                   Platform::Ref<Platform::Transform> parent,
                                   std::function<void(Platform::AssetHandle<Platform::SceneObject>&)> onComplete) {
    InstantiateRequest request;
    request.parent = parent;
    request.hasParent = !parent.IsEmpty();
    // A generation, not a build index: reloading the same scene replaces it too.
    request.generation = Platform::Engine::Current().LoadGeneration();
    Request(Kind::Instantiate, assetReference, typeid(Platform::SceneObject),
            Typed<Platform::SceneObject>(std::move(onComplete)),
            [assetReference, parent] {
                return Platform::AssetHandleBase(Platform::Assets::InstantiateAsync(assetReference, parent, false));
            },
            request);
}

void AssetLoader::Request(Kind kind, const Platform::AssetReference& reference, std::type_index type,
                          Callback callback, std::function<Platform::AssetHandleBase()> start,
                          std::optional<InstantiateRequest> instantiate) {
    // Loads and downloads share the number 0 and can merge, while two instantiations of one
    // reference get, say, 1 and 2 and both run.
    const std::uint64_t unique = kind == Kind::Instantiate ? _nextInstantiation++ : 0;
    // A download puts void in the type slot, so its key varies by guid alone; the kind is part of
    // the key, so a load and a download of one reference stay separate operations.
    const MergeKey key{kind, reference.guid, kind == Kind::Download ? std::type_index(typeid(void)) : type, unique};
    // The entry exists from queueing until its callbacks have run, so a call joins it while it
    // waits, while it runs and even from inside one of its callbacks.
    if (auto it = _loadingAssetCallbacks.find(key); it != _loadingAssetCallbacks.end()) {
        it->second->callbacks.push_back(std::move(callback));
        return;
    }
    Platform::Debug::LogError(fmt::format("[AssetLoader]: Start {0} | assetReference AssetGUID = {1}",
                                          KindName(static_cast<int>(kind)), reference.guid));
    auto entry = std::make_shared<Entry>();
    entry->callbacks.push_back(std::move(callback));
    _loadingAssetCallbacks[key] = entry;
    Platform::Ref<AssetLoader> self(this);
    // Holds a reference instead of a bare pointer, so an operation left over after the loader is
    // destroyed does nothing.
    _assetsQueue.push_back([self, key, guid = reference.guid, kind, start = std::move(start), instantiate] {
        if (AssetLoader* loader = self.Get()) loader->Run(key, guid, kind, start, instantiate);
    });
    StartPump();
}

void AssetLoader::StartPump() {
    // Called for each new operation. Tagging the new pump cancels the one before it, so requests
    // in quick succession still leave a single pump under the tag.
    Platform::Ref<AssetLoader> self(this);
    Platform::Disposable pump = Platform::Streams::EveryUpdate().Subscribe([self](const Platform::Unit&) {
        AssetLoader* loader = self.Get();
        if (loader == nullptr) return;
        // With nothing queued the pump cancels itself, even if the last operation is still
        // running; the next new request starts another, which the processing flag still holds
        // back.
        if (loader->_assetsQueue.empty()) {
            DisposablesController::DisposeByTag(kQueueOfAssetsTag);
            return;
        }
        if (loader->_isAssetProcessing) return;
        // Taken off the queue before it runs, because a start that is refused at once calls its
        // callbacks straight away, and those may queue more work.
        std::function<void()> operation = std::move(loader->_assetsQueue.front());
        loader->_assetsQueue.pop_front();
        operation();
    });
    // Bound to the component first, since the next line moves the handle into the registry.
    pump.AddTo(Platform::Ref<Platform::Object>(this));
    DisposablesController::TagDisposable(std::move(pump), kQueueOfAssetsTag);
}

void AssetLoader::Run(const MergeKey& key, const std::string& guid, Kind kind,
                      const std::function<Platform::AssetHandleBase()>& start,
                      const std::optional<InstantiateRequest>& instantiate) {
    // Dropped without calling its callbacks. The processing flag is not yet set here, so the pump
    // goes on to the next operation at the following update.
    if (Outlived(instantiate)) {
        _loadingAssetCallbacks.erase(key);
        return;
    }
    // Set before the start, because a refused operation reaches Completed within this call and
    // clears the flag there.
    _isAssetProcessing = true;
    Platform::AssetHandleBase handle = start();
    // Listed even if the handle turns out invalid; Completed takes it out again on both paths.
    if (instantiate) SceneObjectAssetLoaders.emplace_back(handle.Operation());
    Platform::Ref<AssetLoader> self(this);
    if (!handle.IsValid()) {  // refused before it began: it completes as a failure now
        Completed(key, guid, kind, handle, instantiate);
        return;
    }
    // Wrapped as a plain object handle so that one completion path serves every kind; the callback
    // built by Typed turns it back into the requested type.
    Platform::AssetHandle<Platform::Object>(handle.Operation())
        .Completed([self, key, guid, kind, instantiate](Platform::AssetHandle<Platform::Object>& done) {
            if (AssetLoader* loader = self.Get()) loader->Completed(key, guid, kind, done, instantiate);
        });
}

void AssetLoader::ForgetInstantiation(const Platform::AssetHandleBase& handle) {
    // Compared by operation, because the handle arriving here has been wrapped in another type
    // since it was listed.
    std::erase_if(SceneObjectAssetLoaders,
                  [&](const Platform::AssetHandleBase& h) { return h.Operation() == handle.Operation(); });
}

// Callbacks run on failure as well as success and receive the same handle, so each has to check
// the status for itself.
void AssetLoader::Completed(const MergeKey& key, const std::string& guid, Kind kind,
                            Platform::AssetHandleBase handle, const std::optional<InstantiateRequest>& instantiate) {
    const int k = static_cast<int>(kind);
    if (handle.Status() == Platform::AsyncOperationStatus::Succeeded) {
        Platform::Debug::LogError(
            fmt::format("[AssetLoader]: Stop {0} | assetReference AssetGUID = {1}", KindName(k), guid));
    } else {
        Platform::Debug::LogError(fmt::format("[AssetLoader]: Failed To {0} Asset | message = {1} | stackTrace = {2}",
                                              FailureName(k), handle.OperationException(), ""));
    }
    // Asked a second time because the scene or parent may have gone while the operation ran. The
    // new instance is released, its callbacks are dropped, and the flag is cleared so that the
    // queue can move on.
    if (Outlived(instantiate)) {
        Platform::AssetHandle<Platform::SceneObject> instance(handle.Operation());
        Platform::Assets::ReleaseInstance(instance);
        ForgetInstantiation(handle);
        _loadingAssetCallbacks.erase(key);
        _isAssetProcessing = false;
        return;
    }
    _isAssetProcessing = false;
    auto it = _loadingAssetCallbacks.find(key);
    if (it != _loadingAssetCallbacks.end()) {
        // The extra share keeps the callback list alive for the whole loop, whatever happens to
        // the map meanwhile.
        std::shared_ptr<Entry> entry = it->second;
        // By index: a callback may add another for this reference, which is called in this same loop. A
        // throwing callback is logged and the rest still run, so the reference is never wedged.
        for (std::size_t i = 0; i < entry->callbacks.size(); ++i) {
            // Copied, because a callback that adds another can make the vector reallocate, which
            // would destroy the function while it runs.
            Callback callback = entry->callbacks[i];
            try {
                callback(handle);
            } catch (const std::exception& e) {
                Platform::Debug::LogException(e, "AssetLoader.Callback");
            } catch (...) {
                Platform::Debug::LogException("unknown exception", "AssetLoader.Callback");
            }
        }
        // Erased only after the loop; erased earlier, a repeated request made by a callback would
        // start a new operation instead of joining this one.
        _loadingAssetCallbacks.erase(key);
    }
    // Comes after the callbacks, so they still find their instantiation in the list.
    if (instantiate) ForgetInstantiation(handle);
}

KORVANE_REGISTER_COMPONENT(AssetLoader, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
