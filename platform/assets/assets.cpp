/*
 * Turns load and instantiation requests into operations that wait in a pending list until the
 * hand-over phase, or until a blocking wait completes them at once. A request takes its share when
 * it is made, whether or not it later succeeds, and Release gives that share back. When the last
 * share of an id goes, a loaded sprite joins a list that the destruction phase goes through,
 * freeing what is still unshared, unpinned and not shown. This state belongs to the current
 * engine's AssetLoader; the shown checks are kept per process.
 */
#include "platform/assets/assets.h"

#include <algorithm>

#include "platform/assets/sprite.h"
#include "platform/content/content.h"
#include "platform/core/instantiate.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {
AssetLoader& Loader() { return Engine::Current().Subsystem<AssetLoader>(); }
// OperationException returns a reference, so a handle without an operation needs a string that
// outlives the call.
const std::string kNoError;

// Built on first use, so a check can be registered during static initialization of another file.
std::vector<Assets::ShownCheck>& ShownChecks() {
    static std::vector<Assets::ShownCheck> checks;
    return checks;
}

bool IsShown(InstanceId asset) {
    for (Assets::ShownCheck check : ShownChecks())
        if (check(asset)) return true;
    return false;
}
}  // namespace

// A hold is a share of the asset's id under a type of its own, so a load handle's count stays its own.
struct AssetShare::Token {
    // Expires with the loader; test it before touching the raw pointer below.
    std::weak_ptr<int> life;
    AssetLoader* loader = nullptr;
    std::string id;  // empty: holds nothing
    Ref<Object> asset;

    Token() = default;
    // A copied token would drop the same share twice, so copies of AssetShare point to one token
    // instead.
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ~Token() {
        if (id.empty() || life.expired()) return;
        loader->DropShare(id, typeid(AssetShare));
    }
};

// False for an asset no handle loaded, although asset() still returns it: such a token has an
// asset but an empty id.
bool AssetShare::IsHeld() const { return _token != nullptr && !_token->id.empty() && !_token->life.expired(); }
Ref<Object> AssetShare::asset() const { return _token != nullptr ? _token->asset : Ref<Object>(); }

AssetShare Assets::Share(Ref<Object> asset) {
    AssetShare share;
    Object* object = asset.Get();
    if (object == nullptr) return share;
    AssetLoader& loader = Loader();
    share._token = std::make_shared<AssetShare::Token>();
    share._token->asset = asset;
    auto it = loader.idOfLoaded.find(object->GetInstanceID());
    if (it == loader.idOfLoaded.end()) return share;  // never loaded by a handle, so never freed
    share._token->life = loader.life;
    share._token->loader = &loader;
    share._token->id = it->second;
    // With one Sprite handle and one hold on the same id, ShareCount(id, typeid(Sprite)) is 1 and
    // ShareCount(id) is 2.
    loader.AddShare(it->second, typeid(AssetShare));
    return share;
}

void Assets::AddShownCheck(ShownCheck check) {
    // A repeated registration is ignored, so a view may register its check more than once.
    if (check != nullptr && std::find(ShownChecks().begin(), ShownChecks().end(), check) == ShownChecks().end())
        ShownChecks().push_back(check);
}

void Assets::PinForContent(std::string_view id) {
    AssetLoader& loader = Loader();
    // The lookup takes the string_view as it is; a string is built only for a new id.
    if (loader.pinned.find(id) == loader.pinned.end()) loader.pinned.emplace(id);
}

bool Assets::IsFreedWhenUnused(const Object& asset) { return dynamic_cast<const Sprite*>(&asset) != nullptr; }

int Assets::ShareCount(std::string_view id) {
    const auto& byId = Loader().sharesById;
    auto it = byId.find(id);
    return it == byId.end() ? 0 : it->second;
}

// Both counts move together: the total of an id is the sum of its counts over all types.
// FreeUnused relies on a missing total meaning that nobody holds the id.
void AssetLoader::AddShare(const std::string& id, std::type_index type) {
    ++shares[{id, type}];
    ++sharesById[id];
}

