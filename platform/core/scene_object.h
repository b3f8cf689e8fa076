// The scene object: a named node in a scene's hierarchy that carries components, the Transform first.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace Korvane::Platform {

class Scene;

class SceneObject final : public Object {
public:
    // A new active object with a Transform. Without a parent it lands in the scene being built, else in the
    // active scene.
    static SceneObject* Create(std::string name, Transform* parent = nullptr);
    // Same, with a transform of a derived kind (a RectTransform for interface elements).
    static SceneObject* CreateWith(std::unique_ptr<Transform> transform, std::string name,
                                   Transform* parent = nullptr);

    Transform& transform() const { return *static_cast<Transform*>(_components.front()); }
    Scene* scene() const { return _scene; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    // Made by the asset loader's instantiate; only those may be released through it.
    bool IsLoaderInstance() const { return _loaderInstance; }
    void SetLoaderInstance(bool value) { _loaderInstance = value; }

    template <class C>
    C* AddComponent() {
        auto component = std::make_unique<C>();
        if constexpr (std::is_base_of_v<Behaviour, C>) {
            component->SetExecutionOrder(ExecutionOrderOf<C>());
            component->SetPerFrameCalls(Behaviour::PerFrameCallsOf<C>());
        }
        return static_cast<C*>(AddComponent(std::move(component)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    const std::vector<Component*>& components() const { return _components; }

    template <class C>
    C* GetComponent() const {
        for (Component* c : _components)
            if (auto* typed = dynamic_cast<C*>(c); typed != nullptr) return typed;
        return nullptr;
    }
    template <class C>
    bool TryGetComponent(C*& out) const {
        out = GetComponent<C>();
        return out != nullptr;
    }
    template <class C>
    void GetComponents(std::vector<C*>& out) const {
        out.clear();
        AppendComponents(out);
    }
    // Self first, then children in pre-order.
    template <class C>
    C* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (C* c = GetComponent<C>()) return c;
        for (Transform* child : transform().children())
            if (C* c = child->sceneObject().GetComponentInChildren<C>(includeInactive)) return c;
        return nullptr;
    }
    template <class C>
    void GetComponentsInChildren(std::vector<C*>& out, bool includeInactive = false) const {
        out.clear();
        CollectInChildren(out, includeInactive);
    }
    // Self first, then the ancestors.
    template <class C>
    C* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o != nullptr;
             o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr) {
            if (!includeInactive && !o->_activeInHierarchy) continue;
            if (C* c = o->GetComponent<C>()) return c;
        }
        return nullptr;
    }

    // The first active object with that name, in every loaded scene and the persistent one.
    static SceneObject* Find(std::string_view name);

    // Pre-order walk of this object and its subtree.
    template <class F>
    void ForEachInSubtree(F&& visit) {
        visit(*this);
        for (std::size_t i = 0; i < transform().children().size(); ++i)
            transform().children()[i]->sceneObject().ForEachInSubtree(visit);
    }

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    SceneObject() : Object(ObjectKind::SceneObject) {}

    template <class C>
    void AppendComponents(std::vector<C*>& out) const {
        for (Component* c : _components)
            if (auto* typed = dynamic_cast<C*>(c)) out.push_back(typed);
    }
    template <class C>
    void CollectInChildren(std::vector<C*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        AppendComponents(out);
        for (Transform* child : transform().children())
            child->sceneObject().CollectInChildren(out, includeInactive);
    }

    std::vector<Component*> _components;
    Scene* _scene = nullptr;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _loaderInstance = false;
    bool _inBuild = false;  // created inside a scene build or instantiate: lifecycle waits for its end
};

// Component lookups forward to the object.
template <class C>
C* Component::GetComponent() const {
    return _owner->GetComponent<C>();
}
template <class C>
bool Component::TryGetComponent(C*& out) const {
    return _owner->TryGetComponent<C>(out);
}
template <class C>
void Component::GetComponents(std::vector<C*>& out) const {
    _owner->GetComponents<C>(out);
}
template <class C>
C* Component::GetComponentInChildren(bool includeInactive) const {
    return _owner->GetComponentInChildren<C>(includeInactive);
}
template <class C>
void Component::GetComponentsInChildren(std::vector<C*>& out, bool includeInactive) const {
    _owner->GetComponentsInChildren<C>(out, includeInactive);
}
template <class C>
C* Component::GetComponentInParent(bool includeInactive) const {
    return _owner->GetComponentInParent<C>(includeInactive);
}

}  // namespace Korvane::Platform
