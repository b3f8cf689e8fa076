/*
 * Answers two questions by walking up the transform parents: whether the canvas groups around an
 * object let it take the pointer or interact, and which canvas decides its sorting order. Nothing
 * is cached, so a changed flag or parent counts from the next call.
 */
#include "platform/ui/canvas.h"

#include "platform/core/scene_object.h"
#include "platform/ui/event_system.h"

namespace Korvane::Platform {

namespace {
const SceneObject* ParentObject(const SceneObject& o) {
    const Transform* p = o.transform().parent();
    return p != nullptr ? &p->sceneObject() : nullptr;
}

// A refusing group wins even if it ignores its parents, since that flag is read only after the
// group allows. Disabled groups are skipped, and no group at all means allowed.
template <class Test>
bool GroupsAllow(const SceneObject& object, Test&& allows) {
    for (const SceneObject* o = &object; o != nullptr; o = ParentObject(*o)) {
        for (Component* c : o->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c);
            if (group == nullptr || !group->enabled()) continue;
            if (!allows(*group)) return false;
            if (group->ignoreParentGroups) return true;
        }
    }
    return true;
}
}  // namespace

bool GroupsAllowRaycasts(const SceneObject& object) {
    return GroupsAllow(object, [](const CanvasGroup& g) { return g.blocksRaycasts; });
}

bool GroupsAllowInteraction(const SceneObject& object) {
    return GroupsAllow(object, [](const CanvasGroup& g) { return g.interactable; });
}

void Canvas::Awake() {
    UiSystem::Get();
}

bool Canvas::isRootCanvas() const {
    for (const SceneObject* o = ParentObject(sceneObject()); o != nullptr; o = ParentObject(*o))
        if (o->GetComponent<Canvas>() != nullptr) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (const SceneObject* o = ParentObject(sceneObject()); o != nullptr; o = ParentObject(*o))
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

// The nearest canvas above that overrides sorting, or else the root, decides: a plain canvas with
// order 5 under a root with order 10 sorts at 10.
int Canvas::EffectiveSortingOrder() {
    if (overrideSorting) return sortingOrder;
    for (const SceneObject* o = ParentObject(sceneObject()); o != nullptr; o = ParentObject(*o))
        if (Canvas* c = o->GetComponent<Canvas>(); c != nullptr && (c->overrideSorting || c->isRootCanvas()))
            return c->sortingOrder;
    return sortingOrder;
}

}  // namespace Korvane::Platform