void AssetLoader::DropShare(const std::string& id, std::type_index type) {
    auto it = shares.find({id, type});
    // An unknown pair leaves the total alone, which keeps the two counts in step.
    if (it == shares.end()) return;
    if (--it->second <= 0) shares.erase(it);
    auto total = sharesById.find(id);
    if (total == sharesById.end() || --total->second > 0) return;
    sharesById.erase(total);
    auto loaded = loadedById.find(id);
    // A request given back before its load completed may have nothing recorded here, so there is
    // nothing to free.
    if (loaded == loadedById.end() || pinned.contains(id)) return;
    const Object* asset = loaded->second.Get();
    if (asset == nullptr || !Assets::IsFreedWhenUnused(*asset)) return;
    // An id can lose its last share several times in a frame but needs only one look.
    if (std::find(_unused.begin(), _unused.end(), id) == _unused.end()) _unused.push_back(id);
}

void AssetLoader::FreeUnused() {
    if (_unused.empty()) return;
    // By index and in place: nothing here adds to the list, and what stays shown waits for a later frame.
    std::size_t kept = 0;
    // Survivors move to the front. For three ids where the first and third are still shown and the
    // second is freed, kept ends at 2, the third sits in slot 1, and resize drops the rest.
    for (std::size_t i = 0; i < _unused.size(); ++i) {
        const std::string& id = _unused[i];
        auto loaded = loadedById.find(id);
        // Loaded or held again since it was listed, or pinned meanwhile. It leaves the list, and
        // DropShare lists it again if it loses its last share later.
        if (loaded == loadedById.end() || sharesById.contains(id) || pinned.contains(id)) continue;
        Object* asset = loaded->second.Get();
        if (asset == nullptr) {
            loadedById.erase(loaded);
            continue;
        }
        if (IsShown(asset->GetInstanceID())) {
            // The id reference points at the string moved from here, so don't read it after this
            // line.
            if (kept != i) _unused[kept] = std::move(_unused[i]);
            ++kept;
            continue;
        }
        // The next load builds it again from its file.
        idOfLoaded.erase(asset->GetInstanceID());
        loadedById.erase(loaded);
        Object::Destroy(asset);
    }
    _unused.resize(kept);
}

const std::string& AssetHandleBase::OperationException() const { return _op ? _op->error : kNoError; }

void AssetHandleBase::WaitForCompletion() {
    // Callbacks registered so far run inside this call, before it returns.
    if (!IsValid() || IsDone()) return;
    AssetLoader& loader = Loader();
    std::erase(loader.pending, _op);
    loader.Complete(*_op);
}

// Each request copies this value when made, so a change affects later requests only.
int& Assets::asyncLatencyFrames() { return Loader().latencyFrames; }

int Assets::ShareCount(std::string_view id, std::type_index type) {
    auto& shares = Loader().shares;
    auto it = shares.find({std::string(id), type});
    return it == shares.end() ? 0 : it->second;
}

std::shared_ptr<AssetOperation> Assets::Request(std::string key, std::type_index type,
                                                std::function<Object*(Object*)> cast, bool byAddress) {
    AssetLoader& loader = Loader();
    auto op = std::make_shared<AssetOperation>();
    const AssetEntry* entry = byAddress ? Content::FindByAddress(key) : Content::Find(key);
    // Shares are counted under the resolved id, so a load by address and one by id add to the same
    // total. An unknown key is kept as the id, and the request fails in Complete, not here.
    op->id = entry != nullptr ? entry->id : key;
    op->type = type;
    op->cast = std::move(cast);
    op->framesLeft = loader.latencyFrames;
    op->counted = true;
    loader.AddShare(op->id, type);
    loader.pending.push_back(op);
    return op;
}

