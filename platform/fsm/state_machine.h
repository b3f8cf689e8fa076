// The machine component: runs one StateMachineAsset on its object. It makes its variables and actions at its
// first enable, enters the start state then (and on every enable with restartOnEnable), takes transitions by
// event name, and leaves its state when disabled or destroyed. The per-frame calls come from the StateMachines
// subsystem (after behaviours' Update, and after their FixedUpdate for machines that asked).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/signal.h"
#include "platform/fsm/fsm_action.h"
#include "platform/fsm/fsm_variable.h"
#include "platform/fsm/state_machine_asset.h"
#include "platform/routines/routine.h"
#include "platform/streams/disposable.h"

namespace Korvane::Platform {

template <class T>
class TypeBuilder;

// The one shared record that goes with an event sent by name (a noise alert's position and loudness): set it,
// then send. Per engine; nothing clears it between events.
struct FsmEventData {
    Vector3 vector3Value{0.f};
    float floatValue = 0;
    int intValue = 0;
    bool boolValue = false;
    std::string stringValue;
    Ref<Object> objectValue;
    Ref<SceneObject> sentBy;
};

class StateMachine final : public Behaviour {
public:
    static constexpr int kMaxTransitionsPerFrame = 64;

    static void Reflect(TypeBuilder<StateMachine>& type);

    Ref<StateMachineAsset> asset;
    bool restartOnEnable = true;

    ~StateMachine() override;

    // From actions (handled when the action call returns) and from outside (handled at once). An event that no
    // transition of the active state nor a global one takes is dropped; so is any event while the machine is
    // not in a state.
    void SendEvent(std::string_view eventName);
    // Empty while the machine is in no state (before its first enable, and while disabled).
    const std::string& ActiveStateName() const;
    bool IsRunning() const { return _active >= 0; }
    // Null when there is no variable of that name holding a T. Makes the variables on first use, so outside code
    // may set one before the machine first runs.
    template <class T>
    FsmVariable<T>* FindVariable(std::string_view name) {
        FsmVariableBase* variable = FindVariableBase(name);
        if (variable == nullptr || variable->Type() != FsmTypeOf<T>::kType) return nullptr;
        return static_cast<FsmVariable<T>*>(variable);
    }
    FsmVariableBase* FindVariableBase(std::string_view name);
    bool WantsFixedUpdate() const { return _wantsFixed; }
    // The actions the machine made, by state; empty before the first enable.
    const std::vector<std::unique_ptr<FsmAction>>& ActionsOf(int state) const;

    static FsmEventData& EventData();

    // Called by the StateMachines subsystem.
    void RunUpdate();
    void RunFixedUpdate();

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    friend class FsmAction;
    friend class StateMachines;
    enum class Call { Enter, Update, FixedUpdate, Exit };

    // The pass reads the finished marks here, next to the pointers, not in the actions themselves.
    struct ActionSlot {
        FsmAction* action;
        bool finished;
    };
    struct StateRun {
        std::vector<std::unique_ptr<FsmAction>> actions;
        std::vector<ActionSlot> slots;
    };

    bool Prepare();
    void MakeVariables();
    template <Call kCall>
    void Invoke(FsmAction& action);
    template <Call kCall>
    void CallAction(FsmAction& action);
    void NeedsHandling() {
        _needsHandling = true;
        ++_epoch;
    }
    template <Call kCall>
    void RunPass();
    // After an enter or update call: FINISHED when every action finished, then the first queued event that a
    // transition takes. True when the visit is over (a transition, a disable).
    bool AfterCall(std::uint64_t visit) {
        if (_needsHandling) return HandleQueued(visit);
        return _visit != visit;
    }
    bool HandleQueued(std::uint64_t visit);
    int FindTransition(std::string_view eventName) const;
    void Transition(int target, std::string_view eventName);
    void Enter(int state, int from, std::string_view eventName);
    void Exit();
    void EndVisit();
    void WriteTrace(int from, int to, std::string_view eventName) const;

    // What every pass reads, side by side.
    ActionSlot* _activeSlots = nullptr;  // the active state's slots
    std::size_t _activeCount = 0;
    std::uint64_t _visit = 0;  // bumped on every entry and exit: a pass that sees it change stops
    std::uint64_t _epoch = 0;  // bumped on every change a pass must look at: a visit's end, a queued event, the last finish
    int _active = -1;
    int _callDepth = 0;
    int _unfinished = 0;
    bool _started = false;
    bool _needsHandling = false;  // an event was queued, or the last action finished
    bool _finishedSent = false;
    bool _exiting = false;

    // Declared before the actions: actions bind into the variables, so they go first.
    std::vector<std::unique_ptr<FsmVariableBase>> _variables;
    std::vector<StateRun> _states;
    const StateMachineAsset* _def = nullptr;  // the asset lives for the engine's life
    int _lastState = -1;  // the state a re-enable without restartOnEnable enters again
    std::vector<std::string> _queued;  // events sent inside an action call

    std::int64_t _transitionFrame = -1;
    int _transitionsThisFrame = 0;
    bool _guardReported = false;

    bool _prepared = false;
    bool _wantsFixed = false;
    int _updateSlot = -1;
    int _fixedSlot = -1;

    // What the active visit owns.
    std::vector<RoutineHandle> _visitRoutines;
    std::vector<ScopedConnection> _visitConnections;
    std::vector<Disposable> _visitSubscriptions;
    std::vector<std::function<void()>> _visitCleanups;
};

// Runs every enabled machine: OnUpdate passes in the Update phase (after behaviours' Update), OnFixedUpdate
// passes in the PhysicsFixedUpdate phase (after behaviours' FixedUpdate) for machines that asked. Machines run
// in enable order; one enabled during a pass waits for the next; one disabled during a pass is skipped.
class StateMachines final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::StateMachines;
    void OnPhase(FramePhase phase) override;

    void Add(StateMachine& machine);
    void Remove(StateMachine& machine);
    void AddFixed(StateMachine& machine);
    std::size_t Count() const { return _update.count; }

    FsmEventData eventData;

private:
    struct List {
        std::vector<StateMachine*> items;
        std::size_t count = 0;
        std::size_t holes = 0;
        int iterating = 0;
        void Add(StateMachine& machine, int& slot);
        void Remove(int& slot);
        void Compact(int StateMachine::*slot);
    };
    template <class F>
    void Run(List& list, int StateMachine::*slot, F&& call);

    List _update;
    List _fixed;
};

}  // namespace Korvane::Platform
