// Components and behaviours: what content attaches to scene objects, and the lifecycle calls the frame loop
// makes on them.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace Korvane::Platform {

class SceneObject;
class Transform;
class Routine;
class RoutineHandle;
class Collider;
struct Collision;

class Component : public Object {
public:
    // Always valid while the component is alive: a component never outlives its object.
    SceneObject& sceneObject() const { return *_owner; }
    Transform& transform() const;

    template <class C>
    C* GetComponent() const;
    template <class C>
    bool TryGetComponent(C*& out) const;
    template <class C>
    void GetComponents(std::vector<C*>& out) const;
    template <class C>
    C* GetComponentInChildren(bool includeInactive = false) const;
    template <class C>
    void GetComponentsInChildren(std::vector<C*>& out, bool includeInactive = false) const;
    template <class C>
    C* GetComponentInParent(bool includeInactive = false) const;

    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    virtual bool IsBehaviour() const { return false; }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* _owner = nullptr;
    bool _awoken = false;  // for plain components: their creation step ran (OnDestroy is then due)
};

class Behaviour : public Component {
public:
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsBehaviour() const final { return true; }

    // Per-type ordering of creation steps, start passes and per-frame calls (-500, -200, -100, 0).
    int ExecutionOrder() const { return _executionOrder; }
    void SetExecutionOrder(int order) { _executionOrder = order; }

    // Routines stop when this object is deactivated or destroyed; disabling only the component leaves them.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle& handle);
    void StopAllCoroutines();

    bool HasAwoken() const { return _awoken; }
    bool HasStarted() const { return _started; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

private:
    friend class Engine;
    friend class BehaviourList;
    friend class ContactDispatch;

    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false;  // OnEnable ran and OnDisable has not since
    bool _startQueued = false;
    int _executionOrder = 0;
    int _listIndex = -1;
    std::uint64_t _enableSequence = 0;
};

// Reads a class's `static constexpr int kExecutionOrder` when it declares one.
template <class C>
constexpr int ExecutionOrderOf() {
    if constexpr (requires { C::kExecutionOrder; }) {
        return C::kExecutionOrder;
    } else {
        return 0;
    }
}

}  // namespace Korvane::Platform
