/*
 * Turns the JSON of one state machine into the indexed definition that machines run from, and
 * reports each problem at its place in the file. ReadFile wraps the caller's context in a checking
 * one, reads variables, events, transitions and states, then turns target and start names into
 * indices, and reads actions last. That order matters: targets need the state names, and action
 * fields are checked against the variables and transitions already stored. A bad entry is reported
 * and reading moves on, so one load can show several problems.
 */
#include "platform/fsm/state_machine_asset.h"

#include <algorithm>
#include <set>

#include "platform/core/engine.h"
#include "platform/fsm/fsm_action.h"
#include "platform/fsm/machine_file_context.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

namespace {

// The file's check: bindings against the declared variables, sent events against the transitions.
class MachineCheckContext final : public MachineFileContext {
public:
    // Holds the asset by reference and looks at it live, so it can be made before anything is read
    // and still see the variables ReadFile adds later.
    MachineCheckContext(LoadContext* parent, const StateMachineAsset& asset) : MachineFileContext(parent), _asset(asset) {}

    bool Bind(std::string_view name, FsmVarType type, FsmVariableBase*& out) override {
        out = nullptr;
        const auto& variables = _asset.Variables();
        auto it = std::find_if(variables.begin(), variables.end(), [&](const auto& v) { return v->Name() == name; });
        if (it == variables.end()) {
            Error("no variable named " + DescribeJson(std::string(name)));
            return false;
        }
        // Kinds must be equal, with no conversion: a variable declared int does not fit a field
        // that takes float.
        if ((*it)->Type() != type) {
            Error("variable " + DescribeJson(std::string(name)) + " is " + FsmVarTypeName((*it)->Type()) +
                  ", the field takes " + FsmVarTypeName(type));
            return false;
        }
        // `out` stays null on success too. The check only asks whether name and kind fit, so code
        // that runs under this context must go by the result and not follow the pointer.
        return true;
    }

    void CheckEvent(std::string_view name) override {
        // Recorded before the test below, so an event that no transition takes still ends up in
        // SentEvents.
        sent.emplace(name);
        if (name == kFsmFinishedEvent || _taken.contains(name)) return;
        Warning("no transition takes the event " + DescribeJson(std::string(name)));
    }

    // Has to run after the transitions are read and before the actions. With `_taken` still empty,
    // CheckEvent would warn about every event except the finished one. A transition whose target
    // is missing still counts as taking its event.
    void CollectTakenEvents() {
        for (const FsmTransitionDef& t : _asset.GlobalTransitions()) _taken.insert(t.event);
        for (const FsmStateDef& s : _asset.States())
            for (const FsmTransitionDef& t : s.transitions) _taken.insert(t.event);
    }

    std::set<std::string, std::less<>> sent;

private:
    const StateMachineAsset& _asset;
    // The transparent comparison lets CheckEvent look up a string_view without building a string.
    std::set<std::string, std::less<>> _taken;
};

// The outermost context of a file that no content folder holds: it only reports and loads.
class DetachedFileContext final : public MachineFileContext {
public:
    DetachedFileContext() : MachineFileContext(nullptr) {}
    // ReadFile reads fields under its own checking context, whose Bind answers for them; this one
    // knows no variables and refuses every name.
    bool Bind(std::string_view, FsmVarType, FsmVariableBase*& out) override {
        out = nullptr;
        return false;
    }
};

// Leaves `out` untouched on failure. A missing key is reported at the object itself, a wrong value
// at the key, because the scope opens only after the first test.
bool ReadName(const Json& object, const char* key, std::string& out, LoadContext& context) {
    if (!object.contains(key)) {
        context.Error(std::string("needs a \"") + key + "\"");
        return false;
    }
    PointerScope at(context, key);
    // The kind test must come first: get<std::string>() throws on a value that is not a string.
    if (!object[key].is_string() || object[key].get<std::string>().empty()) {
        context.Error("expected a non-empty name, got " + DescribeJson(object[key]));
        return false;
    }
    out = object[key].get<std::string>();
    return true;
}

bool ExpectArray(const Json& value, LoadContext& context) {
    if (value.is_array()) return true;
    context.Error("expected an array, got " + DescribeJson(value));
    return false;
}

// Only warns: the member is ignored and reading goes on, so a misspelt "transitions" is at least
// noticed.
void WarnUnknownMembers(const Json& object, std::initializer_list<std::string_view> known, const char* what,
                        LoadContext& context) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
        PointerScope at(context, it.key());
        context.Warning("unknown member " + DescribeJson(it.key()) + " of " + what);
    }
}

}  // namespace

