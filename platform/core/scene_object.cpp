/*
 * Creates scene objects and passes activation and component attachment to the current engine.
 * Ownership of a new transform or component moves into the engine call, and callers get back a
 * plain pointer they must not delete.
 */
#include "platform/core/scene_object.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace Korvane::Platform {

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    return CreateWith(std::make_unique<Transform>(), std::move(name), parent);
}

SceneObject* SceneObject::CreateWith(std::unique_ptr<Transform> transform, std::string name, Transform* parent) {
    return &Engine::Current().NewSceneObject(std::move(transform), std::move(name), parent);
}

void SceneObject::SetActive(bool active) { Engine::Current().SetActive(*this, active); }

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    return &Engine::Current().AttachComponent(*this, std::move(component));
}

SceneObject* SceneObject::Find(std::string_view name) {
    SceneObject* found = nullptr;
    Engine::Current().ForEachSceneObject(
        [&](SceneObject& o) {
            // The callback cannot stop the walk, so the null test is what keeps the first match
            // instead of the last.
            if (found == nullptr && o.name() == name) found = &o;
        },
        false);
    return found;
}

}  // namespace Korvane::Platform
