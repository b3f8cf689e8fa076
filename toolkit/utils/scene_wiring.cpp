/*
 * Relays an object's update streams to designer-set events, and instantiates a template under the
 * component's transform when asked.
 */
#include "toolkit/utils/scene_wiring.h"

#include "platform/core/instantiate.h"
#include "platform/log/debug.h"
#include "platform/streams/stream.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// _onAwake fires before the subscriptions exist, so its listeners run ahead of the first update
// event. The streams follow the object, not this component, so the handlers hold a Ref and do
// nothing once the component is gone.
void BehaviourEventCallbacks::Awake() {
    _onAwake.Invoke();
    const Platform::Ref<Platform::Object> object(&sceneObject());
    const Platform::Ref<BehaviourEventCallbacks> self(this);
    // The member pointer selects the event, which lets one lambda serve all three streams.
    auto fire = [self](Platform::SceneEvent<> BehaviourEventCallbacks::*event) {
        return [self, event](const Platform::Unit&) {
            if (BehaviourEventCallbacks* callbacks = self.Get()) (callbacks->*event).Invoke();
        };
    };
    Platform::Streams::UpdateOf(object).Subscribe(fire(&BehaviourEventCallbacks::_onUpdate));
    Platform::Streams::FixedUpdateOf(object).Subscribe(fire(&BehaviourEventCallbacks::_onFixedUpdate));
    Platform::Streams::LateUpdateOf(object).Subscribe(fire(&BehaviourEventCallbacks::_onLateUpdate));
}

void DoBehaviourTask::DoTask() {
    const Platform::SceneObject* original = _template.Get();
    if (original == nullptr) {
        Platform::Debug::LogError("[DoBehaviourTask]: No template to instantiate");
        return;
    }
    Platform::Instantiate(*original, &transform(), false);
}

KORVANE_REGISTER_COMPONENT(BehaviourEventCallbacks, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(Unparenter, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(DoBehaviourTask, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
