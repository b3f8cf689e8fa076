// The asset loader: shared, reference-counted loads by asset id or address, handles with status and
// completion callbacks, and instantiation of templates into loader instances.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <set>
#include <typeindex>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/math/math_types.h"

namespace Korvane::Platform {

enum class AsyncOperationStatus { None, Loading, Succeeded, Failed };

// One request's state, shared by every copy of its handle.
struct AssetOperation {
    std::string id;
    std::type_index type = typeid(void);
    std::function<Object*(Object*)> cast;  // null unless the loaded object is of the requested type
    AsyncOperationStatus status = AsyncOperationStatus::Loading;
    Ref<Object> result;
    std::string error;
    float progress = 0;
    int framesLeft = 0;
    bool released = false;
    bool counted = false;  // holds a share of (id, type)
    // Instantiation requests
    bool instantiate = false;
    Ref<Transform> parent;
    bool hasParent = false;
    bool worldSpace = false;
    bool hasPose = false;
    Vector3 position{0.f};
    Quaternion rotation = QuaternionIdentity();
    std::vector<std::function<void()>> callbacks;
};

class AssetHandleBase {
public:
    AssetHandleBase() = default;
    explicit AssetHandleBase(std::shared_ptr<AssetOperation> op) : _op(std::move(op)) {}

    bool IsValid() const { return _op != nullptr && !_op->released; }
    bool IsDone() const { return IsValid() && (_op->status == AsyncOperationStatus::Succeeded || _op->status == AsyncOperationStatus::Failed); }
    AsyncOperationStatus Status() const { return IsValid() ? _op->status : AsyncOperationStatus::None; }
    float PercentComplete() const { return IsValid() ? _op->progress : 0.f; }
    const std::string& OperationException() const;
    // Completes the load now; blocking loads are local files and never wait on the frame loop.
    void WaitForCompletion();
    const std::shared_ptr<AssetOperation>& Operation() const { return _op; }

protected:
    std::shared_ptr<AssetOperation> _op;
};

template <class T>
class AssetHandle : public AssetHandleBase {
public:
    AssetHandle() = default;
    explicit AssetHandle(std::shared_ptr<AssetOperation> op) : AssetHandleBase(std::move(op)) {}
    Ref<T> Result() const {
        if (!IsValid() || _op->status != AsyncOperationStatus::Succeeded) return {};
        return Ref<T>(static_cast<T*>(_op->result.Get()));
    }
    // Runs on the main thread at the hand-over phase when the load completes; a handle already done calls
    // back at the next hand-over.
    void Completed(std::function<void(AssetHandle<T>&)> callback);
};

// A hold on an asset the loader has loaded, taken by whatever keeps it to show later (a queued popup's icon)
// rather than by a load of its own. Copies share the one hold; the last copy to go gives it back. Holds on
// anything else (a content-made asset the loader never loaded, a null object) hold nothing and cost nothing.
class AssetShare {
public:
    AssetShare() = default;
    bool IsHeld() const;
    Ref<Object> asset() const;

private:
    friend class Assets;
    struct Token;
    std::shared_ptr<Token> _token;
};

class Assets {
public:
    template <class T>
    static AssetHandle<T> LoadAssetAsync(const AssetReference& reference) {
        return AssetHandle<T>(Request(reference.guid, typeid(T), CastTo<T>(), false));
    }
    // By address ("GameLevels") or id.
    template <class T>
    static AssetHandle<T> LoadAssetAsync(std::string_view address) {
        return AssetHandle<T>(Request(std::string(address), typeid(T), CastTo<T>(), true));
    }
    template <class T>
    static Ref<T> LoadAssetBlocking(const AssetReference& reference) {
        AssetHandle<T> handle = LoadAssetAsync<T>(reference);
        handle.WaitForCompletion();
        return handle.Result();
    }