void StateMachineAsset::Reflect(TypeBuilder<StateMachineAsset>& type) { type.ReadsWholeFile(&StateMachineAsset::ReadFile); }

StateMachineAsset& StateMachineAsset::FromJson(const Json& file, std::string_view fileName) {
    auto made = std::make_unique<StateMachineAsset>();
    made->SetType(TypeRegistry::Find(typeid(StateMachineAsset)));
    if (file.is_object() && file.contains("name") && file["name"].is_string())
        made->SetName(file["name"].get<std::string>());
    // The engine owns the asset before reading starts, so the returned reference holds even when
    // the file turns out broken.
    StateMachineAsset& asset = Engine::Current().Own(std::move(made));
    DetachedFileContext root;
    root.SetFile(std::string(fileName));
    asset.ReadFile(file, root);
    return asset;
}

// The first match wins. While ReadStates runs, only the states already added are seen, which is
// how a duplicate is found.
int StateMachineAsset::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < _states.size(); ++i)
        if (_states[i].name == name) return static_cast<int>(i);
    return -1;
}

void StateMachineAsset::ReadFile(const Json& file, LoadContext& parent) {
    MachineCheckContext context(&parent, *this);
    _file = context.File();
    // Nothing can be read from a non-object. The asset keeps no states and a start index of -1.
    if (!file.is_object()) {
        context.Error("expected an object, got " + DescribeJson(file));
        return;
    }
    // "$id", "$type", "name" and "address" are not read in this function; they are listed so that
    // they draw no warning.
    WarnUnknownMembers(file, {"$id", "$type", "name", "address", "start", "variables", "events", "globalTransitions",
                              "states"},
                       "a state machine", context);
    if (file.contains("variables")) {
        PointerScope at(context, "variables");
        ReadVariables(file["variables"], context);
    }
    if (file.contains("events")) {
        PointerScope at(context, "events");
        if (ExpectArray(file["events"], context)) {
            for (std::size_t i = 0; i < file["events"].size(); ++i) {
                PointerScope e(context, i);
                std::string name;
                // An entry that ReadString refuses is left out, so positions in `_events` can
                // differ from the file's.
                if (ReadString(file["events"][i], name, context)) _events.push_back(std::move(name));
            }
        }
    }
    if (file.contains("globalTransitions")) {
        PointerScope at(context, "globalTransitions");
        ReadTransitions(file["globalTransitions"], _globalTransitions, context);
    }
    if (file.contains("states")) {
        PointerScope at(context, "states");
        ReadStates(file["states"], context);
    } else {
        context.Error("a state machine needs \"states\"");
    }
    // Waits until every state is stored, because global transitions are read before any state and
    // a state may name one further down the file.
    ResolveTargets(context);
    if (!file.contains("start")) {
        PointerScope at(context, "start");
        context.Error("no start state");
    } else {
        PointerScope at(context, "start");
        std::string start;
        if (ReadString(file["start"], start, context)) {
            _start = FindState(start);
            if (_start < 0) context.Error("no start state: no state named " + DescribeJson(start));
        }
    }
    // Actions last: their event fields are checked against every transition of the file.
    context.CollectTakenEvents();
    // A "states" that is not an array was already reported by ReadStates, so it is passed over
    // silently here.
    if (file.contains("states") && file["states"].is_array()) {
        PointerScope at(context, "states");
        ReadActions(file["states"], context);
    }
    // CheckEvent fills this set while ReadActions runs, so the move has to follow it.
    _sentEvents = std::move(context.sent);
}

