// The base of every state-machine action. The machine makes its actions from its file (constructor defaults,
// then the designer fields) and calls the lifecycle below; no game code makes or calls an action.
//
//   class MotorSetRotationRate final : public ComponentAction<MainCharacterController> {
//   public:
//       static void Reflect(Platform::TypeBuilder<MotorSetRotationRate>& type) {
//           type.Field("sceneObject", &MotorSetRotationRate::sceneObject)
//               .Field("rotationRate", &MotorSetRotationRate::rotationRate);
//       }
//   protected:
//       void OnEnter() override {
//           if (UpdateCache(sceneObject.Resolve(Fsm()))) cachedComponent->SetRotationRate(rotationRate.Value());
//           Finish();
//       }
//   private:
//       Platform::FsmOwnerDefault sceneObject;
//       Platform::FsmFloat rotationRate;
//   };
//   KORVANE_REGISTER_FSM_ACTION(MotorSetRotationRate, Platform::FsmAction);   // in the .cpp
#pragma once

#include <functional>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/signal.h"
#include "platform/fsm/fsm_fields.h"
#include "platform/routines/routine.h"
#include "platform/streams/disposable.h"

namespace Korvane::Platform {

class StateMachine;
template <class T>
class TypeBuilder;

// An engine object, so a late callback can hold Ref<ThisAction> and find it gone with its machine.
class FsmAction : public Object {
public:
    FsmAction() = default;
    ~FsmAction() override = 0;  // abstract: content names concrete actions only

    // Finished in this visit of its state: no more update or physics-step calls until the state is entered again.
    bool IsFinished() const { return _finished; }
    StateMachine& Fsm() const { return *_fsm; }
    Ref<SceneObject> Owner() const;
    // The state this action belongs to, and its place in that state's list.
    int StateIndex() const { return _state; }
    int ActionIndex() const { return _index; }

protected:
    // Authoring tools' reset to editor defaults; the runtime never calls it (content keeps constructor defaults).
    virtual void Reset() {}
    // Once, when the machine is prepared (its first enable); the place to ask for physics-step calls.
    virtual void OnPreprocess() {}
    virtual void OnEnter() {}
    // Every frame while the action has not finished (after behaviours' Update).
    virtual void OnUpdate() {}
    // Every physics step while the action has not finished, only on machines that asked in OnPreprocess.
    virtual void OnFixedUpdate() {}
    // The state is left, or the machine is disabled or destroyed.
    virtual void OnExit() {}

    void Finish();
    // Handled when the current action call returns (the rest of this state's actions are then skipped); an
    // event no transition takes is dropped; None sends nothing.
    void SendEvent(const FsmEvent& event);
    void SendEvent(std::string_view eventName);
    void SendEvent(const char* eventName) { SendEvent(std::string_view(eventName)); }
    // From OnPreprocess: this machine gets OnFixedUpdate calls.
    void RequestFixedUpdate();

    // Owned by this visit of the state: stopped, disconnected or run when the state is left and when the machine
    // is disabled or destroyed, so nothing keeps calling into an action whose state is over. Outside a visit of
    // this action's state (OnPreprocess, a late callback) they are refused: the routine is not started, the
    // connection and subscription end at once, the clean-up runs at once.
    RoutineHandle StartRoutine(Routine routine);
    void Track(ScopedConnection connection);
    void Track(Disposable subscription);
    // For subscriptions of other kinds (the event bus): undoes one at the end of the visit.
    void AtExit(std::function<void()> undo);

private:
    friend class StateMachine;
    bool InActiveVisit() const;

    StateMachine* _fsm = nullptr;  // the machine owns this action: valid for the action's life
    int _state = -1;
    int _index = -1;
    bool _finished = false;
};

// An action bound to one component kind on its target. The lookup is kept while the target stays the same and
// its component lives; a gone target or component is looked up again (and reads as missing).
template <class C>
class ComponentAction : public FsmAction {
protected:
    // True when `target` is alive and has a C, which `cachedComponent` then holds.
    bool UpdateCache(Ref<SceneObject> target) {
        SceneObject* object = target.Get();
        if (object == nullptr) {
            cachedComponent.Reset();
            _cachedTarget.Reset();
            return false;
        }
        if (_cachedTarget == target && cachedComponent) return true;
        _cachedTarget = target;
        cachedComponent = Ref<C>(object->GetComponent<C>());
        return static_cast<bool>(cachedComponent);
    }

    Ref<C> cachedComponent;

private:
    Ref<SceneObject> _cachedTarget;
};

}  // namespace Korvane::Platform