namespace {
std::shared_ptr<AssetOperation> RequestInstance(const AssetReference& reference, Ref<Transform> parent) {
    auto op = Assets::Request(reference.guid, typeid(SceneObject),
                              [](Object* o) -> Object* { return dynamic_cast<SceneObject*>(o) != nullptr ? o : nullptr; },
                              false);
    op->instantiate = true;
    op->parent = parent;
    // Remembers that a parent was asked for, so Complete can tell a parent destroyed during the
    // wait from no parent at all.
    op->hasParent = !parent.IsEmpty();
    return op;
}
}  // namespace

AssetHandle<SceneObject> Assets::InstantiateAsync(const AssetReference& reference, Ref<Transform> parent,
                                                  bool instantiateInWorldSpace) {
    auto op = RequestInstance(reference, parent);
    op->worldSpace = instantiateInWorldSpace;
    return AssetHandle<SceneObject>(op);
}

AssetHandle<SceneObject> Assets::InstantiateAsync(const AssetReference& reference, Vector3 position,
                                                  Quaternion rotation, Ref<Transform> parent) {
    auto op = RequestInstance(reference, parent);
    op->hasPose = true;
    op->position = position;
    op->rotation = rotation;
    return AssetHandle<SceneObject>(op);
}

// Gives an empty ref when the request fails; Complete logs the reason.
Ref<SceneObject> Assets::Instantiate(const AssetReference& reference, Ref<Transform> parent) {
    AssetHandle<SceneObject> handle = InstantiateAsync(reference, parent);
    handle.WaitForCompletion();
    return handle.Result();
}

Ref<SceneObject> Assets::Instantiate(const AssetReference& reference, Vector3 position, Quaternion rotation,
                                     Ref<Transform> parent) {
    AssetHandle<SceneObject> handle = InstantiateAsync(reference, position, rotation, parent);
    handle.WaitForCompletion();
    return handle.Result();
}

// The released flag lives in the shared operation, so every copy of the handle becomes invalid at
// once.
void Assets::Release(AssetHandleBase& handle) {
    const auto& op = handle.Operation();
    if (op == nullptr) {
        Debug::LogError("[Assets]: Release of an invalid handle is ignored");
        return;
    }
    if (op->released) {
        Debug::LogError("[Assets]: Release of an already released handle is ignored | AssetGUID = " + op->id);
        return;
    }
    AssetLoader& loader = Loader();
    op->released = true;
    std::erase(loader.pending, op);
    // A released operation never completes: its callbacks (each holding a handle to it) would only keep it alive.
    const auto dropped = std::move(op->callbacks);
    op->callbacks.clear();
    if (op->counted) {
        op->counted = false;
        loader.DropShare(op->id, op->type);
    }
    // Only an instance is destroyed here; a loaded asset is left to DropShare and FreeUnused.
    if (op->instantiate)
        if (Object* instance = op->result.Get()) Object::Destroy(instance);
}

// Works on the object alone and gives back no share; the overload taking a handle also releases
// the handle.
bool Assets::ReleaseInstance(Ref<SceneObject> instance) {
    SceneObject* object = instance.Get();
    if (object == nullptr) {
        Debug::LogWarning("[Assets]: ReleaseInstance of a destroyed object does nothing");
        return false;
    }
    if (!object->IsLoaderInstance()) {
        Debug::LogWarning("[Assets]: ReleaseInstance of an object the loader did not make does nothing | name = " +
                          object->name());
        return false;
    }
    Object::Destroy(object);
    return true;
}

bool Assets::ReleaseInstance(AssetHandle<SceneObject>& handle) {
    if (!handle.IsValid() || !handle.Operation()->instantiate) {
        Release(handle);
        return false;
    }
    // Read before Release, because Result is empty once the handle is released.
    const bool made = handle.Result().IsAlive();
    Release(handle);
    return made;
}

