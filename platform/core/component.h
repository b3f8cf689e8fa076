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
    Component() : Object(ObjectKind::Component) {}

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

protected:
    explicit Component(ObjectKind kind) : Object(kind) {}

private:
    friend class SceneObject;
    friend class Engine;
    friend class Behaviour;
    SceneObject* _owner = nullptr;
    bool _awoken = false;  // for plain components: their creation step ran (OnDestroy is then due)
};

// The per-frame calls a behaviour takes part in. Only the ones its class overrides are dispatched, so a
// behaviour without per-frame work costs nothing per frame.
enum class PerFrameCall : std::uint8_t { None = 0, FixedUpdate = 1, Update = 2, LateUpdate = 4, All = 7 };
constexpr PerFrameCall operator|(PerFrameCall a, PerFrameCall b) {
    return static_cast<PerFrameCall>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasCall(PerFrameCall set, PerFrameCall call) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(call)) != 0;
}

class Behaviour : public Component {
public:
    Behaviour() : Component(ObjectKind::Behaviour) {}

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

    // The per-frame calls the class of C overrides, read at compile time. A class that declares one where
    // this cannot see it (private or protected in C) still counts as having it, so nothing is ever missed.
    template <class C>
    static constexpr PerFrameCall PerFrameCallsOf() {
        static_assert(std::is_base_of_v<Behaviour, C>);
        PerFrameCall calls = PerFrameCall::None;
        if constexpr (!requires { requires std::is_same_v<decltype(&C::FixedUpdate), void (Behaviour::*)()>; })
            calls = calls | PerFrameCall::FixedUpdate;
        if constexpr (!requires { requires std::is_same_v<decltype(&C::Update), void (Behaviour::*)()>; })
            calls = calls | PerFrameCall::Update;
        if constexpr (!requires { requires std::is_same_v<decltype(&C::LateUpdate), void (Behaviour::*)()>; })
            calls = calls | PerFrameCall::LateUpdate;
        return calls;
    }
    PerFrameCall PerFrameCalls() const { return _perFrame; }
    // Set by whoever creates the behaviour from its class (AddComponent<C>, the type registry, a clone),
    // before it is attached; a behaviour made some other way keeps all three, which is only slower.
    void SetPerFrameCalls(PerFrameCall calls) {
        if (_owner == nullptr) _perFrame = calls;
    }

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
    friend class FrameLoop;

    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false;  // OnEnable ran and OnDisable has not since
    bool _startQueued = false;
    PerFrameCall _perFrame = PerFrameCall::All;
    int _executionOrder = 0;
    int _listIndex[4] = {-1, -1, -1, -1};  // one per BehaviourList the engine keeps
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
