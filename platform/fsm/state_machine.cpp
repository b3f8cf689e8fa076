/*
 * Runs state machines built from an asset: each component clones the asset's variables, creates
 * its own actions and keeps one active state. Enter and Exit bracket a visit, whose number changes
 * at both ends, so code that called an action can tell whether the state it was working on is
 * over. Events sent inside an action call wait until the call returns; others move the machine at
 * once. Actions hand the machine what must end with the visit. The runner walks the enabled
 * machines and copes with changes to its lists meanwhile.
 */
#include "platform/fsm/state_machine.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/fsm/machine_file_context.h"
#include "platform/log/debug.h"
#include "platform/log/trace.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

namespace {

const std::string kNoState;
const std::vector<std::unique_ptr<FsmAction>> kNoActions;

// Ties a machine's action fields to its own variables. Quiet: the file's problems were reported when it loaded.
class MachineInstanceContext final : public MachineFileContext {
public:
    explicit MachineInstanceContext(StateMachine& machine) : MachineFileContext(nullptr, true), _machine(machine) {}

    // Hands the field the machine's own clone, so two machines on one asset do not share values. A
    // wrong type gives null, as a missing name does, so no field points at a variable of another
    // type.
    bool Bind(std::string_view name, FsmVarType type, FsmVariableBase*& out) override {
        out = _machine.FindVariableBase(name);
        if (out == nullptr || out->Type() != type) {
            out = nullptr;
            return false;
        }
        return true;
    }

private:
    StateMachine& _machine;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Actions

FsmAction::~FsmAction() {}

Ref<SceneObject> FsmAction::Owner() const {
    return _fsm != nullptr ? Ref<SceneObject>(&_fsm->sceneObject()) : Ref<SceneObject>{};
}

// Compares state indices, not visits: after the state is left and entered again this is true once
// more, even for a callback from the earlier visit. It is false during Exit, so actions cannot
// start or track anything while the state is being torn down.
bool FsmAction::InActiveVisit() const { return _fsm != nullptr && _fsm->_active == _state && !_fsm->_exiting; }

void FsmAction::Finish() {
    // Counts at most once per visit, since Enter resets the mark. With two actions _unfinished
    // goes 2, 1, 0, and only the step to 0 asks for handling; FINISHED itself is queued later by
    // HandleQueued.
    if (_finished) return;
    _finished = true;
    if (!InActiveVisit()) return;
    _fsm->_states[static_cast<std::size_t>(_state)].slots[static_cast<std::size_t>(_index)].finished = true;
    if (--_fsm->_unfinished == 0) _fsm->NeedsHandling();
}

void FsmAction::SendEvent(const FsmEvent& event) {
    if (!event.IsNone()) SendEvent(std::string_view(event.name));
}

// An action whose state is over sends nothing: a late callback must not move the machine out of a state it
// knows nothing about.
void FsmAction::SendEvent(std::string_view eventName) {
    if (InActiveVisit()) _fsm->SendEvent(eventName);
}

// Nothing clears _wantsFixed, so later enables join the fixed list through StateMachines::Add. A
// request made before the machine is listed, as from OnPreprocess, only sets the flag for that
// Add.
void FsmAction::RequestFixedUpdate() {
    if (_fsm == nullptr || _fsm->_wantsFixed) return;
    _fsm->_wantsFixed = true;
    if (auto* runner = Engine::Current().FindSubsystem<StateMachines>()) runner->AddFixed(*_fsm);
}

RoutineHandle FsmAction::StartRoutine(Routine routine) {
    if (!InActiveVisit()) return {};
    const std::uint64_t visit = _fsm->_visit;
    RoutineHandle handle = Engine::Current().Routines().Start(std::move(routine), Ref<Object>(this));
    // Its first step ran inside Start and may have ended the visit (an event sent from a callback).
    if (_fsm->_visit != visit || !InActiveVisit()) {
        handle.Stop();
        return {};
    }
    _fsm->_visitRoutines.push_back(handle);
    return handle;
}

void FsmAction::Track(ScopedConnection connection) {
    if (!InActiveVisit()) {
        connection.Disconnect();
        return;
    }
    _fsm->_visitConnections.push_back(std::move(connection));
}

void FsmAction::Track(Disposable subscription) {
    if (!InActiveVisit()) {
        subscription.Dispose();
        return;
    }
    _fsm->_visitSubscriptions.push_back(std::move(subscription));
}

void FsmAction::AtExit(std::function<void()> undo) {
    if (!undo) return;
    // It is too late to wait for an exit, so the undo runs now; a clean-up registered after the
    // state is over would otherwise be lost.
    if (!InActiveVisit()) {
        Engine::Guard("FsmAction.AtExit", undo);
        return;
    }
    _fsm->_visitCleanups.push_back(std::move(undo));
}

// ---------------------------------------------------------------------------------------------------------
// The machine

void StateMachine::Reflect(TypeBuilder<StateMachine>& type) {
    type.Field("asset", &StateMachine::asset)
        .Field("restartOnEnable", &StateMachine::restartOnEnable)
        .Method("SendEvent", &StateMachine::SendEvent);
}

StateMachine::~StateMachine() {
    // The visit's connections and subscriptions end before the actions they call into.
    _visitConnections.clear();
    for (Disposable& d : _visitSubscriptions) d.Dispose();
    _visitSubscriptions.clear();
    for (RoutineHandle& h : _visitRoutines) h.Stop();
    _states.clear();
}

FsmEventData& StateMachine::EventData() { return Engine::Current().Subsystem<StateMachines>().eventData; }

const std::string& StateMachine::ActiveStateName() const {
    return _active >= 0 && _def != nullptr ? _def->States()[static_cast<std::size_t>(_active)].name : kNoState;
}

const std::vector<std::unique_ptr<FsmAction>>& StateMachine::ActionsOf(int state) const {
    if (state < 0 || static_cast<std::size_t>(state) >= _states.size()) return kNoActions;
    return _states[static_cast<std::size_t>(state)].actions;
}

// Runs from Prepare or from the first variable lookup, whichever comes first, so values set from
// outside before the first enable survive. Without an asset it leaves _def null and a later call
// tries again.
void StateMachine::MakeVariables() {
    if (_def != nullptr || !_variables.empty()) return;
    const StateMachineAsset* source = asset.Get();
    if (source == nullptr) return;
    _def = source;
    for (const auto& variable : source->Variables()) _variables.push_back(variable->Clone());
}

FsmVariableBase* StateMachine::FindVariableBase(std::string_view name) {
    MakeVariables();
    for (const auto& variable : _variables)
        if (variable->Name() == name) return variable.get();
    return nullptr;
}

bool StateMachine::Prepare() {
    if (_prepared) return true;
    MakeVariables();
    if (_def == nullptr) {
        Debug::LogError(fmt::format("[StateMachine]: The machine has no asset | object = {0}", sceneObject().name()));
        return false;
    }
    if (_def->StartIndex() < 0) {
        Debug::LogError(fmt::format("[StateMachine]: The machine has no start state | object = {0}, machine = {1}",
                                    sceneObject().name(), _def->name()));
        return false;
    }
    _prepared = true;
    MachineInstanceContext context(*this);
    context.SetFile(_def->File());
    const auto& states = _def->States();
    _states.resize(states.size());
    for (std::size_t s = 0; s < states.size(); ++s) {
        for (const FsmActionDef& def : states[s].actions) {
            if (def.type == nullptr) continue;  // reported when the file loaded
            std::unique_ptr<Object> made = def.type->Create();
            auto* action = dynamic_cast<FsmAction*>(made.get());
            if (action == nullptr) continue;
            made.release();
            std::unique_ptr<FsmAction> owned(action);
            action->SetName(def.type->name);
            action->_fsm = this;
            action->_state = static_cast<int>(s);
            // The position among the actions actually made, which is also the slot position, since
            // both vectors grow together. If the file lists three and the second has no type, the
            // third gets index 1.
            action->_index = static_cast<int>(_states[s].actions.size());
            // The stored JSON is read again for each machine, now bound to its variables. The
            // pointer goes through Object* because the readers get that same address from the
            // probe in StateMachineAsset::ReadActions.
            for (auto it = def.fields.begin(); it != def.fields.end(); ++it)
                if (const FieldDesc* field = def.type->FindField(it.key()))
                    field->read(static_cast<void*>(static_cast<Object*>(action)), it.value(), context);
            _states[s].slots.push_back(ActionSlot{action, false});
            _states[s].actions.push_back(std::move(owned));
        }
    }
    for (StateRun& state : _states)
        for (auto& action : state.actions) {
            FsmAction& a = *action;
            ++_callDepth;
            Engine::Guard("FsmAction.OnPreprocess", [&] { a.OnPreprocess(); });
            --_callDepth;
        }
    return true;
}

void StateMachine::OnEnable() {
    if (!Prepare()) return;
    // Listed before Enter: Transition gives up when _updateSlot is negative, so an event sent by
    // the first OnEnter would otherwise leave the machine in no state.
    Engine::Current().Subsystem<StateMachines>().Add(*this);
    const int state = restartOnEnable || _lastState < 0 ? _def->StartIndex() : _lastState;
    Enter(state, -1, {});
}

// Actions are entered in OnEnable, but the runner skips the machine until this is set, so no
// update reaches them before Start.
void StateMachine::Start() { _started = true; }

void StateMachine::OnDisable() {
    Exit();
    if (auto* runner = Engine::Current().FindSubsystem<StateMachines>()) runner->Remove(*this);
}

// Inside an action call the state must not change under the caller, so the event waits in _queued
// and the raised epoch tells the pass to look. With no action call running, the transition and its
// exit and enter calls are done before this returns.
void StateMachine::SendEvent(std::string_view eventName) {
    if (_active < 0 || _exiting || eventName.empty()) return;
    if (_callDepth > 0) {
        _queued.emplace_back(eventName);
        NeedsHandling();
        return;
    }
    const int target = FindTransition(eventName);
    if (target >= 0) Transition(target, eventName);
}

template <StateMachine::Call kCall>
void StateMachine::Invoke(FsmAction& action) {
    if constexpr (kCall == Call::Enter) Engine::Guard("FsmAction.OnEnter", [&] { action.OnEnter(); });
    if constexpr (kCall == Call::Update) Engine::Guard("FsmAction.OnUpdate", [&] { action.OnUpdate(); });
    if constexpr (kCall == Call::FixedUpdate) Engine::Guard("FsmAction.OnFixedUpdate", [&] { action.OnFixedUpdate(); });
    if constexpr (kCall == Call::Exit) Engine::Guard("FsmAction.OnExit", [&] { action.OnExit(); });
}

template <StateMachine::Call kCall>
void StateMachine::CallAction(FsmAction& action) {
    ++_callDepth;
    Invoke<kCall>(action);
    --_callDepth;
}

// Takes events in the order sent until one has a transition. With "hit" and then FINISHED queued,
// and a transition only on FINISHED, "hit" is dropped and FINISHED moves the machine. A true
// result tells the caller to stop working on the old state.
bool StateMachine::HandleQueued(std::uint64_t visit) {
    _needsHandling = false;
    // FINISHED goes after the events the last call sent: an action that sends and finishes takes its own event.
    if (_unfinished == 0 && !_finishedSent) {
        _finishedSent = true;
        _queued.emplace_back(kFsmFinishedEvent);
    }
    while (!_queued.empty() && _visit == visit) {
        const std::string event = std::move(_queued.front());
        _queued.erase(_queued.begin());
        const int target = FindTransition(event);
        if (target < 0) continue;
        _queued.clear();  // the rest were sent from a state that is being left
        Transition(target, event);
        return true;
    }
    _queued.clear();
    return _visit != visit;
}

// The state's own transitions win over the global ones, and within a list the first match wins. A
// match whose target was not found returns -1, which the callers treat as no transition.
int StateMachine::FindTransition(std::string_view eventName) const {
    if (_active < 0) return -1;
    for (const FsmTransitionDef& t : _def->States()[static_cast<std::size_t>(_active)].transitions)
        if (t.event == eventName) return t.target;
    for (const FsmTransitionDef& t : _def->GlobalTransitions())
        if (t.event == eventName) return t.target;
    return -1;
}

void StateMachine::Transition(int target, std::string_view eventName) {
    const std::int64_t frame = Engine::Current().TimeData().frameCount;
    if (frame != _transitionFrame) {
        _transitionFrame = frame;
        _transitionsThisFrame = 0;
        _guardReported = false;
    }
    // Keeps states that lead straight to each other from looping within a frame: 64 transitions
    // pass, the 65th is refused. The count starts anew when frameCount changes, and the error is
    // logged once per frame.
    if (_transitionsThisFrame >= kMaxTransitionsPerFrame) {
        if (!_guardReported) {
            _guardReported = true;
            Debug::LogError(fmt::format(
                "[StateMachine]: More than {0} transitions in one frame, the event is dropped | object = {1}, "
                "machine = {2}, state = {3}, event = {4}",
                kMaxTransitionsPerFrame, sceneObject().name(), _def->name(), ActiveStateName(), eventName));
        }
        return;
    }
    ++_transitionsThisFrame;
    const int from = _active;
    const std::string event(eventName);  // the name may live in the queue Exit clears
    Exit();
    if (_updateSlot < 0) return;  // an exit call disabled or destroyed the machine
    Enter(target, from, event);
}

// The visit's marks and counters are reset before the first OnEnter, because that call may already
// finish, send or leave. Leaving nests: the inner Enter handles the new state, and this one then
// stops at AfterCall, so the old state's remaining actions are not entered.
void StateMachine::Enter(int state, int from, std::string_view eventName) {
    _active = state;
    const std::uint64_t visit = ++_visit;
    ++_epoch;
    StateRun& run = _states[static_cast<std::size_t>(state)];
    for (ActionSlot& slot : run.slots) {
        slot.finished = false;
        slot.action->_finished = false;
    }
    _unfinished = static_cast<int>(run.slots.size());
    _finishedSent = false;
    _queued.clear();
    _needsHandling = run.slots.empty();  // a state without actions has finished as it is entered
    _activeSlots = run.slots.data();
    _activeCount = run.slots.size();
    // Written before the OnEnter calls, so a transition made from one of them is traced after this
    // one, not before.
    WriteTrace(from, state, eventName);
    for (std::size_t i = 0; i < run.slots.size(); ++i) {
        CallAction<Call::Enter>(*run.slots[i].action);
        if (AfterCall(visit)) return;
    }
    if (run.slots.empty()) AfterCall(visit);
}

void StateMachine::Exit() {
    if (_active < 0 || _exiting) return;
    const int state = _active;
    ++_visit;
    ++_epoch;
    _exiting = true;
    _queued.clear();
    _needsHandling = false;
    // Every action of the state gets OnExit, also finished ones and those whose OnEnter was not
    // reached because an earlier action ended the visit. _active still holds the state, so its
    // name can be read during these calls.
    for (const ActionSlot& slot : _states[static_cast<std::size_t>(state)].slots) CallAction<Call::Exit>(*slot.action);
    EndVisit();
    _exiting = false;
    _lastState = state;
    _active = -1;
    _activeSlots = nullptr;
    _activeCount = 0;
}

void StateMachine::EndVisit() {
    // Moved out first: a stop or a clean-up may reach this machine again.
    auto routines = std::move(_visitRoutines);
    auto connections = std::move(_visitConnections);
    auto subscriptions = std::move(_visitSubscriptions);
    auto cleanups = std::move(_visitCleanups);
    _visitRoutines.clear();
    _visitConnections.clear();
    _visitSubscriptions.clear();
    _visitCleanups.clear();
    // What could still call into the actions ends first. The undo steps run last, in reverse order
    // of registration, so a later change is undone before the one it was built on.
    for (RoutineHandle& h : routines) h.Stop();
    for (ScopedConnection& c : connections) c.Disconnect();
    for (Disposable& d : subscriptions) d.Dispose();
    for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) Engine::Guard("FsmAction.AtExit", *it);
}

// If the second of three actions sends an event that leads to a new state, the third gets no call,
// and the new state's actions wait for the next pass. If no transition takes the event, the third
// is called as usual.
template <StateMachine::Call kCall>
void StateMachine::RunPass() {
    if (_active < 0) return;
    const std::uint64_t visit = _visit;
    std::uint64_t seen = _epoch;
    ActionSlot* const slots = _activeSlots;
    // The whole pass counts as inside an action call (events sent are queued, then taken here), so each call
    // costs the virtual call, one mark and one comparison.
    ++_callDepth;
    bool over = false;
    for (std::size_t i = 0, n = _activeCount; i < n && !over; ++i) {
        if (slots[i].finished) continue;
        Invoke<kCall>(*slots[i].action);
        if (_epoch == seen) continue;
        over = AfterCall(visit);
        seen = _epoch;
    }
    // An action finished from a callback between passes: its FINISHED goes now.
    if (!over && _needsHandling) AfterCall(visit);
    --_callDepth;
}

void StateMachine::RunUpdate() { RunPass<Call::Update>(); }
void StateMachine::RunFixedUpdate() { RunPass<Call::FixedUpdate>(); }

void StateMachine::WriteTrace(int from, int to, std::string_view eventName) const {
    if (!Trace::IsOpen()) return;
    const auto& states = _def->States();
    auto name = [&](int index) {
        return index < 0 ? nlohmann::json(nullptr) : nlohmann::json(states[static_cast<std::size_t>(index)].name);
    };
    Trace::Write("stateChange", {{"object", sceneObject().name()},
                                 {"objectId", sceneObject().GetInstanceID()},
                                 {"machine", _def->name()},
                                 {"from", name(from)},
                                 {"to", name(to)},
                                 {"event", eventName.empty() ? nlohmann::json(nullptr) : nlohmann::json(eventName)},
                                 {"frame", Engine::Current().TimeData().frameCount}});
}

// The asset first, in this file: the component's field is then named after it in `korvane types`.
KORVANE_REGISTER_DATA_ASSET(StateMachineAsset, DataAsset);
KORVANE_REGISTER_COMPONENT(StateMachine, Behaviour);
KORVANE_REGISTER_FSM_ACTION(FsmAction, Object);

// ---------------------------------------------------------------------------------------------------------
// The runner

void StateMachines::List::Add(StateMachine& machine, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(items.size());
    items.push_back(&machine);
    ++count;
}

// Leaves a null hole instead of erasing, so a pass under way keeps its indices.
void StateMachines::List::Remove(int& slot) {
    if (slot < 0) return;
    items[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    ++holes;
    --count;
}

// Takes the slot member as an argument because a machine has one slot per list. From {A, null, C},
// C moves to index 1 and its slot is rewritten from 2 to 1, while the order stays that of
// enabling.
void StateMachines::List::Compact(int StateMachine::*slot) {
    std::size_t write = 0;
    for (StateMachine* machine : items) {
        if (machine == nullptr) continue;
        machine->*slot = static_cast<int>(write);
        items[write++] = machine;
    }
    items.resize(write);
    holes = 0;
}

template <class F>
void StateMachines::Run(List& list, int StateMachine::*slot, F&& call) {
    ++list.iterating;
    // The length is taken once, so machines enabled meanwhile wait for the next pass; indexing
    // stays valid when their push_back moves the storage.
    for (std::size_t i = 0, n = list.items.size(); i < n; ++i) {
        StateMachine* machine = list.items[i];
        if (machine != nullptr && machine->_started) call(*machine);
    }
    --list.iterating;
    if (list.iterating == 0 && list.holes > 0) list.Compact(slot);
}

void StateMachines::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Update) {
        Run(_update, &StateMachine::_updateSlot, [](StateMachine& m) { m.RunUpdate(); });
    } else if (phase == FramePhase::PhysicsFixedUpdate) {
        Run(_fixed, &StateMachine::_fixedSlot, [](StateMachine& m) { m.RunFixedUpdate(); });
    }
}

void StateMachines::Add(StateMachine& machine) {
    _update.Add(machine, machine._updateSlot);
    if (machine._wantsFixed) _fixed.Add(machine, machine._fixedSlot);
}

void StateMachines::AddFixed(StateMachine& machine) {
    if (machine._updateSlot >= 0) _fixed.Add(machine, machine._fixedSlot);
}

// During a pass the holes stay until Run closes them at its end; otherwise they are closed here,
// for each list on its own.
void StateMachines::Remove(StateMachine& machine) {
    _update.Remove(machine._updateSlot);
    _fixed.Remove(machine._fixedSlot);
    if (_update.iterating == 0 && _update.holes > 0) _update.Compact(&StateMachine::_updateSlot);
    if (_fixed.iterating == 0 && _fixed.holes > 0) _fixed.Compact(&StateMachine::_fixedSlot);
}

}  // namespace Korvane::Platform