    static AssetHandle<SceneObject> InstantiateAsync(const AssetReference& reference, Ref<Transform> parent = {},
                                                     bool instantiateInWorldSpace = false);
    static AssetHandle<SceneObject> InstantiateAsync(const AssetReference& reference, Vector3 position,
                                                     Quaternion rotation, Ref<Transform> parent = {});
    static Ref<SceneObject> Instantiate(const AssetReference& reference, Ref<Transform> parent = {});
    static Ref<SceneObject> Instantiate(const AssetReference& reference, Vector3 position, Quaternion rotation,
                                        Ref<Transform> parent = {});

    // Drops the handle's share; an invalid or already released handle is logged and ignored.
    static void Release(AssetHandleBase& handle);
    // True only for objects the loader made; they are destroyed at the end of the frame.
    static bool ReleaseInstance(Ref<SceneObject> instance);
    static bool ReleaseInstance(AssetHandle<SceneObject>& handle);

    // Live shares of (id, type): the test's view of the reference count.
    static int ShareCount(std::string_view id, std::type_index type);
    // Every share of the id, whatever the type, holds included.
    static int ShareCount(std::string_view id);

    // Sprites are freed once nothing holds them: no share (load handle or AssetShare), no view showing them,
    // and no content file referring to them directly. A view that shows assets registers a check here,
    // asked with the asset's instance id at the end of a frame in which the asset lost its last share.
    using ShownCheck = bool (*)(InstanceId asset);
    static void AddShownCheck(ShownCheck check);
    static AssetShare Share(Ref<Object> asset);
    // An asset a scene, template or data asset names directly belongs to that content for good.
    static void PinForContent(std::string_view id);
    static bool IsFreedWhenUnused(const Object& asset);
    // Frames an async load takes (completion at the hand-over phase); 0 completes at the next hand-over.
    static int& asyncLatencyFrames();

    static std::shared_ptr<AssetOperation> Request(std::string key, std::type_index type,
                                                   std::function<Object*(Object*)> cast, bool byAddress);

private:
    template <class T>
    static std::function<Object*(Object*)> CastTo() {
        return [](Object* o) -> Object* { return dynamic_cast<T*>(o) != nullptr ? o : nullptr; };
    }
};

// Engine state of the loader: pending operations in request order, the share counts, and what it loaded.
class AssetLoader final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Assets;
    void OnPhase(FramePhase phase) override;
    void Complete(AssetOperation& op);
    void Queue(std::function<void()> callback) { _dueCallbacks.push_back(std::move(callback)); }

    void AddShare(const std::string& id, std::type_index type);
    void DropShare(const std::string& id, std::type_index type);

    std::vector<std::shared_ptr<AssetOperation>> pending;
    std::map<std::pair<std::string, std::type_index>, int> shares;
    std::map<std::string, int, std::less<>> sharesById;
    std::map<std::string, Ref<Object>, std::less<>> loadedById;  // assets a load handle brought
    std::map<InstanceId, std::string> idOfLoaded;
    std::set<std::string, std::less<>> pinned;
    int latencyFrames = 1;
    // Gone with the engine: a hold that outlives it gives nothing back.
    std::shared_ptr<int> life = std::make_shared<int>(0);

private:
    // End of frame: frees the assets that lost their last share, unless something still shows them.
    void FreeUnused();
    std::vector<std::function<void()>> _dueCallbacks;
    std::vector<std::string> _unused;  // ids whose last share went, to look at when the frame ends
};

template <class T>
void AssetHandle<T>::Completed(std::function<void(AssetHandle<T>&)> callback) {
    if (!IsValid()) return;
    AssetHandle<T> self = *this;
    auto call = [self, callback = std::move(callback)]() mutable { callback(self); };
    if (IsDone()) {
        Engine::Current().Subsystem<AssetLoader>().Queue(std::move(call));
    } else {
        _op->callbacks.push_back(std::move(call));
    }
}

}  // namespace Korvane::Platform
