// Cloning a subtree. The copy of each component's data is the type registry's job (registered fields only);
// the core walks the hierarchy, keeps the source-to-clone map, and runs the clone's creation steps in the
// call. References that point inside the cloned subtree are remapped to the clone by the registry's hook.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/math/math_types.h"

namespace Korvane::Platform {

// Source object or component id -> its clone.
struct CloneMap {
    std::unordered_map<InstanceId, Object*> clones;
    Object* Find(InstanceId sourceId) const {
        auto it = clones.find(sourceId);
        return it == clones.end() ? nullptr : it->second;
    }
    template <class T>
    Ref<T> Remap(const Ref<T>& ref) const {
        if (Object* clone = Find(ref.Id())) return Ref<T>(static_cast<T*>(clone));
        return ref;
    }
};

struct CloneHooks {
    // A new component of the source's type with its designer data copied; null when the type can't be cloned.
    std::function<std::unique_ptr<Component>(const Component& source)> cloneComponent;
    // A transform of the source's kind (a RectTransform for interface elements), local values copied.
    std::function<std::unique_ptr<Transform>(const Transform& source)> cloneTransform;
    // Rewrites references inside the clone that point into the cloned subtree.
    std::function<void(Component& clone, const CloneMap& map)> remap;

    static CloneHooks& Current();
};

// The clone keeps the original's local placement under the new parent (or in the active scene).
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
template <class C>
C* Instantiate(const C& componentOfOriginal, Transform* parent = nullptr) {
    SceneObject* clone = Instantiate(componentOfOriginal.sceneObject(), parent);
    if (clone == nullptr) return nullptr;
    const auto& src = componentOfOriginal.sceneObject().components();
    for (std::size_t i = 0; i < src.size() && i < clone->components().size(); ++i)
        if (src[i] == &componentOfOriginal) return dynamic_cast<C*>(clone->components()[i]);
    return clone->GetComponent<C>();
}

}  // namespace Korvane::Platform