void StateMachineAsset::ReadVariables(const Json& list, LoadContext& context) {
    if (!ExpectArray(list, context)) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        PointerScope at(context, i);
        const Json& entry = list[i];
        if (!entry.is_object()) {
            context.Error("expected a variable {\"name\", \"type\", \"value\"}, got " + DescribeJson(entry));
            continue;
        }
        WarnUnknownMembers(entry, {"name", "type", "value"}, "a variable", context);
        std::string name;
        std::string typeName;
        // The `||` stops at the first failure: an entry with both a bad name and a bad type
        // reports only the name.
        if (!ReadName(entry, "name", name, context) || !ReadName(entry, "type", typeName, context)) continue;
        FsmVarType type{};
        if (!TryParseFsmVarType(typeName, type)) {
            PointerScope t(context, "type");
            context.Error("unknown variable type " + DescribeJson(typeName) + " (one of " + FsmVarTypeList() + ")");
            continue;
        }
        // The first declaration stays and the later one is dropped, whatever its type.
        if (std::any_of(_variables.begin(), _variables.end(), [&](const auto& v) { return v->Name() == name; })) {
            PointerScope n(context, "name");
            context.Error("duplicate variable " + DescribeJson(name));
            continue;
        }
        auto variable = MakeFsmVariable(name, type);
        if (entry.contains("value")) {
            PointerScope v(context, "value");
            // The result is deliberately unused: after a bad literal the variable is still
            // declared, so fields bound to it do not add errors of their own. Without a "value" it
            // simply holds None.
            ReadFsmVariableValue(entry["value"], *variable, context);
        }
        _variables.push_back(std::move(variable));
    }
}

// Serves both the global list and each state's own. Targets stay -1 until ResolveTargets runs.
void StateMachineAsset::ReadTransitions(const Json& list, std::vector<FsmTransitionDef>& out, LoadContext& context) {
    if (!ExpectArray(list, context)) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        PointerScope at(context, i);
        const Json& entry = list[i];
        if (!entry.is_object()) {
            context.Error("expected a transition {\"event\", \"to\"}, got " + DescribeJson(entry));
            continue;
        }
        WarnUnknownMembers(entry, {"event", "to"}, "a transition", context);
        FsmTransitionDef transition;
        if (!ReadName(entry, "event", transition.event, context) || !ReadName(entry, "to", transition.to, context))
            continue;
        // Looks within one list only: the same event in a state and in the global list draws no
        // warning. The second transition is still stored, so its target gets checked too.
        if (std::any_of(out.begin(), out.end(), [&](const auto& t) { return t.event == transition.event; })) {
            PointerScope e(context, "event");
            context.Warning("a second transition on " + DescribeJson(transition.event) + " is never taken");
        }
        out.push_back(std::move(transition));
    }
}

void StateMachineAsset::ReadStates(const Json& list, LoadContext& context) {
    if (!ExpectArray(list, context)) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        PointerScope at(context, i);
        const Json& entry = list[i];
        FsmStateDef state;
        if (!entry.is_object()) {
            context.Error("expected a state {\"name\", \"actions\", \"transitions\"}, got " + DescribeJson(entry));
        } else {
            WarnUnknownMembers(entry, {"name", "actions", "transitions"}, "a state", context);
            // The state is not in `_states` yet, so FindState can only match an earlier one.
            if (ReadName(entry, "name", state.name, context) && FindState(state.name) >= 0) {
                PointerScope n(context, "name");
                context.Error("duplicate state " + DescribeJson(state.name));
                state.name.clear();  // unreachable by name: a transition to it goes to the first one
            }
            if (entry.contains("transitions")) {
                PointerScope t(context, "transitions");
                ReadTransitions(entry["transitions"], state.transitions, context);
            }
            // Only the shape is checked now. The entries wait for ReadActions, which needs every
            // transition of the file to be known.
            if (entry.contains("actions")) {
                PointerScope a(context, "actions");
                ExpectArray(entry["actions"], context);
            }
        }
        _states.push_back(std::move(state));  // kept even when broken, so indices match the file
    }
}

