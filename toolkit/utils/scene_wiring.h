// Small components with which designers connect scene events to behaviour without code of their own.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// Turns the life-cycle calls into scene events. The per-frame, physics-step and late-frame events belong to
// the object: they keep firing while this component is disabled, as long as the object is active.
class BehaviourEventCallbacks final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<BehaviourEventCallbacks>& type) {
        type.Field("_onAwake", &BehaviourEventCallbacks::_onAwake)
            .Field("_onStart", &BehaviourEventCallbacks::_onStart)
            .Field("_onEnable", &BehaviourEventCallbacks::_onEnable)
            .Field("_onDisable", &BehaviourEventCallbacks::_onDisable)
            .Field("_onUpdate", &BehaviourEventCallbacks::_onUpdate)
            .Field("_onFixedUpdate", &BehaviourEventCallbacks::_onFixedUpdate)
            .Field("_onLateUpdate", &BehaviourEventCallbacks::_onLateUpdate)
            .Field("_onDestroy", &BehaviourEventCallbacks::_onDestroy);
    }

    Platform::SceneEvent<> _onAwake;
    Platform::SceneEvent<> _onStart;
    Platform::SceneEvent<> _onEnable;
    Platform::SceneEvent<> _onDisable;
    Platform::SceneEvent<> _onUpdate;
    Platform::SceneEvent<> _onFixedUpdate;
    Platform::SceneEvent<> _onLateUpdate;
    Platform::SceneEvent<> _onDestroy;

protected:
    void Awake() override;
    void Start() override { _onStart.Invoke(); }
    void OnEnable() override { _onEnable.Invoke(); }
    void OnDisable() override { _onDisable.Invoke(); }
    void OnDestroy() override { _onDestroy.Invoke(); }
};

// Detaches transforms from their parents, keeping their world pose.
class Unparenter final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<Unparenter>& type) {
        type.Field("_unparentOnAwake", &Unparenter::_unparentOnAwake)
            .Method("Unparent", static_cast<void (Unparenter::*)()>(&Unparenter::Unparent));
    }

    void Unparent() { Unparent(&transform()); }
    void Unparent(Platform::Transform* target) {
        if (target != nullptr) target->SetParent(nullptr, true);
    }

    bool _unparentOnAwake = false;

protected:
    void Awake() override {
        if (_unparentOnAwake) Unparent();
    }
};

// Instantiates a template as a child of this component's transform on request.
class DoBehaviourTask final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<DoBehaviourTask>& type) {
        type.Field("_template", &DoBehaviourTask::_template).Method("DoTask", &DoBehaviourTask::DoTask);
    }

    void DoTask();

    Platform::Ref<Platform::SceneObject> _template;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
