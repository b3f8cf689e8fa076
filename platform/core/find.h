// Whole-world searches. Order is deterministic: scenes in load order, then the persistent scene; hierarchy
// pre-order; component order.
#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace Korvane::Platform {

template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
    out.clear();
    Engine::Current().ForEachSceneObject(
        [&](SceneObject& o) {
            for (Component* c : o.components()) {
                if (c->IsDestroyRequested()) continue;
                if (auto* typed = dynamic_cast<T*>(c)) out.push_back(typed);
            }
        },
        includeInactive);
}

template <class T>
T* FindFirstObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    Engine::Current().ForEachSceneObject(
        [&](SceneObject& o) {
            if (found != nullptr) return;
            found = o.GetComponent<T>();
        },
        includeInactive);
    return found;
}

}  // namespace Korvane::Platform
