// Spreads destruction over real time: queued scene objects, components and load handles go one per interval,
// each queue on its own keyed routine, restarted by every addition. A persistent single instance.
#pragma once

#include <deque>

#include "platform/assets/assets.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class DestroyQueue final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<DestroyQueue>& type) {
        type.Field("_delayBetweenDestroy", &DestroyQueue::_delayBetweenDestroy);
    }

    static DestroyQueue* Instance();

    void AddInDestroyQueue(Platform::SceneObject* sceneObject);
    void AddInDestroyQueue(Platform::Component* component);
    void AddInDestroyQueue(Platform::AssetHandleBase handle);

    float _delayBetweenDestroy = 0.1f;  // seconds of real time

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static Platform::Routine DrainSceneObjects(Platform::Ref<DestroyQueue> self);
    static Platform::Routine DrainComponents(Platform::Ref<DestroyQueue> self);
    static Platform::Routine DrainHandles(Platform::Ref<DestroyQueue> self);

    std::deque<Platform::Ref<Platform::SceneObject>> _sceneObjectsToDestroy;
    std::deque<Platform::Ref<Platform::Component>> _componentsToDestroy;
    std::deque<Platform::AssetHandleBase> _operationHandlesToRelease;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