void StateMachineAsset::ResolveTargets(LoadContext& context) {
    auto resolve = [&](std::vector<FsmTransitionDef>& transitions) {
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            PointerScope at(context, i);
            FsmTransitionDef& t = transitions[i];
            // An index into `_states`: with the states Idle, Walk and Run, a transition to Run
            // gets 2.
            t.target = FindState(t.to);
            if (t.target < 0) {
                PointerScope to(context, "to");
                context.Error("a transition to a missing state: no state named " + DescribeJson(t.to));
            }
        }
    };
    {
        PointerScope at(context, "globalTransitions");
        resolve(_globalTransitions);
    }
    PointerScope at(context, "states");
    for (std::size_t s = 0; s < _states.size(); ++s) {
        PointerScope state(context, s);
        PointerScope transitions(context, "transitions");
        resolve(_states[s].transitions);
    }
}

void StateMachineAsset::ReadActions(const Json& states, LoadContext& context) {
    // Walks the JSON and `_states` side by side, which works because ReadStates stores one state
    // for every entry, broken or not.
    for (std::size_t s = 0; s < states.size() && s < _states.size(); ++s) {
        const Json& state = states[s];
        if (!state.is_object() || !state.contains("actions") || !state["actions"].is_array()) continue;
        PointerScope at(context, s);
        PointerScope actionsAt(context, "actions");
        const Json& actions = state["actions"];
        for (std::size_t a = 0; a < actions.size(); ++a) {
            PointerScope entryAt(context, a);
            const Json& entry = actions[a];
            FsmActionDef def;
            if (!entry.is_object()) {
                context.Error("expected an action {\"type\", \"fields\"}, got " + DescribeJson(entry));
                // Stored with a null type, so each entry of the file keeps its position in the
                // action list.
                _states[s].actions.push_back(std::move(def));
                continue;
            }
            WarnUnknownMembers(entry, {"type", "fields"}, "an action", context);
            std::string typeName;
            if (ReadName(entry, "type", typeName, context)) {
                const TypeInfo* type = TypeRegistry::Find(typeName);
                PointerScope typeAt(context, "type");
                // Fails for a name the registry does not hold, and for a registered type that is
                // no action or cannot be created. Either way `def.type` stays null and no probe is
                // made.
                if (type == nullptr) {
                    context.Error("unknown action type " + DescribeJson(typeName));
                } else if (type->kind != TypeKind::Action || !type->create) {
                    context.Error(DescribeJson(typeName) + " is not a state-machine action");
                } else {
                    def.type = type;
                }
            }
            if (entry.contains("fields")) {
                PointerScope fieldsAt(context, "fields");
                if (!entry["fields"].is_object()) {
                    context.Error("expected an object of fields, got " + DescribeJson(entry["fields"]));
                } else {
                    // Otherwise `def.fields` keeps its default, an empty object, and the probe
                    // loop below has nothing to visit.
                    def.fields = entry["fields"];
                }
            }
            // A throwaway instance reads every field: the file's problems show once, here, not per machine.
            if (def.type != nullptr) {
                std::unique_ptr<Object> probe = def.type->Create();
                PointerScope fieldsAt(context, "fields");
                // Goes through the fields the file gives, not those the type has, so a field left
                // out is not reported.
                for (auto it = def.fields.begin(); it != def.fields.end(); ++it) {
                    PointerScope fieldAt(context, it.key());
                    const FieldDesc* field = def.type->FindField(it.key());
                    if (field == nullptr) {
                        context.Error("unknown field " + DescribeJson(it.key()) + " of " + def.type->name);
                        continue;
                    }
                    // The value read into the probe is thrown away with it; what counts is what
                    // the reader reports to `context` on the way.
                    field->read(static_cast<void*>(probe.get()), it.value(), context);
                }
            }
            _states[s].actions.push_back(std::move(def));
        }
    }
}

}  // namespace Korvane::Platform
