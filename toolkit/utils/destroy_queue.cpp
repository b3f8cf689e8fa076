/*
 * Destroys queued objects and components and releases queued handles one at a time, with a pause
 * before each. Every AddInDestroyQueue overload appends to its own queue and starts that queue's
 * drain under a fixed key. The queues live in the component while the drains hold only a reference
 * to it, so a restarted drain carries on with what is left, and a drain ends once the component is
 * gone.
 */
#include "toolkit/utils/destroy_queue.h"

#include "platform/core/single_instance.h"
#include "platform/routines/routine.h"
#include "toolkit/utils/routine_controller.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

using Instances = Platform::SingleInstance<DestroyQueue>;

DestroyQueue* DestroyQueue::Instance() { return Instances::Instance(); }

void DestroyQueue::Awake() { Instances::Claim(*this, true); }

void DestroyQueue::OnDestroy() { Instances::ReleaseIfSelf(*this); }

void DestroyQueue::AddInDestroyQueue(Platform::SceneObject* sceneObject) {
    _sceneObjectsToDestroy.emplace_back(sceneObject);
    // Each drain waits before it destroys, so an addition that restarts it also restarts the
    // pause: with a 0.1 s delay, additions at 0 and 0.05 s put the first destruction at about 0.15
    // s.
    RoutineController::StartRoutine(DrainSceneObjects(Platform::Ref<DestroyQueue>(this)),
                                    "SceneObjectsDestroyQueueRoutine");
}

void DestroyQueue::AddInDestroyQueue(Platform::Component* component) {
    _componentsToDestroy.emplace_back(component);
    RoutineController::StartRoutine(DrainComponents(Platform::Ref<DestroyQueue>(this)),
                                    "ComponentsDestroyQueueRoutine");
}

void DestroyQueue::AddInDestroyQueue(Platform::AssetHandleBase handle) {
    // The queue takes over the caller's share of the handle and gives it up when its turn comes.
    _operationHandlesToRelease.push_back(std::move(handle));
    RoutineController::StartRoutine(DrainHandles(Platform::Ref<DestroyQueue>(this)),
                                    "OperationHandlesReleaseQueueRoutine");
}

// The three drains differ only in their queue and in what "destroy" means for its items.
Platform::Routine DestroyQueue::DrainSceneObjects(Platform::Ref<DestroyQueue> self) {
    // The routine is static and takes its owner as a reference, so it can notice between waits
    // that the component has died.
    while (self && !self->_sceneObjectsToDestroy.empty()) {
        co_await Platform::WaitForSecondsRealtime{self->_delayBetweenDestroy};
        // Both conditions are checked again because the component or the queue's contents may have
        // changed during the wait.
        if (!self || self->_sceneObjectsToDestroy.empty()) co_return;
        Platform::Ref<Platform::SceneObject> item = self->_sceneObjectsToDestroy.front();
        // Removed before it is destroyed, so anything the destruction adds finds the queue already
        // up to date.
        self->_sceneObjectsToDestroy.pop_front();
        // An item that died while queued is skipped but still uses its turn: of three objects with
        // the second already gone, the others go at about 0.1 and 0.3 s.
        if (item) Platform::Object::Destroy(item.Get());
    }
}

Platform::Routine DestroyQueue::DrainComponents(Platform::Ref<DestroyQueue> self) {
    while (self && !self->_componentsToDestroy.empty()) {
        co_await Platform::WaitForSecondsRealtime{self->_delayBetweenDestroy};
        if (!self || self->_componentsToDestroy.empty()) co_return;
        Platform::Ref<Platform::Component> item = self->_componentsToDestroy.front();
        self->_componentsToDestroy.pop_front();
        // The reference is tested here because a component may have gone along with its scene
        // object while it waited.
        if (item) Platform::Object::Destroy(item.Get());
    }
}

Platform::Routine DestroyQueue::DrainHandles(Platform::Ref<DestroyQueue> self) {
    while (self && !self->_operationHandlesToRelease.empty()) {
        co_await Platform::WaitForSecondsRealtime{self->_delayBetweenDestroy};
        if (!self || self->_operationHandlesToRelease.empty()) co_return;
        // The handle is copied out, as popping the queue destroys the stored one.
        Platform::AssetHandleBase item = self->_operationHandlesToRelease.front();
        self->_operationHandlesToRelease.pop_front();
        // A handle released elsewhere meanwhile is skipped: the share it held is already gone.
        if (item.IsValid()) Platform::Assets::Release(item);
    }
}

KORVANE_REGISTER_COMPONENT(DestroyQueue, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
