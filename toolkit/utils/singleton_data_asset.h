// A data asset that lives like a scene component: a hidden, scene-surviving proxy object hands it the
// creation, start, per-frame and physics steps. No game class derives from it yet.
#pragma once

#include <string>

#include "platform/assets/data_asset.h"
#include "platform/content/content.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class IBehaviour {
public:
    virtual ~IBehaviour() = default;
    virtual void BehaviourAwake() = 0;
    virtual void BehaviourStart() = 0;
    virtual void BehaviourUpdate() = 0;
    virtual void BehaviourFixedUpdate() = 0;
};

class BehaviourDataAsset : public Platform::DataAsset, public IBehaviour {
public:
    // The asset's own creation step.
    void Awake() override { DataAssetAwake(); }

    virtual void DataAssetAwake() {}
    void BehaviourAwake() override {}
    void BehaviourStart() override {}
    void BehaviourUpdate() override {}
    void BehaviourFixedUpdate() override {}
};

// Forwards its own steps to `Parent` while `Parent` is set, alive and an IBehaviour.
class BehaviourProxy final : public Platform::Behaviour {
public:
    Platform::Ref<Platform::Object> Parent;

    static void Reflect(Platform::TypeBuilder<BehaviourProxy>& type) { type.Field("Parent", &BehaviourProxy::Parent); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    IBehaviour* Target() const;
};

template <class T>
class SingletonDataAsset : public BehaviourDataAsset {
public:
    // The one asset of type T: the first of the content's assets of that type, else one made now (both odd
    // cases logged). On first use it also gets the proxy object that hands it the per-frame steps.
    static T* Instance() {
        if (_instantiated && _instance) return _instance.Get();
        T* instance = FindOrCreate();
        _instance = Platform::Ref<T>(instance);
        _instantiated = true;
        s_instanceId = instance->GetInstanceID();
        Platform::SceneObject* holder = Platform::SceneObject::Create(TypeName());
        holder->SetActive(false);
        auto* proxy = holder->AddComponent<BehaviourProxy>();
        proxy->Parent = Platform::Ref<Platform::Object>(instance);
        Platform::Engine::Current().DontDestroyOnLoad(*holder);
        holder->SetActive(true);
        Behaviour = Platform::Ref<BehaviourProxy>(proxy);
        return instance;
    }
    static void BuildSingletonInstance() { Instance(); }

    ~SingletonDataAsset() override {
        if (GetInstanceID() != s_instanceId) return;
        _instantiated = false;
        _instance = {};
        s_instanceId = 0;
    }

    // A reference, not a pointer: an engine reset or a destroyed asset reads as "none" instead of dangling.
    static inline Platform::Ref<T> _instance;
    static inline bool _instantiated = false;
    static inline Platform::Ref<BehaviourProxy> Behaviour;

private:
    static inline Platform::InstanceId s_instanceId = 0;

    static std::string TypeName() { return Platform::TypeNameOf<T>(); }

    static T* FindOrCreate() {
        T* found = nullptr;
        int count = 0;
        if (Platform::Content::IsMounted()) {
            Platform::Content::ForEachAssetOfType(TypeName(), [&](const Platform::AssetEntry& entry) {
                ++count;
                if (found == nullptr) found = dynamic_cast<T*>(Platform::Content::LoadAsset(entry.id));
            });
        }
        if (count > 1)
            Platform::Debug::LogError("[SingletonDataAsset]: Several assets of one singleton type; the first is used | "
                                      "type = " + TypeName() + ", count = " + std::to_string(count));
        if (found != nullptr) return found;
        Platform::Debug::LogError("[SingletonDataAsset]: No asset of a singleton type; one was made at run time, it "
                                  "is not among the project's assets and does not persist | type = " + TypeName());
        auto owned = std::make_unique<T>();
        owned->SetName(TypeName());
        T& created = Platform::Engine::Current().Own(std::move(owned));
        Platform::Engine::Guard("DataAsset.Awake", [&] { created.Awake(); });
        Platform::Engine::Guard("DataAsset.OnEnable", [&] { created.OnEnable(); });
        return &created;
    }
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
