/*
 * Component answers transform and tag queries through its owner object, while Behaviour passes
 * enabling and coroutines on to the current engine, so those calls need a running Engine.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/routines/routine.h"

namespace Korvane::Platform {

Transform& Component::transform() const { return _owner->transform(); }
const std::string& Component::tag() const { return _owner->tag(); }
bool Component::CompareTag(std::string_view tag) const { return _owner->CompareTag(tag); }

void Behaviour::SetEnabled(bool enabled) { Engine::Current().SetBehaviourEnabled(*this, enabled); }

// _enableCalled stays false while OnEnable is still due, so a behaviour made inside a build
// reports false until the build ends and its creation steps run.
bool Behaviour::isActiveAndEnabled() const { return _enabled && sceneObject().activeInHierarchy() && _enableCalled; }

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    if (!sceneObject().activeInHierarchy()) {
        Debug::LogError("[Engine]: Coroutine couldn't be started because the the object '" + sceneObject().name() +
                        "' is inactive!");
        return {};
    }
    return Engine::Current().Routines().Start(std::move(routine), Ref<Object>{this}, this);
}

void Behaviour::StopCoroutine(RoutineHandle& handle) { handle.Stop(); }

void Behaviour::StopAllCoroutines() { Engine::Current().Routines().StopAllOf(GetInstanceID()); }

}  // namespace Korvane::Platform