void AssetLoader::Complete(AssetOperation& op) {
    // A callback may wait on an operation that is still in the batch OnPhase is going through; the
    // second call stops here.
    if (op.status != AsyncOperationStatus::Loading) return;
    // Records the failure without leaving Complete, so callbacks run for failed requests too.
    auto fail = [&](const std::string& reason) {
        op.status = AsyncOperationStatus::Failed;
        op.error = "[Assets]: " + reason + " | AssetGUID = " + op.id;
        Debug::LogError(op.error);
    };
    if (op.id.empty()) {
        fail("the reference is invalid");
    } else if (Content::Find(op.id) == nullptr) {
        fail("no asset with this id");
    } else if (op.instantiate) {
        SceneObject* prototype = Content::Prototype(op.id);
        const auto* info = Engine::Current().Subsystem<ContentDatabase>().FindPrototype(op.id);
        Transform* parent = op.parent.Get();
        if (prototype == nullptr || info == nullptr) {
            fail("the asset is not a template");
        } else if (op.hasParent && parent == nullptr) {
            fail("the parent was destroyed before the instance was made");
        } else {
            Engine& engine = Engine::Current();
            engine.BeginBuild(nullptr);  // the pose and the active flag are set before the creation steps
            SceneObject* clone = Platform::Instantiate(*prototype, parent, op.worldSpace);
            if (clone != nullptr) {
                clone->SetActive(info->active);
                // ReleaseInstance accepts only objects with this mark.
                clone->SetLoaderInstance(true);
                if (op.hasPose) clone->transform().SetPositionAndRotation(op.position, op.rotation);
            }
            // Closes the build even when no clone was made, so the failure is reported after it.
            engine.EndBuild();
            if (clone == nullptr) {
                fail("the template could not be instantiated");
            } else {
                op.result = Ref<Object>(clone);
                op.status = AsyncOperationStatus::Succeeded;
            }
        }
    } else {
        Object* asset = Content::LoadAsset(op.id);
        if (asset == nullptr) {
            fail("the asset could not be loaded");
        } else if (op.cast && op.cast(asset) == nullptr) {
            fail("the asset is not of the requested type");
        } else {
            op.result = Ref<Object>(asset);
            op.status = AsyncOperationStatus::Succeeded;
            Ref<Object>& known = loadedById[op.id];
            if (!known) {  // first load, or built again after game code destroyed it
                // The old object is gone but its instance id is still mapped; remove it so that
                // idOfLoaded keeps matching loadedById.
                if (!known.IsEmpty()) idOfLoaded.erase(known.Id());
                known = Ref<Object>(asset);
                idOfLoaded[asset->GetInstanceID()] = op.id;
            }
        }
    }
    op.progress = 1;
    // The list is taken out first, so a callback that releases the handle cannot change what the
    // loop walks. The status is already final, so Completed called from a callback queues for a
    // later hand-over.
    auto callbacks = std::move(op.callbacks);
    op.callbacks.clear();
    for (auto& callback : callbacks) Engine::Guard("AssetHandle.Completed", callback);
}

void AssetLoader::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Destruction) {
        FreeUnused();
        return;
    }
    if (phase != FramePhase::HandOver) return;
    // Callbacks queued while these run go into the emptied list and wait for the next hand-over.
    auto due = std::move(_dueCallbacks);
    _dueCallbacks.clear();
    for (auto& callback : due) Engine::Guard("AssetHandle.Completed", callback);
    // Request order; a callback may request more, which wait for a later hand-over.
    const auto batch = pending;
    for (const auto& op : batch) {
        // With a latency of 2, the first hand-over leaves 1 and reports progress 0.5, and the
        // second reaches 0 and completes. Latencies of 0 and 1 both complete at the first.
        if (op->framesLeft > 0) --op->framesLeft;
        if (op->framesLeft > 0) {
            op->progress = 0.5f;
            continue;
        }
        // Removed before completing, so callbacks see a pending list without this operation.
        std::erase(pending, op);
        Complete(*op);
    }
}

}  // namespace Korvane::Platform
