// The asset loader: shared, reference-counted loads by asset id or address, handles with status and
// completion callbacks, and instantiation of templates into loader instances.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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

// Engine state of the loader: pending operations in request order, and the share counts.
class AssetLoader final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Assets;
    void OnPhase(FramePhase phase) override;
    void Complete(AssetOperation& op);
    void Queue(std::function<void()> callback) { _dueCallbacks.push_back(std::move(callback)); }

    std::vector<std::shared_ptr<AssetOperation>> pending;
    std::map<std::pair<std::string, std::type_index>, int> shares;
    int latencyFrames = 1;

private:
    std::vector<std::function<void()>> _dueCallbacks;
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
