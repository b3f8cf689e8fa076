/*
 * Copies a scene object and its descendants, parent before children, into new objects. CloneTree
 * records each source id with its clone in a CloneMap, and once the whole tree exists the remap
 * hook rewrites references with that map. The engine build opened around the copy holds back the
 * creation steps, so placement and references are settled before callbacks run. How transforms and
 * components are copied is left to the functions in CloneHooks.
 */
#include "platform/core/instantiate.h"

#include "platform/core/engine.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

// One instance shared by the process. With cloneTransform empty, clones get a plain Transform;
// with cloneComponent empty, components are skipped with a warning.
CloneHooks& CloneHooks::Current() {
    static CloneHooks hooks;
    return hooks;
}

namespace {

SceneObject& CloneTree(const SceneObject& source, Transform* parent, CloneMap& map,
                       std::vector<Component*>& clonedComponents) {
    const CloneHooks& hooks = CloneHooks::Current();
    const Transform& st = source.transform();
    std::unique_ptr<Transform> transform = hooks.cloneTransform ? hooks.cloneTransform(st) : nullptr;
    if (!transform) transform = std::make_unique<Transform>();
    transform->SetLocalPosition(st.localPosition());
    transform->SetLocalRotation(st.localRotation());
    transform->SetLocalScale(st.localScale());
    SceneObject* clone = SceneObject::CreateWith(std::move(transform), source.name(), parent);
    clone->SetTag(source.tag());
    clone->SetLayer(source.layer());
    clone->SetActive(source.activeSelf());
    map.clones[source.GetInstanceID()] = clone;
    map.clones[st.GetInstanceID()] = &clone->transform();

    // Starts at 1 because the transform was already cloned above and handed to CreateWith.
    for (std::size_t i = 1; i < source.components().size(); ++i) {
        const Component* sc = source.components()[i];
        std::unique_ptr<Component> cc = hooks.cloneComponent ? hooks.cloneComponent(*sc) : nullptr;
        if (!cc) {
            Debug::LogWarning("[Engine]: Instantiate skipped a component that can't be cloned | name = " + sc->name());
            // A skipped component gets no map entry, so references to it inside the clone keep
            // pointing at the source.
            continue;
        }
        cc->SetType(sc->Type());
        if (sc->IsBehaviour()) {
            auto* sb = static_cast<const Behaviour*>(sc);
            auto* cb = static_cast<Behaviour*>(cc.get());
            cb->SetExecutionOrder(sb->ExecutionOrder());
            cb->SetPerFrameCalls(sb->PerFrameCalls());
            cb->SetEnabled(sb->enabled());  // the clone is still in the build: no callbacks yet
        }
        Component* added = clone->AddComponent(std::move(cc));
        map.clones[sc->GetInstanceID()] = added;
        clonedComponents.push_back(added);
    }
    for (const Transform* child : st.children()) CloneTree(child->sceneObject(), &clone->transform(), map, clonedComponents);
    return *clone;
}

}  // namespace

SceneObject* Instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    Engine& engine = Engine::Current();
    CloneMap map;
    std::vector<Component*> cloned;
    engine.BeginBuild(nullptr);
    SceneObject* clone = nullptr;
    try {
        clone = &CloneTree(original, parent, map, cloned);
        // Example with unrotated, unscaled parents: an original at local x 2 under a parent at x 3
        // stands at world x 5. Under a new parent at x 10 its clone stands at 12, or at 5 with
        // this flag. Scale stays as copied.
        if (worldPositionStays && parent != nullptr) {
            clone->transform().SetPosition(original.transform().position());
            clone->transform().SetRotation(original.transform().rotation());
        }
        // Waits for the full tree, since a component may refer to an object cloned after it.
        if (const auto& remap = CloneHooks::Current().remap)
            for (Component* c : cloned) remap(*c, map);
    } catch (const std::exception& e) {
        // The exception stops here so that EndBuild still runs. The clone is null if CloneTree
        // threw, but is returned if placing or remapping threw.
        Debug::LogException(e, "Object.Instantiate");
    }
    engine.EndBuild();
    return clone;
}

SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    Engine& engine = Engine::Current();
    engine.BeginBuild(nullptr);  // the pose is set before the clone's creation steps run
    SceneObject* clone = Instantiate(original, parent);
    if (clone != nullptr) clone->transform().SetPositionAndRotation(position, rotation);
    engine.EndBuild();
    return clone;
}

}  // namespace Korvane::Platform
